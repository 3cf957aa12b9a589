/*
 * Implements CProfileMan on the registry. Open keeps one key in m_hKey until the destructor closes
 * it, and each call that names a subkey opens a SubKey for that call alone, which closes when the
 * call returns. Strings, doubles and the byte, word and long numbers are stored as text through
 * ReadRegText and WriteRegText, while DWORD, bool and int are stored as DWORD values; getters turn
 * any failure into the caller's default and writers into -1. The two enumeration counters advance
 * with every call, so repeated calls walk through the entries one index at a time.
 */
#include "regkeyman.h"

#include "numberparse.h"
#include "regvalues.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace {

// A subkey of the manager's key, open for one operation.
class SubKey {
public:
    // Read opens with KEY_READ; Write creates the subkey if it is missing and opens it with
    // KEY_WRITE; Delete opens it with KEY_ALL_ACCESS.
    enum Purpose { Read, Write, Delete };

    SubKey(HKEY parent, LPCSTR subkey, Purpose purpose)
    {
        // With no parent, key_ stays null and error_ stays ERROR_INVALID_HANDLE, which is why
        // every caller checks Get() first.
        if (!parent)
            return;
        LONG result;
        if (purpose == Write)
            result = RegCreateKeyExA(parent, subkey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key_,
                                     nullptr);
        else
            result = RegOpenKeyExA(parent, subkey, 0, purpose == Read ? KEY_READ : KEY_ALL_ACCESS, &key_);
        // The registry's own code is kept for DeleteValue to return.
        error_ = result;
        if (result != ERROR_SUCCESS)
            key_ = nullptr;
    }
    // Only a key that is still open is closed; Close nulls key_, so the destructor never closes it
    // a second time.
    ~SubKey()
    {
        if (key_)
            RegCloseKey(key_);
    }
    // Copying is forbidden, because two copies would each close the same handle.
    SubKey(const SubKey &) = delete;
    SubKey &operator=(const SubKey &) = delete;

    HKEY Get() const { return key_; }
    LONG Error() const { return error_; }

    // Closes now; the close's result.
    LONG Close()
    {
        LONG result = RegCloseKey(key_);
        key_ = nullptr;
        return result;
    }

private:
    HKEY key_ = nullptr;
    LONG error_ = ERROR_INVALID_HANDLE;
};

// The manager's results: 0 success, -1 failure.
int Result(bool ok)
{
    return ok ? 0 : -1;
}

} // namespace

CRegKeyMan::~CRegKeyMan()
{
    if (m_hKey)
        RegCloseKey(m_hKey);
}

int CRegKeyMan::Open(HKEY root, LPCSTR subkey, BOOL writable)
{
    // A second Open fails without touching the key already held.
    if (m_hKey || !root)
        return -1;
    HKEY key = nullptr;
    LONG result = RegOpenKeyExA(root, subkey, 0, writable ? KEY_ALL_ACCESS : KEY_READ, &key);
    // Only a writable open falls back to creating the key; a read-only open of a missing key
    // fails.
    if (result != ERROR_SUCCESS && writable)
        result = RegCreateKeyExA(root, subkey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                                 nullptr);
    if (result != ERROR_SUCCESS)
        return -1;
    m_hKey = key;
    return 0;
}

BOOL CRegKeyMan::IsOpen()
{
    return m_hKey != nullptr;
}

LONG CRegKeyMan::DeleteKey(LPCSTR subkey)
{
    if (!m_hKey)
        return ERROR_INVALID_HANDLE;
    // The registry deletes only a subkey that has no subkeys of its own.
    return RegDeleteKeyA(m_hKey, subkey);
}

LONG CRegKeyMan::DeleteValue(LPCSTR subkey, LPCSTR name)
{
    if (!m_hKey)
        return ERROR_INVALID_HANDLE;
    SubKey key(m_hKey, subkey, SubKey::Delete);
    if (!key.Get())
        return key.Error();
    LONG deleted = RegDeleteValueA(key.Get(), name);
    LONG closed = key.Close();
    // The deletion's error takes precedence; when the deletion succeeds, the result of closing is
    // returned instead.
    return deleted != ERROR_SUCCESS ? deleted : closed;
}

