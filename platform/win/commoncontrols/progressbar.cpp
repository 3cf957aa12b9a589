/*
 * Keeps a progress bar's low end, high end and position in three pointer-sized window words and
 * draws nothing. The procedure handles the range and position messages and hands all others to
 * DefWindowProcA. Both ways of setting the range and PBM_SETPOS pass the position through Inside,
 * so after any of them it lies between the two ends.
 */
#include "progressbar.h"

#include "commoncontrolclasses.h"
#include "systemclasses.h"
#include "windowmessages.h"
#include "windowstate.h"

namespace {

// The window words: the range's ends and the position.
const int kLow = 0;
// Each word is one LONG_PTR wide. With 8-byte pointers the high end is at offset 8 and the
// position at 16, which fills the 24 extra bytes of kProgressBarExtraBytes.
const int kHigh = static_cast<int>(sizeof(LONG_PTR));
const int kPosition = 2 * static_cast<int>(sizeof(LONG_PTR));

LONG_PTR Inside(HWND bar, LONG_PTR position)
{
    LONG_PTR low = GetWindowLongPtrA(bar, kLow), high = GetWindowLongPtrA(bar, kHigh);
    // Clamps to the stored range. For example, with 10..50 a position of 70 becomes 50 and -3
    // becomes 10.
    return position < low ? low : position > high ? high : position;
}

LRESULT SetRange(HWND bar, LONG_PTR low, LONG_PTR high)
{
    // The old range is packed with each end cut to its low 16 bits, so a 32-bit end above 65535
    // comes back truncated.
    LRESULT old = MAKELONG(static_cast<WORD>(GetWindowLongPtrA(bar, kLow)), static_cast<WORD>(GetWindowLongPtrA(bar, kHigh)));
    SetWindowLongPtrA(bar, kLow, low);
    // An inverted range collapses onto low. For example, 50,10 becomes 50..50.
    SetWindowLongPtrA(bar, kHigh, high < low ? low : high);
    // Re-clamped so the kept position stays inside the new range.
    SetWindowLongPtrA(bar, kPosition, Inside(bar, GetWindowLongPtrA(bar, kPosition)));
    return old;
}

} // namespace

namespace qelwin {

const int kProgressBarExtraBytes = 3 * static_cast<int>(sizeof(LONG_PTR));

LRESULT CALLBACK ProgressBarProcedure(HWND bar, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCREATE:
        // Only the high end is set here, giving the 0-100 start. The low end and the position keep
        // what the window words held.
        SetWindowLongPtrA(bar, kHigh, 100);
        return DefWindowProcA(bar, message, wParam, lParam);
    case PBM_SETRANGE:
        // LOWORD and HIWORD are unsigned, so this form can't carry negative ends.
        return SetRange(bar, LOWORD(lParam), HIWORD(lParam));
    case PBM_SETRANGE32:
        return SetRange(bar, static_cast<int>(wParam), static_cast<int>(lParam));
    case PBM_SETPOS: {
        // The answer is the stored position before the new one is clamped in.
        LRESULT old = GetWindowLongPtrA(bar, kPosition);
        SetWindowLongPtrA(bar, kPosition, Inside(bar, static_cast<int>(wParam)));
        return old;
    }
    case PBM_GETPOS:
        return GetWindowLongPtrA(bar, kPosition);
    default:
        return DefWindowProcA(bar, message, wParam, lParam);
    }
}

} // namespace qelwin
