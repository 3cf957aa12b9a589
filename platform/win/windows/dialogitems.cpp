/*
 * Implements the dialog item functions by finding a control among the dialog's children by ID
 * through GetDlgItem and then sending it ordinary window messages. GetDlgItem sets the last error
 * both for an unknown dialog and for an ID that no child has, and the functions built on it return
 * 0 or FALSE in those cases.
 */
#include "dialogs.h"

#include "controls.h"
#include "lasterror.h"
#include "windowinfo.h"
#include "windowmessages.h"
#include "windowstate.h"
#include "windowtable.h"
#include "winerror.h"

HWND GetDlgItem(HWND dialog, int id)
{
    if (qelwin::LookUpWindow(dialog) == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // When several children share an ID, the first one listed wins.
    for (HWND child : qelwin::ChildWindows(dialog)) {
        if (GetDlgCtrlID(child) == id)
            return child;
    }
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND item = GetDlgItem(dialog, id);
    return item != nullptr ? SendMessageA(item, message, wParam, lParam) : 0;
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text)
{
    HWND item = GetDlgItem(dialog, id);
    return item != nullptr ? SetWindowTextA(item, text) : FALSE;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR text, int maxCount)
{
    // The buffer is emptied before the lookup, so the caller sees an empty string even when the
    // item is missing.
    if (text != nullptr && maxCount > 0)
        text[0] = '\0';
    HWND item = GetDlgItem(dialog, id);
    if (item == nullptr || text == nullptr || maxCount <= 0)
        return 0;
    return static_cast<UINT>(SendMessageA(item, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(text)));
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND item = GetDlgItem(dialog, id);
    if (item == nullptr)
        return FALSE;
    SendMessageA(item, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    // A missing item answers 0, the same as BST_UNCHECKED.
    return static_cast<UINT>(SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0));
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check)
{
    if (qelwin::LookUpWindow(dialog) == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Checks the button whose ID is check and unchecks the others in the range, whatever their
    // order among the children. IDs outside first..last are untouched, and a range with first
    // greater than last changes nothing but still returns TRUE.
    for (HWND child : qelwin::ChildWindows(dialog)) {
        int id = GetDlgCtrlID(child);
        if (id >= first && id <= last)
            SendMessageA(child, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return TRUE;
}
