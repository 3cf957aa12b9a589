/*
 * Parses a location descriptor by choosing one form from its characters and reading that form with
 * a small scanner that matches as scanf patterns do but bounds each span and number.
 * ParseLocationDescriptor picks the form: a '{' anywhere means a source position, a leading '0' an
 * address, a leading quote a label, and anything else a file and line. Each form parser fills one
 * Parts record. On failure the record is reset except its offset, and the public function then
 * copies every field out to the caller's references.
 */
#include "locationdescriptor.h"

#include <cstdint>
#include <cstring>

namespace {

// The six characters the C locale counts as white space.
bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Sets `digit` only when it returns true.
bool IsHexDigit(char c, DWORD &digit)
{
    if (c >= '0' && c <= '9')
        digit = static_cast<DWORD>(c - '0');
    else if (c >= 'a' && c <= 'f')
        digit = static_cast<DWORD>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
        digit = static_cast<DWORD>(c - 'A' + 10);
    else
        return false;
    return true;
}

// Reads a descriptor the way its scanf patterns read it: a literal character matches only
// itself, a blank matches any white space (also none), a span takes one or more
// characters of a set, and numbers skip white space first. Unlike those patterns it never
// writes beyond a part's limit: a span longer than its limit does not match, and a number
// beyond 32 bits does not either.
class CDescriptorScanner {
public:
    explicit CDescriptorScanner(LPCSTR text) : m_p(text) {}

    bool Literal(char c)
    {
        if (*m_p != c)
            return false;
        ++m_p;
        return true;
    }

    void Blanks()
    {
        while (IsCSpace(*m_p))
            ++m_p;
    }

    // A run of characters outside `set` (with `inSet`: inside it), as %[^...] and %[...]
    // read one; `out` may be NULL for a part that is dropped.
    bool Span(LPCSTR set, bool inSet, int limit, CString *out)
    {
        const char *start = m_p;
        const char *p = m_p;
        // The zero test must come first: strchr also finds the set's own terminator, so without it
        // the zero would count as inside every set, and an in-set span would run past the end.
        while (*p != 0 && (std::strchr(set, *p) != nullptr) == inSet)
            ++p;
        long long length = p - start;
        // An empty run fails as %[ does, and an over-long one fails rather than being cut; the
        // cursor moves only on a match.
        if (length == 0 || length > limit)
            return false;
        if (out != nullptr)
            *out = CString(start, static_cast<int>(length));
        m_p = p;
        return true;
    }

    bool Decimal(int &value)
    {
        Blanks();
        const char *p = m_p;
        bool negative = *p == '-';
        if (*p == '-' || *p == '+')
            ++p;
        if (*p < '0' || *p > '9')
            return false;
        long long magnitude = 0;
        for (; *p >= '0' && *p <= '9'; ++p) {
            magnitude = magnitude * 10 + (*p - '0');
            // Stopping above 0x80000000 keeps the long long from overflowing on any run of digits,
            // yet still lets -2147483648 through.
            if (magnitude > 0x80000000LL)
                return false;
        }
        // Only the negative side may reach 0x80000000: "2147483648" fails, "-2147483648" reads.
        if (!negative && magnitude > 0x7FFFFFFFLL)
            return false;
        value = static_cast<int>(negative ? -magnitude : magnitude);
        m_p = p;
        return true;
    }

