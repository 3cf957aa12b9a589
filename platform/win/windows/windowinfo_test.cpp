/*
 * Tests the window queries on windows that the test thread makes from one class, whose procedure
 * is DefWindowProcA. The fixture registers that class on the first SetUp only. It keeps every
 * window it makes and destroys them in the reverse order of making, so children and owned windows
 * go before their parent. Enumerated collects what EnumWindows reports into a vector whose address
 * travels in the LPARAM. The enumeration tests then read order and absence from positions in that
 * vector.
 */
#include "windowinfo.h"

#include "lasterror.h"
#include "processthreads.h"
#include "windowclass.h"
#include "windowcreate.h"
#include "windowmessages.h"
#include "winerror.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class WindowInfo : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The function-local static runs the registration on the first SetUp only, and every later
        // test sees that first answer.
        static bool registered = [] {
            WNDCLASSA windowClass{};
            windowClass.lpfnWndProc = DefWindowProcA;
            windowClass.lpszClassName = "QelInfoTest";
            return RegisterClassA(&windowClass) != 0;
        }();
        // An assertion in SetUp stops the test before its body when the class could not be
        // registered.
        ASSERT_TRUE(registered);
    }

    void TearDown() override
    {
        // Reverse order of making, so in the enumeration test `child` and `owned` are destroyed
        // before `older`.
        for (auto window = windows_.rbegin(); window != windows_.rend(); ++window)
            DestroyWindow(*window);
    }

    HWND Make(LPCSTR title, HWND parent = nullptr, DWORD style = WS_POPUP)
    {
        // Makes a 1 by 1 window at 0, 0 with no menu, instance or creation data. A null title
        // gives a window with empty text.
        HWND window =
            CreateWindowExA(0, "QelInfoTest", title, style, 0, 0, 1, 1, parent, nullptr, nullptr, nullptr);
        windows_.push_back(window);
        return window;
    }

private:
    std::vector<HWND> windows_;
};

TEST_F(WindowInfo, TextIsTheNameTheWindowWasMadeWith)
{
    HWND window = Make("QEL Desktop - project");
    char text[64];
    // "QEL Desktop - project" has 21 characters, so it fits a 64-byte buffer whole, and the count
    // leaves the terminator out.
    EXPECT_EQ(GetWindowTextA(window, text, sizeof text), 21);
    EXPECT_STREQ(text, "QEL Desktop - project");
    // With maxCount 4, only 3 characters fit before the terminator.
    EXPECT_EQ(GetWindowTextA(window, text, 4), 3) << "cut to the buffer, terminated";
    EXPECT_STREQ(text, "QEL");
    // A window made with a null title answers 0 and still writes a terminator.
    EXPECT_EQ(GetWindowTextA(Make(nullptr), text, sizeof text), 0);
    EXPECT_STREQ(text, "");
    // Cleared first, so the check below sees the error that this call sets and not one left over
    // from before.
    SetLastError(0);
    EXPECT_EQ(GetWindowTextA(reinterpret_cast<HWND>(0x77770001), text, sizeof text), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(WindowInfo, WindowKnowsItsThreadAndProcess)
{
    DWORD process = 0;
    // The window was made on this thread, so the call answers the test thread's identifier and
    // this process's identifier.
    EXPECT_EQ(GetWindowThreadProcessId(Make("x"), &process), GetCurrentThreadId());
    EXPECT_EQ(process, GetCurrentProcessId());
    SetLastError(0);
    EXPECT_EQ(GetWindowThreadProcessId(nullptr, &process), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

std::vector<HWND> Enumerated()
{
    std::vector<HWND> found;
    // The capture-less lambda converts to the callback's function pointer type, and the vector's
    // address is passed as the LPARAM.
    EnumWindows(
        [](HWND window, LPARAM list) {
            reinterpret_cast<std::vector<HWND> *>(list)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

TEST_F(WindowInfo, EnumerationListsTopLevelWindowsNewestFirst)
{
    HWND older = Make("older");
    HWND child = Make("child", older, WS_CHILD);
    // A WS_POPUP window with a parent is owned but still top-level. The WS_CHILD window is not
    // top-level.
    HWND owned = Make("owned", older, WS_POPUP);
    std::vector<HWND> found = Enumerated();
    // The window's index in `found`, or found.size() when the window was not reported.
    auto position = [&](HWND window) { return std::find(found.begin(), found.end(), window) - found.begin(); };
    ASSERT_LT(position(owned), static_cast<long>(found.size()));
    ASSERT_LT(position(older), static_cast<long>(found.size()));
    // `owned` was made after `older`, so newest first puts it earlier in the list.
    EXPECT_LT(position(owned), position(older));
    EXPECT_EQ(position(child), static_cast<long>(found.size())) << "no child windows";
    EXPECT_EQ(position(GetDesktopWindow()), static_cast<long>(found.size())) << "not the desktop";
}

TEST_F(WindowInfo, EnumerationStopsWhenTheCallbackSaysSo)
{
    Make("one");
    Make("two");
    int calls = 0;
    // The callback answers FALSE for the first window, so the walk makes exactly one call and
    // EnumWindows answers FALSE.
    EXPECT_FALSE(EnumWindows(
        [](HWND, LPARAM count) {
            ++*reinterpret_cast<int *>(count);
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&calls)));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(EnumWindows(nullptr, 0));
}

TEST_F(WindowInfo, DesktopIsAWindowOfNoThreadThatNobodyDestroysOrPostsTo)
{
    HWND desktop = GetDesktopWindow();
    EXPECT_TRUE(IsWindow(desktop));
    EXPECT_EQ(GetDesktopWindow(), desktop);
    // Set to 1 first, so the check below shows that the call wrote 0 into it.
    DWORD process = 1;
    EXPECT_EQ(GetWindowThreadProcessId(desktop, &process), 0u);
    EXPECT_EQ(process, 0u);
    // Destroying the desktop fails. Posting to it is refused with ERROR_ACCESS_DENIED, and sending
    // to it answers 0.
    EXPECT_FALSE(DestroyWindow(desktop));
    EXPECT_FALSE(PostMessageA(desktop, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(SendMessageA(desktop, WM_USER, 0, 0), 0);
}

TEST_F(WindowInfo, MadeUpHandlesAreNoWindows)
{
    // Null, small values, values at the 16-, 31- and 32-bit edges, and all bits set. Each one must
    // be reported as no window.
    for (uintptr_t value : {uintptr_t(0), uintptr_t(1), uintptr_t(0xFFFF), uintptr_t(0x7FFFFFFF), uintptr_t(0xFFFFFFFF),
                            uintptr_t(0x80010002), ~uintptr_t(0)})
        EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(value))) << value;
}

} // namespace
