/*
 * Implements the session's dialog commands on a DialogScript that is installed for this object's
 * life. Answers are queued into the script, opened dialogs are printed from it, and its failures
 * are collected by Check. RequestLoad asks the symbol server to load a file, with a hidden request
 * window as the target of its notices. It dispatches the thread's messages until the notice for
 * its request arrives, so dialogs opened meanwhile get answered by the script. It then prints the
 * status, the sections that request 0 gives synchronously and the download blocks the host took
 * during the call. Finish adds answers left unused to Check's failures.
 */
#include "qelhostsessiondialogs.h"

#include "qelhostanswers.h"
#include "qelhostrequests.h"

#include <qelsymbol.h>

#include <cstdlib>
#include <map>
#include <set>

namespace QelHost {

namespace {

// The message of the load's progress, which the server posts to the requester's window;
// it is taken and not shown.
constexpr UINT kProgressMessage = WM_USER + 9;

// Registered once on first use; the same name yields the same message id for every caller in the
// session, so the server and this window agree on it.
UINT RequestMessage()
{
    static const UINT message = RegisterWindowMessageA("QELSYMBOLREQUEST");
    return message;
}

// The requests whose notice each request window got. A load that a dialog's cmd: action
// asks runs inside another, with a window of its own.
std::map<HWND, std::set<LPARAM> *> g_finished;

LRESULT CALLBACK RequestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Keyed by window so that a nested load's notices land in its own set; a window missing from
    // the map, such as one whose RequestWindow is being destroyed, falls to DefWindowProc.
    auto found = g_finished.find(window);
    if (message == RequestMessage() && found != g_finished.end()) {
        // lParam carries the request's number, which WaitFor looks up in this set.
        found->second->insert(lParam);
        return 0;
    }
    if (message == kProgressMessage)
        return 0;
    return DefWindowProcA(window, message, wParam, lParam);
}

// The hidden window that a load request reports to, for the life of the object.
class RequestWindow {
public:
    RequestWindow()
    {
        // The class is registered once per process; when that fails no window is made, Handle
        // stays null and RequestLoad reports it.
        static const bool registered = [] {
            WNDCLASSA windowClass{};
            windowClass.lpfnWndProc = RequestWindowProc;
            windowClass.lpszClassName = "QelHostSessionRequests";
            return RegisterClassA(&windowClass) != 0;
        }();
        if (registered)
            m_window = CreateWindowExA(0, "QelHostSessionRequests", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                       nullptr, nullptr);
        // Added only after creation succeeded, so the map never holds a null key.
        if (m_window != nullptr)
            g_finished[m_window] = &m_finished;
    }
    ~RequestWindow()
    {
        if (m_window != nullptr) {
            // Erasing before DestroyWindow keeps the procedure from writing into m_finished while
            // the object is torn down.
            g_finished.erase(m_window);
            DestroyWindow(m_window);
        }
    }

    HWND Handle() const { return m_window; }

    // Handles the thread's messages until the request's notice came.
    void WaitFor(int request)
    {
        MSG message;
        // GetMessage returning 0 (WM_QUIT) or -1 ends the wait without the notice; every message
        // of the thread is dispatched, not only this window's, so dialogs opened by the load keep
        // working.
        while (m_finished.count(request) == 0 && GetMessageA(&message, nullptr, 0, 0) > 0)
            DispatchMessageA(&message);
    }

private:
    HWND m_window = nullptr;
    std::set<LPARAM> m_finished;
};

} // namespace

SessionDialogs::SessionDialogs(std::function<bool(const std::string &line)> runCommand)
{
    // The constructor installs and the destructor uninstalls, and copying is deleted, so one
    // object owns exactly one installation of the script.
    m_script.SetCommandRunner(std::move(runCommand));
    m_script.Install();
}

SessionDialogs::~SessionDialogs()
{
    m_script.Uninstall();
}

bool SessionDialogs::Answer(const std::vector<std::string> &words, std::string *error)
{
    // words[0] is the command name, so only the words after it are queued; the caller must pass at
    // least one word.
    return m_script.Queue(std::vector<std::string>(words.begin() + 1, words.end()), error);
}

void SessionDialogs::PrintOpened(FILE *out)
{
    for (const std::string &line : m_script.TakeOpened())
        std::fprintf(out, "%s\n", line.c_str());
}

