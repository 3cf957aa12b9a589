// When the host tells the symbol server its breakpoint list (command 16). The host tells
// it once a burst of changes has settled, from the message loop of the thread that made
// the debug-server object, as a host updates its own views; never on the caller's
// thread after each change: the server passes the whole list on to the host and the
// add-ons each time, so a tool that sets thousands of breakpoints one after another would
// cost the square of their number. What is told is the list as it stands then, so every
// server ends with the host's list.
//
// The changes have settled when none came for kQuietMs; a list that keeps changing is
// told every kLatestMs all the same.
#pragma once

#include <atlbase.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

namespace QelHost {

class BreakpointNotice {
public:
    static constexpr unsigned kQuietMs = 30;
    static constexpr unsigned kLatestMs = 500;

    // Made on the thread whose message loop tells, for `object`, whose reference count is
    // `count`: `tell` runs holding a reference, taken only while the object has one. Null
    // when no window could be made for it.
    static std::shared_ptr<BreakpointNotice> Create(IUnknown *object, LONG *count, std::function<void()> tell);
    ~BreakpointNotice();

    // The list changed (from any thread). False when the telling could not be put off:
    // the caller tells at once.
    bool Changed();
    // The object goes (from any thread): nothing is told from then on. The window goes
    // with the notice.
    void Stop();

private:
    BreakpointNotice(IUnknown *object, LONG *count, std::function<void()> tell);
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // On the loop's thread: the timer ticked; tells when the changes have `settled`, or
    // have come to rest meanwhile, or the object went.
    void Tick(bool settled);
    void Tell();

    using Clock = std::chrono::steady_clock;
    std::mutex m_lock;
    IUnknown *m_object; // null once stopped
    LONG *m_count;
    std::function<void()> m_tell;
    HWND m_window = nullptr; // on the thread that made the notice
    bool m_pending = false; // a change waits to be told
    Clock::time_point m_firstChange, m_lastChange;
};

} // namespace QelHost
