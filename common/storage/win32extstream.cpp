/*
 * Wraps one IStream opened or created inside a parent storage and keeps the HRESULT of each call
 * in m_hr. Open and Create release any stream held, then store the new one through Keep only on
 * success. Each value method seeks to the start first, so strings and numbers are read and written
 * at offset 0, and writing never shortens the stream. Strings go through QelStgReadText and
 * QelStgWriteText, while Read and Write move raw bytes from the current position.
 */
#include "win32extstream.h"

#include "stgtext.h"

#include <climits>
#include <cstring>

namespace Win32Ext {

namespace {

constexpr DWORD kOpenRead = STGM_SHARE_EXCLUSIVE | STGM_READ;
constexpr DWORD kOpenReadWrite = STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
constexpr DWORD kCreateNew = STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
constexpr DWORD kCreateReplacing = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;

} // namespace

void CStream::Release()
{
    if (m_pStream != nullptr) {
        m_pStream->Release();
        m_pStream = nullptr;
    }
}

BOOL CStream::Keep(IStream *stream, HRESULT hr)
{
    // m_hr is set even on failure; m_pStream is already NULL then, because Open and Create
    // released it before the call.
    m_hr = hr;
    if (FAILED(hr) || stream == nullptr)
        return FALSE;
    m_pStream = stream;
    return TRUE;
}

BOOL CStream::Open(LPCSTR name, IStorage *parent, BOOL readOnly)
{
    // Without a parent nothing is released and m_hr is not changed, so the stream held stays.
    if (parent == nullptr)
        return FALSE;
    Release();
    IStream *stream = nullptr;
    HRESULT hr = parent->OpenStream(CStgName(name), nullptr, readOnly ? kOpenRead : kOpenReadWrite, 0, &stream);
    return Keep(stream, hr);
}

BOOL CStream::Create(LPCSTR name, IStorage *parent, BOOL failIfExists)
{
    if (parent == nullptr)
        return FALSE;
    Release();
    IStream *stream = nullptr;
    HRESULT hr = parent->CreateStream(CStgName(name), failIfExists ? kCreateNew : kCreateReplacing, 0, 0, &stream);
    return Keep(stream, hr);
}

BOOL CStream::OpenOrCreate(LPCSTR name, IStorage *parent)
{
    return Open(name, parent, FALSE) || Create(name, parent, FALSE);
}

int CStream::GetName(CString &name)
{
    if (m_pStream == nullptr)
        return 0;
    STATSTG stat;
    m_hr = m_pStream->Stat(&stat, STATFLAG_DEFAULT);
    if (FAILED(m_hr))
        return 0;
    name = stat.pwcsName;
    CoTaskMemFree(stat.pwcsName);
    return name.GetLength();
}

BOOL CStream::Write(const void *data, ULONG count)
{
    if (m_pStream == nullptr || data == nullptr)
        return FALSE;
    ULONG written = 0;
    m_hr = m_pStream->Write(data, count, &written);
    return SUCCEEDED(m_hr) && written == count;
}

BOOL CStream::Read(void *buffer, ULONG count, ULONG *got)
{
    // *got is zeroed first, so it is defined on every early return.
    if (got != nullptr)
        *got = 0;
    if (m_pStream == nullptr || buffer == nullptr)
        return FALSE;
    ULONG read = 0;
    m_hr = m_pStream->Read(buffer, count, &read);
    if (got != nullptr)
        *got = read;
    // A short read succeeds as a COM call but gives FALSE; for example, 1 byte asked at the end of
    // a 4-byte stream leaves *got at 0.
    return SUCCEEDED(m_hr) && read == count;
}

BOOL CStream::SeekToStart()
{
    LARGE_INTEGER start;
    start.QuadPart = 0;
    m_hr = m_pStream->Seek(start, STREAM_SEEK_SET, nullptr);
    return SUCCEEDED(m_hr);
}

BOOL CStream::ReadString(char *buffer, int size)
{
    // Size must leave room for the terminator, so 0 is refused. With size 4, at most 3 characters
    // and the zero, 4 bytes in all, are copied.
    if (buffer == nullptr || size < 1)
        return FALSE;
    CString text;
    if (!ReadString(text, size))
        return FALSE;
    // The text has at most size - 1 characters; a zero byte inside it (a character that
    // the ANSI code page cannot hold becomes '?', never 0) cannot occur.
    memcpy(buffer, static_cast<LPCSTR>(text), static_cast<size_t>(text.GetLength()) + 1);
    return TRUE;
}

BOOL CStream::ReadString(CString &text, int size)
{
    if (m_pStream == nullptr || size < 0 || !SeekToStart())
        return FALSE;
    // Size 0 means the limit comes from the stream's length.
    if (size == 0) {
        STATSTG stat;
        m_hr = m_pStream->Stat(&stat, STATFLAG_NONAME);
        if (FAILED(m_hr))
            return FALSE;
        // Room for every character the stream holds and the terminator.
        ULONGLONG characters = stat.cbSize.QuadPart / sizeof(OLECHAR);
        // For example, a 600-byte stream holds 300 characters, so size becomes 301; counts at or
        // above INT_MAX are capped at INT_MAX.
        size = characters < INT_MAX ? static_cast<int>(characters) + 1 : INT_MAX;
    }
    m_hr = QelStgReadText(m_pStream, size, &text);
    return m_hr == S_OK;
}

BOOL CStream::WriteString(const char *text)
{
    if (m_pStream == nullptr || !SeekToStart())
        return FALSE;
    m_hr = QelStgWriteText(m_pStream, text, MB_PRECOMPOSED);
    return m_hr == S_OK;
}

BOOL CStream::ReadDWORD(DWORD *value)
{
    if (m_pStream == nullptr || value == nullptr || !SeekToStart())
        return FALSE;
    DWORD read = 0;
    // A stream shorter than 4 bytes gives FALSE and leaves *value untouched.
    if (!Read(&read, sizeof read))
        return FALSE;
    *value = read;
    return TRUE;
}

BOOL CStream::WriteDWORD(DWORD value)
{
    if (m_pStream == nullptr || !SeekToStart())
        return FALSE;
    // Always overwrites the first 4 bytes, so a second WriteDWORD replaces the first.
    return Write(&value, sizeof value);
}

} // namespace Win32Ext
