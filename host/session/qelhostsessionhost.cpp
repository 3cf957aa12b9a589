/*
 * Runs the session's commands about the host, and the message pumps that the rest of the session
 * uses. Run dispatches by the first word to inline handlers or to Activate, WaitCommand, Target
 * and Pattern, which report bad words through Fail. The pumps peek, translate and dispatch the
 * thread's messages and sleep 1 ms while the queue is empty. Pump stops after a total time or a
 * quiet spell, and PumpUntil stops on a predicate or a time limit. Dialog lookups match a window's
 * title against the captions of the dialog templates in g_WindowsResources. The object keeps a
 * hidden window made on first `activate none`, and how many commands wait-command has consumed.
 */
#include "qelhostsessionhost.h"

#include "dialogscript.h"
#include "hostcfgprofile.h"
#include "qelhostanswers.h"
#include "qelhostscript.h"

#include <dialogtemplate.h>
#include <hostcmdgroups.h>
#include <qelsymbol.h>
#include <windowsresources.h>

#include <cstdio>
#include <cstring>

namespace QelHost {

namespace {

// The quiet spell in ms that ends a pump given no total.
const DWORD kQuietPump = 200;
// The largest pump or animate time, and wait-command's default limit.
const DWORD kWaitLimit = 60000;

// Sets the reason only when error is given and always answers false, so handlers can return it
// directly.
bool Fail(std::string *error, std::string reason)
{
    if (error)
        *error = std::move(reason);
    return false;
}

// Bytes written as pairs of hex digits, at least one pair.
bool ParseHexBytes(const std::string &text, std::vector<BYTE> *bytes)
{
    auto digit = [](char c) {
        // Maps a hex digit of either case to its value, anything else to -1.
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    // Empty or odd-length text fails; e.g. "0aFF" gives bytes 0x0A and 0xFF.
    if (text.empty() || text.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        int high = digit(text[i]), low = digit(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes->push_back(static_cast<BYTE>(high * 16 + low));
    }
    return true;
}

bool HandleOneMessage()
{
    MSG message;
    // Takes at most one message of any window on the thread; false on an empty queue, so callers
    // sleep instead of spinning.
    if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        return false;
    TranslateMessage(&message);
    DispatchMessageA(&message);
    return true;
}

// Handles messages for `total` ms, or, with 0, until kQuietPump ms pass without one.
void Pump(DWORD total)
{
    DWORD start = GetTickCount(), lastMessage = start;
    for (;;) {
        DWORD now = GetTickCount();
        // Unsigned differences of tick counts stay right across GetTickCount's wraparound; e.g.
        // total 500 stops 500 ms after start, while total 0 stops once 200 ms passed since the
        // last handled message.
        if (total != 0 ? now - start >= total : now - lastMessage >= kQuietPump)
            return;
        // lastMessage moves on with each handled message, so steady traffic keeps a quiet pump
        // running.
        if (HandleOneMessage())
            lastMessage = GetTickCount();
        else
            Sleep(1);
    }
}

// The caption of the symbol server's dialog template `id`, which the open dialog shows.
const char *TemplateCaption(UINT id)
{
    // Looks only at RT_DIALOG entries named by the integer id; the first match wins, and null
    // means no template has that id.
    for (size_t i = 0; i < g_WindowsResourceCount; ++i) {
        const QEL_RESOURCE_ENTRY &entry = g_WindowsResources[i];
        if (entry.type == RT_DIALOG && entry.name == MAKEINTRESOURCE(id))
            return static_cast<const QEL_DLGTEMPLATE *>(entry.data)->caption;
    }
    return nullptr;
}

struct DialogSearch {
    const char *caption;
    HWND found;
};

BOOL CALLBACK CollectDialogs(HWND window, LPARAM parameter)
{
    char name[16];
    // #32770 is the system dialog class, so only standard dialog windows are collected; the
    // enumeration never stops early.
    if (GetClassNameA(window, name, sizeof name) > 0 && std::strcmp(name, "#32770") == 0)
        reinterpret_cast<std::vector<HWND> *>(parameter)->push_back(window);
    return TRUE;
}

BOOL CALLBACK FindDialog(HWND window, LPARAM parameter)
{
    auto *search = reinterpret_cast<DialogSearch *>(parameter);
    char title[256];
    // Stops the enumeration at the first top-level window whose title equals the caption exactly,
    // whatever its class.
    if (GetWindowTextA(window, title, sizeof title) >= 0 && std::strcmp(title, search->caption) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

LRESULT CALLBACK HiddenWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The hidden window handles nothing itself.
    return DefWindowProcA(window, message, wParam, lParam);
}

std::string InputText(const CComVariant &input)
{
    std::string text;
    // A one-dimensional array of variants gives each element as FormatValue writes it, each
    // preceded by a space; an empty variant gives empty text; any other value gives one such part.
    if (input.vt == (VT_ARRAY | VT_VARIANT) && input.parray && SafeArrayGetDim(input.parray) == 1) {
        // upper starts below lower, so failed bound queries leave the loop empty.
        LONG lower = 0, upper = -1;
        SafeArrayGetLBound(input.parray, 1, &lower);
        SafeArrayGetUBound(input.parray, 1, &upper);
        for (LONG i = lower; i <= upper; ++i) {
            CComVariant element;
            // Elements that cannot be read are skipped.
            if (SUCCEEDED(SafeArrayGetElement(input.parray, &i, &element)))
                text += " " + FormatValue(element);
        }
    } else if (input.vt != VT_EMPTY) {
        text = " " + FormatValue(input);
    }
    return text;
}

} // namespace

void PrintModelessDialogs(FILE *out)
{
    std::vector<HWND> shown;
    // Every top-level standard dialog is gathered first, then matched to a template by its title.
    EnumWindows(CollectDialogs, reinterpret_cast<LPARAM>(&shown));
    for (HWND dialog : shown) {
        char title[256] = "";
        GetWindowTextA(dialog, title, sizeof title);
        for (size_t i = 0; i < g_WindowsResourceCount; ++i) {
            const QEL_RESOURCE_ENTRY &entry = g_WindowsResources[i];
            // The first template whose caption equals the title exactly gives the id; a dialog
            // with no such template prints nothing.
            if (entry.type != RT_DIALOG || std::strcmp(static_cast<const QEL_DLGTEMPLATE *>(entry.data)->caption, title) != 0)
                continue;
            // entry.name holds the integer id as a pointer value, so converting it back gives the
            // decimal template id.
            std::string id = std::to_string(reinterpret_cast<ULONG_PTR>(entry.name));
            for (const std::string &line : DescribeDialog(dialog, id, IsWindowVisible(dialog) ? "shown" : "hidden"))
                std::fprintf(out, "%s\n", line.c_str());
            break;
        }
    }
}

void PumpQuietly()
{
    Pump(0);
}

bool PumpUntil(const std::function<bool()> &done, DWORD limit)
{
    DWORD start = GetTickCount();
    // done is checked before each message, so a condition already true returns at once, even with
    // limit 0.
    while (!done()) {
        if (GetTickCount() - start >= limit)
            return false;
        if (!HandleOneMessage())
            Sleep(1);
    }
    return true;
}

SessionHostCommands::~SessionHostCommands()
{
    // The hidden window is made at most once per object and destroyed with it.
    if (m_hiddenWindow)
        DestroyWindow(m_hiddenWindow);
}

bool SessionHostCommands::Handles(const std::string &command)
{
    // host is Run's fall-through, so no other handled word may be left unmatched there.
    return command == "quiet" || command == "activate" || command == "pump" || command == "wait-command" ||
           command == "host" || command == "target" || command == "pattern" || command == "animate";
}

bool SessionHostCommands::Run(const std::vector<std::string> &words, CHostDebugServer *host, HWND mainWindow,
                              std::string *error)
{
    const std::string &command = words[0];
    // number stays 0 when pump gets no time, which Pump reads as the quiet mode.
    long long number = 0;
    if (command == "quiet") {
        if (words.size() != 2 || (words[1] != "0" && words[1] != "1"))
            return Fail(error, "quiet takes 0 or 1");
        host->SetNoMessageBoxes(words[1] == "1" ? 1 : 0);
        return true;
    }
    if (command == "activate") {
        if (words.size() != 2)
            return Fail(error, "activate takes main, none or a dialog's template id");
        return Activate(words[1], mainWindow, error);
    }
    if (command == "pump") {
        // A given time runs from 1 to 60000; 0 is not accepted as a word, as the quiet mode comes
        // only from leaving the time out.
        if (words.size() > 2 || (words.size() == 2 && !ParseScriptNumber(words[1], 1, kWaitLimit, &number)))
            return Fail(error, "pump takes at most a time in ms, up to 60000");
        Pump(static_cast<DWORD>(number));
        return true;
    }
    if (command == "wait-command")
        return WaitCommand(words, host, error);
    if (command == "target")
        return Target(words, host, error);
    if (command == "pattern")
        return Pattern(words, host, error);
    if (command == "animate") {
        // Unlike pump, animate accepts 0.
        if (words.size() != 2 || !ParseScriptNumber(words[1], 0, kWaitLimit, &number))
            return Fail(error, "animate takes a time in ms, up to 60000");
        host->VariableServices()->Animate(static_cast<DWORD>(number));
        return true;
    }
    // Only host reaches here, and it takes no arguments.
    if (words.size() != 1)
        return Fail(error, "host takes nothing");
    PrintHost(host);
    return true;
}

bool SessionHostCommands::Activate(const std::string &which, HWND mainWindow, std::string *error)
{
    HWND window = nullptr;
    long long id = 0;
    if (which == "main") {
        window = mainWindow;
    } else if (which == "none") {
        // The class is registered once per process; if that fails, window stays null and
        // activation fails below.
        static const bool registered = [] {
            WNDCLASSA windowClass{};
            windowClass.lpfnWndProc = HiddenWindowProc;
            windowClass.lpszClassName = "QelHostHiddenWindow";
            return RegisterClassA(&windowClass) != 0;
        }();
        // Made once per object and reused by later `activate none`.
        if (registered && !m_hiddenWindow)
            m_hiddenWindow = CreateWindowExA(0, "QelHostHiddenWindow", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                             nullptr, nullptr);
        window = m_hiddenWindow;
    } else if (ParseScriptNumber(which, 1, 0xFFFF, &id)) {
        const char *caption = TemplateCaption(static_cast<UINT>(id));
        if (!caption)
            return Fail(error, "no dialog has the template " + which);
        DialogSearch search{caption, nullptr};
        EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&search));
        if (!search.found)
            return Fail(error, "no dialog " + which + " is open");
        window = search.found;
    } else {
        return Fail(error, "activate takes main, none or a dialog's template id");
    }
    // A missing window and a refusal by SetForegroundWindow both fail the command.
    if (!window || !SetForegroundWindow(window))
        return Fail(error, "the window cannot be activated");
    return true;
}

bool SessionHostCommands::WaitCommand(const std::vector<std::string> &words, CHostDebugServer *host,
                                      std::string *error)
{
    long long id = 0, limit = kWaitLimit;
    // Ids run from 0 to 0xFFFFFFFF, and the limit from 1 ms to a day; without a third word the
    // limit is kWaitLimit.
    if (words.size() < 2 || words.size() > 3 || !ParseScriptNumber(words[1], 0, 0xFFFFFFFFLL, &id) ||
        (words.size() == 3 && !ParseScriptNumber(words[2], 1, 24LL * 3600 * 1000, &limit)))
        return Fail(error, "wait-command takes a command id and a time in ms");
    std::shared_ptr<HostCommands> record = host->Commands();
    // Searches only after m_commandsSeen and moves it past the match, so commands before the match
    // are passed over for good; e.g. seen 2 and a match at index 4 leave seen at 5, and two waits
    // for one id need two such commands.
    auto arrived = [&] {
        std::vector<HostCommand> commands = record->Commands();
        for (size_t i = m_commandsSeen; i < commands.size(); ++i) {
            // The command must also belong to the QelSymbol group; the same id in another group is
            // passed by.
            if (commands[i].id == static_cast<DWORD>(id) && IsEqualGUID(commands[i].group, CLSID_QelSymbol)) {
                m_commandsSeen = i + 1;
                return true;
            }
        }
        return false;
    };
    // On a timeout m_commandsSeen is left unchanged.
    if (!PumpUntil(arrived, static_cast<DWORD>(limit)))
        return Fail(error, "command " + words[1] + " did not come in " + std::to_string(limit) + " ms");
    return true;
}

bool SessionHostCommands::Target(const std::vector<std::string> &words, CHostDebugServer *host, std::string *error)
{
    CHostTarget *target = host->Target();
    long long address = 0;
    std::string reason;
    if (words.size() == 2 && words[1] == "run") {
        target->Run();
        return true;
    }
    if (words.size() == 3 && words[1] == "load") {
        if (!target->LoadProgram(words[2].c_str(), &reason))
            return Fail(error, reason);
        return true;
    }
    if (words.size() == 3 && words[1] == "core") {
        ULONG pc = 0;
        if (!target->LoadCore(words[2].c_str(), &reason))
            return Fail(error, reason);
        // The target stops at the core's PC only when the core gives one.
        if (target->GetPc(&pc))
            target->Stop(pc);
        return true;
    }
    if (words.size() == 3 && words[1] == "access") {
        const std::pair<const char *, RunningAccess> kinds[] = {
            {"fast", RunningAccess::Fast}, {"slow", RunningAccess::Slow}, {"none", RunningAccess::None}};
        // Names are compared exactly; any other word fails.
        for (const auto &[name, access] : kinds) {
            if (words[2] == name) {
                target->SetRunningAccess(access);
                return true;
            }
        }
        return Fail(error, "target access takes fast, slow or none");
    }
    if (words.size() == 4 && words[1] == "write") {
        std::vector<BYTE> bytes;
        // The address must fit a DWORD and the bytes must be whole hex pairs; e.g. HEX 0aFF writes
        // 0x0A and 0xFF from the address on.
        if (!ParseScriptNumber(words[2], 0, 0xFFFFFFFFLL, &address) || !ParseHexBytes(words[3], &bytes))
            return Fail(error, "target write takes an address and an even number of hex digits");
        // The bytes go through the host memory port; a refusal is reported as no memory over that
        // range.
        if (!target->WriteMemory(MemoryPort::Host, static_cast<DWORD>(address), static_cast<DWORD>(bytes.size()),
                                 bytes.data()))
            return Fail(error, "the target has no memory at " + words[2] + " for " + std::to_string(bytes.size()) +
                                   " bytes");
        return true;
    }
    // stop is the last form tried, so its usage text lists every target form.
    if (words.size() != 3 || words[1] != "stop" || !ParseScriptNumber(words[2], 0, 0xFFFFFFFFLL, &address))
        return Fail(error, "target takes run, stop ADDR, load FILE, core CORE, access fast|slow|none or write ADDR HEX");
    target->Stop(static_cast<ULONG>(address));
    return true;
}

bool SessionHostCommands::Pattern(const std::vector<std::string> &words, CHostDebugServer *host, std::string *error)
{
    long long kind = 0, start = 0, length = 0;
    // All three numbers must fit 32 bits; they are cast to UINT for the event.
    if (words.size() != 4 || !ParseScriptNumber(words[1], 0, 0xFFFFFFFFLL, &kind) ||
        !ParseScriptNumber(words[2], 0, 0xFFFFFFFFLL, &start) || !ParseScriptNumber(words[3], 0, 0xFFFFFFFFLL, &length))
        return Fail(error, "pattern takes a kind, a start address and a length");
    HRESULT hr = host->Target()->PatternSource()->FirePatternRange(static_cast<UINT>(kind), static_cast<UINT>(start),
                                                                   static_cast<UINT>(length));
    // The event's HRESULT is printed, and the command succeeds whatever it is.
    std::printf("result 0x%08X\n", static_cast<unsigned>(hr));
    return true;
}

void SessionHostCommands::PrintHost(CHostDebugServer *host)
{
    // Prints, in order, forgotten sections, the profile's stores, start addresses, breakpoint
    // commands, refresh queue entries and error reports.
    std::shared_ptr<HostDownloads> downloads = host->Downloads();
    for (LONG id : downloads->ForgottenSections())
        std::printf("forget %d\n", static_cast<int>(id));
    CComPtr<IUnknown> profile;
    host->GetProfile(&profile);
    // The profile is taken as the host's own profile class through its IQelCfgProfile2 base; with
    // no profile the cast gives null and no stores line prints.
    if (auto *hostProfile = static_cast<CHostCfgProfile *>(static_cast<IQelCfgProfile2 *>(profile.p)))
        std::printf("stores %u\n", static_cast<unsigned>(hostProfile->Stores()));
    for (const HostStartAddress &start : downloads->StartAddresses())
        std::printf("start %d 0x%X 0x%X %u\n", static_cast<int>(start.id), static_cast<unsigned>(start.address),
                    static_cast<unsigned>(start.address2), static_cast<unsigned>(start.reserved));
    for (const HostCommand &command : host->Commands()->Commands()) {
        // Only commands of the breakpoint group print, each followed by its input as InputText
        // gives it.
        if (IsEqualGUID(command.group, CGID_QelHostBreakpoints))
            std::printf("breakpoints %u%s\n", static_cast<unsigned>(command.id), InputText(command.input).c_str());
    }
    HostRefreshQueue &queue = host->VariableServices()->Queue();
    // Each refresh queue entry prints its running and holded periods (0 when GetPeriod sets
    // nothing) and the number of objects attached to it.
    for (LONG entry : queue.Entries()) {
        LONG running = 0, holded = 0;
        queue.GetPeriod(entry, QEL_PERIOD_RUNNING, &running);
        queue.GetPeriod(entry, QEL_PERIOD_HOLDED, &holded);
        std::printf("queue %d %d %d %u\n", static_cast<int>(entry), static_cast<int>(running), static_cast<int>(holded),
                    static_cast<unsigned>(queue.Attachments(entry).size()));
    }
    // A failed menu load tells the user only through the error receiver.
    for (const HostError &report : host->Reports()->Errors())
        std::printf("error\t%s\t%s\n", Escaped(report.source).c_str(), Escaped(report.description).c_str());
}

} // namespace QelHost
