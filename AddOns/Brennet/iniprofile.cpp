/*
 * Keeps a CProfile in an INI file by handing each call to the Win32 private-profile functions,
 * together with the stored path. SectionName turns the caller's section into the one the file
 * uses, through the prefix from SetSectionPrefix or the default section, and every read, write and
 * delete passes through it first. Numbers are stored as text and read back with ParseNumber, and
 * binary blocks are refused.
 */
#include "iniprofile.h"

#include <numberparse.h>

#include <new>

namespace Profile {

CIniProfile::CIniProfile(LPCSTR filePath, LPCSTR defaultSection)
    : m_path(filePath != nullptr ? filePath : ""), m_hasDefaultSection(defaultSection != nullptr),
      m_defaultSection(defaultSection != nullptr ? defaultSection : "")
{
}

BOOL CIniProfile::SetSectionPrefix(LPCSTR prefix)
{
    // Assigning the prefix can throw bad_alloc; the catch then drops the prefix altogether, so the
    // object is never left with a prefix flag and half a string.
    try {
        m_prefix = prefix != nullptr ? prefix : "";
        m_hasPrefix = prefix != nullptr;
        return TRUE;
    } catch (const std::bad_alloc &) {
        m_prefix.clear();
        m_hasPrefix = false;
        return FALSE;
    }
}

// Without a prefix, a named section is used as it is, and NULL or "" falls to the default section
// or "Main". With prefix "P", section "S" gives "P.S", NULL gives "P" and "" gives "P.". The
// pointer returned may point into m_section, so it is valid only until the next call.
const char *CIniProfile::SectionName(LPCSTR section)
{
    if (!m_hasPrefix) {
        if (section != nullptr && *section != '\0')
            return section;
        return m_hasDefaultSection ? m_defaultSection.c_str() : "Main";
    }
    m_section = m_prefix;
    if (section != nullptr)
        m_section.append(".").append(section);
    return m_section.c_str();
}

BOOL CIniProfile::IsOpen()
{
    // A file that the INI calls read: a regular one (a folder, a device or a pipe the
    // open refuses) within their limit. Anything else would read as empty, and each
    // write to it fail, without a word.
    HANDLE file = CreateFileA(m_path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    DWORD high = 0;
    // GetFileSize puts the upper 32 bits in high, so a non-zero high means the file is larger than
    // any limit held in a DWORD.
    DWORD low = GetFileSize(file, &high);
    CloseHandle(file);
    return high == 0 && low <= QEL_INI_FILE_LIMIT;
}

BOOL CIniProfile::DeleteSection(LPCSTR section)
{
    // A NULL key with a NULL value makes WritePrivateProfileStringA remove the whole section.
    return WritePrivateProfileStringA(SectionName(section), nullptr, nullptr, m_path.c_str());
}

BOOL CIniProfile::DeleteEntry(LPCSTR section, LPCSTR entry)
{
    if (entry == nullptr)
        return FALSE;
    // A NULL value removes this one key and leaves the rest of the section.
    return WritePrivateProfileStringA(SectionName(section), entry, nullptr, m_path.c_str());
}

BOOL CIniProfile::WriteDWORD(LPCSTR section, LPCSTR entry, DWORD value, int style)
{
    if (entry == nullptr)
        return FALSE;
    // The longest text either form writes is "-2147483648" or "FFFFFFFFh", and both fit in 16
    // bytes. 255 in hex gives "FFh"; 0xFFFFFFFF in decimal gives "-1" through the cast to LONG.
    char text[16];
    if (style == PROFILE_STYLE_HEX)
        snprintf(text, sizeof text, "%Xh", value);
    else
        snprintf(text, sizeof text, "%d", static_cast<LONG>(value));
    return WritePrivateProfileStringA(SectionName(section), entry, text, m_path.c_str());
}

BOOL CIniProfile::GetDWORD(LPCSTR section, LPCSTR entry, DWORD defaultValue, DWORD *out)
{
    if (entry == nullptr || out == nullptr)
        return FALSE;
    char text[33];
    // The "" default makes a missing entry read as empty, and that then takes defaultValue just as
    // text that ParseNumber rejects does. A value longer than 32 characters is cut to fit.
    GetPrivateProfileStringA(SectionName(section), entry, "", text, sizeof text, m_path.c_str());
    DWORD value = 0;
    *out = text[0] != '\0' && ParseNumber(text, &value, 0) ? value : defaultValue;
    return TRUE;
}

BOOL CIniProfile::WriteString(LPCSTR section, LPCSTR entry, LPCSTR text)
{
    if (entry == nullptr)
        return FALSE;
    return WritePrivateProfileStringA(SectionName(section), entry, text, m_path.c_str());
}

BOOL CIniProfile::GetString(LPCSTR section, LPCSTR entry, LPCSTR defaultText, char *buffer, int size)
{
    if (entry == nullptr || buffer == nullptr || size <= 0)
        return FALSE;
    // A value longer than the buffer is cut to fit, and defaultText is returned when the key is
    // absent.
    GetPrivateProfileStringA(SectionName(section), entry, defaultText, buffer, static_cast<DWORD>(size),
                             m_path.c_str());
    return TRUE;
}

BOOL CIniProfile::WriteBinary(LPCSTR, LPCSTR, const void *, int)
{
    return FALSE;
}

BOOL CIniProfile::GetBinary(LPCSTR, LPCSTR, void *, int)
{
    return FALSE;
}

} // namespace Profile
