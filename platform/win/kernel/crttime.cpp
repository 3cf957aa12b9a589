/*
 * Formats the current local time into a caller's buffer of at least 9 bytes; FormatNow leaves an
 * empty string when the time cannot be converted or the text is not exactly 8 characters.
 */
#include "crttime.h"

#include <ctime>

static char *FormatNow(char *buffer, const char *format)
{
    time_t now = time(nullptr);
    tm local;
    if (localtime_r(&now, &local) == nullptr || strftime(buffer, 9, format, &local) != 8)
        buffer[0] = '\0';
    return buffer;
}

char *_strdate(char *buffer)
{
    return FormatNow(buffer, "%m/%d/%y");
}

char *_strtime(char *buffer)
{
    return FormatNow(buffer, "%H:%M:%S");
}
