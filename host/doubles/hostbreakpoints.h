// The host's breakpoint list, kept from the breakpoint commands that the servers send
// (group CGID_QelHostBreakpoints, first value VT_UI4 2: set 3, enable or disable 5,
// remove 2; then VT_BOOL enabled, the name, and the labels' triples of mode, value and
// third word). A breakpoint is known by the address value of its first label. The host
// tells the symbol server the whole list with its command 16 once the changes have
// settled (hostbreakpointnotice.h).
#pragma once

#include <variantarray.h>

#include <list>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace QelHost {

struct HostBreakpoint {
    DWORD address;
    bool enabled;
    std::string name;
};

class HostBreakpointList {
public:
    enum : DWORD { kCmdRemove = 2, kCmdSet = 3, kCmdEnable = 5 };
    enum : DWORD { kCmdBreakpointsChanged = 16 }; // of the symbol server's group

    // Applies the command; TRUE when it changed the list. Any other command, or one whose
    // values are not of the list's form, changes nothing.
    bool Apply(DWORD id, VARIANT *in);
    std::vector<HostBreakpoint> Entries() const;
    // Command 16's inputs: the count, then the address, the enabled flag (1 or 0) and the
    // name of each breakpoint. CMemoryException when they cannot be made.
    void ChangedInputs(CVariantArray &values) const;

private:
    mutable std::mutex m_lock;
    // In the order they were set; found by address, as a tool may set thousands.
    std::list<HostBreakpoint> m_entries;
    std::unordered_map<DWORD, std::list<HostBreakpoint>::iterator> m_byAddress;
};

} // namespace QelHost
