/*
 * Parses and formats the text of host script lines. SplitWords cuts a line into blank-separated
 * words, handling quotes and backslash escapes and marking which characters were quoted.
 * ParseValue turns a word of the form kind:text into a VARIANT, and FormatValue writes a VARIANT
 * back in the same form, quoting wherever a word would otherwise split. ParseScriptNumber reads
 * decimal or 0x hex numbers within a range, SplitItemPath cuts a path at unescaped '>', and
 * ParseKeyName reads a key name with +shift and +ctrl suffixes.
 */
#include "qelhostscript.h"

#include "hostreports.h"

#include <safearrayvariant.h>
#include <userinput.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace QelHost {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The parts of `word` from `from` on, split at commas outside quotes.
std::vector<std::string> SplitAtCommas(const ScriptWord &word, size_t from)
{
    std::vector<std::string> parts;
    // A word that ends right at `from`, as in "bstrs:", gives no parts rather than one empty part.
    if (from >= word.text.size())
        return parts;
    std::string part;
    for (size_t i = from; i < word.text.size(); ++i) {
        // Only unquoted commas split: bstrs:a,"b,c" gives a and b,c, and a,,b gives a, an empty
        // part and b.
        if (word.text[i] == ',' && !word.quoted[i]) {
            parts.push_back(part);
            part.clear();
        } else {
            part += word.text[i];
        }
    }
    // The last part is kept even when it is empty, so "a," gives "a" and "".
    parts.push_back(part);
    return parts;
}

bool Fail(std::string *error, std::string reason)
{
    // error may be null, in which case only false is answered.
    if (error)
        *error = std::move(reason);
    return false;
}

// A BSTR of the ANSI text; the caller frees it.
BSTR MakeBstr(const std::string &text)
{
    return CString(text.c_str()).AllocSysString();
}

} // namespace

bool IsSkippedLine(const std::string &line)
{
    size_t first = line.find_first_not_of(" \t");
    return first == std::string::npos || line[first] == '#';
}

bool SplitWords(const std::string &line, std::vector<ScriptWord> &words, std::string *error)
{
    words.clear();
    // A text value could not hold it.
    if (line.find('\0') != std::string::npos)
        return Fail(error, "a line holds a NUL character");
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        if (i == line.size())
            break;
        ScriptWord word;
        bool inQuotes = false;
        // A word runs to the next blank outside quotes, so quotes can start mid-word: x"a b"y is
        // the one word xa by.
        for (; i < line.size() && (inQuotes || !IsBlank(line[i])); ++i) {
            char c = line[i];
            if (c == '"') {
                inQuotes = !inQuotes;
                continue;
            }
            // Inside quotes, a backslash escapes only a quote or another backslash; any other
            // backslash is kept as written.
            if (inQuotes && c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\'))
                c = line[++i];
            word.text += c;
            // quoted runs parallel to text, one flag per kept character, so a comma's flag is
            // found by its index.
            word.quoted.push_back(inQuotes);
        }
        if (inQuotes)
            return Fail(error, "a quote is not closed");
        words.push_back(std::move(word));
    }
    return true;
}

bool ParseScriptNumber(const std::string &text, long long minimum, long long maximum, long long *value)
{
    // A leading '-' is taken off first, so "-0x10" reads as -16; a '+' fails the digit check.
    bool negative = !text.empty() && text[0] == '-';
    std::string digits = negative ? text.substr(1) : text;
    int base = 10;
    // Requiring size > 2 means "0x" alone stays decimal and then fails on the 'x'.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits = digits.substr(2);
    }
    // More than 20 digits is out of range in either base and fails at once; a shorter overflow is
    // caught by ERANGE below.
    if (digits.empty() || digits.size() > 20)
        return false;
    for (char c : digits) {
        bool digit = c >= '0' && c <= '9';
        bool hex = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!digit && !(base == 16 && hex))
            return false;
    }
    // errno must be cleared first, since strtoull sets it only when it overflows.
    errno = 0;
    unsigned long long magnitude = std::strtoull(digits.c_str(), nullptr, base);
    // Any magnitude above LLONG_MAX fails, even when it is negative, so LLONG_MIN itself cannot be
    // read.
    if (errno == ERANGE || magnitude > static_cast<unsigned long long>(LLONG_MAX))
        return false;
    long long number = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    if (number < minimum || number > maximum)
        return false;
    *value = number;
    return true;
}

