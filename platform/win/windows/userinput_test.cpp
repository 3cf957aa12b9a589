/*
 * Drives the input layer as a test would a user and checks what the windows receive. Windows of
 * the three registered classes log the messages that Describe recognizes, each prefixed by the
 * window's title, into g_log. The tests then compare that log, the cursor, the capture, the focus
 * and the key state with what each act should produce. A window titled "chooser" answers
 * WM_SETCURSOR itself, which shows whether a parent is asked before the class cursor is used. The
 * last test runs ToAscii against snapshots of the thread's key state.
 */
#include "userinput.h"

#include "dialogs.h"
#include "editcontrol.h"
#include "scrollbar.h"
#include "windowclass.h"
#include "windowcreate.h"
#include "windowfocus.h"
#include "windowgeometry.h"
#include "windowinfo.h"
#include "windowmessages.h"
#include "windowstate.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Filled by Logging on the test's thread; SetUp clears it, and some tests clear it again after
// setup messages they do not check.
std::vector<std::string> g_log;

// Turns a message into its log text, or into an empty string for messages the tests ignore. For
// WM_SETCURSOR the high word of lParam is the mouse message that caused it, so 513 is a button
// press and 515 a double click. Mouse messages read x,y from lParam, then the signed high word of
// wParam (the wheel delta), then its low word (the MK_ bits), as in "press 190,240 0 1".
std::string Describe(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETCURSOR:
        return "setcursor " + std::to_string(HIWORD(lParam));
    case WM_CAPTURECHANGED:
        return "capturechanged";
    case WM_ENABLE:
        return "enable " + std::to_string(wParam);
    case WM_KEYDOWN:
        // Shift is read when the key-down arrives, which shows whether the modifier given to
        // QelSendKey is held while the messages are delivered.
        return "down " + std::to_string(wParam) + ((GetKeyState(VK_SHIFT) & 0x8000) != 0 ? " shift" : "");
    case WM_CHAR:
        return std::string("char ") + static_cast<char>(wParam);
    case WM_KEYUP:
        return "up " + std::to_string(wParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_MOUSEWHEEL:
        return std::string(message == WM_LBUTTONDOWN ? "press" : message == WM_LBUTTONDBLCLK ? "double"
                           : message == WM_MOUSEMOVE ? "move" : "wheel") +
               " " + std::to_string(GET_X_LPARAM(lParam)) + "," + std::to_string(GET_Y_LPARAM(lParam)) + " " +
               std::to_string(static_cast<SHORT>(HIWORD(wParam))) + " " + std::to_string(LOWORD(wParam));
    case WM_VSCROLL:
        return "vscroll " + std::to_string(LOWORD(wParam));
    default:
        return "";
    }
}

LRESULT CALLBACK Logging(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::string line = Describe(message, wParam, lParam);
    if (!line.empty()) {
        char name[32] = "";
        GetWindowTextA(window, name, sizeof name);
        g_log.push_back(std::string(name) + ": " + line);
    }
    // The window named "chooser" picks the cursor for its children.
    char title[32] = "";
    GetWindowTextA(window, title, sizeof title);
    // The title check comes after logging, so the chooser's own WM_SETCURSOR is still recorded;
    // answering TRUE stops a child's DefWindowProcA from falling back to its class cursor.
    if (message == WM_SETCURSOR && std::string(title) == "chooser") {
        SetCursor(LoadCursorA(nullptr, IDC_CROSS));
        return TRUE;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

class UserInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        // Classes are process-wide and a second registration of a name fails, so the classes are
        // registered once per process and each test only checks that this worked.
        static bool registered = [] {
            WNDCLASSA plain{};
            plain.lpfnWndProc = Logging;
            plain.lpszClassName = "QelInputPlain";
            // The I-beam is what a plain window shows when no parent chooses a cursor.
            plain.hCursor = LoadCursorA(nullptr, IDC_IBEAM);
            WNDCLASSA doubles = plain;
            doubles.lpszClassName = "QelInputDoubles";
            // The same class with CS_DBLCLKS, so a double click reaches it as WM_LBUTTONDBLCLK
            // rather than as a press.
            doubles.style = CS_DBLCLKS;
            WNDCLASSA dialog{};
            // A dialog class for the WM_NEXTDLGCTL test; DLGWINDOWEXTRA reserves the window words
            // that DefDlgProcA uses.
            dialog.lpfnWndProc = DefDlgProcA;
            dialog.cbWndExtra = DLGWINDOWEXTRA;
            dialog.lpszClassName = "QelInputDialog";
            return RegisterClassA(&plain) != 0 && RegisterClassA(&doubles) != 0 && RegisterClassA(&dialog) != 0;
        }();
        ASSERT_TRUE(registered);
    }
    void TearDown() override
    {
        for (HWND window : windows_)
            DestroyWindow(window);
        // Key state belongs to the thread and outlives a test, so Shift is released here to make
        // sure no test begins with it down.
        QelSetKeyState(VK_SHIFT, FALSE);
    }
    HWND Make(LPCSTR className, LPCSTR name, DWORD style, HWND parent, int x, int y)
    {
        // Every window is made visible and 100 by 100, placed at (x, y) in its parent's client
        // area, or on the screen when it has no parent.
        HWND window = CreateWindowExA(0, className, name, style | WS_VISIBLE, x, y, 100, 100, parent, nullptr, nullptr,
                                      nullptr);
        if (parent == nullptr)
            windows_.push_back(window);
        return window;
    }
    std::vector<HWND> windows_;
};

