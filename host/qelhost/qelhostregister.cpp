/*
 * Runs, for each server named on the command line, its library's registration or unregistration
 * entry point. The names are checked against the servers that LocateServers finds beside the
 * program before COM is initialised. Each library is then opened with dlopen and its entry point
 * called, and a line with its HRESULT is printed. The libraries are closed after
 * CoFreeUnusedLibraries and before CoUninitialize.
 */
#include "qelhostregister.h"

#include "serverlocator.h"

#include <ole2.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

typedef HRESULT (*EntryPoint)();

// The entry point's answer, or why it cannot be called. The library stays loaded until
// COM is ended, as a server's would that the registration left objects of.
HRESULT RunEntryPoint(const QelHost::ServerLibrary &server, const char *entryPoint, std::vector<void *> *libraries)
{
    // A server that the locator lists but does not mark present is answered as CO_E_DLLNOTFOUND
    // without calling dlopen.
    if (!server.present)
        return CO_E_DLLNOTFOUND;
    void *library = dlopen(server.path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "qelhost: %s\n", dlerror());
        return CO_E_DLLNOTFOUND;
    }
    // The handle is kept even when the entry point is missing, so the caller closes every library
    // it opened.
    libraries->push_back(library);
    auto function = reinterpret_cast<EntryPoint>(dlsym(library, entryPoint));
    return function != nullptr ? function() : CO_E_ERRORINDLL;
}

} // namespace

int RegisterServers(int argc, char **argv)
{
    bool remove = argc > 0 && std::strcmp(argv[0], "--remove") == 0;
    std::vector<QelHost::ServerLibrary> named;
    const std::vector<QelHost::ServerLibrary> known = QelHost::LocateServers(QelHost::ProgramDirectory());
    // Starts past --remove when it is given. A name given twice runs its entry point twice.
    for (int i = remove ? 1 : 0; i < argc; i++) {
        const QelHost::ServerLibrary *found = nullptr;
        for (const auto &server : known)
            found = server.name == argv[i] ? &server : found;
        if (found == nullptr) {
            std::fprintf(stderr, "qelhost: no server is named %s\n", argv[i]);
            return 2;
        }
        named.push_back(*found);
    }
    if (named.empty()) {
        std::fprintf(stderr, "usage: qelhost register [--remove] NAME...\n");
        return 2;
    }

    HRESULT hr = CoInitializeEx(nullptr, 0);
    if (FAILED(hr)) {
        std::fprintf(stderr, "qelhost: COM could not be initialised (0x%08X)\n", static_cast<unsigned>(hr));
        return 1;
    }
    bool ok = true;
    std::vector<void *> libraries;
    for (const auto &server : named) {
        hr = RunEntryPoint(server, remove ? "DllUnregisterServer" : "DllRegisterServer", &libraries);
        std::printf("%s\t0x%08X\n", server.name.c_str(), static_cast<unsigned>(hr));
        // Every named server is still run after a failure, and any failure makes the exit status
        // 1.
        ok = ok && SUCCEEDED(hr);
    }
    CoFreeUnusedLibraries();
    for (void *library : libraries)
        dlclose(library);
    CoUninitialize();
    std::fflush(stdout);
    return ok ? 0 : 1;
}
