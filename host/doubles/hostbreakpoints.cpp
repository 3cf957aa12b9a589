/*
 * Applies breakpoint commands to a list kept in the order breakpoints were set, with an index by
 * address, and turns the list into command 16's inputs. Apply and Entries take the lock, while
 * ChangedInputs works on a copy from Entries.
 */
#include "hostbreakpoints.h"

#include "hostreports.h"

#include <atlbase.h>


namespace QelHost {

namespace {

constexpr DWORD kListKind = 2;

} // namespace

bool HostBreakpointList::Apply(DWORD id, VARIANT *in)
{
    if (id != kCmdRemove && id != kCmdSet && id != kCmdEnable)
        return false;
    HostBreakpoint breakpoint{};
    try {
        CVariantArray values(in, FALSE);
        // Value 2 is the name and value 4 is the address of the first label's triple, with the
        // mode at 3 and the third word at 5. A read of the wrong type throws and is caught below.
        if (values.GetSize() < 6 || V_VT(&values[0].GetValue()) != VT_UI4 || values.GetUI4(0) != kListKind)
            return false;
        breakpoint.enabled = values.GetBool(1) != 0;
        breakpoint.name = AnsiText(values.GetBSTR(2));
        breakpoint.address = values.GetUI4(4);
    } catch (const _com_error &) {
        return false;
    } catch (CException *e) {
        e->Delete();
        return false;
    }
    std::lock_guard<std::mutex> hold(m_lock);
    auto known = m_byAddress.find(breakpoint.address);
    switch (id) {
    case kCmdSet:
        // Setting a known address replaces that breakpoint where it stands in the order; a new
        // address goes to the end.
        if (known != m_byAddress.end())
            *known->second = breakpoint;
        else
            m_byAddress.emplace(breakpoint.address, m_entries.insert(m_entries.end(), breakpoint));
        return true;
    case kCmdEnable:
        if (known == m_byAddress.end() || known->second->enabled == breakpoint.enabled)
            return false;
        known->second->enabled = breakpoint.enabled;
        return true;
    default:
        if (known == m_byAddress.end())
            return false;
        m_entries.erase(known->second);
        m_byAddress.erase(known);
        return true;
    }
}

std::vector<HostBreakpoint> HostBreakpointList::Entries() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return std::vector<HostBreakpoint>(m_entries.begin(), m_entries.end());
}

void HostBreakpointList::ChangedInputs(CVariantArray &values) const
{
    const std::vector<HostBreakpoint> entries = Entries();
    // Two breakpoints give seven values: 2, then the address, flag and name of the first, then
    // those of the second.
    values.SetSize(static_cast<int>(1 + 3 * entries.size()));
    values[0].SetValue(CComVariant(static_cast<DWORD>(entries.size())));
    for (size_t i = 0; i < entries.size(); ++i) {
        values[static_cast<int>(1 + 3 * i)].SetValue(CComVariant(static_cast<DWORD>(entries[i].address)));
        values[static_cast<int>(2 + 3 * i)].SetValue(CComVariant(static_cast<DWORD>(entries[i].enabled ? 1 : 0)));
        values[static_cast<int>(3 + 3 * i)].SetString(entries[i].name.c_str());
    }
}

} // namespace QelHost