TEST_F(UserInput, MouseMovesTheCursorAsksForACursorAndFollowsTheCapture)
{
    // The chooser's client area starts at screen (100, 50) and the child's at (110, 60), so client
    // point (5, 6) of the child puts the cursor at (115, 66).
    HWND top = Make("QelInputPlain", "chooser", WS_POPUP, nullptr, 100, 50);
    HWND child = Make("QelInputPlain", "child", WS_CHILD, top, 10, 10);
    HWND other = Make("QelInputPlain", "other", WS_POPUP, nullptr, 300, 300);

    QelSendMouse(child, WM_MOUSEMOVE, 5, 6, MK_SHIFT);
    POINT cursor{};
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, 100 + 10 + 5);
    EXPECT_EQ(cursor.y, 50 + 10 + 6);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_CROSS)); // the parent chose
    QelSendMouse(other, WM_MOUSEMOVE, 1, 1, 0);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_IBEAM)); // the class's

    // A capture takes the mouse in its own coordinates; no cursor is asked for.
    EXPECT_EQ(SetCapture(child), nullptr);
    // With the child holding the capture, the press at other's (0, 0), which is screen (300, 300),
    // reaches the child at (300-110, 300-60) = (190, 240). The wheel keeps screen coordinates. No
    // setcursor lines appear, because a capture skips that query.
    g_log.clear();
    QelSendMouse(other, WM_LBUTTONDOWN, 0, 0, MK_LBUTTON);
    QelSendMouse(other, WM_MOUSEWHEEL, 0, 0, MAKEWPARAM(0, static_cast<WORD>(-120)));
    // Giving the capture to top sends WM_CAPTURECHANGED to the child, which held it, and
    // SetCapture answers the child.
    EXPECT_EQ(SetCapture(top), child);
    // DefWindowProcA releases the capture on WM_CANCELMODE because top holds it, and top itself is
    // then told it lost the capture.
    SendMessageA(top, WM_CANCELMODE, 0, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(g_log, (std::vector<std::string>{"child: press 190,240 0 1", "child: wheel 300,300 -120 0",
                                               "child: capturechanged", "chooser: capturechanged"}));
    // A hidden or destroyed holder lets the capture go.
    SetCapture(child);
    // Hiding top also hides the child inside it, and that lets the child's capture go.
    ShowWindow(top, SW_HIDE);
    EXPECT_EQ(GetCapture(), nullptr);
    // 1 is not a system cursor id, so no cursor is returned.
    EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(1)), nullptr);
    // A handle that names no window of this thread changes nothing.
    EXPECT_EQ(SetCapture(reinterpret_cast<HWND>(0x7FFF1234)), nullptr);
}

TEST_F(UserInput, DoubleClicksOnlyReachClassesThatAskForThem)
{
    HWND plain = Make("QelInputPlain", "plain", WS_POPUP, nullptr, 0, 0);
    HWND doubles = Make("QelInputDoubles", "doubles", WS_POPUP, nullptr, 0, 0);
    QelPostMouse(plain, WM_LBUTTONDBLCLK, 1, 2, MK_LBUTTON);
    QelPostMouse(doubles, WM_LBUTTONDBLCLK, 3, 4, MK_LBUTTON);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
    // Both WM_SETCURSOR queries are logged before either mouse message, because the Post form asks
    // for the cursor at once but queues the message. The plain window's query already carries the
    // press (513) that its double click was turned into.
    EXPECT_EQ(g_log, (std::vector<std::string>{"plain: setcursor 513", "doubles: setcursor 515",
                                               "plain: press 1,2 0 1", "doubles: double 3,4 0 1"}));
}

