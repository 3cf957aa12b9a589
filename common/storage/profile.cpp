/*
 * Gives CProfile its typed accessors, each built on the store's raw operations: numbers go through
 * WriteDWORD and GetDWORD, while booleans, doubles, colours and word lists go through WriteString
 * and GetString. A boolean is written either as a raw number or as one of four word pairs. On
 * reading, the text is tried first and the number only when the text is empty. Each read copies
 * the text into a small local buffer, so the store's GetString cuts a longer text to fit. Numbers
 * read back are checked against their type or a range, and the caller's default is used when they
 * fail.
 */
#include "profile.h"

#include "numberparse.h"

#include <cstdio>
#include <cstring>

namespace Profile {

namespace {

// The true and false spellings of one boolean style.
struct BoolWords {
    const char *trueWord;
    const char *falseWord;
};

// Styles 1, 2, 3 and then every other non-zero style, in the order a read tries them.
constexpr BoolWords kBoolWords[] = {{"True", "False"}, {"On", "Off"}, {"Yes", "No"}, {"1", "0"}};

// Style 1 gives index 0 and style 3 gives index 2; every other style, 0 and negatives included,
// gives the "1"/"0" pair at index 3, so style 7 and style -1 write the same. WriteBool handles
// style 0 itself before it gets here.
const BoolWords &WordsOfStyle(int style)
{
    return style >= 1 && style <= 3 ? kBoolWords[style - 1] : kBoolWords[3];
}

// Only 16 selects hex; 8, 2 or 10 all give decimal.
int StyleOfRadix(int radix)
{
    return radix == 16 ? PROFILE_STYLE_HEX : PROFILE_STYLE_DECIMAL;
}

} // namespace

BOOL CProfile::WriteBool(LPCSTR section, LPCSTR entry, BOOL value, int style)
{
    // value != 0 turns any non-zero BOOL, 5 for instance, into the number 1.
    if (style == 0)
        return WriteDWORD(section, entry, value != 0, PROFILE_STYLE_RAW);
    const BoolWords &words = WordsOfStyle(style);
    return WriteString(section, entry, value ? words.trueWord : words.falseWord);
}

BOOL CProfile::GetBool(LPCSTR section, LPCSTR entry, BOOL defaultValue, BOOL *out)
{
    if (out == nullptr)
        return FALSE;
    // Seven bytes hold "False" with room to spare; a longer stored text arrives cut to its first
    // six characters and is compared in that form.
    char text[7] = "";
    if (!GetString(section, entry, "", text, sizeof text))
        return FALSE;
    // An empty text means no word was found, so the entry is read as a number, with the default
    // reduced to 1 or 0.
    if (text[0] == 0) {
        DWORD number = 0;
        if (!GetDWORD(section, entry, defaultValue != 0, &number))
            return FALSE;
        *out = static_cast<BOOL>(number);
        return TRUE;
    }
    // The raw number 1 of style 0, read as text.
    if (text[0] == 1) {
        *out = TRUE;
        return TRUE;
    }
    *out = defaultValue;
    // The pairs are tried in table order, each true word before its false word, and the first
    // match wins; a text that matches nothing leaves the default set just above.
    for (const BoolWords &words : kBoolWords) {
        if (_stricmp(text, words.trueWord) == 0) {
            *out = TRUE;
            break;
        }
        if (_stricmp(text, words.falseWord) == 0) {
            *out = FALSE;
            break;
        }
    }
    // TRUE even when no word matched, because the store itself was read.
    return TRUE;
}

BOOL CProfile::WriteByte(LPCSTR section, LPCSTR entry, BYTE value, int radix)
{
    return WriteDWORD(section, entry, value, StyleOfRadix(radix));
}

BOOL CProfile::WriteWord(LPCSTR section, LPCSTR entry, WORD value, int radix)
{
    return WriteDWORD(section, entry, value, StyleOfRadix(radix));
}

BOOL CProfile::WriteLong(LPCSTR section, LPCSTR entry, LONG value, int radix)
{
    // The cast keeps the bits, so -3 is stored as 0xFFFFFFFD.
    return WriteDWORD(section, entry, static_cast<DWORD>(value), StyleOfRadix(radix));
}

BOOL CProfile::GetByte(LPCSTR section, LPCSTR entry, BYTE defaultValue, BYTE *out)
{
    if (out == nullptr)
        return FALSE;
    DWORD number = 0;
    // The default also goes to GetDWORD, so a missing entry yields it on either path.
    BOOL read = GetDWORD(section, entry, defaultValue, &number);
    *out = read && number < 0x100 ? static_cast<BYTE>(number) : defaultValue;
    return read;
}

BOOL CProfile::GetWord(LPCSTR section, LPCSTR entry, WORD defaultValue, WORD *out)
{
    if (out == nullptr)
        return FALSE;
    DWORD number = 0;
    BOOL read = GetDWORD(section, entry, defaultValue, &number);
    *out = read && number < 0x10000 ? static_cast<WORD>(number) : defaultValue;
    return read;
}

BOOL CProfile::GetLong(LPCSTR section, LPCSTR entry, DWORD defaultValue, DWORD *out)
{
    if (out == nullptr)
        return FALSE;
    DWORD number = 0;
    BOOL read = GetDWORD(section, entry, defaultValue, &number);
    *out = read ? number : defaultValue;
    return read;
}

BOOL CProfile::GetLongInRange(LPCSTR section, LPCSTR entry, LONG min, LONG max, LONG defaultValue, LONG *out)
{
    if (out == nullptr)
        return FALSE;
    DWORD number = 0;
    BOOL read = GetDWORD(section, entry, static_cast<DWORD>(defaultValue), &number);
    // Reinterpreting the DWORD as signed lets 0xFFFFFFFD compare as -3 against a range such as
    // -5..0.
    LONG value = static_cast<LONG>(number);
    *out = read && min <= value && value <= max ? value : defaultValue;
    return read;
}

LONG CProfile::GetLongInRangeValue(LPCSTR section, LPCSTR entry, LONG min, LONG max, LONG defaultValue)
{
    LONG value = defaultValue;
    // value was preset to the default, so the result is the default whether the read fails or the
    // number is out of range.
    return GetLongInRange(section, entry, min, max, defaultValue, &value) ? value : defaultValue;
}

BOOL CProfile::WriteDouble(LPCSTR section, LPCSTR entry, double value)
{
    char text[32];
    // %g keeps six significant digits: 0.125 stays "0.125", while 1e300 becomes "1e+300".
    snprintf(text, sizeof text, "%g", value);
    return WriteString(section, entry, text);
}

BOOL CProfile::GetDouble(LPCSTR section, LPCSTR entry, double defaultValue, double *out)
{
    if (out == nullptr)
        return FALSE;
    char text[64] = "";
    if (!GetString(section, entry, "", text, sizeof text))
        return FALSE;
    *out = text[0] == 0 ? defaultValue : TextToDouble(text);
    return TRUE;
}

BOOL CProfile::GetString(LPCSTR section, LPCSTR entry, LPCSTR defaultText, CString &out, int size)
{
    if (size < 1)
        return FALSE;
    // GetBuffer gives room for `size` characters; ReleaseBuffer then sets the length from the
    // terminator that GetString writes, and it must run before `out` is used again.
    BOOL read = GetString(section, entry, defaultText, out.GetBuffer(size), size);
    out.ReleaseBuffer();
    return read;
}

BOOL CProfile::GetWordIndex(LPCSTR section, LPCSTR entry, const char *const *words, int defaultIndex, int *out)
{
    if (out == nullptr)
        return FALSE;
    // 33 bytes hold 32 characters, the same limit as the _strnicmp below, so a longer stored text
    // matches any word that shares its first 32 characters.
    char text[33] = "";
    if (!GetString(section, entry, "", text, sizeof text))
        return FALSE;
    *out = defaultIndex;
    if (text[0] == 0 || words == nullptr)
        return TRUE;
    for (int index = 0; words[index] != nullptr; index++) {
        if (_strnicmp(text, words[index], 32) == 0) {
            *out = index;
            break;
        }
    }
    return TRUE;
}

BOOL CProfile::WriteColor(LPCSTR section, LPCSTR entry, COLORREF color)
{
    char text[16];
    // COLORREF holds red in the low byte, then green, then blue; each field is padded to width 3,
    // so RGB(255,128,0) becomes "255,128,  0".
    snprintf(text, sizeof text, "%3d,%3d,%3d", static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
             static_cast<int>((color >> 16) & 0xFF));
    return WriteString(section, entry, text);
}

BOOL CProfile::GetColor(LPCSTR section, LPCSTR entry, COLORREF *out)
{
    if (out == nullptr)
        return FALSE;
    char text[32] = "";
    if (!GetString(section, entry, "", text, sizeof text))
        return FALSE;
    DWORD parts[3] = {0, 0, 0};
    char *rest = nullptr;
    // strtok_r splits the local copy on commas; fields after the third are ignored.
    char *field = strtok_r(text, ",", &rest);
    for (DWORD &part : parts) {
        // Fewer than three fields return before *out is written, so *out keeps its previous value.
        if (field == nullptr)
            return FALSE;
        // The fields are padded with blanks on the left: the reader stops at them with
        // FALSE, but has the value of the digits by then.
        ParseNumber(field, &part, 0);
        field = strtok_r(nullptr, ",", &rest);
    }
    *out = (parts[0] & 0xFF) | (parts[1] & 0xFF) << 8 | (parts[2] & 0xFF) << 16;
    return TRUE;
}

} // namespace Profile