bool ParseValue(const ScriptWord &word, CComVariant &value, std::string *error)
{
    value.Clear();
    const std::string &text = word.text;
    size_t colon = text.find(':');
    std::string kind = colon == std::string::npos ? text : text.substr(0, colon);
    std::string rest = colon == std::string::npos ? "" : text.substr(colon + 1);
    long long number = 0;
    // A bare "empty" with no colon gives VT_EMPTY; "empty:" with a colon reaches the final
    // failure.
    if (kind == "empty" && colon == std::string::npos)
        return true;
    if (colon == std::string::npos)
        return Fail(error, "no value: " + text);
    if (kind == "u4") {
        // The range is checked in 64 bits before narrowing, so u4:-1 fails while u4:0xFFFFFFFF
        // gives 4294967295.
        if (!ParseScriptNumber(rest, 0, 0xFFFFFFFFLL, &number))
            return Fail(error, "no 32-bit unsigned number: " + rest);
        value.vt = VT_UI4;
        value.ulVal = static_cast<ULONG>(number);
        return true;
    }
    if (kind == "i4") {
        if (!ParseScriptNumber(rest, INT_MIN, INT_MAX, &number))
            return Fail(error, "no 32-bit signed number: " + rest);
        value.vt = VT_I4;
        value.lVal = static_cast<LONG>(number);
        return true;
    }
    if (kind == "bool") {
        // Besides true and false, a number from SHRT_MIN to USHRT_MAX is accepted and cast to
        // VARIANT_BOOL, so bool:65535 gives -1, the same as true.
        if (rest == "true")
            number = VARIANT_TRUE;
        else if (rest == "false")
            number = VARIANT_FALSE;
        else if (!ParseScriptNumber(rest, SHRT_MIN, USHRT_MAX, &number))
            return Fail(error, "no boolean: " + rest);
        value.vt = VT_BOOL;
        value.boolVal = static_cast<VARIANT_BOOL>(number);
        return true;
    }
    if (kind == "bstr") {
        // The text after the first colon is taken whole, including any further colons and commas.
        BSTR bstr = MakeBstr(rest);
        if (!bstr)
            return Fail(error, "out of memory");
        value.vt = VT_BSTR;
        value.bstrVal = bstr;
        return true;
    }
    if (kind == "bstrs") {
        std::vector<std::string> parts = SplitAtCommas(word, colon + 1);
        CSafeArrayVariant array(VT_BSTR, static_cast<int>(parts.size()));
        // With no parts, the array is resized to zero elements, so "bstrs:" gives an empty array
        // rather than an empty value.
        if (!parts.empty()) {
            auto *data = array.IsValid() ? static_cast<BSTR *>(array.AccessData()) : nullptr;
            if (!data)
                return Fail(error, "out of memory");
            for (size_t i = 0; i < parts.size(); ++i)
                data[i] = MakeBstr(parts[i]);
            array.UnaccessData();
        } else if (!array.Resize(0)) {
            return Fail(error, "out of memory");
        }
        // The array passes to the value.
        value.vt = VT_ARRAY | VT_BSTR;
        value.parray = array.GetArray();
        array.Forget();
        return true;
    }
    // Any other kind, such as "empty:" or an unknown name, fails here.
    return Fail(error, "no value: " + text);
}

