/*
 * Wraps CString::LoadString so that callers receive a string-table entry's text as a return value.
 */
#include "stringtext.h"

CString LoadStringText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}
