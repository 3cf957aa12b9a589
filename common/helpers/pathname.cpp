/*
 * Holds a path in a fixed buffer and keeps a pointer and a length for each of its parts (server or
 * drive, directory, file name, extension) inside that buffer. Every change writes new text into
 * m_path, either through SetPath or through Rebuild, and then calls Parse, so the part pointers
 * always refer to the current text. Each setter builds the new text by joining the unchanged
 * parts, taken from the getters, around the one it replaces. Prefix supplies the server or drive
 * for these joins, and JoinSeparator picks the separator to write.
 */
#include "pathname.h"

#include <cstring>

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

bool EndsWithSeparator(const CString &text)
{
    return !text.IsEmpty() && IsSeparator(text[text.GetLength() - 1]);
}

LPCSTR OrEmpty(LPCSTR text)
{
    return text != nullptr ? text : "";
}

// `text` without one leading separator.
LPCSTR SkipSeparator(LPCSTR text)
{
    text = OrEmpty(text);
    return IsSeparator(text[0]) ? text + 1 : text;
}

} // namespace

CPathName::CPathName(const CPathName &other)
{
    Clear();
    *this = other;
}

// The parts point into the object's own text, so a copy parses the text again.
CPathName &CPathName::operator=(const CPathName &other)
{
    if (this != &other) {
        // The whole buffer is copied, including bytes after the terminator, but Parse stops at the
        // terminator through strlen. The new part pointers then point into this object's own copy.
        memcpy(m_path, other.m_path, sizeof m_path);
        Parse();
    }
    return *this;
}

void CPathName::Clear()
{
    m_path[0] = '\0';
    Parse();
}

void CPathName::SetPath(LPCSTR text)
{
    text = OrEmpty(text);
    size_t length = strlen(text);
    // One quote is removed at each end. A text that is a single quote loses it here, so length
    // becomes 0 and the test for a closing quote does not fire. For example, "quoted (with only an
    // opening quote) becomes quoted.
    if (length > 0 && text[0] == '"') {
        ++text;
        --length;
    }
    if (length > 0 && text[length - 1] == '"')
        --length;
    // m_path has MAX_PATH + 1 bytes, so after this cut the terminator still fits at index
    // MAX_PATH.
    if (length > MAX_PATH)
        length = MAX_PATH;
    memcpy(m_path, text, length);
    m_path[length] = '\0';
    Parse();
}

void CPathName::Rebuild(const CString &text)
{
    // This is the same cut as SetPath, so no setter can overflow m_path. A 260-character name
    // given an extension gives 264 characters, which are cut back to the first 260.
    size_t length = static_cast<size_t>(text.GetLength());
    if (length > MAX_PATH)
        length = MAX_PATH;
    memcpy(m_path, static_cast<LPCSTR>(text), length);
    m_path[length] = '\0';
    Parse();
}

void CPathName::Parse()
{
    // Every part is reset first, so a part that the text lacks reads as empty through Part.
    m_server = m_drive = m_directory = m_fileName = m_extension = nullptr;
    m_serverLength = m_driveLength = m_directoryLength = m_fileNameLength = m_extensionLength = 0;
    const char *p = m_path;
    const char *end = m_path + strlen(m_path);
    // Only two backslashes start a server part, so //host stays an ordinary directory. For
    // \\server\share\file.c the server is \\server (length 8), and parsing continues at \share\.
    if (p[0] == '\\' && p[1] == '\\') {
        const char *next = p + 2;
        while (next < end && !IsSeparator(*next))
            ++next;
        m_server = p;
        m_serverLength = static_cast<DWORD>(next - p);
        // A path that is only a server, such as \\server, has no directory, name or extension.
        if (next == end)
            return;
        p = next;
    } else if (p[0] != '\0' && p[1] == ':') {
        m_drive = p;
        m_driveLength = 2;
        p += 2;
    }
    // The directory ends at the last separator; the extension starts at the last dot of
    // the name after it, except that a dot that starts the name belongs to the name.
    const char *name = p;
    for (const char *q = p; q < end; ++q)
        if (IsSeparator(*q))
            name = q + 1;
    // name > p only if a separator was found. C:file.c has none, so it has no directory and its
    // name follows the drive at once.
    if (name > p) {
        m_directory = p;
        m_directoryLength = static_cast<DWORD>(name - p);
    }
    if (name == end)
        return;
    const char *dot = nullptr;
    // Starting at name + 1 is the leading-dot rule. .profile gets no extension, .a.b splits into
    // .a and .b, and name. gets the extension ".".
    for (const char *q = name + 1; q < end; ++q)
        if (*q == '.')
            dot = q;
    const char *nameEnd = dot != nullptr ? dot : end;
    m_fileName = name;
    m_fileNameLength = static_cast<DWORD>(nameEnd - name);
    if (dot != nullptr) {
        m_extension = dot;
        m_extensionLength = static_cast<DWORD>(end - dot);
    }
}