BOOL CRegKeyMan::ReadText(LPCSTR subkey, LPCSTR name, LPSTR buffer, DWORD size)
{
    SubKey key(m_hKey, subkey, SubKey::Read);
    return key.Get() && ReadRegText(key.Get(), name, buffer, size);
}

int CRegKeyMan::WriteText(LPCSTR subkey, LPCSTR name, LPCSTR text)
{
    SubKey key(m_hKey, subkey, SubKey::Write);
    return key.Get() ? Result(WriteRegText(key.Get(), name, text) == ERROR_SUCCESS) : -1;
}

int CRegKeyMan::GetString(LPCSTR subkey, LPCSTR name, LPCSTR defaultText, CString &out, int size)
{
    if (size > 0) {
        // A failed read is followed by buffer[0] = 0, so that ReleaseBuffer finds a terminated
        // empty text whatever the read left behind; only then is the default assigned.
        LPSTR buffer = out.GetBuffer(size);
        if (ReadText(subkey, name, buffer, static_cast<DWORD>(size))) {
            out.ReleaseBuffer();
            return 0;
        }
        buffer[0] = 0;
        out.ReleaseBuffer();
    }
    // A size of 0 or less skips the read and goes straight to the default.
    out = defaultText;
    return -1;
}

LPSTR CRegKeyMan::GetString(LPCSTR subkey, LPCSTR name, LPCSTR defaultText, LPSTR buffer, int size)
{
    // Without a usable buffer, buffer itself is returned and nothing is written.
    if (!buffer || size <= 0)
        return buffer;
    if (ReadText(subkey, name, buffer, static_cast<DWORD>(size)))
        return nullptr;
    // lstrcpynA copies at most size - 1 characters plus a terminator, and a null default becomes
    // an empty text.
    lstrcpynA(buffer, defaultText ? defaultText : "", size);
    return buffer;
}

int CRegKeyMan::WriteString(LPCSTR subkey, LPCSTR name, LPCSTR text)
{
    return WriteText(subkey, name, text);
}

DWORD CRegKeyMan::GetDWORD(LPCSTR subkey, LPCSTR name, DWORD defaultValue)
{
    SubKey key(m_hKey, subkey, SubKey::Read);
    DWORD value = 0;
    return key.Get() && ReadRegDword(key.Get(), name, &value) ? value : defaultValue;
}

int CRegKeyMan::WriteDWORD(LPCSTR subkey, LPCSTR name, DWORD value)
{
    SubKey key(m_hKey, subkey, SubKey::Write);
    return key.Get() ? Result(WriteRegDword(key.Get(), name, value) == ERROR_SUCCESS) : -1;
}

BOOL CRegKeyMan::GetBool(LPCSTR subkey, LPCSTR name, BOOL defaultValue)
{
    SubKey key(m_hKey, subkey, SubKey::Read);
    DWORD value = 0;
    if (key.Get() && ReadRegDword(key.Get(), name, &value))
        return value != 0;
    return defaultValue;
}

int CRegKeyMan::WriteBool(LPCSTR subkey, LPCSTR name, BOOL value)
{
    return WriteDWORD(subkey, name, value ? 1 : 0);
}

int CRegKeyMan::GetInt(LPCSTR subkey, LPCSTR name, int defaultValue)
{
    // The cast round-trips negatives: -1 is stored and read back as 0xFFFFFFFF.
    return static_cast<int>(GetDWORD(subkey, name, static_cast<DWORD>(defaultValue)));
}

int CRegKeyMan::WriteInt(LPCSTR subkey, LPCSTR name, int value)
{
    return WriteDWORD(subkey, name, static_cast<DWORD>(value));
}