TEST_F(UserInput, KeysGiveDownCharacterAndUpWithTheirModifiersHeld)
{
    HWND window = Make("QelInputPlain", "keys", WS_POPUP, nullptr, 0, 0);
    SetFocus(window);
    // A NULL window sends the key to the focus set above.
    QelSendKey(nullptr, '4', MK_SHIFT);
    QelSendKey(window, VK_F2, 0);
    QelSendKey(window, 'C', MK_CONTROL);
    QelSendText(nullptr, "a\r");
    // The Shift-held '4' types '$'. F2 has no character, and Ctrl+C gives none. QelSendText sends
    // only WM_CHAR messages, with no key-down or key-up.
    EXPECT_EQ(g_log, (std::vector<std::string>{"keys: down 52 shift", "keys: char $", "keys: up 52", "keys: down 113",
                                               "keys: up 113", "keys: down 67", "keys: up 67", "keys: char a",
                                               "keys: char \r"}));
    // The modifiers are let go once each key is done.
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
    QelSetKeyState(VK_CONTROL, TRUE);
    EXPECT_NE(GetKeyState(VK_CONTROL) & 0x8000, 0);
    QelSetKeyState(VK_CONTROL, FALSE);
    EXPECT_EQ(QelKeyFromName("RETURN"), VK_RETURN);
    EXPECT_EQ(QelKeyFromName("F2"), VK_F2);
    // A lower-case letter gives the upper-case virtual key.
    EXPECT_EQ(QelKeyFromName("a"), 'A');
    EXPECT_EQ(QelKeyFromName("7"), '7');
    // Names must match exactly and carry no VK_ prefix, so "F02" is not "F2" and "VK_UP" is
    // unknown.
    EXPECT_EQ(QelKeyFromName("F02"), 0);
    EXPECT_EQ(QelKeyFromName("VK_UP"), 0);
    EXPECT_EQ(QelKeyFromName(""), 0);
}

TEST_F(UserInput, DisablingAWindowTellsItAndTakesItsFocus)
{
    HWND top = Make("QelInputPlain", "top", WS_POPUP, nullptr, 0, 0);
    HWND child = Make("QelInputPlain", "child", WS_CHILD, top, 0, 0);
    SetFocus(child);
    // Disabling top sends WM_ENABLE 0 and drops the focus, which was on a child inside it.
    EnableWindow(top, FALSE);
    EnableWindow(top, FALSE); // no change: nothing told
    EXPECT_EQ(GetFocus(), nullptr);
    EnableWindow(top, TRUE);
    EXPECT_EQ(g_log, (std::vector<std::string>{"top: enable 0", "top: enable 1"}));
}

TEST_F(UserInput, NextDialogControlVisitsVisibleEnabledTabStopsAndWraps)
{
    HWND dialog = Make("QelInputDialog", "dialog", WS_POPUP, nullptr, 0, 0);
    HWND first = Make("QelInputPlain", "first", WS_CHILD | WS_TABSTOP, dialog, 0, 0);
    Make("QelInputPlain", "no stop", WS_CHILD, dialog, 0, 0);
    HWND disabled = Make("QelInputPlain", "disabled", WS_CHILD | WS_TABSTOP | WS_DISABLED, dialog, 0, 0);
    HWND last = Make("QelInputPlain", "last", WS_CHILD | WS_TABSTOP, dialog, 0, 0);
    (void)disabled;
    SetFocus(first);
    // wParam 0 moves forward from first, past the child without WS_TABSTOP and past the disabled
    // one, to last; the next call wraps back to first.
    SendMessageA(dialog, WM_NEXTDLGCTL, 0, 0);
    EXPECT_EQ(GetFocus(), last);
    SendMessageA(dialog, WM_NEXTDLGCTL, 0, 0);
    EXPECT_EQ(GetFocus(), first);
    // wParam 1 moves backward, wrapping from first to last. A nonzero lParam makes wParam the
    // window to focus.
    SendMessageA(dialog, WM_NEXTDLGCTL, 1, 0);
    EXPECT_EQ(GetFocus(), last);
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), 1);
    EXPECT_EQ(GetFocus(), first);
}

