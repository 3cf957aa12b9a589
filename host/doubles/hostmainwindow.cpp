/*
 * Makes a bare top-level window and collects the (wParam, lParam) pairs of one registered message
 * posted to it. The window procedure is static, so the constructor enters the object's choice list
 * in a locked map from window handle to list, and the destructor takes it out before destroying
 * the window; TakeChoices swaps the list out under the same lock, leaving it empty.
 */
#include "hostmainwindow.h"

#include <map>
#include <mutex>

namespace QelHost {

namespace {

const char kClassName[] = "QelHostMainWindow";

// The window procedure finds its object here; the windows live on the session's thread,
// but a lock costs nothing next to a message.
std::mutex g_lock;
std::map<HWND, std::vector<std::pair<WPARAM, LPARAM>> *> g_choicesByWindow;

} // namespace

UINT HostMainWindow::ChoiceMessage()
{
    // Registered once per process; the value is 0 if registration fails.
    static const UINT message = RegisterWindowMessageA("QelHostBrowserChoice");
    return message;
}

LRESULT CALLBACK HostMainWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The second test keeps a failed registration from turning WM_NULL (0) into a choice; a choice
    // for a window not in the map is dropped but still answered.
    if (message == ChoiceMessage() && message != 0) {
        std::lock_guard<std::mutex> hold(g_lock);
        auto found = g_choicesByWindow.find(window);
        if (found != g_choicesByWindow.end())
            found->second->emplace_back(wParam, lParam);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HostMainWindow::HostMainWindow()
{
    static const bool registered = [] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = WindowProc;
        windowClass.lpszClassName = kClassName;
        return RegisterClassA(&windowClass) != 0;
    }();
    if (registered)
        m_window = CreateWindowExA(0, kClassName, "QEL Desktop", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600,
                                   nullptr, nullptr, nullptr, nullptr);
    if (m_window != nullptr) {
        std::lock_guard<std::mutex> hold(g_lock);
        g_choicesByWindow[m_window] = &m_choices;
    }
}

HostMainWindow::~HostMainWindow()
{
    if (m_window == nullptr)
        return;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        // Out of the map before the window goes, so the procedure stops writing into this object's
        // list.
        g_choicesByWindow.erase(m_window);
    }
    DestroyWindow(m_window);
}

std::vector<std::pair<WPARAM, LPARAM>> HostMainWindow::TakeChoices()
{
    std::lock_guard<std::mutex> hold(g_lock);
    std::vector<std::pair<WPARAM, LPARAM>> choices;
    choices.swap(m_choices);
    return choices;
}

} // namespace QelHost
