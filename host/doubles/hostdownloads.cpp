/*
 * Records, under one mutex, what a debug server passes on for downloads: announcements, blocks,
 * extended memory writes, start addresses, forgotten code sections and engine stops, each kept in
 * arrival order and handed back as copies. AddAnnouncement starts a byte count that AddBlock adds
 * to until the announced total is reached, and DownloadTotal reports that total only until then.
 * RefuseAfter turns on a quota that AddBlock and AddMemoryWrite both spend through
 * TakesAnotherBlock. After each block it takes, AddBlock posts the progress to the registered
 * windows with no lock held.
 */
#include "hostdownloads.h"

namespace QelHost {

void HostDownloads::AddAnnouncement(DWORD blockCount, DWORD byteCount, DWORD programId)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_announcements.push_back({blockCount, byteCount, programId});
    // Each announcement restarts the count, so progress is measured against the newest one only.
    m_announced = byteCount;
    m_taken = 0;
    // An announcement of 0 bytes leaves no download in progress, so DownloadTotal answers 0 at
    // once.
    m_inProgress = byteCount != 0;
}

bool HostDownloads::TakesAnotherBlock()
{
    // Until RefuseAfter is called there is no quota and every block is taken.
    if (!m_refusing)
        return true;
    if (m_stillTaken == 0)
        return false;
    // The flag is never cleared; a later RefuseAfter only sets a new quota, so RefuseAfter(1)
    // after a run of refusals lets exactly one more block through.
    --m_stillTaken;
    return true;
}

HRESULT HostDownloads::AddBlock(DWORD start, DWORD length, const BYTE *data, DWORD kind, DWORD programId)
{
    std::vector<ProgressWindow> windows;
    DWORD taken = 0;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (!TakesAnotherBlock())
            return E_FAIL;
        // A block without bytes reserves its range: the engine sends one for a code
        // section whose contents do not fit it.
        m_blocks.push_back({start, data != nullptr ? std::vector<BYTE>(data, data + length) : std::vector<BYTE>(),
                            kind, programId});
        // The sum saturates instead of wrapping: with 0xFFFFFFF0 taken, a 0x20-byte block would
        // wrap to 0x10 and look like less progress, so it is held at 0xFFFFFFFF.
        m_taken = m_taken + length < m_taken ? 0xFFFFFFFF : m_taken + length;
        // Once the taken bytes reach the announced total the download is over and DownloadTotal
        // falls to 0; a later block still counts but cannot restart it.
        if (m_taken >= m_announced)
            m_inProgress = false;
        taken = m_taken;
        // The window list is copied so it can be walked after the lock is released.
        windows = m_progressWindows;
    }
    // Posted with no lock held; a window that has gone is dropped afterwards.
    for (const ProgressWindow &each : windows) {
        // The message carries code 1 in wParam and the running byte total since the last
        // announcement in lParam.
        if (!PostMessageA(each.window, each.message, 1, static_cast<LPARAM>(taken)))
            RegisterProgressWindow(each.message, false, each.window);
    }
    return S_OK;
}

void HostDownloads::RegisterProgressWindow(UINT message, bool reg, HWND window)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // The same message and window pair is kept once: registering it again changes nothing, and
    // unregistering removes that one entry.
    for (auto it = m_progressWindows.begin(); it != m_progressWindows.end(); ++it) {
        if (it->message == message && it->window == window) {
            if (!reg)
                m_progressWindows.erase(it);
            return;
        }
    }
    // A null window is never registered, and unregistering a pair that is not present does
    // nothing.
    if (reg && window != nullptr)
        m_progressWindows.push_back({message, window});
}

size_t HostDownloads::ProgressWindows() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_progressWindows.size();
}

DWORD HostDownloads::DownloadTotal() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    // While no download is in progress the announced count is hidden, even though it is still
    // stored.
    return m_inProgress ? m_announced : 0;
}

void HostDownloads::OfferSecondSource(bool offered)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_secondSource = offered;
}

bool HostDownloads::SecondSourceOffered() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_secondSource;
}

HRESULT HostDownloads::AddMemoryWrite(DWORD start, DWORD target, DWORD length, const BYTE *data, DWORD memoryType,
                                      DWORD programId)
{
    // The pointer is checked before the quota, so a write without data is answered E_POINTER and
    // spends none of it.
    if (data == nullptr && length != 0)
        return E_POINTER;
    std::lock_guard<std::mutex> hold(m_lock);
    if (!TakesAnotherBlock())
        return E_FAIL;
    m_memoryWrites.push_back({start, target, std::vector<BYTE>(data, data + length), memoryType, programId});
    return S_OK;
}

std::vector<HostDownloadAnnouncement> HostDownloads::Announcements() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_announcements;
}

std::vector<HostDownloadBlock> HostDownloads::Blocks() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_blocks;
}

std::vector<HostMemoryWrite> HostDownloads::MemoryWrites() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_memoryWrites;
}

void HostDownloads::RefuseAfter(size_t count)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_refusing = true;
    // The count replaces whatever remained of an earlier quota rather than adding to it.
    m_stillTaken = count;
}

void HostDownloads::AddStartAddress(LONG id, DWORD address, DWORD address2, DWORD reserved)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_startAddresses.push_back({id, address, address2, reserved});
}

std::vector<HostStartAddress> HostDownloads::StartAddresses() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_startAddresses;
}

void HostDownloads::AddForgottenSection(LONG id)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_forgottenSections.push_back(id);
}

std::vector<LONG> HostDownloads::ForgottenSections() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_forgottenSections;
}

void HostDownloads::AddEngineStop()
{
    std::lock_guard<std::mutex> hold(m_lock);
    ++m_engineStops;
}

size_t HostDownloads::EngineStops() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_engineStops;
}

} // namespace QelHost
