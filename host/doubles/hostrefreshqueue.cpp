/*
 * Keeps refresh entries in a map keyed by handle, all under one mutex. Each entry holds its
 * counted references, its two periods, the clock of its last refresh and its attached objects.
 * Create, Next and AddRef add references and Release drops them; the entry and its attachments end
 * when the count reaches zero. Advance moves the queue's own clock forward to each due time in
 * turn, collects the due objects under the lock, then calls refresh with the lock released. Each
 * method that can drop an attached object's last reference moves it into a local declared before
 * the lock guard, so the release happens after the mutex is left.
 */
#include "hostrefreshqueue.h"

#include <hostinterfaces.h>

#include <algorithm>

namespace QelHost {

namespace {

// Compares COM identity: two interface pointers on one object give the same IUnknown from
// QueryInterface, so Attach sees the object once however it is passed in. With a null, or an
// object whose QueryInterface fails, the raw pointers are compared instead.
bool IsSameObject(IUnknown *a, IUnknown *b)
{
    CComPtr<IUnknown> first, second;
    if (a == nullptr || b == nullptr || FAILED(a->QueryInterface(IID_IUnknown, reinterpret_cast<void **>(&first))) ||
        FAILED(b->QueryInterface(IID_IUnknown, reinterpret_cast<void **>(&second))))
        return a == b;
    return first == second;
}

} // namespace

LONG HostRefreshQueue::Create(LONG kind, LONG subKind)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // Handles wrap long after any session ends; a live one is skipped.
    do {
        // Handles run 1, 2, ... up to 0x7FFFFFFF and then start again at 1, so 0 is never handed
        // out and can stand for none in Next.
        m_lastHandle = m_lastHandle == 0x7FFFFFFF ? 1 : m_lastHandle + 1;
    } while (m_entries.count(m_lastHandle) != 0);
    Entry entry;
    entry.kind = kind;
    entry.subKind = subKind;
    entry.last = m_clock;
    m_entries.emplace(m_lastHandle, std::move(entry));
    return m_lastHandle;
}

LONG HostRefreshQueue::Next(LONG kind, LONG subKind, LONG after)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // upper_bound gives the first handle strictly above `after`, and the map is ordered by handle.
    // Passing back each handle returned therefore walks the matching entries in ascending handle
    // order, and starting at 0 gives the first.
    for (auto it = m_entries.upper_bound(after); it != m_entries.end(); ++it) {
        if (it->second.kind == kind && it->second.subKind == subKind) {
            // The caller owns this reference and ends it with Release.
            it->second.references++;
            return it->first;
        }
    }
    return 0;
}

bool HostRefreshQueue::GetPeriod(LONG entry, LONG mode, LONG *period) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_entries.find(entry);
    // A null out pointer is refused here just like an unknown entry.
    if (it == m_entries.end() || period == nullptr || (mode != QEL_PERIOD_RUNNING && mode != QEL_PERIOD_HOLDED))
        return false;
    *period = mode == QEL_PERIOD_RUNNING ? it->second.running : it->second.holded;
    return true;
}

bool HostRefreshQueue::SetPeriod(LONG entry, LONG mode, LONG period)
{
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_entries.find(entry);
    if (it == m_entries.end() || period < 0 || (mode != QEL_PERIOD_RUNNING && mode != QEL_PERIOD_HOLDED))
        return false;
    (mode == QEL_PERIOD_RUNNING ? it->second.running : it->second.holded) = period;
    // Restarts the count from now: at clock 100, a running period of 50 makes the entry due at
    // 150, whatever its earlier timing was.
    it->second.last = m_clock;
    return true;
}

bool HostRefreshQueue::AddRef(LONG entry)
{
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_entries.find(entry);
    if (it == m_entries.end())
        return false;
    it->second.references++;
    return true;
}

bool HostRefreshQueue::Release(LONG entry)
{
    // Declared before the guard, so it is destroyed after the guard has unlocked. An attached
    // object's final release may run code that calls this queue again, which would deadlock on the
    // held, non-recursive mutex.
    std::vector<Attachment> gone; // released after the lock is left: an object may call back
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_entries.find(entry);
    if (it == m_entries.end())
        return false;
    // Only the last reference erases the entry; a Release after that finds no entry and answers
    // false.
    if (--it->second.references == 0) {
        gone = std::move(it->second.attachments);
        m_entries.erase(it);
    }
    return true;
}

