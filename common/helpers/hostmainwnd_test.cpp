/*
 * Checks that GetHostMainWnd finds this process's window by its title prefix, keeps one object for
 * the process, and falls back to the desktop window.
 */
#include "hostmainwnd.h"

#include <gtest/gtest.h>

namespace {

TEST(HostMainWindow, FindsTheDesktopOfThisProcessByItsTitle)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "QelHostMainTestWindow";
    RegisterClassA(&windowClass);
    // "QEL Deskto" has ten characters, fewer than the eleven that are compared, so this window
    // must be passed over.
    HWND other = CreateWindowExA(0, "QelHostMainTestWindow", "QEL Deskto", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                 nullptr, nullptr);
    HWND desktop = CreateWindowExA(0, "QelHostMainTestWindow", "QEL Desktop - project", WS_POPUP, 0, 0, 1, 1, nullptr,
                                   nullptr, nullptr, nullptr);
    // Mode 1 drops any window held from earlier calls, so the next call searches again.
    GetHostMainWnd(1, nullptr);
    int active = 5;
    CWnd *window = GetHostMainWnd(0, &active);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->m_hWnd, desktop);
    EXPECT_TRUE(active == 0 || active == 1);
    EXPECT_EQ(GetHostMainWnd(0, nullptr), window) << "one object for the process";
    GetHostMainWnd(1, nullptr);
    EXPECT_EQ(window->m_hWnd, nullptr);
    DestroyWindow(desktop);
    EXPECT_EQ(GetHostMainWnd(0, &active)->m_hWnd, GetDesktopWindow()) << "no desktop: the desktop window";
    // Once the window is dropped nothing is held, so whether it is active cannot be told.
    GetHostMainWnd(1, &active);
    EXPECT_EQ(active, -1);
    DestroyWindow(other);
}

} // namespace
