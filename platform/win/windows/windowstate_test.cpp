/*
 * Tests the window state functions against a class whose procedure logs focus and size messages
 * and then hands every message to DefWindowProcA. The fixture registers that class once and counts
 * the windows before each test. Afterwards it destroys the top-level windows it made and checks
 * that the count is back and that no focus or active window is left. Child and owned windows are
 * not listed, so they go with their top-level window or are destroyed by the test itself.
 */
#include "windowstate.h"

#include "lasterror.h"
#include "windowclass.h"
#include "windowcreate.h"
#include "windowfocus.h"
#include "windowgeometry.h"
#include "windowinfo.h"
#include "windowmessages.h"
#include "windowstatus.h"
#include "windowtable.h"
#include "winerror.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

// The focus and size messages, as "message:window:wParam" texts in the order they came.
std::vector<std::string> stateLog;

// The handle and value are written as decimal numbers, so an expected log can be built from the
// same handles the test got.
std::string Entry(const char *name, HWND window, WPARAM wParam)
{
    return std::string(name) + ":" + std::to_string(reinterpret_cast<uintptr_t>(window)) + ":" +
           std::to_string(static_cast<uintptr_t>(wParam));
}

// For WM_SIZE the new size from lParam goes in the value slot. Every message then reaches
// DefWindowProcA, which keeps the text, so the text tests work through this procedure.
LRESULT CALLBACK StateRecorder(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETFOCUS)
        stateLog.push_back(Entry("set", window, wParam));
    else if (message == WM_KILLFOCUS)
        stateLog.push_back(Entry("kill", window, wParam));
    else if (message == WM_SIZE)
        stateLog.push_back(Entry("size", window, static_cast<WPARAM>(lParam)));
    return DefWindowProcA(window, message, wParam, lParam);
}

// A subclass that answers WM_GETTEXTLENGTH itself and hands the rest on.
WNDPROC superProcedure = nullptr;
LRESULT CALLBACK LengthSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_GETTEXTLENGTH)
        return 99;
    return CallWindowProcA(superProcedure, window, message, wParam, lParam);
}

class WindowState : public ::testing::Test {
protected:
    void SetUp() override
    {
        static bool registered = [] {
            WNDCLASSA windowClass{};
            windowClass.lpfnWndProc = StateRecorder;
            // Two window words: offsets 0 and sizeof(LONG_PTR) are valid, and 2 * sizeof(LONG_PTR)
            // lies one past the end.
            windowClass.cbWndExtra = 2 * sizeof(LONG_PTR);
            windowClass.lpszClassName = "QelStateTest";
            return RegisterClassA(&windowClass) != 0;
        }();
        ASSERT_TRUE(registered);
        stateLog.clear();
        // Windows that already exist are counted, so TearDown checks only that this test's windows
        // are gone.
        windowsBefore_ = qelwin::WindowCount();
    }

    void TearDown() override
    {
        // The count can only come back if destroying a top-level window takes its child windows
        // with it, since only top-level windows are listed here.
        for (HWND window : made_)
            DestroyWindow(window);
        EXPECT_EQ(qelwin::WindowCount(), windowsBefore_) << "every window is destroyed";
        EXPECT_EQ(GetFocus(), nullptr);
        EXPECT_EQ(GetActiveWindow(), nullptr);
    }

    // The id travels in the HMENU argument, which is a WS_CHILD window's identifier.
    HWND Make(DWORD style, HWND parent = nullptr, int id = 0, RECT rect = RECT{0, 0, 10, 10})
    {
        HWND window = CreateWindowExA(0, "QelStateTest", "made", style, rect.left, rect.top, rect.right - rect.left,
                                      rect.bottom - rect.top, parent,
                                      reinterpret_cast<HMENU>(static_cast<LONG_PTR>(id)), nullptr, nullptr);
        EXPECT_NE(window, nullptr);
        if (parent == nullptr)
            made_.push_back(window);
        return window;
    }

    size_t windowsBefore_ = 0;
    std::vector<HWND> made_;
};

