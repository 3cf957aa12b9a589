/*
 * Starts the symbol servers in the host's order and releases them, printing each debugger's
 * outcome. StartSymbolServers initialises COM and registers the Korvex library, plus the Talvix
 * one when present. It then creates a temporary workspace and a host GUI server and hands them to
 * RunSymbolServers. That starts the main QelSymbol debugger, then a standalone PCP debugger that
 * must name itself as master, then a PCP debugger bound to the main one through the profile and
 * window values. The bound one's server must name the main debugger as master.
 */
#include "qelhoststart.h"

#include "debugserver.h"
#include "hostcfgprofile.h"
#include "qelhostsession.h"
#include "serverlocator.h"

#include <ole2.h>
#include <qelsymbol.h>
#include <qelsymbsrv.h>

#include <dlfcn.h>

#include <cstdio>
#include <string>

namespace {

using QelHost::Debugger;

// The host's order of start-up, its outcome printed with the server's version.
bool StartDebugger(Debugger &debugger, IStorage *workspace, IUnknown *guiServer)
{
    std::string version;
    bool started = QelHost::InitDebugger(debugger, workspace, guiServer, &version);
    std::printf("  %-28s %s: %s\n", debugger.name, started ? "initialised" : "failed to initialise", version.c_str());
    return started;
}

// Whether `debugger`'s symbol server names `master` as its master debugger.
bool HasMaster(Debugger &debugger, Debugger &master)
{
    // Queried for IUnknown so the comparison is between identity pointers. A null answer counts as
    // no master.
    CComPtr<IUnknown> named;
    debugger.symbolServer->Synchronize(SYF_GET_MASTER_DEBUGGER, &named);
    CComPtr<IUnknown> identity;
    if (named != nullptr)
        named->QueryInterface(IID_IUnknown, reinterpret_cast<void **>(&identity));
    return identity != nullptr && identity == master.debugServer;
}

// The main debugger, a PCP debugger on its own, and a PCP debugger bound to the main
// debugger, whose host names the main debugger's object to it.
bool RunSymbolServers(IStorage *workspace, IUnknown *guiServer)
{
    Debugger main{"QelSymbol", nullptr, nullptr};
    if (!MakeDebugger(CLSID_QelSymbol, main))
        return false;
    bool ok = StartDebugger(main, workspace, guiServer);

    Debugger standalone{"QelSymbolPCP (standalone)", nullptr, nullptr};
    if (MakeDebugger(CLSID_QelSymbolPCP, standalone)) {
        // StartDebugger runs first, so the standalone server is started and printed even after an
        // earlier failure; HasMaster runs only if it started.
        ok = StartDebugger(standalone, workspace, guiServer) && HasMaster(standalone, standalone) && ok;
        EndDebugger(standalone);
    } else {
        ok = false;
    }

    Debugger bound{"QelSymbolPCP (bound)", nullptr, nullptr};
    if (MakeDebugger(CLSID_QelSymbolPCP, bound)) {
        CComPtr<IUnknown> profile, values;
        bound.Host()->GetProfile(&profile);
        bound.Host()->GetWindowValues(&values);
        // Through the host's own profile and window-value objects, the main debugger's server is
        // named "TriCore", and the bound debugger is given that name as its PCP master before it
        // starts.
        auto *names = static_cast<QelHost::CHostCfgProfile *>(static_cast<IQelCfgProfile2 *>(profile.p));
        names->SetDebugServer(u"TriCore", main.debugServer);
        static_cast<QelHost::CHostWindowValues *>(static_cast<IQelWindowValues *>(values.p))->SetPcpMaster(u"TriCore");
        bool started = StartDebugger(bound, workspace, guiServer);
        // Asked even when the start failed, so the bound line is always printed.
        bool bindsMain = HasMaster(bound, main);
        std::printf("  %-28s %s\n", "", bindsMain ? "bound to QelSymbol" : "not bound to QelSymbol");
        ok = started && bindsMain && ok;
        EndDebugger(bound);
        // Cleared after the bound debugger ends, so the profile no longer names the main server
        // when main is ended below.
        names->SetDebugServer(u"TriCore", nullptr);
    } else {
        ok = false;
    }
    // The main debugger is ended last, after both PCP debuggers.
    EndDebugger(main);
    return ok;
}

} // namespace

int StartSymbolServers()
{
    HRESULT hr = CoInitializeEx(nullptr, 0);
    if (FAILED(hr)) {
        std::fprintf(stderr, "qelhost: COM could not be initialised (0x%08X)\n", static_cast<unsigned>(hr));
        return 1;
    }
    bool ok = false;
    {
        // The block ends the services and closes the libraries before CoUninitialize runs.
        QelHost::HostServices services(stdout);
        void *library = nullptr, *controls = nullptr;
        hr = QelHost::RegisterKorvex(&library, true);
        // The controls' views are the host's business: a missing library starts without them.
        HRESULT controlsRegistered = QelHost::RegisterServerLibrary("Talvix", &controls, true);
        // A missing Talvix library is ignored. Any other Talvix failure replaces hr, even one
        // Korvex already set.
        if (FAILED(controlsRegistered) && controlsRegistered != CO_E_DLLNOTFOUND)
            hr = controlsRegistered;
        if (SUCCEEDED(hr)) {
            CComPtr<IStorage> workspace;
            hr = StgCreateDocfile(nullptr, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &workspace);
            CComObject<QelHost::CHostGuiServer> *gui = nullptr;
            if (SUCCEEDED(hr))
                hr = CComObject<QelHost::CHostGuiServer>::CreateInstance(&gui);
            if (SUCCEEDED(hr)) {
                CComPtr<IUnknown> guiServer(gui);
                ok = RunSymbolServers(workspace, guiServer);
            }
        }
        CoFreeUnusedLibraries();
        // Talvix is closed before Korvex. A library that did not load leaves a null handle and is
        // skipped.
        for (void *loaded : {controls, library}) {
            if (loaded != nullptr)
                dlclose(loaded);
        }
    }
    CoUninitialize();
    // The summary line is printed after COM is ended and matches the exit status.
    std::printf("qelhost: %s\n", ok ? "symbol servers started and released" : "the symbol servers did not start");
    return ok ? 0 : 1;
}