std::string QuoteText(const std::string &text, bool commaSplits)
{
    // Text is left bare only when it is non-empty and has no blanks, quotes or backslashes, and
    // also no commas when it will sit in a bstrs list; the empty text becomes "" so that it still
    // counts as a word.
    bool plain = !text.empty() && text.find_first_of(commaSplits ? " \t\"\\," : " \t\"\\") == std::string::npos;
    if (plain)
        return text;
    std::string quoted = "\"";
    for (char c : text) {
        // Only quotes and backslashes are escaped, which SplitWords undoes: a"b becomes "a\"b".
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

std::string FormatValue(const VARIANT &value)
{
    // 32 bytes hold the longest of these, such as i4:-2147483648 at 14 characters.
    char buffer[32];
    switch (value.vt) {
    case VT_EMPTY:
        return "empty";
    case VT_UI4:
        std::snprintf(buffer, sizeof buffer, "u4:%u", static_cast<unsigned>(value.ulVal));
        return buffer;
    case VT_I4:
        std::snprintf(buffer, sizeof buffer, "i4:%d", static_cast<int>(value.lVal));
        return buffer;
    case VT_BOOL:
        if (value.boolVal == VARIANT_TRUE)
            return "bool:true";
        if (value.boolVal == VARIANT_FALSE)
            return "bool:false";
        // Other VARIANT_BOOL values are written as numbers, which ParseValue reads back to the
        // same value: 1 becomes bool:1.
        std::snprintf(buffer, sizeof buffer, "bool:%d", static_cast<int>(value.boolVal));
        return buffer;
    case VT_BSTR:
        return "bstr:" + QuoteText(AnsiText(value.bstrVal), false);
    case VT_UNKNOWN:
        // An object cannot be written out; only whether its pointer is null is shown.
        return value.punkVal ? "unknown" : "unknown:null";
    case VT_ARRAY | VT_BSTR: {
        std::string text = "bstrs:";
        SAFEARRAY *array = value.parray;
        LONG lower = 0, upper = -1;
        BSTR *data = nullptr;
        // A null, multi-dimensional or unreadable array gives just "bstrs:", which reads back as
        // an empty array; data is taken only when the array has elements.
        if (!array || SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetLBound(array, 1, &lower)) ||
            FAILED(SafeArrayGetUBound(array, 1, &upper)) ||
            (upper >= lower && FAILED(SafeArrayAccessData(array, reinterpret_cast<void **>(&data)))))
            return text;
        for (LONG i = 0; data && i <= upper - lower; ++i)
            text += (i > 0 ? "," : "") + QuoteText(AnsiText(data[i]), true);
        if (data)
            SafeArrayUnaccessData(array);
        return text;
    }
    default:
        // %04X pads to four hex digits, so VT_DATE (7) is written as vt:0x0007.
        std::snprintf(buffer, sizeof buffer, "vt:0x%04X", static_cast<unsigned>(value.vt));
        return buffer;
    }
}

std::vector<std::string> SplitItemPath(const std::string &path)
{
    // The list starts with one empty text, so "" gives one empty part and "a>" gives "a" and "".
    std::vector<std::string> texts(1);
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '\\' && i + 1 < path.size() && (path[i + 1] == '>' || path[i + 1] == '\\'))
            texts.back() += path[++i];
        else if (path[i] == '>')
            texts.emplace_back();
        else
            texts.back() += path[i];
    }
    return texts;
}

bool ParseKeyName(const std::string &text, int *key, UINT *modifiers, std::string *error)
{
    std::string name = text;
    *key = 0;
    *modifiers = 0;
    // Modifiers are taken off from the right, and plus > 0 keeps a leading '+' as part of the
    // name. "a+shift+ctrl" gives a with both modifiers, while "a+" fails on its empty modifier.
    for (size_t plus; (plus = name.rfind('+')) != std::string::npos && plus > 0; name.erase(plus)) {
        std::string modifier = name.substr(plus + 1);
        if (modifier == "shift")
            *modifiers |= MK_SHIFT;
        else if (modifier == "ctrl")
            *modifiers |= MK_CONTROL;
        else {
            if (error != nullptr)
                *error = "a key takes +shift and +ctrl only";
            return false;
        }
    }
    *key = QelKeyFromName(name.c_str());
    // A 0 from QelKeyFromName counts as failure, and the modifiers already found stay set.
    if (*key == 0 && error != nullptr)
        *error = "no key " + name;
    return *key != 0;
}

} // namespace QelHost