TEST_F(WindowState, TextsChangeThroughMessagesAndAreReadFromAnyThread)
{
    HWND window = Make(WS_POPUP);
    ASSERT_TRUE(SetWindowTextA(window, "a longer title"));
    EXPECT_EQ(GetWindowTextLengthA(window), 14);
    char text[8];
    // A buffer of 8 takes 7 characters and the NUL, so the message answers 7.
    EXPECT_EQ(SendMessageA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text)), 7);
    EXPECT_STREQ(text, "a longe");
    std::string seen;
    // The window's own thread waits in join while a second thread reads the text.
    std::thread([&] {
        char buffer[32];
        GetWindowTextA(window, buffer, sizeof buffer);
        seen = buffer;
    }).join();
    EXPECT_EQ(seen, "a longer title");
    // NULL sets the empty text, so the length is then 0.
    EXPECT_TRUE(SetWindowTextA(window, nullptr));
    EXPECT_EQ(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0), 0);
    // 0x7777 has no bits above the low 16, so its generation is 0 and the table finds no window.
    EXPECT_FALSE(SetWindowTextA(reinterpret_cast<HWND>(0x7777), "x"));
}

TEST_F(WindowState, StylesParentsIdentifiersAndWindowWords)
{
    HWND top = Make(WS_POPUP);
    HWND child = Make(WS_CHILD | WS_VISIBLE | WS_TABSTOP, top, 42);
    EXPECT_EQ(GetParent(child), top);
    EXPECT_EQ(GetDlgCtrlID(child), 42);
    EXPECT_EQ(GetDlgCtrlID(top), 0);

    // The child has WS_VISIBLE, but top was made without it.
    EXPECT_FALSE(IsWindowVisible(child)) << "its parent is hidden";
    // ShowWindow answers the visibility before: FALSE here, and TRUE when hiding below.
    EXPECT_FALSE(ShowWindow(top, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_TRUE(ShowWindow(top, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(top));

    EXPECT_FALSE(EnableWindow(child, FALSE)) << "it was enabled";
    EXPECT_FALSE(IsWindowEnabled(child));
    EXPECT_TRUE(GetWindowLongA(child, GWL_STYLE) & WS_DISABLED);
    EXPECT_TRUE(EnableWindow(child, TRUE));

    // WS_CHILD stays as the window was made, whatever the new style says.
    SetWindowLongA(child, GWL_STYLE, WS_GROUP);
    // The new style replaces the old one whole: WS_VISIBLE and WS_TABSTOP are gone, and only
    // WS_CHILD is kept.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE)), static_cast<DWORD>(WS_CHILD | WS_GROUP));
    EXPECT_EQ(SetWindowLongA(child, GWLP_ID, 7), 42);
    EXPECT_EQ(GetDlgCtrlID(child), 7);

    EXPECT_EQ(SetWindowLongPtrA(top, sizeof(LONG_PTR), 1234), 0);
    EXPECT_EQ(GetWindowLongPtrA(top, sizeof(LONG_PTR)), 1234);
    // 2 * sizeof(LONG_PTR) is past the class's two words, 3 is not a multiple of the word size,
    // and -99 is no known index. The error is cleared first so that a stale one cannot pass.
    for (int index : {2 * static_cast<int>(sizeof(LONG_PTR)), 3, -99}) {
        SetLastError(0);
        EXPECT_EQ(GetWindowLongPtrA(top, index), 0) << index;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX)) << index;
    }
}

TEST_F(WindowState, ASubclassSeesMessagesFirstAndHandsTheRestOn)
{
    HWND window = Make(WS_POPUP);
    // Setting GWLP_WNDPROC answers the procedure before, which LengthSubclass hands the other
    // messages to.
    superProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LengthSubclass)));
    EXPECT_EQ(superProcedure, &StateRecorder);
    EXPECT_EQ(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0), 99);
    SetWindowTextA(window, "handed on");
    char text[16];
    GetWindowTextA(window, text, sizeof text);
    EXPECT_STREQ(text, "handed on");
    // With the class procedure back, the real length shows: "handed on" has 9 characters.
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(superProcedure));
    EXPECT_EQ(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0), 9);
}

