// The window classes of the common controls, which are the system's from the start.
#pragma once

#include "basetypes.h"

namespace qelwin {

// The procedures of the common controls, each in a file of its own.
LRESULT CALLBACK ProgressBarProcedure(HWND bar, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ListViewProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK TreeViewProcedure(HWND tree, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ToolTipProcedure(HWND tip, UINT message, WPARAM wParam, LPARAM lParam);
extern const int kProgressBarExtraBytes;

} // namespace qelwin