    bool Hex(DWORD &value)
    {
        Blanks();
        const char *p = m_p;
        DWORD digit = 0, result = 0;
        if (!IsHexDigit(*p, digit))
            return false;
        for (; IsHexDigit(*p, digit); ++p) {
            // A result above 0x0FFFFFFF would lose bits on the next shift, so a ninth significant
            // digit fails: "123456789" stops after 0x12345678. Leading zeros keep the result 0, so
            // any number of them passes.
            if (result > 0x0FFFFFFFu)
                return false;
            result = (result << 4) | digit;
        }
        value = result;
        m_p = p;
        return true;
    }

private:
    const char *m_p;
};

struct Parts {
    CString first, second, text;
    int number = 0, occurrence = 0, distance = 0;
    // -1 is what the source-position and address forms leave when no offset is read; the label and
    // file forms set 0 before scanning.
    int offset = -1;
};

int AsInt(DWORD value)
{
    // Keeps the 32 bits, so 0x80000000 and above come out as negative ints.
    return static_cast<int>(value);
}

// "0x%X" at the start of `text`.
bool ScanHexAddress(LPCSTR text, DWORD &value)
{
    CDescriptorScanner scan(text);
    // Only a lowercase x matches, so "0X10" fails; Hex skips white space after the "0x".
    return scan.Literal('0') && scan.Literal('x') && scan.Hex(value);
}

// "'%[^ ] {%[^}]} .%d%[+'];%[^;];%d;%d;%[^;];": the number of parts read.
int ScanSourcePosition(LPCSTR descriptor, Parts &parts, CString &offsetText)
{
    CDescriptorScanner scan(descriptor);
    // The return counts the parts read, as scanf's would: a missing '}' or '.' after the file
    // still counts two, and the marker, read but dropped, counts as the fourth.
    if (!scan.Literal('\'') || !scan.Span(" ", false, kDescriptorFunctionLimit, &parts.first))
        return 0;
    scan.Blanks();
    if (!scan.Literal('{') || !scan.Span("}", false, kDescriptorFileLimit, &parts.second))
        return 1;
    if (!scan.Literal('}'))
        return 2;
    scan.Blanks();
    if (!scan.Literal('.') || !scan.Decimal(parts.number))
        return 2;
    // The marker is one to three characters of + and ': "+'" and "'" match, "+'+'" (four) does
    // not.
    if (!scan.Span("+'", true, kDescriptorMarkerLimit, nullptr))
        return 3;
    if (!scan.Literal(';') || !scan.Span(";", false, kDescriptorModulesLimit, &parts.text))
        return 4;
    if (!scan.Literal(';') || !scan.Decimal(parts.occurrence))
        return 5;
    if (!scan.Literal(';') || !scan.Decimal(parts.distance))
        return 6;
    if (!scan.Literal(';') || !scan.Span(";", false, kDescriptorOffsetLimit, &offsetText))
        return 7;
    return 8;
}

bool ParseSourcePosition(LPCSTR descriptor, Parts &parts)
{
    CString offsetText;
    int read = ScanSourcePosition(descriptor, parts, offsetText);
    // Seven parts reach DISTANCE. An empty or over-long OFFSET fails its span and leaves seven, so
    // the descriptor still parses with offset -1.
    if (read < 7)
        return false;
    DWORD offset = 0;
    // An OFFSET such as "zz" counts as the eighth part but is no address, so offset stays -1.
    if (read == 8 && ScanHexAddress(offsetText, offset))
        parts.offset = AsInt(offset);
    return true;
}

bool ParseAddress(LPCSTR descriptor, Parts &parts)
{
    DWORD address = 0;
    if (!ScanHexAddress(descriptor, address))
        return false;
    parts.number = AsInt(address);
    return true;
}

// "'%[^'+]+0x%X';%[^;];", else "'%[^']';%[^;];".
bool ParseLabel(LPCSTR descriptor, Parts &parts)
{
    // Set first so that a failed label form still reports 0 as its offset.
    parts.offset = 0;
    CDescriptorScanner withOffset(descriptor);
    DWORD offset = 0;
    if (withOffset.Literal('\'') && withOffset.Span("'+", false, kDescriptorSymbolLimit, &parts.first) &&
        withOffset.Literal('+') && withOffset.Literal('0') && withOffset.Literal('x') && withOffset.Hex(offset) &&
        withOffset.Literal('\'') && withOffset.Literal(';') &&
        withOffset.Span(";", false, kDescriptorLabelModuleLimit, &parts.text)) {
        parts.offset = AsInt(offset);
        return true;
    }
    // The first attempt may have filled parts before failing, e.g. "'a+b';mod;" stops after "a"
    // when '0' does not follow '+'; the plain pattern then reads "a+b" whole.
    parts.first.Empty();
    parts.text.Empty();
    CDescriptorScanner plain(descriptor);
    return plain.Literal('\'') && plain.Span("'", false, kDescriptorSymbolLimit, &parts.first) &&
           plain.Literal('\'') && plain.Literal(';') &&
           plain.Span(";", false, kDescriptorLabelModuleLimit, &parts.text);
}

// "%[^ ]%[ .\t]%d": the name alone is enough; the separators are dropped.
bool ParseFileLine(LPCSTR descriptor, Parts &parts)
{
    parts.offset = 0;
    CDescriptorScanner scan(descriptor);
    if (!scan.Span(" ", false, kDescriptorNameLimit, &parts.second))
        return false;
    // The separators are optional, and a failed number is ignored, so "main.c 99999999999" parses
    // with number 0.
    if (scan.Span(" .\t", true, INT32_MAX, nullptr))
        scan.Decimal(parts.number);
    return true;
}

} // namespace

BOOL ParseLocationDescriptor(LPCSTR descriptor, CString &first, CString &second, int &number, CString &text,
                             int &occurrence, int &distance, int &offset)
{
    Parts parts;
    bool parsed = false;
    // descriptor[1] is read only after descriptor[0] is known not to be the terminator.
    if (descriptor != nullptr && descriptor[0] != 0 && descriptor[1] != 0) {
        // A '{' anywhere wins over the first character, so a label or file name holding a brace is
        // read as a source position.
        if (std::strchr(descriptor, '{') != nullptr)
            parsed = ParseSourcePosition(descriptor, parts);
        else if (descriptor[0] == '0')
            parsed = ParseAddress(descriptor, parts);
        else if (descriptor[0] == '\'')
            parsed = ParseLabel(descriptor, parts);
        else
            parsed = ParseFileLine(descriptor, parts);
    }
    if (!parsed) {
        // A failed scan may have filled some parts, so all are reset except the offset of the form
        // tried; with no form tried it keeps the default -1.
        int tried = parts.offset;
        parts = Parts();
        parts.offset = tried;
    }
    first = parts.first;
    second = parts.second;
    text = parts.text;
    number = parts.number;
    occurrence = parts.occurrence;
    distance = parts.distance;
    offset = parts.offset;
    return parsed ? TRUE : FALSE;
}
