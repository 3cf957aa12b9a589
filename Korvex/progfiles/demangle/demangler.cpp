// Decoding of EDG/cfront mangled names: the entry point, the output control and the
// forms of whole identifiers.

#include "demangler.h"

#include "demangledecoder.h"

#include <cstring>

namespace demangle {

namespace {

// Whether a blank must separate a declarator from the text before it ("int [10]", but
// "void (*[10])(int)").
bool EndsName(char c)
{
    // A blank is needed after a character that can end a name, a number or a template argument
    // list: after "int" the last character 't' gives "int [10]", while after "(*" the '*' gives
    // "(*[10])".
    return IsDigit(c) || IsLetter(c) || c == '_' || c == '$' || c == '>';
}

} // namespace

// A null buffer is given size zero, so Put never writes through it. The work budget grows with the
// input, kWorkPerChar per character plus kWorkBase, so a short name cannot cost unbounded work
// through repeated back-references.
Decoder::Decoder(char *buffer, UINT bufferSize, size_t inputLength)
    : ctl{buffer, 0, buffer != nullptr ? bufferSize : 0, false, false, 0},
      work(kWorkPerChar * inputLength + kWorkBase)
{
}

// Only the first error counts; it stops all output.
void Decoder::Fail()
{
    // Suppression is raised only with the first error, so TrySkipType, which restores its saved
    // suppression count, undoes exactly what this added.
    if (!ctl.error) {
        ctl.error = true;
        ++ctl.suppress;
    }
}

// Spends units of the work budget; once it is used up limitHit is recorded, which TrySkipType
// never forgives. After an error nothing is spent and false is returned.
bool Decoder::Charge(size_t units)
{
    if (ctl.error)
        return false;
    if (work < units) {
        limitHit = true;
        Fail();
        return false;
    }
    work -= units;
    return true;
}

void Decoder::Put(char c)
{
    // Text put during a silent trial or after an error is neither stored nor counted, so produced
    // measures only the declaration that will be shown.
    if (ctl.suppress > 0)
        return;
    // The count must stay representable as the required size.
    if (ctl.produced >= 0xFFFFFFFEu) {
        // produced plus one becomes *requiredSize, so counting stops short of the UINT maximum and
        // is treated like an exceeded work limit.
        limitHit = true;
        Fail();
        return;
    }
    // last is updated even beyond the buffer's end, so Separator decides alike for every buffer
    // size and the required size does not depend on it.
    last = c;
    if (!ctl.overflow) {
        // The last byte is kept for the NUL: with bufferSize 4, characters go to indexes 0 to 2,
        // and the fourth sets overflow and writes the NUL at index 3.
        if (ctl.bufferSize > 0 && ctl.produced < ctl.bufferSize - 1) {
            ctl.buffer[ctl.produced] = c;
        } else {
            ctl.overflow = true;
            if (ctl.bufferSize > 0)
                ctl.buffer[ctl.bufferSize - 1] = '\0';
        }
    }
    // Counting goes on after overflow so that Finish can report the full size.
    ++ctl.produced;
}

void Decoder::PutText(const char *text)
{
    while (*text != '\0')
        Put(*text++);
}

void Decoder::PutSpan(const char *begin, const char *end)
{
    // Copied spans are charged because their length comes from the input; PutText and PutNumber
    // are not charged.
    if (!Charge(static_cast<size_t>(end - begin)))
        return;
    while (begin < end)
        Put(*begin++);
}

void Decoder::PutNumber(UINT n)
{
    // Ten digits hold any 32-bit value. They are produced least significant first and put in
    // reverse: 120 stores '0', '2', '1' and prints "120".
    char digits[10];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (count > 0)
        Put(digits[--count]);
}

// Template parameters of levels 1 to 3 are T, U and V (types) or N, O and P (constants)
// and their index; deeper levels spell out both numbers.
void Decoder::PutParameterName(UINT level, UINT index, bool isType)
{
    // Level 2 of a type gives "U1" for index 1; level 4 of a constant gives "N_4_1". Level 0 also
    // takes the spelled-out form.
    if (level >= 1 && level <= 3) {
        Put((isType ? "TUV" : "NOP")[level - 1]);
    } else {
        Put(isType ? 'T' : 'N');
        Put('_');
        PutNumber(level);
        Put('_');
    }
    PutNumber(index);
}

void Decoder::Separator()
{
    if (EndsName(last))
        Put(' ');
}

bool Decoder::Expect(const char *&p, const char *end, char c)
{
    if (p >= end || *p != c) {
        Fail();
        return false;
    }
    ++p;
    return true;
}

bool Decoder::ReadNumber(const char *&p, const char *end, UINT &n)
{
    if (p >= end || !IsDigit(*p)) {
        Fail();
        return false;
    }
    UINT value = 0;
    while (p < end && IsDigit(*p)) {
        UINT digit = static_cast<UINT>(*p - '0');
        // value * 10 + digit stays within 32 bits exactly when value is at most (0xFFFFFFFF -
        // digit) / 10 in integer division; "99999999999" fails on its eleventh digit.
        if (value > (0xFFFFFFFFu - digit) / 10) {
            Fail();
            return false;
        }
        value = value * 10 + digit;
        ++p;
    }
    n = value;
    return true;
}

// A length prefix, which must lie within the region being read.
bool Decoder::ReadLength(const char *&p, const char *end, UINT &n)
{
    if (!ReadNumber(p, end, n))
        return false;
    // A zero length is rejected and p + n never passes end, so callers may step over the named
    // region without further checks.
    if (n == 0 || n > static_cast<size_t>(end - p)) {
        Fail();
        return false;
    }
    return true;
}

// The length of a literal's text: one digit, two digits and "_", or "_" digits "_".
bool Decoder::ReadLiteralLength(const char *&p, const char *end, UINT &n)
{
    // "_12_" and "12_" both give 12, and "3" gives 3. A digit followed by a digit and "_" is
    // always read as the two-digit form.
    if (p < end && *p == '_') {
        ++p;
        if (!ReadNumber(p, end, n) || !Expect(p, end, '_'))
            return false;
    } else if (p < end && IsDigit(*p)) {
        if (end - p >= 3 && IsDigit(p[1]) && p[2] == '_') {
            n = static_cast<UINT>((p[0] - '0') * 10 + (p[1] - '0'));
            p += 3;
        } else {
            n = static_cast<UINT>(p[0] - '0');
            ++p;
        }
    } else {
        Fail();
        return false;
    }
    if (n == 0 || n > static_cast<size_t>(end - p)) {
        Fail();
        return false;
    }
    return true;
}

// ---- Whole identifiers ----------------------------------------------------------------

namespace {

struct FlagForm {
    const char *prefix;
    const char *text;
};

const FlagForm kFlagForms[] = {
    {"__CBI__", "can-be-instantiated flag for "},
    {"__DNI__", "do-not-instantiate flag for "},
    {"__TIR__", "template-instantiation-request flag for "},
    {"__LSG__", "initialization guard variable for "},
};

} // namespace

const char *Decoder::DecodeWhole(const char *p, const char *end)
{
    // The fixed prefixes are tried before the general "__" digit forms and the final
    // DecodeGeneral; 8 skips "__vtbl__".
    if (StartsWith(p, end, "__vtbl__"))
        return DecodeVirtualTable(p + 8, end);
    for (const FlagForm &form : kFlagForms) {
        if (StartsWith(p, end, form.prefix)) {
            PutText(form.text);
            return DecodeGeneral(p + strlen(form.prefix), end);
        }
    }
    if (StartsWith(p, end, "__TID_")) {
        PutText("type identifier for ");
        return DecodeType(p + 6, end);
    }
    if (StartsWith(p, end, "__T_")) {
        PutText("typeinfo for ");
        return DecodeType(p + 4, end);
    }
    if (StartsWith(p, end, "__VFE__")) {
        PutText("surrogate in class ");
        const char *q = DecodeType(p + 7, end);
        if (ctl.error || !StartsWith(q, end, "__")) {
            Fail();
            return end;
        }
        PutText(" for ");
        return DecodeGeneral(q + 2, end);
    }
    if (StartsWith(p, end, "__Q"))
        return DecodeQualified(p + 2, end, nullptr);
    if (StartsWith(p, end, "__STV__")) {
        // Only the variable's own name is shown; what follows it makes it unique.
        const char *q = p + 7;
        const char *r = q;
        while (r < end && !StartsWith(r, end, "__"))
            ++r;
        PutSpan(q, r);
        // Returning end counts the unique suffix as consumed, so DecodeIdentifier does not report
        // it as left over.
        return end;
    }
    if (StartsWith(p, end, "__STF__"))
        return DecodeGeneral(p + 7, end);
    // "__12abc" copies "abc" after the digits, and "___12_abc" copies what follows the digits'
    // closing "_"; the digits are not compared with the length of that text. Other "__" names fall
    // through to DecodeGeneral.
    if (StartsWith(p, end, "__") && end - p > 2) {
        const char *q = p + 2;
        if (IsDigit(*q)) {
            while (q < end && IsDigit(*q))
                ++q;
            if (q < end && IsLetter(*q)) {
                PutSpan(q, end);
                return end;
            }
        } else if (*q == '_' && end - q > 1 && IsDigit(q[1])) {
            ++q;
            while (q < end && IsDigit(*q))
                ++q;
            if (q < end && *q == '_') {
                PutSpan(q + 1, end);
                return end;
            }
        }
    }
    return DecodeGeneral(p, end);
}

// "__vtbl__" class ["__A"] and up to two further "__" class parts.
const char *Decoder::DecodeVirtualTable(const char *p, const char *end)
{
    // "__A" counts as the ambiguity marker once, and only when it ends the name or comes before
    // "__". After two further classes the loop stops at "__", so "__vtbl__1A__1B__1C__1D" leaves
    // text that DecodeIdentifier reports.
    PutText("virtual function table for ");
    const char *q = DecodeClass(p, end, nullptr);
    bool ambiguous = false;
    int further = 0;
    while (!ctl.error && StartsWith(q, end, "__")) {
        if (!ambiguous && end - q > 2 && q[2] == 'A' && (end - q == 3 || StartsWith(q + 3, end, "__"))) {
            PutText(" (ambiguous)");
            ambiguous = true;
            q += 3;
            continue;
        }
        if (further == 2)
            break; // left over: the caller reports it
        PutText(" in ");
        q = DecodeClass(q + 2, end, nullptr);
        ++further;
    }
    return q;
}

void Decoder::Finish(int *error, int *overflow, UINT *requiredSize)
{
    if (ctl.error) {
        // Callers show the identifier itself when the text is empty.
        if (ctl.bufferSize > 0)
            ctl.buffer[0] = '\0';
        *error = 1;
        *overflow = 0;
        *requiredSize = 1;
        return;
    }
    // With no buffer even the NUL does not fit, so overflow is reported even when produced is
    // zero.
    if (ctl.bufferSize == 0)
        ctl.overflow = true; // not even the NUL fits
    // Without overflow Put kept produced at most bufferSize - 1, so this index lies inside the
    // buffer.
    if (!ctl.overflow)
        ctl.buffer[ctl.produced] = '\0';
    *error = 0;
    *overflow = ctl.overflow ? 1 : 0;
    *requiredSize = ctl.produced + 1;
}

} // namespace demangle

void DecodeIdentifier(const char *mangled, char *buffer, UINT bufferSize, int *error, int *overflow,
                      UINT *requiredSize)
{
    size_t length = mangled != nullptr ? strlen(mangled) : 0;
    demangle::Decoder decoder(buffer, bufferSize, length);
    // The decoder is built even for a null or empty identifier so that Finish still clears the
    // buffer and fills every output; the upper bound keeps the size within UINT.
    if (length == 0 || length >= 0xFFFFFFFFu) {
        decoder.Fail();
    } else {
        const char *end = mangled + length;
        const char *q = decoder.DecodeWhole(mangled, end);
        // A decode that stops early is an error: in "f__1A__x" the data member ends at the second
        // "__".
        if (!decoder.Failed() && q != end)
            decoder.Fail();
    }
    decoder.Finish(error, overflow, requiredSize);
}
