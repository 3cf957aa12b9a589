// Changing the system colours as the windows hear of it.
#pragma once

#include "syscolors.h"

// Sets `count` colours and sends WM_SYSCOLORCHANGE to every window of the calling
// thread, parents before their children. FALSE, with nothing changed, when an index is
// out of range or an array is missing.
BOOL SetSysColors(int count, const INT *indexes, const COLORREF *colors);
