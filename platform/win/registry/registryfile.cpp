/*
 * Converts the registry trees to and from a line-oriented text. WriteRegistryText walks each root
 * depth first, writing a "[path]" line per key and then AppendValue's value lines, with names
 * escaped by AppendEscaped. ReadRegistryText splits the text into lines and skips the first line,
 * comments and blanks. It hands bracketed lines to ReadKeyLine and the rest, through a LineCursor,
 * to ReadValueLine, which adds them to the key of the last key line read. MakeEmpty, reading and
 * writing all loop over kRootNames, so the three roots share one order and one spelling.
 */
#include "registryfile.h"

#include "registry.h"

#include <cstdio>
#include <optional>
#include <utility>

namespace qelwin {

namespace {

// The first line of every written text. HasRegistryHeader checks for it, while ReadRegistryText
// skips the first line without looking at it.
constexpr std::string_view kHeader = "QELREGISTRY 1";

// Pairs a root's written name with a pointer to the RegistryRoots member that holds it, so one
// loop reaches each root through roots.*(root.root).
struct RootName {
    std::string_view name;
    std::shared_ptr<RegistryKey> RegistryRoots::*root;
};
// The order here is the order in which the roots are written. The names are matched against the
// first name of every key path read.
constexpr RootName kRootNames[] = {
    {"HKEY_CLASSES_ROOT", &RegistryRoots::classesRoot},
    {"HKEY_CURRENT_USER", &RegistryRoots::currentUser},
    {"HKEY_LOCAL_MACHINE", &RegistryRoots::localMachine},
};

// ---- writing ----

constexpr char kHexDigits[] = "0123456789abcdef";

// Keeps printable ASCII except '%' and '"'; every other byte becomes '%' and two upper-case hex
// digits, e.g. '%' gives "%25" and 0xE9 gives "%E9". Since no raw quote is left, a reader can take
// the first '"' as the closing one.
void AppendEscaped(std::string *out, std::string_view text)
{
    for (char ch : text) {
        auto c = static_cast<BYTE>(ch);
        if (c >= 0x20 && c <= 0x7E && c != '%' && c != '"') {
            out->push_back(ch);
        } else {
            // Room for '%', two digits and the terminator; c is at most 0xFF, so two digits fit.
            char escape[4];
            snprintf(escape, sizeof escape, "%%%02X", c);
            out->append(escape);
        }
    }
}

// Two lower-case digits per byte, high nibble first, e.g. {0x0A, 0x0B} gives "0a0b". Empty data
// appends nothing.
void AppendHexBytes(std::string *out, const std::vector<BYTE> &data)
{
    for (BYTE b : data) {
        out->push_back(kHexDigits[b >> 4]);
        out->push_back(kHexDigits[b & 0xF]);
    }
}

// True only when the data end in one zero and hold no other zero, so dropping that zero on writing
// and adding it back on reading gives the same bytes. Empty data, "abc" without its zero and
// "a\0b\0" all fail and are written as hex(1).
bool IsPlainText(const std::vector<BYTE> &data)
{
    if (data.empty() || data.back() != 0)
        return false;
    for (size_t i = 0; i + 1 < data.size(); ++i) {
        if (data[i] == 0)
            return false;
    }
    return true;
}

// A value named "@" is written quoted, as "\"@\"", so it stays apart from the default value
// written as a bare '@'.
void AppendValue(std::string *out, const RegistryValue &value)
{
    if (value.name.empty()) {
        out->push_back('@');
    } else {
        out->push_back('"');
        AppendEscaped(out, value.name);
        out->push_back('"');
    }
    out->push_back('=');
    if (value.type == REG_SZ && IsPlainText(value.data)) {
        out->append("sz:\"");
        // The terminating zero is left out; ReadValueLine appends it again.
        AppendEscaped(out, std::string_view(reinterpret_cast<const char *>(value.data.data()), value.data.size() - 1));
        out->push_back('"');
    } else if (value.type == REG_DWORD && value.data.size() == 4) {
        // The top byte is widened to DWORD before the 24-bit shift, so the shift is done on an
        // unsigned value rather than on int.
        DWORD number = value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) | (DWORD(value.data[3]) << 24);
        char text[16];
        // "dword:", eight digits and the terminator make 15 characters, inside the 16-byte buffer.
        snprintf(text, sizeof text, "dword:%08x", static_cast<unsigned>(number));
        out->append(text);
    } else if (value.type == REG_BINARY) {
        out->append("hex:");
        AppendHexBytes(out, value.data);
    } else {
        // Other types, and REG_SZ or REG_DWORD data that fit neither form above, keep their type
        // as hex digits, e.g. 0x12345678 gives "hex(12345678):".
        char text[24];
        snprintf(text, sizeof text, "hex(%x):", static_cast<unsigned>(value.type));
        out->append(text);
        AppendHexBytes(out, value.data);
    }
    out->push_back('\n');
}

// ---- reading ----

int HexValue(char c)
{
    // Both cases are accepted. The -1 for a non-digit makes each caller refuse its line.
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The text of escaped bytes (AppendEscaped's form), or nothing when a byte may not
// stand there, an escape is broken or the text is longer than `maxLength`.
std::optional<std::string> Unescape(std::string_view escaped, size_t maxLength)
{
    std::string text;
    for (size_t i = 0; i < escaped.size(); ++i) {
        auto c = static_cast<BYTE>(escaped[i]);
        // A raw control byte, DEL or raw quote is refused. Raw bytes of 0x80 and above pass as
        // they stand.
        if (c < 0x20 || c == 0x7F || c == '"')
            return std::nullopt;
        if (c == '%') {
            // An escape needs two characters after the '%'. A '%' among the last two characters
            // leaves high or low at -1, so "ab%4" is refused.
            int high = i + 2 < escaped.size() ? HexValue(escaped[i + 1]) : -1;
            int low = i + 2 < escaped.size() ? HexValue(escaped[i + 2]) : -1;
            if (high < 0 || low < 0)
                return std::nullopt;
            c = static_cast<BYTE>(high << 4 | low);
            i += 2;
        }
        // The limit counts unescaped bytes and is checked before each push, so exactly maxLength
        // bytes pass and one more fails.
        if (text.size() == maxLength)
            return std::nullopt;
        text.push_back(static_cast<char>(c));
    }
    return text;
}

// A zero byte can only come in through a "%00" escape; names and sz texts refuse it.
bool HasNoZero(const std::string &text)
{
    return text.find('\0') == std::string::npos;
}

// A checked reader over one line: every read says whether it succeeded and never looks
// past the end.
class LineCursor {
public:
    explicit LineCursor(std::string_view line) : rest_(line) {}

    bool AtEnd() const { return rest_.empty(); }

    bool Take(std::string_view expected)
    {
        // substr clips to what is left, so a rest shorter than expected simply fails the
        // comparison.
        if (rest_.substr(0, expected.size()) != expected)
            return false;
        rest_.remove_prefix(expected.size());
        return true;
    }

    // The escaped text up to the closing quote (which is taken too); an escaped text
    // holds no quote of its own.
    std::optional<std::string> QuotedText(size_t maxLength)
    {
        // Escaped text holds no raw quote, so the first quote found closes it.
        size_t end = rest_.find('"');
        if (end == std::string_view::npos)
            return std::nullopt;
        std::optional<std::string> text = Unescape(rest_.substr(0, end), maxLength);
        // The text and quote are consumed even when unescaping failed; callers then drop the whole
        // line.
        rest_.remove_prefix(end + 1);
        return text;
    }

    // Hexadecimal digits in pairs up to the end of the line.
    std::optional<std::vector<BYTE>> HexBytesToEnd()
    {
        // Odd lengths and more than kMaxValueSize bytes are refused before anything is allocated.
        if (rest_.size() % 2 != 0 || rest_.size() / 2 > kMaxValueSize)
            return std::nullopt;
        std::vector<BYTE> bytes;
        bytes.reserve(rest_.size() / 2);
        for (size_t i = 0; i < rest_.size(); i += 2) {
            int high = HexValue(rest_[i]);
            int low = HexValue(rest_[i + 1]);
            if (high < 0 || low < 0)
                return std::nullopt;
            bytes.push_back(static_cast<BYTE>(high << 4 | low));
        }
        // Emptied so that AtEnd is true after the data.
        rest_ = {};
        return bytes;
    }

    // One to eight hexadecimal digits (exactly `digits` when that is not 0), up to
    // `stop` (which is taken) or, when `stop` is 0, up to the end of the line.
    std::optional<DWORD> HexNumber(char stop, size_t digits = 0)
    {
        DWORD number = 0;
        size_t count = 0;
        while (!rest_.empty() && !(stop != 0 && rest_.front() == stop)) {
            int digit = HexValue(rest_.front());
            // The count is checked before the shift, so a ninth digit is refused rather than
            // pushing bits out of the DWORD; "hex(123456789)" fails here.
            if (digit < 0 || count == 8)
                return std::nullopt;
            number = number << 4 | static_cast<DWORD>(digit);
            ++count;
            rest_.remove_prefix(1);
        }
        // With digits 8, "dword:1" fails here; "hex():" fails for having no digit.
        if (count == 0 || (digits != 0 && count != digits))
            return std::nullopt;
        if (stop != 0 && !Take(std::string_view(&stop, 1)))
            return std::nullopt;
        return number;
    }

private:
    std::string_view rest_;
};

// The key of a "[path]" line, made where it is missing; null when the line is not one.
// The whole path is read before any key is made, so a broken line makes nothing.
std::shared_ptr<RegistryKey> ReadKeyLine(std::string_view line, const RegistryRoots &roots)
{
    // Only the first and last characters are checked, so brackets inside a name, as in "]key[",
    // are read as part of it.
    if (line.size() < 2 || line.front() != '[' || line.back() != ']')
        return nullptr;
    std::string_view path = line.substr(1, line.size() - 2);
    std::vector<std::string> names;
    while (true) {
        // With no further backslash, substr(0, npos) takes the whole rest as the last name.
        size_t end = path.find('\\');
        std::optional<std::string> name = Unescape(path.substr(0, end), kMaxKeyNameLength);
        // An empty name refuses "[]" and a doubled backslash. A "%5C" name is refused because its
        // backslash would split it when written again.
        if (!name || name->empty() || !HasNoZero(*name) || name->find('\\') != std::string::npos)
            return nullptr;
        // Checked before each push, so at most kMaxKeyDepth + 1 names are taken: the root and
        // kMaxKeyDepth levels below it.
        if (names.size() > kMaxKeyDepth)
            return nullptr;
        names.push_back(std::move(*name));
        if (end == std::string_view::npos)
            break;
        path.remove_prefix(end + 1);
    }
    std::shared_ptr<RegistryKey> key;
    // An unknown root leaves key null, so the line is refused before anything is made.
    std::string rootName = FoldRegistryName(names.front());
    for (const RootName &root : kRootNames) {
        if (rootName == root.name)
            key = roots.*(root.root);
    }
    // A root alone gives the root itself. The loop stops when AddSubkey gives null, and the line
    // then counts as refused.
    for (size_t i = 1; key && i < names.size(); ++i) {
        bool created = false;
        key = key->AddSubkey(names[i], &created);
    }
    return key;
}

bool ReadValueLine(std::string_view line, RegistryKey *key)
{
    LineCursor cursor(line);
    std::string name;
    // The default value keeps the empty name, and a quoted name must not be empty, so the default
    // is only reachable through '@'.
    if (!cursor.Take("@")) {
        if (!cursor.Take("\""))
            return false;
        std::optional<std::string> quoted = cursor.QuotedText(kMaxValueNameLength);
        if (!quoted || quoted->empty() || !HasNoZero(*quoted))
            return false;
        name = std::move(*quoted);
    }
    if (!cursor.Take("="))
        return false;
    DWORD type = 0;
    std::vector<BYTE> data;
    if (cursor.Take("sz:\"")) {
        // One below kMaxValueSize leaves room for the terminator pushed after the text.
        std::optional<std::string> text = cursor.QuotedText(kMaxValueSize - 1);
        // Nothing may follow the closing quote, so "sz:\"a\"b" is refused.
        if (!text || !cursor.AtEnd() || !HasNoZero(*text))
            return false;
        type = REG_SZ;
        data.assign(text->begin(), text->end());
        data.push_back(0);
    } else if (cursor.Take("dword:")) {
        std::optional<DWORD> number = cursor.HexNumber(0, 8);
        if (!number || !cursor.AtEnd())
            return false;
        type = REG_DWORD;
        // Stored little-endian: "dword:0000000a" gives {0x0A, 0, 0, 0}.
        for (int shift = 0; shift < 32; shift += 8)
            data.push_back(static_cast<BYTE>(*number >> shift));
    } else {
        if (cursor.Take("hex:")) {
            type = REG_BINARY;
        } else if (cursor.Take("hex(")) {
            // Any type of up to eight hex digits, closed by ')' and followed by ':'.
            std::optional<DWORD> number = cursor.HexNumber(')');
            if (!number || !cursor.Take(":"))
                return false;
            type = *number;
        } else {
            return false;
        }
        // The data run to the end of the line; "hex:" with nothing after it gives empty data.
        std::optional<std::vector<BYTE>> bytes = cursor.HexBytesToEnd();
        if (!bytes)
            return false;
        data = std::move(*bytes);
    }
    key->SetValue(name, type, std::move(data));
    return true;
}

} // namespace

RegistryRoots RegistryRoots::MakeEmpty()
{
    RegistryRoots roots;
    for (const RootName &root : kRootNames)
        roots.*(root.root) = std::make_shared<RegistryKey>(root.name);
    return roots;
}

bool HasRegistryHeader(std::string_view text)
{
    if (text.substr(0, kHeader.size()) != kHeader)
        return false;
    std::string_view rest = text.substr(kHeader.size());
    // The header must be a whole line: the text must end there or continue with LF or CRLF, so
    // "QELREGISTRY 12" is refused.
    return rest.empty() || rest.front() == '\n' || rest.substr(0, 2) == "\r\n";
}

RegistryTextProblems ReadRegistryText(std::string_view text, const RegistryRoots &roots)
{
    RegistryTextProblems problems;
    std::shared_ptr<RegistryKey> key;
    bool keyLineRead = false; // value lines need a key line that was read
    size_t lineNumber = 0;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // When the last line has no LF, the whole rest is taken and the loop ends.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // The first line is skipped unread, which is why callers check HasRegistryHeader first.
        if (++lineNumber == 1)
            continue; // the header
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == ';')
            continue;
        bool read;
        // Even a refused key line replaces the current key, so the value lines after it are
        // counted as left out until the next good key line.
        if (line.front() == '[') {
            key = ReadKeyLine(line, roots);
            keyLineRead = key != nullptr;
            read = keyLineRead;
        } else {
            read = keyLineRead && ReadValueLine(line, key.get());
        }
        if (!read) {
            // Post-increment, so firstLineLeftOut is set by the first refused line only.
            if (problems.linesLeftOut++ == 0)
                problems.firstLineLeftOut = lineNumber;
        }
    }
    return problems;
}