bool SessionDialogs::RequestLoad(IUnknown *debugServer, HostDownloads &downloads, const std::vector<std::string> &words,
                                 std::string *error)
{
    char *end = nullptr;
    // With two words the id stays 0 and end stays null, so the number check is skipped; with
    // three, strtol must consume the whole word and give at least 0, so "5x" leaves end at 'x' and
    // fails.
    long id = words.size() == 3 ? std::strtol(words[2].c_str(), &end, 10) : 0;
    if (words.size() < 2 || words.size() > 3 || words[1].empty() || (end != nullptr && (*end != '\0' || id < 0))) {
        *error = "request-load takes a file and a program id from 0";
        return false;
    }
    CComPtr<IQelSymbol> symbol;
    if (debugServer == nullptr ||
        FAILED(debugServer->QueryInterface(IID_IQelSymbol, reinterpret_cast<void **>(&symbol)))) {
        *error = "request-load needs the started symbol server";
        return false;
    }
    // Counted before the request so that only the blocks added during it are printed.
    const size_t blocksBefore = downloads.Blocks().size();
    RequestWindow window;
    if (window.Handle() == nullptr) {
        *error = "request-load has no window for the request's notices";
        return false;
    }
    // request starts as the window handle's value and LoadFile receives its address; whatever
    // value is left in it is the one waited for and passed to GetProgramInfo.
    int request = static_cast<int>(reinterpret_cast<UINT_PTR>(window.Handle()));
    HRESULT hr = symbol->LoadFile(CComBSTR(words[1].c_str()), id,
                                  static_cast<LONG>(reinterpret_cast<UINT_PTR>(window.Handle())), &request);
    // Only a successful call is waited on; a failure goes straight to the print with its status.
    if (SUCCEEDED(hr))
        window.WaitFor(request);
    CComPtr<IUnknown> info;
    if (SUCCEEDED(hr))
        hr = symbol->GetProgramInfo(request, &info);
    // The load line is printed even on failure, and the sections are still asked.
    std::printf("load %s %ld %d\n", words[1].c_str(), id, StatusOf(hr));

    // The sections as request 0 gives them, asked synchronously.
    const RequestCode *code = nullptr;
    std::vector<RequestArgument> arguments;
    std::string reason;
    // Request 0 is bound from a single token as a script line would give it; a failure returns its
    // reason before sections or blocks are printed.
    if (!BindRequest({RequestToken{"0", false}}, &code, arguments, &reason)) {
        *error = reason;
        return false;
    }
    int sections = 0;
    RequestAnswer answer;
    // submit yields the section count that fetch needs; fetch runs only when submit answered
    // exactly S_OK, so S_FALSE also skips it.
    answer.result = code->submit(symbol, arguments, &sections);
    if (answer.result == S_OK)
        answer = code->fetch(symbol, code->code, sections);
    // A sections line appears only on failure; on success only the records print.
    if (answer.result != S_OK)
        std::printf("sections %d\n", StatusOf(answer.result));
    for (const std::string &record : answer.records)
        std::printf("%s\n", record.c_str());
    const std::vector<HostDownloadBlock> blocks = downloads.Blocks();
    for (size_t i = blocksBefore; i < blocks.size(); ++i) {
        // Each new block prints its start, byte count and every byte as two lowercase hex digits,
        // e.g. bytes 0x01 0xAB at 0x100 give "block 0x00000100 2 01ab".
        std::printf("block 0x%08X %zu ", static_cast<unsigned>(blocks[i].start), blocks[i].bytes.size());
        for (BYTE byte : blocks[i].bytes)
            std::printf("%02x", byte);
        std::printf("\n");
    }
    // The command fails when the script recorded a failure during the load, even though the output
    // was already printed.
    return Check(error);
}

bool SessionDialogs::Check(std::string *error)
{
    std::vector<std::string> failures = m_script.TakeFailures();
    if (failures.empty())
        return true;
    std::string text;
    for (const std::string &failure : failures)
        text += (text.empty() ? "" : "; ") + failure;
    *error = text;
    return false;
}

bool SessionDialogs::Finish(std::string *error)
{
    if (!Check(error))
        return false;
    // Reached only after Check passed; e.g. two unused answers give "2 answers were not taken".
    size_t left = m_script.Unanswered();
    if (left == 0)
        return true;
    *error = std::to_string(left) + (left == 1 ? " answer was" : " answers were") + " not taken";
    return false;
}

} // namespace QelHost
