/*
 * Builds the text of the warning about debugging information a load leaves out. UnitsLeftOut walks
 * the unit headers of ".debug_info" through PeekUnit, asks ReasonOf why each unit cannot be begun,
 * and tallies the reasons in the order they first come. It then adds, as unreadable, the units
 * that were begun beyond unitsRead. DescribeDebugInformationLeftOut joins that part with the names
 * of compressed sections and returns an empty string when neither part has anything.
 */
#include "debuginfoleftout.h"

#include <utility>

namespace {

// Why a unit is not read, as the warning names it; "" for a unit that can be begun.
CString ReasonOf(CDwarf2EntryReader::UnitStatus status, const Dwarf2UnitHeader &unit)
{
    // A damaged header is tested first; among skipped units the 64-bit length marker comes before
    // the version, and the address size is the reason left when both pass.
    CString reason;
    if (status == CDwarf2EntryReader::UNIT_MALFORMED)
        reason = "with a damaged header";
    else if (status != CDwarf2EntryReader::UNIT_SKIPPED)
        return reason;
    else if (unit.length == 0xFFFFFFFF)
        reason = "in the 64-bit format";
    else if (unit.version != 2 && unit.version != 3)
        reason.Format("of DWARF version %u", static_cast<unsigned>(unit.version));
    else
        reason.Format("with addresses of %u bytes", static_cast<unsigned>(unit.addressSize));
    return reason;
}

// "N of M units of .debug_info (K of DWARF version 5, ...)", "" when every unit is read.
CString UnitsLeftOut(const Dwarf2Sections &sections, DWORD unitsRead)
{
    std::vector<std::pair<CString, DWORD>> reasons; // in the order they first come
    DWORD total = 0, begun = 0;
    for (DWORD offset = 0; offset < sections.infoSize;) {
        Dwarf2UnitHeader unit;
        const CDwarf2EntryReader::UnitStatus status = CDwarf2EntryReader::PeekUnit(sections, offset, &unit, nullptr);
        if (status == CDwarf2EntryReader::UNIT_END)
            break;
        ++total;
        const CString reason = ReasonOf(status, unit);
        if (reason.IsEmpty()) {
            ++begun;
        } else {
            // Equal reasons share one count, so two units of version 4 and one of version 5 read
            // "2 of DWARF version 4, 1 of DWARF version 5".
            size_t i = 0;
            while (i < reasons.size() && reasons[i].first != reason)
                ++i;
            if (i == reasons.size())
                reasons.emplace_back(reason, 0);
            ++reasons[i].second;
        }
        // A unit end that does not move forward would repeat the same header for ever, so the walk
        // stops there.
        if (unit.end <= offset)
            break;
        offset = unit.end;
    }
    // A unit begun but not made a module has damaged entries or more than can be numbered.
    if (begun > unitsRead)
        reasons.emplace_back("that cannot be read", begun - unitsRead);
    CString text;
    DWORD leftOut = 0;
    for (const auto &[reason, count] : reasons) {
        CString part;
        part.Format("%u %s", static_cast<unsigned>(count), static_cast<LPCSTR>(reason));
        text += text.IsEmpty() ? part : ", " + part;
        leftOut += count;
    }
    // Otherwise e.g. 3 units left out of 10 yield "3 of 10 units of .debug_info (...)".
    if (leftOut == 0)
        return CString();
    CString units;
    units.Format("%u of %u units of .debug_info (%s)", static_cast<unsigned>(leftOut), static_cast<unsigned>(total),
                 static_cast<LPCSTR>(text));
    return units;
}

} // namespace

CString DescribeDebugInformationLeftOut(const Dwarf2Sections *units, DWORD unitsRead,
                                        const std::vector<CString> &compressed)
{
    // The units part is built only when the sections are given and ".debug_info" is present.
    CString parts = units != nullptr && units->info != nullptr ? UnitsLeftOut(*units, unitsRead) : CString();
    if (!compressed.empty()) {
        CString names;
        for (const CString &name : compressed)
            names += names.IsEmpty() ? name : ", " + name;
        CString sections;
        // One name gives "section ..., which is not read"; more give "sections ..., which are not
        // read".
        sections.Format("the compressed section%s %s, which %s not read", compressed.size() > 1 ? "s" : "",
                        static_cast<LPCSTR>(names), compressed.size() > 1 ? "are" : "is");
        // The two parts are joined by "; ".
        parts += parts.IsEmpty() ? sections : "; " + sections;
    }
    if (parts.IsEmpty())
        return parts;
    return "Debugging information left out: " + parts + ".";
}
