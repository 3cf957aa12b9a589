#include "inifile.h"

#include "crtstring.h"
#include "fileobject.h"
#include "lasterror.h"
#include "winerror.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// One line of the file: its text and the end it had ("\r\n", "\n", or "" for a last line
// without one), so that a write gives back every line it does not change as it stood.
struct Line {
    std::string text;
    std::string end;
};

// A read, change and write of one file must not meet another's in the same process.
std::mutex &FileLock()
{
    static std::mutex lock;
    return lock;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string Trimmed(const std::string &text, size_t first, size_t last)
{
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

bool SameName(const std::string &a, const char *b)
{
    return a.size() == strlen(b) && _strnicmp(a.c_str(), b, a.size()) == 0;
}

// The name of a section header line "[name]", or false for any other line.
bool SectionName(const Line &line, std::string *name)
{
    size_t first = 0;
    while (first < line.text.size() && IsBlank(line.text[first]))
        ++first;
    if (first == line.text.size() || line.text[first] != '[')
        return false;
    size_t close = line.text.find(']', first + 1);
    if (close == std::string::npos)
        return false;
    *name = Trimmed(line.text, first + 1, close);
    return true;
}

// The position of the '=' of a "key=value" line whose key is `key`, or npos.
size_t KeyLine(const Line &line, const char *key)
{
    size_t first = 0;
    while (first < line.text.size() && IsBlank(line.text[first]))
        ++first;
    if (first == line.text.size() || line.text[first] == ';')
        return std::string::npos;
    size_t equals = line.text.find('=', first);
    if (equals == std::string::npos || !SameName(Trimmed(line.text, first, equals), key))
        return std::string::npos;
    return equals;
}

// The file's bytes, when it is a regular file within the limit; false with the last
// error set when it is there but is none or cannot be read. A missing file has none.
bool ReadBytes(const char *path, std::string *bytes)
{
    bytes->clear();
    // Looked at before it is opened: opening a device may do something of its own.
    struct stat status;
    if (stat(path, &status) != 0) {
        if (errno == ENOENT)
            return true;
        SetLastError(qelwin::FileErrorFromErrno(errno, path));
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    // Without waiting, should a pipe have taken the file's place since.
    int descriptor = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0) {
        if (errno == ENOENT)
            return true;
        SetLastError(qelwin::FileErrorFromErrno(errno, path));
        return false;
    }
    DWORD error = ERROR_SUCCESS;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        error = ERROR_ACCESS_DENIED;
    else if (static_cast<uint64_t>(status.st_size) > QEL_INI_FILE_LIMIT)
        error = ERROR_FILE_TOO_LARGE;
    // One byte past the limit tells a file that grows while it is read.
    while (error == ERROR_SUCCESS) {
        char chunk[65536];
        ssize_t got = read(descriptor, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            error = ERROR_READ_FAULT;
        else if (got == 0)
            break;
        else if (bytes->size() + static_cast<size_t>(got) > QEL_INI_FILE_LIMIT)
            error = ERROR_FILE_TOO_LARGE;
        else
            bytes->append(chunk, static_cast<size_t>(got));
    }
    close(descriptor);
    if (error != ERROR_SUCCESS) {
        bytes->clear();
        SetLastError(error);
        return false;
    }
    return true;
}

// false with the last error set when the file is there but cannot be read; a missing
// file gives no lines.
bool ReadLines(const char *path, std::vector<Line> *lines)
{
    lines->clear();
    std::string bytes;
    if (!ReadBytes(path, &bytes))
        return false;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t newline = bytes.find('\n', start);
        if (newline == std::string::npos) {
            lines->push_back({bytes.substr(start), ""});
            break;
        }
        size_t textEnd = newline > start && bytes[newline - 1] == '\r' ? newline - 1 : newline;
        lines->push_back({bytes.substr(start, textEnd - start), bytes.substr(textEnd, newline + 1 - textEnd)});
        start = newline + 1;
    }
    return true;
}

// The file that a write to `path` replaces: the one that a symbolic link names (through
// a chain of them), so that the write goes through the link as a write on Windows does,
// rather than putting a file in its place. A link that names no file yet names the file
// that the write makes. False with the last error set for a chain that never ends.
bool WriteTarget(const char *path, std::string *target)
{
    *target = path;
    for (int links = 0; links < 40; ++links) {
        struct stat status;
        if (lstat(target->c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return true;
        std::string named(static_cast<size_t>(status.st_size > 0 ? status.st_size : 255) + 1, '\0');
        ssize_t length = readlink(target->c_str(), named.data(), named.size());
        if (length < 0 || static_cast<size_t>(length) >= named.size()) {
            SetLastError(qelwin::FileErrorFromErrno(length < 0 ? errno : ENAMETOOLONG, path));
            return false;
        }
        named.resize(static_cast<size_t>(length));
        size_t slash = target->rfind('/');
        if (named[0] == '/' || slash == std::string::npos)
            *target = named;
        else
            *target = target->substr(0, slash + 1) + named;
    }
    SetLastError(qelwin::FileErrorFromErrno(ELOOP, path));
    return false;
}

// Writes the lines to a temporary file beside the file that `path` names, which then
// takes its place; on failure the temporary file is removed and the old file stays as
// it was.
bool WriteLines(const char *path, const std::vector<Line> &lines)
{
    std::string bytes;
    for (const Line &line : lines)
        bytes += line.text + line.end;
    if (bytes.size() > QEL_INI_FILE_LIMIT) {
        SetLastError(ERROR_FILE_TOO_LARGE);
        return false;
    }
    std::string target;
    if (!WriteTarget(path, &target))
        return false;
    std::string temporary = target + ".XXXXXX";
    int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) {
        SetLastError(qelwin::FileErrorFromErrno(errno, target.c_str()));
        return false;
    }
    struct stat old;
    fchmod(descriptor, stat(target.c_str(), &old) == 0 ? old.st_mode & 07777 : 0644);
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t put = write(descriptor, bytes.data() + written, bytes.size() - written);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            break;
        written += static_cast<size_t>(put);
    }
    bool whole = written == bytes.size();
    int writeError = errno;
    if (close(descriptor) != 0)
        whole = false;
    if (!whole || rename(temporary.c_str(), target.c_str()) != 0) {
        int error = whole ? errno : writeError;
        unlink(temporary.c_str());
        SetLastError(error == ENOSPC || error == EDQUOT ? ERROR_DISK_FULL
                                                        : qelwin::FileErrorFromErrno(error, target.c_str()));
        return false;
    }
    return true;
}

// The lines [*first, *last) of the first section named `section`, header included;
// false when there is none.
bool FindSection(const std::vector<Line> &lines, const char *section, size_t *first, size_t *last)
{
    std::string name;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!SectionName(lines[i], &name) || !SameName(name, section))
            continue;
        size_t end = i + 1;
        while (end < lines.size() && !SectionName(lines[end], &name))
            ++end;
        *first = i;
        *last = end;
        return true;
    }
    return false;
}

