#include "hostbreakpointnotice.h"

#include "hostreferences.h"

#include <map>

namespace QelHost {

namespace {

constexpr char kClassName[] = "QelHostBreakpointNotice";
// Starts the timer: a timer belongs to its window's thread, and changes come from any.
constexpr UINT kStartMessage = WM_USER + 1;
constexpr UINT_PTR kTimer = 1;

// The notices by their windows. A window does not own its notice: a window whose thread
// ends goes without a message, and one of another thread is closed by a message that may
// never be handled; the notice takes its entry out as it goes.
std::mutex g_noticeLock;
std::map<HWND, std::weak_ptr<BreakpointNotice>> g_notices;

std::shared_ptr<BreakpointNotice> NoticeOf(HWND window)
{
    std::lock_guard<std::mutex> hold(g_noticeLock);
    auto found = g_notices.find(window);
    return found != g_notices.end() ? found->second.lock() : nullptr;
}

} // namespace

BreakpointNotice::BreakpointNotice(IUnknown *object, LONG *count, std::function<void()> tell)
    : m_object(object), m_count(count), m_tell(std::move(tell))
{
}

BreakpointNotice::~BreakpointNotice()
{
    {
        std::lock_guard<std::mutex> hold(g_noticeLock);
        g_notices.erase(m_window);
    }
    // A window is destroyed by its own thread.
    if (GetWindowThreadProcessId(m_window, nullptr) == GetCurrentThreadId())
        DestroyWindow(m_window);
    else
        PostMessageA(m_window, WM_CLOSE, 0, 0);
}

std::shared_ptr<BreakpointNotice> BreakpointNotice::Create(IUnknown *object, LONG *count, std::function<void()> tell)
{
    static const bool registered = [] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = &BreakpointNotice::WindowProc;
        windowClass.lpszClassName = kClassName;
        return RegisterClassA(&windowClass) != 0;
    }();
    HWND window = registered ? CreateWindowExA(0, kClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                                               nullptr)
                             : nullptr;
    if (window == nullptr)
        return nullptr;
    std::shared_ptr<BreakpointNotice> notice(new BreakpointNotice(object, count, std::move(tell)));
    notice->m_window = window;
    std::lock_guard<std::mutex> hold(g_noticeLock);
    g_notices[window] = notice;
    return notice;
}

bool BreakpointNotice::Changed()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_object == nullptr)
            return false;
        m_lastChange = Clock::now();
        if (m_pending)
            return true;
        m_pending = true;
        m_firstChange = m_lastChange;
    }
    if (PostMessageA(m_window, kStartMessage, 0, 0))
        return true;
    std::lock_guard<std::mutex> hold(m_lock);
    m_pending = false;
    return false;
}

void BreakpointNotice::Stop()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_object = nullptr;
}

void BreakpointNotice::Tick(bool settled)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        const Clock::time_point now = Clock::now();
        if (!settled && m_pending && m_object != nullptr &&
            now - m_lastChange < std::chrono::milliseconds(kQuietMs) &&
            now - m_firstChange < std::chrono::milliseconds(kLatestMs))
            return;
        m_pending = false;
    }
    KillTimer(m_window, kTimer);
    Tell();
}

void BreakpointNotice::Tell()
{
    IUnknown *object = nullptr;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_object == nullptr || !TryAddRefCount(m_count))
            return;
        object = m_object;
    }
    m_tell();
    object->Release();
}

LRESULT CALLBACK BreakpointNotice::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != kStartMessage && message != WM_TIMER)
        return DefWindowProcA(window, message, wParam, lParam);
    // Held for the message: the telling may let the object go, and the notice with it.
    std::shared_ptr<BreakpointNotice> notice = NoticeOf(window);
    if (notice == nullptr)
        KillTimer(window, kTimer);
    else if (message == WM_TIMER)
        notice->Tick(false);
    else if (SetTimer(window, kTimer, kQuietMs, nullptr) == 0)
        notice->Tick(true); // without a timer the change is told now rather than never
    return 0;
}

} // namespace QelHost
