/*
 * Loads the add-ons listed under the registry key. RegisteredAddOns reads each subkey's ProgID,
 * Start makes one HostAddOn per pair through StartOne and hands the made components to the
 * debug-server object, and End undoes that. StartOne keeps a fixed order for each component:
 * create it, advise the event counter, set diagnostics, set the error sink, call Init, then call
 * ConnectGui only when Init succeeded. Start must run before End, and End leaves the object empty,
 * so the destructor's second End does nothing.
 */
#include "hostaddons.h"

#include "debugserver.h"

#include <cstdio>

namespace QelHost {

namespace {

const char kAddOnsKey[] = "SOFTWARE\\Tosk\\Qelvane\\Version3\\AddOns";

std::string Hex(HRESULT hr)
{
    char text[16];
    // Prints every HRESULT as eight hex digits, so E_FAIL reads 0x80004005.
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

// The ProgID value of each key under "AddOns", in the registry's order.
std::vector<std::pair<std::string, std::string>> RegisteredAddOns()
{
    std::vector<std::pair<std::string, std::string>> found;
    HKEY addOns = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kAddOnsKey, 0, KEY_READ, &addOns) != ERROR_SUCCESS)
        return found;
    char name[256];
    // Any enumeration failure ends the loop, including ERROR_NO_MORE_ITEMS after the last key. The
    // length is reset on each pass because RegEnumKeyExA writes the name's length into it.
    for (DWORD index = 0;; ++index) {
        DWORD length = sizeof name;
        if (RegEnumKeyExA(addOns, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        HKEY key = nullptr;
        // A subkey that cannot be opened, or whose ProgID is missing or not REG_SZ, is passed over
        // without a problem line.
        if (RegOpenKeyExA(addOns, name, 0, KEY_READ, &key) != ERROR_SUCCESS)
            continue;
        char progId[256] = {};
        DWORD size = sizeof progId - 1, type = 0;
        if (RegQueryValueExA(key, "ProgID", nullptr, &type, reinterpret_cast<BYTE *>(progId), &size) == ERROR_SUCCESS &&
            type == REG_SZ)
            found.emplace_back(name, progId);
        RegCloseKey(key);
    }
    RegCloseKey(addOns);
    return found;
}

CHostDebugServer *Host(IUnknown *debugServer)
{
    // Requires debugServer to point at the IQelHostHolder part of a CHostDebugServer, because no
    // QueryInterface is made.
    return static_cast<CHostDebugServer *>(static_cast<IQelHostHolder *>(debugServer));
}

} // namespace

void HostAddOns::Start(IUnknown *debugServer, const VARIANT &project, DWORD level, std::vector<std::string> *problems)
{
    for (const auto &[key, progId] : RegisteredAddOns()) {
        m_addOns.push_back({key, progId, nullptr, nullptr, 0, S_OK});
        StartOne(m_addOns.back(), debugServer, project, level, problems);
        // Only an add-on that could not be made is dropped; one whose Init or ConnectGui failed
        // stays in the list.
        if (m_addOns.back().component == nullptr)
            m_addOns.pop_back();
    }
    // The frame add-on's commands are offered to every add-on, to the one whose group it is.
    m_debugServer = debugServer;
    std::vector<IUnknown *> components;
    for (const HostAddOn &addOn : m_addOns)
        components.push_back(addOn.component);
    Host(m_debugServer)->SetAddOns(components);
}

void HostAddOns::StartOne(HostAddOn &addOn, IUnknown *debugServer, const VARIANT &project, DWORD level,
                          std::vector<std::string> *problems)
{
    CLSID clsid;
    CComBSTR wide(addOn.progId.c_str());
    HRESULT hr = CLSIDFromProgID(wide, &clsid);
    if (SUCCEEDED(hr))
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IQelComponent,
                              reinterpret_cast<void **>(&addOn.component));
    if (FAILED(hr)) {
        problems->push_back("add-on " + addOn.key + " cannot be made (" + Hex(hr) + ")");
        return;
    }
    CComObject<CHostAddOnEvents> *events = nullptr;
    if (SUCCEEDED(CComObject<CHostAddOnEvents>::CreateInstance(&events))) {
        addOn.events = events;
        AtlAdvise(addOn.component, events->GetUnknown(), IID__IQelComponentEvents, &addOn.cookie);
    }
    CComPtr<IUnknown> errors;
    Host(debugServer)->GetErrorObject(&errors);
    addOn.component->SetDiagnostics(level, debugServer);
    addOn.component->SetErrorSink(errors);
    VARIANT target;
    VariantInit(&target);
    target.vt = VT_UNKNOWN;
    target.punkVal = debugServer;
    addOn.initResult = addOn.component->Init(target, project, debugServer);
    if (FAILED(addOn.initResult)) {
        problems->push_back("add-on " + addOn.key + " did not start (" + Hex(addOn.initResult) + ")");
        return;
    }
    hr = addOn.component->ConnectGui();
    if (FAILED(hr))
        problems->push_back("add-on " + addOn.key + " has no menus (" + Hex(hr) + ")");
}

void HostAddOns::End()
{
    // The debug-server object's list is cleared first so that no command reaches an add-on after
    // its Cleanup.
    if (m_debugServer != nullptr)
        Host(m_debugServer)->SetAddOns({});
    m_debugServer.Release();
    for (HostAddOn &addOn : m_addOns) {
        addOn.component->Cleanup();
        if (addOn.cookie != 0)
            AtlUnadvise(addOn.component, IID__IQelComponentEvents, addOn.cookie);
    }
    m_addOns.clear();
}

} // namespace QelHost
