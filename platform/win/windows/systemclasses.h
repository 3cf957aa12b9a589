// The window classes that the system provides (inside this layer only; not part of
// windows.h): the dialog class, the controls "Button", "Edit", "Static", "ComboBox" and
// "ScrollBar", and those that the areas above add, as the common controls do
// (commoncontrolclasses.h).
#pragma once

#include "basetypes.h"
#include "windowclass.h"

#include <string>
#include <vector>

namespace qelwin {

struct WindowClassEntry {
    std::string name;
    WNDPROC procedure;
    int extraBytes;
    UINT style = 0;
    HBRUSH background = nullptr; // a brush or a COLOR_ index + 1; NULL: nothing erases
    HCURSOR cursor = nullptr;
};

const int kMaxWindowExtraBytes = 40 * static_cast<int>(sizeof(LONG_PTR));

// The class of the windows that CreateDialogParamA makes.
extern const char kDialogClassName[];

// The procedures of the controls, each in a file of its own.
LRESULT CALLBACK ComboBoxProcedure(HWND combo, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK EditProcedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ScrollBarProcedure(HWND bar, UINT message, WPARAM wParam, LPARAM lParam);

// WM_PAINT of buttons and statics (controlpaint.cpp).
void PaintButton(HWND button);
void PaintStatic(HWND label);

// Tells the control's parent, if it has one, WM_COMMAND with the code.
void NotifyParent(HWND control, WORD code);

// The system's classes, which the class table starts with.
std::vector<WindowClassEntry> SystemClasses();
// Adds `classes` to the system's classes: an area above this one adds its own when the
// layer is loaded, before any program makes a window.
void AddSystemClasses(const std::vector<WindowClassEntry> &classes);

} // namespace qelwin