// Six decimals of a double that stands near DBL_MAX take some 320 characters; the text
// form of every double that WriteDouble writes reads back.
double CRegKeyMan::GetDouble(LPCSTR subkey, LPCSTR name, double defaultValue)
{
    char text[336];
    if (!ReadText(subkey, name, text, sizeof text))
        return defaultValue;
    // As atof reads it: blanks, a sign, the number; what follows is ignored. Read in the
    // C locale whatever the process's locale says, and a text without a number gives
    // the default rather than atof's 0.
    const char *start = text;
    // Skips the blank, tab, newline, vertical tab, form feed and carriage return characters, the
    // same set isspace accepts in the C locale.
    while (*start == ' ' || (*start >= '\t' && *start <= '\r'))
        ++start;
    // std::from_chars does not accept a leading '+', so it is skipped here.
    if (*start == '+')
        ++start;
    const char *end = text + strlen(text);
    double value = 0;
    std::from_chars_result read = std::from_chars(start, end, value);
    // An overflowing text such as "1e999" gives result_out_of_range and so the default; "12abc"
    // reads as 12.
    if (read.ec != std::errc() || read.ptr == start)
        return defaultValue;
    return value;
}

int CRegKeyMan::WriteDouble(LPCSTR subkey, LPCSTR name, double value)
{
    char text[336];
    // Fixed notation with six decimals, so 0.125 becomes "0.125000". One byte is held back for the
    // terminator, and a result that does not fit returns -1 without writing.
    std::to_chars_result written = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::fixed, 6);
    if (written.ec != std::errc())
        return -1;
    *written.ptr = 0;
    return WriteText(subkey, name, text);
}

LONG CRegKeyMan::GetNumberText(LPCSTR subkey, LPCSTR name, LONG defaultValue)
{
    // Fifteen bytes hold the longest forms written here: "0x%08X" takes 10 characters, and so does
    // "%u" of the largest DWORD.
    char text[15];
    return ReadText(subkey, name, text, sizeof text) ? ParseNumberText(text) : defaultValue;
}

int CRegKeyMan::WriteNumberText(LPCSTR subkey, LPCSTR name, LPCSTR hexFormat, DWORD value, int radix)
{
    char text[16];
    // Only radix 16 uses the caller's format with "0x" and a fixed width; for example, byte 10
    // becomes "0x0A".
    if (radix == 16)
        snprintf(text, sizeof text, hexFormat, static_cast<unsigned>(value));
    else
        snprintf(text, sizeof text, "%u", static_cast<unsigned>(value));
    return WriteText(subkey, name, text);
}

BYTE CRegKeyMan::GetByte(LPCSTR subkey, LPCSTR name, BYTE defaultValue)
{
    return static_cast<BYTE>(GetNumberText(subkey, name, defaultValue));
}

int CRegKeyMan::WriteByte(LPCSTR subkey, LPCSTR name, BYTE value, int radix)
{
    return WriteNumberText(subkey, name, "0x%02X", value, radix);
}

WORD CRegKeyMan::GetWord(LPCSTR subkey, LPCSTR name, WORD defaultValue)
{
    return static_cast<WORD>(GetNumberText(subkey, name, defaultValue));
}

int CRegKeyMan::WriteWord(LPCSTR subkey, LPCSTR name, WORD value, int radix)
{
    return WriteNumberText(subkey, name, "0x%04X", value, radix);
}

LONG CRegKeyMan::GetLong(LPCSTR subkey, LPCSTR name, LONG defaultValue)
{
    return GetNumberText(subkey, name, defaultValue);
}

int CRegKeyMan::WriteLong(LPCSTR subkey, LPCSTR name, LONG value, int radix)
{
    // The value is written as an unsigned number, so -1 in hex becomes "0xFFFFFFFF".
    return WriteNumberText(subkey, name, "0x%08X", static_cast<DWORD>(value), radix);
}

int CRegKeyMan::QueryDWORD(LPCSTR name, DWORD *value)
{
    // These Query and Set helpers act on the manager's own key directly, without opening a subkey.
    return m_hKey && value ? Result(ReadRegDword(m_hKey, name, value) != FALSE) : -1;
}

int CRegKeyMan::SetString(LPCSTR name, LPCSTR text)
{
    return m_hKey ? Result(WriteRegText(m_hKey, name, text) == ERROR_SUCCESS) : -1;
}