bool HostRefreshQueue::Attach(LONG entry, IUnknown *object, LONG parameter)
{
    if (object == nullptr)
        return false;
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_entries.find(entry);
    if (it == m_entries.end())
        return false;
    for (Attachment &attachment : it->second.attachments) {
        // Duplicates are matched by identity, so an object is attached at most once per entry,
        // though it may be attached to several entries.
        if (IsSameObject(attachment.object, object)) {
            attachment.parameter = parameter;
            return true;
        }
    }
    it->second.attachments.push_back({object, parameter});
    return true;
}

bool HostRefreshQueue::Detach(LONG entry, IUnknown *object)
{
    // Holds the erased attachment's reference until after the guard unlocks, for the same reason
    // as in Release.
    CComPtr<IUnknown> gone;
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_entries.find(entry);
    if (it == m_entries.end())
        return false;
    auto &attachments = it->second.attachments;
    for (auto attachment = attachments.begin(); attachment != attachments.end(); ++attachment) {
        if (IsSameObject(attachment->object, object)) {
            gone = attachment->object;
            attachments.erase(attachment);
            return true;
        }
    }
    return false;
}

void HostRefreshQueue::DetachEverywhere(IUnknown *object)
{
    // Collects every reference taken out, so none is released while the lock is held.
    std::vector<CComPtr<IUnknown>> gone;
    std::lock_guard<std::mutex> hold(m_lock);
    for (auto &[handle, entry] : m_entries) {
        auto &attachments = entry.attachments;
        for (auto attachment = attachments.begin(); attachment != attachments.end();) {
            if (IsSameObject(attachment->object, object)) {
                gone.push_back(attachment->object);
                attachment = attachments.erase(attachment);
            } else {
                ++attachment;
            }
        }
    }
}

size_t HostRefreshQueue::EntryCount() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_entries.size();
}

std::vector<LONG> HostRefreshQueue::Entries() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<LONG> entries;
    for (const auto &entry : m_entries)
        entries.push_back(entry.first);
    return entries;
}

LONG HostRefreshQueue::References(LONG entry) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_entries.find(entry);
    return it == m_entries.end() ? 0 : it->second.references;
}

std::vector<HostRefreshQueue::Attachment> HostRefreshQueue::Attachments(LONG entry) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    auto it = m_entries.find(entry);
    return it == m_entries.end() ? std::vector<Attachment>() : it->second.attachments;
}

uint64_t HostRefreshQueue::Clock() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_clock;
}

void HostRefreshQueue::Advance(DWORD ms, bool running, const std::function<void(IUnknown *object)> &refresh)
{
    uint64_t end;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // The target time is fixed once. Entries created or periods set by refresh calls during
        // the walk count from the intermediate clock.
        end = m_clock + ms;
    }
    for (;;) {
        std::vector<CComPtr<IUnknown>> due;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            // end + 1 stands for nothing due within this call. Entries whose period for this state
            // is 0 never lower it, so they never fall due.
            uint64_t next = end + 1;
            for (const auto &[handle, entry] : m_entries) {
                LONG period = running ? entry.running : entry.holded;
                if (period > 0)
                    next = std::min(next, entry.last + static_cast<uint64_t>(period));
            }
            // Example: entries A (period 30) and B (period 50), both with last 0, and
            // Advance(100). The steps are 30 (A), 50 (B), 60 (A), 90 (A) and 100 (B). The next
            // candidate is 120, above end, so the clock is set to 100 and the call returns.
            if (next > end) {
                m_clock = end;
                // An entry without a period for this state waits for nothing: its period
                // for the other state counts from here.
                for (auto &[handle, entry] : m_entries) {
                    if ((running ? entry.running : entry.holded) <= 0)
                        entry.last = end;
                }
                return;
            }
            // The clock stops at each due time rather than jumping to end. This makes refresh
            // calls run in time order, and entries due at the same time share one step.
            m_clock = next;
            for (auto &[handle, entry] : m_entries) {
                LONG period = running ? entry.running : entry.holded;
                // Every entry due at exactly this time fires, and its last moves to now, so its
                // next due time is one period later.
                if (period > 0 && entry.last + static_cast<uint64_t>(period) == next) {
                    entry.last = next;
                    for (const Attachment &attachment : entry.attachments)
                        due.push_back(attachment.object);
                }
            }
        }
        // The lock is released here. `due` holds its own references, so an object detached or
        // released by an earlier refresh call stays alive for its own call.
        for (IUnknown *object : due)
            refresh(object);
    }
}

void HostRefreshQueue::Clear()
{
    // The map is swapped out under the lock and destroyed after it, so attached objects are
    // released without the lock held.
    std::map<LONG, Entry> gone;
    std::lock_guard<std::mutex> hold(m_lock);
    gone.swap(m_entries);
}

} // namespace QelHost
