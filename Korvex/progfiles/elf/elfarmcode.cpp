// ARM and Thumb code in ARM programs.
//
// Older ARM tool chains mark a Thumb function with the symbol type STT_ARM_TFUNC; EABI
// tool chains give it STT_FUNC with bit 0 of the value set, and add the mapping symbols
// "$a", "$t" and "$d" where ARM code, Thumb code and data begin. Both are honoured: a
// piece of code ends where the other instruction set begins, so that each piece can be
// downloaded as what it is. "$d" ends nothing, else every literal pool would make a
// piece of its own.

#include "elfsections.h"
#include "elfsymbolview.h"

#include <algorithm>

namespace {

// 'a', 't' or 'd' for a mapping symbol ("$a", or "$a.<anything>"), else 0.
char MappingSymbolKind(LPCSTR name)
{
    if (name == nullptr || name[0] != '$' || (name[1] != 'a' && name[1] != 't' && name[1] != 'd'))
        return 0;
    return name[2] == '\0' || name[2] == '.' ? name[1] : 0;
}

// Sorts values below 2^33 ascending, in three passes over 11 bits each: a table of a
// hundred thousand symbols sorts so several times faster than by comparisons, and a
// reload of a large program does it each time. A small table sorts by comparisons: its
// three count tables would cost more than the sort.
template <class T>
void SortBelow2To33(std::vector<T> &values)
{
    if (values.size() < 2048) {
        std::sort(values.begin(), values.end());
        return;
    }
    std::vector<T> sorted(values.size());
    for (int shift = 0; shift < 33; shift += 11) {
        std::vector<size_t> starts(2049, 0);
        for (T value : values)
            ++starts[((value >> shift) & 0x7FF) + 1];
        for (size_t digit = 1; digit < starts.size(); ++digit)
            starts[digit] += starts[digit - 1];
        for (T value : values)
            sorted[starts[(value >> shift) & 0x7FF]++] = value;
        values.swap(sorted);
    }
}

// A code mode mark: the address, and in bit 0 whether Thumb code begins there.
uint64_t Mark(DWORD address, BOOL thumb)
{
    return (uint64_t(address) << 1) | (thumb ? 1 : 0);
}

} // namespace

void CELFSections::CollectArmSymbols(int section)
{
    const CElfSymbolView symbols(GetImage(), static_cast<UINT>(section));
    const DWORD count = symbols.GetCount();
    for (DWORD n = 0; n < count; ++n) {
        ELF_SYMBOL symbol;
        symbols.GetSymbol(n, &symbol);
        if (symbol.st_shndx == 0)
            continue; // undefined: it has no address here
        BYTE type = ElfSymbolType(symbol.st_info);
        char mapping = type == STT_NOTYPE ? MappingSymbolKind(symbols.GetName(symbol)) : 0;
        DWORD address = symbol.st_value;
        if (mapping == 'a' || (type == STT_FUNC && (address & 1) == 0)) {
            m_codeModeMarks.push_back(Mark(address, FALSE));
            m_thumbCodeCuts.push_back(address);
        } else if (mapping == 't' || type == STT_ARM_TFUNC || (type == STT_FUNC && (address & 1) != 0)) {
            address &= ~1u;
            m_codeModeMarks.push_back(Mark(address, TRUE));
            m_armCodeCuts.push_back(address);
        } else if (mapping == 0 && type == STT_NOTYPE && ElfSymbolBinding(symbol.st_info) == STB_GLOBAL) {
            m_thumbCodeCuts.push_back(address);
        }
    }
    // By address; where marks meet at one address a Thumb mark counts, as the last.
    SortBelow2To33(m_codeModeMarks);
    SortBelow2To33(m_armCodeCuts);
    SortBelow2To33(m_thumbCodeCuts);
}

BOOL CELFSections::IsThumbCode(DWORD address) const
{
    if (!IsArm())
        return FALSE;
    auto after = std::upper_bound(m_codeModeMarks.begin(), m_codeModeMarks.end(), Mark(address, TRUE));
    return after != m_codeModeMarks.begin() && (*std::prev(after) & 1) != 0;
}

DWORD CELFSections::GetArmCodeLength(DWORD address, DWORD length) const
{
    if (!IsArm())
        return length;
    const std::vector<DWORD> &cuts = IsThumbCode(address) ? m_thumbCodeCuts : m_armCodeCuts;
    auto cut = std::upper_bound(cuts.begin(), cuts.end(), address);
    if (cut != cuts.end() && *cut - address <= length)
        return *cut - address;
    return length;
}