std::string WriteRegistryText(const RegistryRoots &roots)
{
    std::string text(kHeader);
    text.append("\n; The registry of the Win32 stand-in; the format is described in platform/win/registryfile.h.\n");
    for (const RootName &root : kRootNames) {
        // Depth first, each key with the path that leads to it.
        std::vector<std::pair<const RegistryKey *, std::string>> pending;
        // The root's path is its plain table name; only the names below it are escaped.
        pending.emplace_back((roots.*(root.root)).get(), std::string(root.name));
        while (!pending.empty()) {
            auto [key, path] = std::move(pending.back());
            pending.pop_back();
            // Every key gets its own line, also one without values, so empty keys survive.
            text.push_back('\n');
            text.push_back('[');
            text.append(path);
            text.append("]\n");
            for (size_t i = 0; i < key->ValueCount(); ++i)
                AppendValue(&text, key->ValueAt(i));
            // Subkeys are pushed last to first, so they are popped and written first to last, each
            // with its whole subtree before the next sibling.
            for (size_t i = key->SubkeyCount(); i-- > 0;) {
                const RegistryKey *subkey = key->SubkeyAt(i).get();
                std::string subpath = path;
                subpath.push_back('\\');
                AppendEscaped(&subpath, subkey->Name());
                pending.emplace_back(subkey, std::move(subpath));
            }
        }
    }
    return text;
}

} // namespace qelwin