// The index of the key's line inside the section's lines, or npos.
size_t FindKey(const std::vector<Line> &lines, size_t first, size_t last, const char *key)
{
    for (size_t i = first + 1; i < last; ++i) {
        if (KeyLine(lines[i], key) != std::string::npos)
            return i;
    }
    return std::string::npos;
}

bool HoldsLineEnd(const char *text)
{
    return strpbrk(text, "\r\n") != nullptr;
}

bool UsableKey(const char *key)
{
    std::string trimmed = Trimmed(key, 0, strlen(key));
    return !trimmed.empty() && trimmed[0] != '[' && trimmed[0] != ';' && strpbrk(key, "=\r\n") == nullptr;
}

DWORD CopyCut(const char *text, size_t textLength, LPSTR buffer, DWORD size)
{
    if (buffer == nullptr || size == 0)
        return 0;
    DWORD length = textLength < size ? static_cast<DWORD>(textLength) : size - 1;
    memcpy(buffer, text, length);
    buffer[length] = '\0';
    return length;
}

DWORD CopyCut(const std::string &text, LPSTR buffer, DWORD size)
{
    return CopyCut(text.data(), text.size(), buffer, size);
}

DWORD CopyCut(const char *text, LPSTR buffer, DWORD size)
{
    return CopyCut(text, strlen(text), buffer, size);
}

