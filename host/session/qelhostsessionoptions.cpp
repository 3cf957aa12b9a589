/*
 * Reads and writes the host's profile as a text file of one item per line (section, entry and
 * value, in the words the profile command takes), and shows the symbol server's property page.
 * ReadProfileFile splits each line that is not skipped into words and turns them into items
 * through ParseProfileItem. KeepProfileInFile installs a keeper on the profile so that each store
 * calls WriteProfileFile. WriteProfileFile formats every item with ProfileLine and replaces the
 * file by way of a temporary file beside it. ShowOptions runs the property page with the dialog
 * script answering it, then prints the page's title and its apply outcome.
 */
#include "qelhostsessionoptions.h"

#include "hostpropertyframe.h"
#include "hostreports.h"

#include <qelsymbol.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace QelHost {

namespace {

// Goes through CComBSTR's conversion of the narrow text; when the BSTR comes out null, an empty
// string is returned instead.
std::u16string Wide(const std::string &text)
{
    CComBSTR wide(text.c_str());
    return wide.m_str ? std::u16string(wide.m_str, wide.Length()) : std::u16string();
}

// One line of the profile file, or false when the value cannot be written as the profile
// command reads it back.
bool ProfileLine(const CHostCfgProfile::ItemValue &item, std::string *line)
{
    // Only empty, boolean, string and 32-bit signed or unsigned integer values pass; any other
    // type makes the whole file write fail.
    VARTYPE type = item.value.vt;
    if (type != VT_EMPTY && type != VT_BOOL && type != VT_BSTR && type != VT_I4 && type != VT_UI4)
        return false;
    std::string value = FormatValue(item.value);
    *line = QuoteText(AnsiText(item.section.c_str()), false) + " " + QuoteText(AnsiText(item.entry.c_str()), false) +
            " " + value;
    // A section, entry or value holding a carriage return or line feed would split the item over
    // several lines of the file, so such an item is refused.
    return line->find_first_of("\r\n") == std::string::npos;
}

HRESULT WriteProfileFile(CHostCfgProfile *profile, const std::string &path)
{
    // The whole text is built in memory first, so a refused item stops the write before any file
    // is touched.
    std::string text;
    for (const CHostCfgProfile::ItemValue &item : profile->Values()) {
        std::string line;
        if (!ProfileLine(item, &line)) {
            std::fprintf(stderr, "qelhost: the profile item %s %s cannot be kept in %s\n",
                         AnsiText(item.section.c_str()).c_str(), AnsiText(item.entry.c_str()).c_str(),
                         path.c_str());
            return E_FAIL;
        }
        text += line + "\n";
    }
    // Written beside the file and put in its place, so a failed write leaves the old one.
    const std::string temporary = path + ".new";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << text;
        file.close();
        // Checked after close so that errors in flushing the buffered text are caught too; the
        // partial temporary file is then removed.
        if (!file) {
            std::fprintf(stderr, "qelhost: the profile cannot be written to %s\n", temporary.c_str());
            std::remove(temporary.c_str());
            return E_FAIL;
        }
    }
    // When the rename fails, the temporary file is removed and the existing profile file stays as
    // it was.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "qelhost: the profile cannot be kept in %s: %s\n", path.c_str(), std::strerror(errno));
        std::remove(temporary.c_str());
        return E_FAIL;
    }
    return S_OK;
}

} // namespace

bool ParseProfileItem(const std::vector<ScriptWord> &words, SessionProfileItem *item, std::string *error)
{
    if (words.size() != 3) {
        *error = "a profile item is a section, an entry and a value";
        return false;
    }
    item->section = Wide(words[0].text);
    // Keys are written with their type and default, which the entry's name is not.
    item->entry = Wide(words[1].text.substr(0, words[1].text.find('/')));
    return ParseValue(words[2], item->value, error);
}

bool ReadProfileFile(const std::string &path, std::vector<SessionProfileItem> *items, std::string *error)
{
    std::ifstream file(path, std::ios::binary);
    // A file that is missing or cannot be opened counts as an empty profile, not as an error.
    if (!file)
        return true;
    std::string line;
    int number = 0;
    while (std::getline(file, line)) {
        ++number;
        // Strips the carriage return of a CRLF line end, so such a file parses the same as one
        // with bare line feeds.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (IsSkippedLine(line))
            continue;
        std::vector<ScriptWord> words;
        SessionProfileItem item;
        std::string reason;
        // The first bad line stops the read, and the error names the path and the 1-based line
        // number.
        if (!SplitWords(line, words, &reason) || !ParseProfileItem(words, &item, &reason)) {
            *error = path + " line " + std::to_string(number) + ": " + reason;
            return false;
        }
        items->push_back(std::move(item));
    }
    return true;
}

void KeepProfileInFile(CHostCfgProfile *profile, const std::string &path)
{
    // The profile holds the keeper: a pointer back to it, not a reference.
    profile->SetKeeper([profile, path] { return WriteProfileFile(profile, path); });
}

bool ShowOptions(IUnknown *debugServer, HWND mainWindow, DialogScript &script, std::string *error)
{
    PropertyPageOutcome outcome;
    HRESULT hr = ShowPropertyPage(
        CLSID_SymSrvPropertyPage, debugServer, mainWindow,
        [&script](HWND page) { return QelAnswerDialog(page) && script.LastAction(page) == "ok"; }, &outcome);
    if (FAILED(hr)) {
        char text[16];
        // Sixteen bytes hold 0x, eight hex digits and the terminator.
        std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
        *error = std::string("the property page cannot be shown (") + text + ")";
        return false;
    }
    std::printf("page %s\n", QuoteText(outcome.title, false).c_str());
    // The apply result is printed only when the page reports that it applied; otherwise the line
    // is "apply none".
    if (outcome.applied)
        std::printf("apply 0x%08X\n", static_cast<unsigned>(outcome.applyResult));
    else
        std::printf("apply none\n");
    return true;
}

} // namespace QelHost