TEST_F(WindowState, RectanglesFollowTheParentAndASizeChangeSendsWmSize)
{
    HWND top = Make(WS_POPUP, nullptr, 0, RECT{100, 50, 400, 250});
    HWND child = Make(WS_CHILD, top, 1, RECT{10, 20, 60, 40});
    RECT rect;
    // The child's rectangle is kept in the parent's client area, which begins at 100,50. So
    // 10,20,60,40 lies at 110,70,160,90 on the screen.
    ASSERT_TRUE(GetWindowRect(child, &rect));
    EXPECT_EQ(rect.left, 110);
    EXPECT_EQ(rect.top, 70);
    EXPECT_EQ(rect.right, 160);
    EXPECT_EQ(rect.bottom, 90);
    ASSERT_TRUE(GetClientRect(top, &rect));
    EXPECT_EQ(rect.right, 300);
    EXPECT_EQ(rect.bottom, 200);
    POINT point{5, 5};
    // Client point 5,5 of the child is 110+5,70+5 on the screen, and 115-100,75-50 in top's client
    // area.
    ASSERT_TRUE(ClientToScreen(child, &point));
    EXPECT_EQ(point.x, 115);
    EXPECT_EQ(point.y, 75);
    ASSERT_TRUE(ScreenToClient(top, &point));
    EXPECT_EQ(point.x, 15);
    EXPECT_EQ(point.y, 25);

    // The window moves to 0,0 but keeps 300 by 200, so nothing is logged.
    ASSERT_TRUE(MoveWindow(top, 0, 0, 300, 200, TRUE));
    EXPECT_TRUE(stateLog.empty()) << "a move without a new size sends no WM_SIZE";
    // SWP_NOMOVE ignores 9,9, so only the size changes and one WM_SIZE carries 320 by 240.
    ASSERT_TRUE(SetWindowPos(top, nullptr, 9, 9, 320, 240, SWP_NOMOVE | SWP_NOZORDER));
    ASSERT_TRUE(GetWindowRect(top, &rect));
    EXPECT_EQ(rect.left, 0) << "SWP_NOMOVE kept the place";
    EXPECT_EQ(rect.right, 320);
    EXPECT_EQ(stateLog, std::vector<std::string>{Entry("size", top, MAKELPARAM(320, 240))});

    RECT units{1, 2, 30, 40};
    ASSERT_TRUE(MapDialogRect(top, &units));
    EXPECT_EQ(units.left, 2);
    EXPECT_EQ(units.bottom, 80);
    ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &rect));
    EXPECT_EQ(rect.right, 1024);
}

TEST_F(WindowState, FocusMovesWithKillAndSetMessagesAndLeavesWithItsWindow)
{
    HWND top = Make(WS_POPUP);
    HWND first = Make(WS_CHILD, top, 1);
    HWND second = Make(WS_CHILD, top, 2);
    EXPECT_EQ(SetFocus(first), nullptr);
    EXPECT_EQ(GetActiveWindow(), top) << "the focus activates its top-level window";
    EXPECT_EQ(SetFocus(second), first);
    // Setting the focus on the window that has it sends nothing, so the log holds three entries.
    EXPECT_EQ(SetFocus(second), second) << "no messages when it has the focus";
    // WM_SETFOCUS carries the window that lost the focus (0 for none), and WM_KILLFOCUS the window
    // that gains it.
    EXPECT_EQ(stateLog, (std::vector<std::string>{Entry("set", first, 0),
                                                   Entry("kill", first, reinterpret_cast<WPARAM>(second)),
                                                   Entry("set", second, reinterpret_cast<WPARAM>(first))}));
    EXPECT_EQ(GetFocus(), second);
    DestroyWindow(second);
    EXPECT_EQ(GetFocus(), nullptr);

    HWND other = nullptr;
    std::thread([&] { other = SetFocus(first); }).join();
    EXPECT_EQ(other, nullptr) << "a window of another thread does not take this thread's focus";
    // Clears the activation that SetFocus gave top, as TearDown expects none.
    SetActiveWindow(nullptr);
}

TEST_F(WindowState, ShowingActivatesAndHidingOrDestroyingHandsTheActivationToTheOwner)
{
    HWND owner = Make(WS_POPUP);
    // Without WS_CHILD the parent argument makes owner the owner.
    HWND owned = Make(WS_POPUP, owner);
    ShowWindow(owner, SW_SHOW);
    EXPECT_EQ(GetActiveWindow(), owner);
    ShowWindow(owned, SW_SHOWNA);
    EXPECT_EQ(GetActiveWindow(), owner) << "SW_SHOWNA does not activate";
    ShowWindow(owned, SW_SHOW);
    EXPECT_EQ(GetActiveWindow(), owned);
    ShowWindow(owned, SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), owner);

    // The window is hidden here, yet it becomes the foreground window and the active one.
    ASSERT_TRUE(SetForegroundWindow(owned));
    EXPECT_EQ(GetActiveWindow(), owned) << "the foreground window is active";
    DestroyWindow(owned);
    EXPECT_EQ(GetActiveWindow(), owner);
    // Answers the window active before and leaves none active.
    EXPECT_EQ(SetActiveWindow(nullptr), owner);
}

} // namespace