DWORD ReadProfileString(LPCSTR appName, LPCSTR keyName, LPCSTR defaultString, LPSTR returnedString, DWORD size,
                        LPCSTR fileName)
{
    std::string value = defaultString != nullptr ? defaultString : "";
    std::vector<Line> lines;
    bool read;
    {
        std::lock_guard<std::mutex> hold(FileLock());
        read = fileName != nullptr && ReadLines(fileName, &lines);
    }
    size_t first, last;
    if (read && FindSection(lines, appName, &first, &last)) {
        size_t key = FindKey(lines, first, last, keyName);
        if (key != std::string::npos) {
            const std::string &text = lines[key].text;
            value = Trimmed(text, KeyLine(lines[key], keyName) + 1, text.size());
            if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
                value = value.substr(1, value.size() - 2);
        }
    }
    return CopyCut(value, returnedString, size);
}

BOOL WriteProfileString(LPCSTR appName, LPCSTR keyName, LPCSTR string, LPCSTR fileName)
{
    std::lock_guard<std::mutex> hold(FileLock());
    std::vector<Line> lines;
    if (!ReadLines(fileName, &lines))
        return FALSE;
    size_t first = 0, last = 0;
    bool hasSection = FindSection(lines, appName, &first, &last);
    size_t key = hasSection && keyName != nullptr ? FindKey(lines, first, last, keyName) : std::string::npos;
    Line made{keyName != nullptr ? std::string(keyName) + "=" + (string != nullptr ? string : "") : "", "\r\n"};

    if (keyName == nullptr || string == nullptr) {
        if (keyName == nullptr && hasSection)
            lines.erase(lines.begin() + first, lines.begin() + last);
        else if (keyName != nullptr && key != std::string::npos)
            lines.erase(lines.begin() + key);
        else
            return TRUE;
    } else if (key != std::string::npos) {
        lines[key] = made;
    } else {
        size_t at = lines.size();
        if (hasSection) {
            at = last;
            while (at > first + 1 && Trimmed(lines[at - 1].text, 0, lines[at - 1].text.size()).empty())
                --at;
        }
        if (at > 0 && lines[at - 1].end.empty())
            lines[at - 1].end = "\r\n";
        if (!hasSection)
            lines.insert(lines.begin() + at++, Line{"[" + std::string(appName) + "]", "\r\n"});
        lines.insert(lines.begin() + at, made);
    }
    return WriteLines(fileName, lines) ? TRUE : FALSE;
}

} // namespace

DWORD GetPrivateProfileStringA(LPCSTR appName, LPCSTR keyName, LPCSTR defaultString, LPSTR returnedString,
                               DWORD size, LPCSTR fileName)
{
    if (appName == nullptr || keyName == nullptr) {
        CopyCut("", returnedString, size);
        SetLastError(ERROR_NOT_SUPPORTED);
        return 0;
    }
    try {
        return ReadProfileString(appName, keyName, defaultString, returnedString, size, fileName);
    } catch (const std::bad_alloc &) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return CopyCut(defaultString != nullptr ? defaultString : "", returnedString, size);
    }
}

BOOL WritePrivateProfileStringA(LPCSTR appName, LPCSTR keyName, LPCSTR string, LPCSTR fileName)
{
    if (appName == nullptr || fileName == nullptr || strpbrk(appName, "]\r\n") != nullptr ||
        (keyName != nullptr && !UsableKey(keyName)) || (string != nullptr && HoldsLineEnd(string))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    try {
        return WriteProfileString(appName, keyName, string, fileName);
    } catch (const std::bad_alloc &) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}
