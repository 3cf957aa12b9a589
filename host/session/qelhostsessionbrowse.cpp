/*
 * Runs the session's `browse` and `controller` commands. Run picks the path by the first word.
 * `controller` parses a name and asks the debug server's controller holder to load it. Any other
 * word goes through ParseBrowseLine and Browse. Browse creates the symbol browser in process and
 * sets its mode, debug server, parent window and, with post, its message id. It then runs the
 * modal dialog, drains the choice messages and prints the dialog's result and every choice the
 * main window collected. Both commands print their HRESULT as 0x-prefixed hex.
 */
#include "qelhostsessionbrowse.h"

#include "qelhostanswers.h"
#include "qelhostbrowseline.h"
#include "hostreports.h"

#include <atlbase.h>
#include <controllerinfoholder.h>
#include <qelsymbolbrowser.h>

#include <cstdio>

namespace QelHost {

namespace {

bool Fail(std::string *error, std::string reason)
{
    if (error)
        *error = std::move(reason);
    return false;
}

std::string Hex(HRESULT hr)
{
    char text[16];
    // "%08X" pads to eight digits, so E_NOINTERFACE prints as 0x80004002; 16 bytes hold "0x",
    // eight digits and the terminator.
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

bool Browse(const BrowseLine &line, IUnknown *debugServer, HostMainWindow &main, std::string *error)
{
    CComPtr<IQelSymbolBrowser> browser;
    HRESULT hr = CoCreateInstance(CLSID_QelSymbolBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IQelSymbolBrowser,
                                  reinterpret_cast<void **>(&browser));
    if (FAILED(hr) || !browser)
        return Fail(error, "no symbol browser can be made (" + Hex(hr) + ")");
    main.TakeChoices(); // what came before is no answer of this browser
    browser->Mode(static_cast<SYMBOLBROWSERMODE>(line.mode));
    browser->put_DebugServer(debugServer);
    browser->put_ParentWindow(static_cast<LONG>(reinterpret_cast<INT_PTR>(main.Handle())));
    if (line.post)
        browser->put_MessageID(static_cast<LONG>(HostMainWindow::ChoiceMessage()));
    hr = browser->DoModal();
    // A choice posted as the dialog ended may still wait in the queue.
    MSG message;
    const UINT choice = HostMainWindow::ChoiceMessage();
    // The filter takes only the choice message of the main window and leaves every other message
    // queued, so the late choices reach the main window before TakeChoices below collects them.
    while (PeekMessageA(&message, main.Handle(), choice, choice, PM_REMOVE))
        DispatchMessageA(&message);
    // The choice is read whatever DoModal returned; address and parameter stay 0 when their
    // getters set nothing.
    LONG address = 0, parameter = 0;
    browser->get_Address(&address);
    browser->get_Parameter(&parameter);
    CComBSTR label;
    browser->get_Label(&label);
    std::printf("browse\t%s\t0x%X\t%ld\t%s\n", Hex(hr).c_str(), static_cast<unsigned>(address),
                static_cast<long>(parameter), Escaped(AnsiText(label.m_str)).c_str());
    for (const auto &posted : main.TakeChoices())
        std::printf("posted\t%llu\t%lld\n", static_cast<unsigned long long>(posted.first),
                    static_cast<long long>(posted.second));
    return true;
}

bool LoadController(const std::string &name, IUnknown *debugServer)
{
    CControllerInfoHolder controller;
    controller = debugServer;
    // A debug server without the controller interface gives E_NOINTERFACE, which is printed rather
    // than failing the command; the command answers true whatever the load returned.
    HRESULT hr = !controller ? E_NOINTERFACE : controller->LoadSFRegisters(CComBSTR(name.c_str()));
    std::printf("load\t%s\t%s\n", Hex(hr).c_str(), Escaped(name).c_str());
    return true;
}

} // namespace

bool SessionBrowser::Run(const std::vector<std::string> &words, IUnknown *debugServer, HostMainWindow &main,
                         std::string *error)
{
    if (words[0] == "controller") {
        std::string name;
        // Only ParseControllerLine can fail here, with its reason in *error.
        return ParseControllerLine(words, &name, error) && LoadController(name, debugServer);
    }
    BrowseLine line;
    return ParseBrowseLine(words, &line, error) && Browse(line, debugServer, main, error);
}

} // namespace QelHost
