/*
 * Sets up and tears down what the session's commands run on. The host services register three COM
 * classes and send the servers' debug output to a stream. A server library is loaded and
 * self-registered. Debuggers are made, started in the host's order and ended. RunWithKorvex holds
 * COM, the services and the library for one command and releases them in reverse order.
 */
#include "qelhostsession.h"

#include "hostmsgbox.h"
#include "hostperiodeditor.h"
#include "hoststoragehandler.h"
#include "serverlocator.h"

#include <dlfcn.h>

#include <cstring>

namespace QelHost {

namespace {

void PrintDebugOutput(void *echo, LPCSTR text)
{
    size_t length = std::strlen(text);
    // A newline is added only when the text lacks one, so each message ends its own line; the
    // flush makes it appear at once.
    std::fprintf(static_cast<FILE *>(echo), "debug: %s%s", text, length > 0 && text[length - 1] == '\n' ? "" : "\n");
    std::fflush(static_cast<FILE *>(echo));
}

} // namespace

HostServices::HostServices(FILE *echo) : m_reports(std::make_shared<HostReports>())
{
    m_reports->SetEcho(echo);
    QelSetDebugOutputHandler(PrintDebugOutput, echo);
    // A failed registration is printed and the services go on without that class; the destructor
    // revokes only the cookies that are not 0.
    HRESULT hr = RegisterMessageBoxClass(m_reports, &m_msgBoxCookie);
    if (FAILED(hr))
        std::fprintf(stderr, "qelhost: no message-box object (0x%08X)\n", static_cast<unsigned>(hr));
    hr = RegisterStorageHandlerClass(&m_storageHandlerCookie);
    if (FAILED(hr))
        std::fprintf(stderr, "qelhost: no storage handler (0x%08X)\n", static_cast<unsigned>(hr));
    hr = RegisterPeriodEditor(&m_periodEditorCookie);
    if (FAILED(hr))
        std::fprintf(stderr, "qelhost: no period editor (0x%08X)\n", static_cast<unsigned>(hr));
}

HostServices::~HostServices()
{
    if (m_msgBoxCookie != 0)
        CoRevokeClassObject(m_msgBoxCookie);
    if (m_storageHandlerCookie != 0)
        CoRevokeClassObject(m_storageHandlerCookie);
    if (m_periodEditorCookie != 0)
        CoRevokeClassObject(m_periodEditorCookie);
    // The handler is cleared last, so no debug output reaches the echo stream once the services
    // are gone.
    QelSetDebugOutputHandler(nullptr, nullptr);
}

HRESULT RegisterServerLibrary(const char *name, void **library, bool report)
{
    *library = nullptr;
    HRESULT hr = CO_E_DLLNOTFOUND;
    // Every located server with this name is tried, and *library is overwritten each time; hr
    // holds the outcome of the last present one, or CO_E_DLLNOTFOUND when none is present.
    for (const auto &server : LocateServers(ProgramDirectory())) {
        if (server.name != name)
            continue;
        if (server.present) {
            *library = dlopen(server.path.c_str(), RTLD_NOW | RTLD_LOCAL);
            typedef HRESULT (*RegisterFunction)();
            auto registerServer = *library != nullptr
                                      ? reinterpret_cast<RegisterFunction>(dlsym(*library, "DllRegisterServer"))
                                      : nullptr;
            // CO_E_DLLNOTFOUND when dlopen fails, CO_E_ERRORINDLL when the library has no
            // DllRegisterServer, otherwise what that function returns.
            hr = *library == nullptr ? CO_E_DLLNOTFOUND : registerServer != nullptr ? registerServer() : CO_E_ERRORINDLL;
        }
        if (report || FAILED(hr))
            std::fprintf(report ? stdout : stderr, "qelhost: %s %s (0x%08X)\n", server.path.c_str(),
                         SUCCEEDED(hr) ? "registered" : "not registered", static_cast<unsigned>(hr));
    }
    return hr;
}

int RunWithKorvex(const std::function<int()> &command)
{
    HRESULT hr = CoInitializeEx(nullptr, 0);
    if (FAILED(hr)) {
        std::fprintf(stderr, "qelhost: COM could not be initialised (0x%08X)\n", static_cast<unsigned>(hr));
        return 1;
    }
    int result = 1;
    {
        // The enclosing scope ends the services before CoUninitialize, so their class objects are
        // revoked while COM is still initialised.
        HostServices services(stderr);
        void *library = nullptr;
        if (SUCCEEDED(RegisterKorvex(&library, false)))
            result = command();
        CoFreeUnusedLibraries();
        if (library != nullptr)
            dlclose(library);
    }
    CoUninitialize();
    std::fflush(stdout);
    return result;
}

bool MakeDebugger(REFCLSID clsid, Debugger &debugger, std::shared_ptr<HostReports> reports)
{
    HRESULT hr = CreateDebugServer(ControllerConfig(), &debugger.debugServer, std::move(reports));
    if (SUCCEEDED(hr))
        hr = debugger.Host()->CreateSymbolServer(clsid);
    if (SUCCEEDED(hr))
        hr = debugger.debugServer->QueryInterface(IID_IQelSymbSrv, reinterpret_cast<void **>(&debugger.symbolServer));
    if (FAILED(hr))
        std::fprintf(stderr, "qelhost: no %s (0x%08X)\n", debugger.name, static_cast<unsigned>(hr));
    return SUCCEEDED(hr);
}

bool InitDebugger(Debugger &debugger, IStorage *workspace, IUnknown *guiServer, std::string *version)
{
    IQelSymbSrv *server = debugger.symbolServer;
    // All three steps run in this order whatever each returns; success needs all three.
    const HRESULT steps[] = {server->Init(debugger.debugServer, nullptr), server->Init(workspace, guiServer),
                             server->RestoreSettings()};
    if (version != nullptr) {
        CComBSTR text;
        // The version call's result is not checked; a null text gives an empty version.
        server->GetVersion(&text);
        *version = text.m_str != nullptr ? AnsiText(text.m_str) : "";
    }
    return SUCCEEDED(steps[0]) && SUCCEEDED(steps[1]) && SUCCEEDED(steps[2]);
}

void EndDebugger(Debugger &debugger)
{
    // Cleanup runs while the symbol server is still held; then the host drops its own symbol
    // server.
    debugger.symbolServer->Cleanup();
    debugger.symbolServer.Release();
    debugger.Host()->ReleaseSymbolServer();
}

} // namespace QelHost
