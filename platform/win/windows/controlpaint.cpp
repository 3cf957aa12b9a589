// How a dialog's buttons and labels look: push buttons raised on the button face with
// their text in the middle (the default one framed), check boxes and radio buttons as a
// box with their text beside it, static text on the face. The "&" that marks a key is not
// shown.
#include "controls.h"

#include "drawing.h"
#include "gdiobjects.h"
#include "syscolors.h"
#include "systemclasses.h"
#include "textdraw.h"
#include "devicecontext.h"
#include "windowgeometry.h"
#include "windowinfo.h"
#include "windowmessages.h"
#include "windowpaint.h"
#include "windowstate.h"

#include <string>

namespace {

// The side of a check box's box.
const int kBox = 13;

// The window's text without the "&" before a key letter; "&&" shows one "&".
std::string ShownText(HWND window)
{
    char text[256] = "";
    GetWindowTextA(window, text, sizeof text);
    std::string shown;
    for (const char *at = text; *at != '\0'; ++at) {
        if (*at == '&' && at[1] != '\0')
            ++at;
        shown.push_back(*at);
    }
    return shown;
}

void DrawLabel(HDC dc, HWND window, RECT *rect, UINT format)
{
    std::string text = ShownText(window);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(IsWindowEnabled(window) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), rect, format | DT_NOPREFIX);
}

// The box of a check box, or the square of a radio button, with its mark when checked.
void DrawCheck(HDC dc, const RECT &box, bool radio, bool checked)
{
    FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
    FrameRect(dc, &box, GetSysColorBrush(COLOR_BTNSHADOW));
    if (!checked)
        return;
    const COLORREF mark = GetSysColor(COLOR_WINDOWTEXT);
    if (radio) {
        RECT dot{box.left + 4, box.top + 4, box.right - 4, box.bottom - 4};
        HBRUSH brush = CreateSolidBrush(mark);
        FillRect(dc, &dot, brush);
        DeleteObject(brush);
        return;
    }
    // A tick, two pixels thick: down from the left to the bottom, then up to the right.
    for (int step = 0; step < 7; ++step) {
        int x = box.left + 3 + step;
        int y = step < 3 ? box.top + 5 + step : box.top + 9 - (step - 2);
        SetPixel(dc, x, y, mark);
        SetPixel(dc, x, y + 1, mark);
    }
}

// Paints the control's client area with `draw`, in the system font.
void PaintControl(HWND control, void (*draw)(HDC dc, HWND control, const RECT &client))
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(control, &paint);
    if (dc == nullptr)
        return;
    HGDIOBJ before = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    RECT client{};
    GetClientRect(control, &client);
    draw(dc, control, client);
    SelectObject(dc, before);
    EndPaint(control, &paint);
}

} // namespace

void qelwin::PaintButton(HWND button)
{
    PaintControl(button, [](HDC dc, HWND window, const RECT &client) {
        const DWORD kind = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & BS_TYPEMASK;
        if (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON) {
            RECT face = client;
            if (kind == BS_DEFPUSHBUTTON) {
                FrameRect(dc, &client, GetSysColorBrush(COLOR_WINDOWFRAME));
                face = RECT{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
            }
            DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH);
            DrawLabel(dc, window, &face, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        } else if (kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_RADIOBUTTON ||
                   kind == BS_AUTORADIOBUTTON) {
            FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
            const LONG top = (client.top + client.bottom - kBox) / 2;
            RECT box{client.left, top, client.left + kBox, top + kBox};
            DrawCheck(dc, box, kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON,
                      SendMessageA(window, BM_GETCHECK, 0, 0) == BST_CHECKED);
            RECT text{box.right + 4, client.top, client.right, client.bottom};
            DrawLabel(dc, window, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        }
    });
}

void qelwin::PaintStatic(HWND label)
{
    PaintControl(label, [](HDC dc, HWND window, const RECT &client) {
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
        const DWORD align = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & SS_TYPEMASK;
        RECT text = client;
        DrawLabel(dc, window, &text,
                  (align == SS_CENTER ? DT_CENTER : align == SS_RIGHT ? DT_RIGHT : DT_LEFT) | DT_WORDBREAK);
    });
}
