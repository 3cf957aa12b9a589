#include "hostbreakpointnotice.h"

#include "hostreferences.h"

namespace QelHost {

namespace {

constexpr char kClassName[] = "QelHostBreakpointNotice";
// Starts the timer: a timer belongs to its window's thread, and changes come from any.
constexpr UINT kStartMessage = WM_USER + 1;
constexpr UINT_PTR kTimer = 1;

using Holder = std::shared_ptr<BreakpointNotice>;

Holder *HolderOf(HWND window)
{
    return reinterpret_cast<Holder *>(GetWindowLongPtrA(window, 0));
}

} // namespace

BreakpointNotice::BreakpointNotice(IUnknown *object, LONG *count, std::function<void()> tell)
    : m_object(object), m_count(count), m_tell(std::move(tell))
{
}

BreakpointNotice::~BreakpointNotice() = default;

std::shared_ptr<BreakpointNotice> BreakpointNotice::Create(IUnknown *object, LONG *count, std::function<void()> tell)
{
    static const bool registered = [] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = &BreakpointNotice::WindowProc;
        windowClass.cbWndExtra = sizeof(Holder *);
        windowClass.lpszClassName = kClassName;
        return RegisterClassA(&windowClass) != 0;
    }();
    std::shared_ptr<BreakpointNotice> notice(new BreakpointNotice(object, count, std::move(tell)));
    HWND window = registered ? CreateWindowExA(0, kClassName, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                                               nullptr)
                             : nullptr;
    if (window == nullptr)
        return nullptr;
    // The window keeps the notice for its messages, however long they come after the
    // object went; it lets it go as it is destroyed.
    SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(new Holder(notice)));
    notice->m_window = window;
    return notice;
}

bool BreakpointNotice::Changed()
{
    HWND window = nullptr;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_window == nullptr)
            return false;
        m_lastChange = Clock::now();
        if (m_pending)
            return true;
        m_pending = true;
        m_firstChange = m_lastChange;
        window = m_window;
    }
    if (PostMessageA(window, kStartMessage, 0, 0))
        return true;
    std::lock_guard<std::mutex> hold(m_lock);
    m_pending = false;
    return false;
}

void BreakpointNotice::Stop()
{
    HWND window = nullptr;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_object = nullptr;
        std::swap(window, m_window);
    }
    if (window == nullptr)
        return;
    // A window is destroyed by its own thread.
    if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId())
        DestroyWindow(window);
    else
        PostMessageA(window, WM_CLOSE, 0, 0);
}

void BreakpointNotice::Tick(HWND window, bool settled)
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
    KillTimer(window, kTimer);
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
    Holder *holder = HolderOf(window);
    // Held for the message: the telling may let the object go, and the window with it.
    Holder notice = holder != nullptr ? *holder : nullptr;
    switch (message) {
    case kStartMessage:
        // Without a timer the change is told now rather than never.
        if (notice != nullptr && SetTimer(window, kTimer, kQuietMs, nullptr) == 0)
            notice->Tick(window, true);
        return 0;
    case WM_TIMER:
        if (notice != nullptr && wParam == kTimer)
            notice->Tick(window, false);
        return 0;
    case WM_NCDESTROY:
        SetWindowLongPtrA(window, 0, 0);
        delete holder;
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace QelHost