int CRegKeyMan::QueryString(LPCSTR name, LPSTR buffer, DWORD size)
{
    return m_hKey ? Result(ReadRegText(m_hKey, name, buffer, size) != FALSE) : -1;
}

int CRegKeyMan::QueryBinary(LPCSTR name, void *buffer, DWORD size)
{
    return m_hKey ? Result(ReadRegBinary(m_hKey, name, buffer, size) != FALSE) : -1;
}

int CRegKeyMan::WriteBinary(LPCSTR subkey, LPCSTR name, const void *data, DWORD size)
{
    SubKey key(m_hKey, subkey, SubKey::Write);
    return key.Get() ? Result(WriteRegBinary(key.Get(), name, data, size) == ERROR_SUCCESS) : -1;
}

int CRegKeyMan::GetBinary(LPCSTR subkey, LPCSTR name, void *buffer, DWORD size)
{
    SubKey key(m_hKey, subkey, SubKey::Read);
    return key.Get() ? Result(ReadRegBinary(key.Get(), name, buffer, size) != FALSE) : -1;
}

int CRegKeyMan::WriteCLSID(LPCSTR subkey, LPCSTR name, const CLSID *clsid)
{
    if (!m_hKey || !clsid)
        return -1;
    OLECHAR wide[39];
    char text[39];
    // StringFromGUID2 counts the terminator, so the braced form gives 39; the converted narrow
    // text must come to the same 39 bytes.
    if (StringFromGUID2(*clsid, wide, 39) != 39 ||
        WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr) != 39)
        return -1;
    return WriteText(subkey, name, text);
}

int CRegKeyMan::GetCLSID(LPCSTR subkey, LPCSTR name, CLSID *clsid)
{
    char text[78];
    if (!clsid || !ReadText(subkey, name, text, sizeof text))
        return -1;
    OLECHAR wide[78];
    // The text is widened first because CLSIDFromString takes an OLECHAR string.
    if (MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 78) == 0)
        return -1;
    return SUCCEEDED(CLSIDFromString(wide, clsid)) ? 0 : -1;
}

int CRegKeyMan::EnumSubkey(LPSTR name, DWORD size)
{
    return EnumSubkeyOf(nullptr, name, size);
}

int CRegKeyMan::EnumSubkeyOf(LPCSTR subkey, LPSTR name, DWORD size)
{
    if (!m_hKey)
        return -1;
    // The index is taken and advanced before the subkey is opened, so a failed open still uses up
    // an index. One counter serves every subkey passed in.
    DWORD index = m_subkeyIndex++;
    SubKey key(m_hKey, subkey, SubKey::Read);
    if (!key.Get())
        return -1;
    // Past the last subkey, RegEnumKeyExA reports no more items, which becomes -1. The updated
    // size stays local to this call.
    return Result(RegEnumKeyExA(key.Get(), index, name, &size, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS);
}

int CRegKeyMan::EnumValue(LPSTR name, DWORD size, DWORD *type)
{
    return EnumValueOf(nullptr, name, size, type);
}

int CRegKeyMan::EnumValueOf(LPCSTR subkey, LPSTR name, DWORD size, DWORD *type)
{
    if (!m_hKey)
        return -1;
    // Like the subkey counter, the value counter advances on every call, even when the open fails.
    DWORD index = m_valueIndex++;
    SubKey key(m_hKey, subkey, SubKey::Read);
    if (!key.Get())
        return -1;
    return Result(RegEnumValueA(key.Get(), index, name, &size, nullptr, type, nullptr, nullptr) == ERROR_SUCCESS);
}

LONG CRegKeyMan::GetDWORDInRange(LPCSTR subkey, LPCSTR name, LONG min, LONG max, LONG defaultValue)
{
    auto value = static_cast<LONG>(GetDWORD(subkey, name, static_cast<DWORD>(defaultValue)));
    // The comparison is signed, so a stored 0xFFFFFFFF counts as -1 and lies within a range such
    // as -5..0.
    return value >= min && value <= max ? value : defaultValue;
}