// A 16x100 bar: arrows 0-16 and 84-100; range 0-99, page 10 at 45 puts the thumb at 46-54.
TEST_F(UserInput, PressesOnAScrollBarScrollALineOrAPageAndEnd)
{
    HWND parent = Make("QelInputPlain", "parent", WS_POPUP, nullptr, 0, 0);
    HWND bar = CreateWindowExA(0, "ScrollBar", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 0, 0, 16, 100, parent, nullptr,
                               nullptr, nullptr);
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 45, 0};
    SetScrollInfo(bar, SB_CTL, &info, FALSE);
    g_log.clear();
    // The presses go straight to the bar, so no cursor query is logged. y 2 hits the up arrow
    // (SB_LINEUP 0) and 97 the down arrow (SB_LINEDOWN 1). 30 and 70 hit the track above and below
    // the thumb (SB_PAGEUP 2, SB_PAGEDOWN 3). Each of these is followed by SB_ENDSCROLL 8, and 50,
    // on the thumb, sends nothing.
    for (int y : {2, 97, 30, 70, 50})
        SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, y));
    EXPECT_EQ(g_log, (std::vector<std::string>{"parent: vscroll 0", "parent: vscroll 8", "parent: vscroll 1",
                                               "parent: vscroll 8", "parent: vscroll 2", "parent: vscroll 8",
                                               "parent: vscroll 3", "parent: vscroll 8"}));
}

TEST_F(UserInput, TypingIntoAnEditChangesItsTextAndTellsTheParent)
{
    HWND parent = Make("QelInputPlain", "parent", WS_POPUP, nullptr, 0, 0);
    HWND edit = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 90, 40, parent, nullptr,
                                nullptr, nullptr);
    HWND single = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE, 0, 50, 90, 20, parent, nullptr, nullptr,
                                  nullptr);
    SetFocus(edit);
    QelSendText(nullptr, "abc\rd");
    // Of "abc", a line break and "d", three deleting keys (one Delete, two Backspaces) leave "cd".
    // So each deletion removes one letter or the whole break.
    for (int key : {VK_HOME, VK_DELETE, VK_RIGHT, VK_BACK, VK_END, VK_LEFT, VK_BACK})
        QelSendKey(nullptr, key, 0);
    char text[64] = "";
    GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ(text, "cd"); // a line break goes as a whole
    SetFocus(single);
    // A single-line edit takes no line break, so the \r is dropped.
    QelSendText(nullptr, "x\ry");
    GetWindowTextA(single, text, sizeof text);
    EXPECT_STREQ(text, "xy");
}

} // namespace

TEST(KeyboardLayout, ToAsciiTypesWhatAUsKeyboardTypesInTheKeyState)
{
    BYTE state[256];
    WORD typed = 0;
    ASSERT_TRUE(GetKeyboardState(state));
    EXPECT_EQ(state[VK_SHIFT] & 0x80, 0);
    // With no modifier down, a letter key types lower case.
    EXPECT_EQ(ToAscii('A', 0x1E, state, &typed, 0), 1);
    EXPECT_EQ(typed, 'a');
    EXPECT_EQ(ToAscii(VK_MULTIPLY, 0x37, state, &typed, 0), 1);
    EXPECT_EQ(typed, '*');
    EXPECT_EQ(ToAscii(VK_F2, 0x3C, state, &typed, 0), 0) << "a key without a character";

    // ToAscii reads only the copied state, so each modifier is released right after its snapshot
    // without changing what the following calls type.
    QelSetKeyState(VK_SHIFT, TRUE);
    ASSERT_TRUE(GetKeyboardState(state));
    QelSetKeyState(VK_SHIFT, FALSE);
    EXPECT_NE(state[VK_SHIFT] & 0x80, 0);
    EXPECT_EQ(ToAscii('B', 0x30, state, &typed, 0), 1);
    EXPECT_EQ(typed, 'B');
    // Shift with '2' types '@', as on a US keyboard.
    EXPECT_EQ(ToAscii('2', 0x03, state, &typed, 0), 1);
    EXPECT_EQ(typed, '@');

    // This snapshot is taken after Shift was released, so it has only Ctrl down.
    QelSetKeyState(VK_CONTROL, TRUE);
    ASSERT_TRUE(GetKeyboardState(state));
    QelSetKeyState(VK_CONTROL, FALSE);
    EXPECT_EQ(ToAscii('C', 0x2E, state, &typed, 0), 1);
    EXPECT_EQ(typed, 3) << "Ctrl+C types its control character";
    // Ctrl with a digit types nothing.
    EXPECT_EQ(ToAscii('2', 0x03, state, &typed, 0), 0);
    EXPECT_FALSE(GetKeyboardState(nullptr));
}
