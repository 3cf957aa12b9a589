/*
 * Holds at most one open registry key and routes each registry result through Keep, so
 * GetLastError reports the latest call. Open gives up any key already held before opening another.
 * The typed queries all go through Query, which reads the value first and checks its stored type
 * afterwards, so a value of the wrong type still makes a registry call and leaves ERROR_SUCCESS as
 * the last error. The destructor closes the key.
 */
#include "win32extregkey.h"

#include <cstring>
#include <vector>

namespace Win32Ext {

CRegKey::~CRegKey()
{
    Close();
}

BOOL CRegKey::Keep(LONG result)
{
    // Successes are recorded too, so a later success clears an earlier error code.
    m_lastError = result;
    return result == ERROR_SUCCESS;
}

BOOL CRegKey::Open(HKEY root, LPCSTR subkey, BOOL createIfMissing, BOOL readOnly)
{
    if (!root)
        return FALSE;
    Close();
    HKEY key = nullptr;
    LONG result = RegOpenKeyExA(root, subkey, 0, readOnly ? KEY_READ : KEY_ALL_ACCESS, &key);
    // Creation is tried only after the open failed, and never for a read-only open, whatever
    // createIfMissing says.
    if (result != ERROR_SUCCESS && !readOnly && createIfMissing)
        result = RegCreateKeyExA(root, subkey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                                 nullptr);
    if (!Keep(result))
        return FALSE;
    m_hKey = key;
    return TRUE;
}

BOOL CRegKey::Close()
{
    if (!m_hKey)
        return TRUE;
    HKEY key = m_hKey;
    // The handle is forgotten before RegCloseKey, so even a failing close leaves the wrapper
    // without a key.
    m_hKey = nullptr;
    return Keep(RegCloseKey(key));
}

BOOL CRegKey::Query(LPCSTR name, DWORD type, DWORD *size, BYTE *buffer)
{
    if (!m_hKey || !size)
        return FALSE;
    DWORD stored = 0;
    if (!Keep(RegQueryValueExA(m_hKey, name, nullptr, &stored, buffer, size)))
        return FALSE;
    // A successful read of another type gives FALSE while m_lastError stays ERROR_SUCCESS; with a
    // NULL buffer only *size is filled in.
    return stored == type;
}

BOOL CRegKey::QueryDWORD(LPCSTR name, DWORD *value)
{
    DWORD number = 0;
    DWORD size = sizeof number;
    // A REG_DWORD of another length fails the size check; for example, 2 stored bytes give size 2,
    // not 4.
    if (!value || !Query(name, REG_DWORD, &size, reinterpret_cast<BYTE *>(&number)) || size != sizeof number)
        return FALSE;
    *value = number;
    return TRUE;
}

BOOL CRegKey::QueryString(LPCSTR name, DWORD *size, LPSTR buffer)
{
    if (!size || !buffer || *size == 0)
        return FALSE;
    DWORD capacity = *size;
    if (!Query(name, REG_SZ, size, reinterpret_cast<BYTE *>(buffer)))
        return FALSE;
    // A zero anywhere in the returned bytes means the text is already terminated. For "abc" stored
    // as 3 bytes into an 8-byte buffer, no zero is found and 3 < 8, so buffer[3] = 0 and *size
    // becomes 4.
    if (*size > 0 && memchr(buffer, 0, *size))
        return TRUE;
    if (*size >= capacity)
        return FALSE;
    buffer[(*size)++] = 0;
    return TRUE;
}

BOOL CRegKey::QueryBinary(LPCSTR name, DWORD *size, void *buffer)
{
    return buffer && Query(name, REG_BINARY, size, static_cast<BYTE *>(buffer));
}

BOOL CRegKey::QueryStringValue(LPCSTR name, CString &out)
{
    DWORD size = 0;
    // With a NULL buffer this first query only learns the size in bytes.
    if (!Query(name, REG_SZ, &size, nullptr) || size == 0)
        return FALSE;
    // One more byte, so that a text stored without its zero is terminated too.
    std::vector<char> text(size + 1, 0);
    if (!Query(name, REG_SZ, &size, reinterpret_cast<BYTE *>(text.data())))
        return FALSE;
    // A value holding just a zero is reported as FALSE, like a missing one.
    if (text[0] == 0)
        return FALSE;
    out = text.data();
    return TRUE;
}

BOOL CRegKey::DeleteKey(LPCSTR subkey)
{
    return m_hKey && Keep(RegDeleteKeyA(m_hKey, subkey));
}

BOOL CRegKey::DeleteValue(LPCSTR name)
{
    return m_hKey && Keep(RegDeleteValueA(m_hKey, name));
}

} // namespace Win32Ext