CString CPathName::Prefix() const
{
    return m_server != nullptr ? GetServer() : GetDrive();
}

// With a server or drive the result is always a backslash. Otherwise a backslash in either text
// wins over a '/', and a text with neither gives a backslash. So /a/b/f.c with SetDirectory("x/y")
// joins with '/'.
char CPathName::JoinSeparator(bool windowsPrefix, LPCSTR added, LPCSTR kept) const
{
    if (windowsPrefix)
        return '\\';
    added = OrEmpty(added);
    kept = OrEmpty(kept);
    if (strchr(added, '\\') != nullptr || strchr(kept, '\\') != nullptr)
        return '\\';
    if (strchr(added, '/') != nullptr || strchr(kept, '/') != nullptr)
        return '/';
    return '\\';
}

BOOL CPathName::GetDriveAndDirectory(char *out, int size, BOOL withoutTrailingBackslash) const
{
    // Nothing is written for a null or zero-sized buffer, yet the result is still TRUE.
    if (out == nullptr || size <= 0)
        return TRUE;
    CString directory = GetDirectory();
    if (withoutTrailingBackslash && EndsWithSeparator(directory))
        directory = directory.Left(directory.GetLength() - 1);
    CString text = Prefix() + directory;
    size_t length = static_cast<size_t>(text.GetLength());
    if (length >= static_cast<size_t>(size))
        length = static_cast<size_t>(size) - 1;
    memcpy(out, static_cast<LPCSTR>(text), length);
    out[length] = '\0';
    return TRUE;
}

void CPathName::SetServer(LPCSTR name)
{
    // The new server replaces the whole prefix, so a drive is dropped: C:\x\f.c becomes
    // \\srv\x\f.c.
    Rebuild(CString("\\\\") + OrEmpty(name) + GetDirectory() + GetFileName() + GetExtension());
}

void CPathName::SetDrive(LPCSTR letter)
{
    Rebuild(CString(OrEmpty(letter)) + ":" + GetDirectory() + GetFileName() + GetExtension());
}

void CPathName::SetDirectory(LPCSTR directory)
{
    CString prefix = Prefix();
    // The separator is chosen from the new directory and the whole current path. A prefix forces a
    // backslash.
    char separator = JoinSeparator(!prefix.IsEmpty(), directory, m_path);
    CString text = OrEmpty(directory);
    // A separator is added in front where missing, so f.c with SetDirectory("y") becomes \y\f.c.
    if (text.IsEmpty() || !IsSeparator(text[0]))
        text = CString(separator) + text;
    if (!EndsWithSeparator(text))
        text += separator;
    Rebuild(prefix + text + GetFileName() + GetExtension());
}

void CPathName::SetDriveAndDirectory(LPCSTR folder)
{
    // The folder replaces everything before the file name, so it alone decides.
    CString text = OrEmpty(folder);
    if (!EndsWithSeparator(text))
        text += JoinSeparator(false, folder, nullptr);
    Rebuild(text + GetFileName() + GetExtension());
}

void CPathName::SetFileName(LPCSTR name)
{
    Rebuild(Prefix() + GetDirectory() + OrEmpty(name) + GetExtension());
}

void CPathName::SetExtension(LPCSTR extension)
{
    extension = OrEmpty(extension);
    // A dot is added where missing. An empty extension therefore leaves the path ending in a lone
    // dot.
    Rebuild(Prefix() + GetDirectory() + GetFileName() + (extension[0] == '.' ? "" : ".") + extension);
}

void CPathName::SetFileNameAndExtension(LPCSTR text)
{
    // The text is parsed again, so g.h splits into the name g and the extension .h.
    Rebuild(Prefix() + GetDirectory() + OrEmpty(text));
}

void CPathName::AppendDirectory(LPCSTR subdirectory)
{
    CString prefix = Prefix();
    CString sub = SkipSeparator(subdirectory);
    if (!EndsWithSeparator(sub))
        sub += JoinSeparator(!prefix.IsEmpty(), subdirectory, m_path);
    Rebuild(prefix + GetDirectory() + sub + GetFileName() + GetExtension());
}

void CPathName::GoUp()
{
    CString directory = GetDirectory();
    if (directory.GetLength() < 2)
        return;
    if (EndsWithSeparator(directory))
        directory = directory.Left(directory.GetLength() - 1);
    int keep = directory.GetLength();
    while (keep > 0 && !IsSeparator(directory[keep - 1]))
        --keep;
    // Without a separator before it the last name was the whole (relative) directory:
    // going up leaves none, rather than gluing that name to the file name.
    Rebuild(Prefix() + directory.Left(keep) + GetFileName() + GetExtension());
}

BOOL CPathName::AppendRelative(LPCSTR text)
{
    CString whole = Prefix() + GetDirectory() + SkipSeparator(text);
    if (whole.GetLength() > MAX_PATH)
        return FALSE;
    Rebuild(whole);
    return TRUE;
}
