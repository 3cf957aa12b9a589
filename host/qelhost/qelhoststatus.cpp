/*
 * Initialises COM, prints each server that LocateServers finds in the program directory with
 * whether it is built, counts the built ones out of three, then uninitialises COM. The inner block
 * ends `services` before CoUninitialize runs.
 */
#include "qelhoststatus.h"

#include "qelhostsession.h"
#include "serverlocator.h"

#include <ole2.h>

#include <cstdio>

int ShowStatus()
{
    HRESULT hr = CoInitializeEx(nullptr, 0);
    if (FAILED(hr)) {
        std::fprintf(stderr, "qelhost: COM could not be initialised (0x%08X)\n", static_cast<unsigned>(hr));
        return 1;
    }
    std::printf("qelhost: COM initialised\n");
    {
        QelHost::HostServices services(stdout);
        int present = 0;
        for (const auto &server : QelHost::LocateServers(QelHost::ProgramDirectory())) {
            std::printf("  %-8s %s (%s)\n", server.name.c_str(), server.path.c_str(),
                        server.present ? "built" : "not built yet");
            present += server.present ? 1 : 0;
        }
        std::printf("qelhost: %d of 3 servers built\n", present);
    }
    CoUninitialize();
    return 0;
}

