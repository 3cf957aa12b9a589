// For the fuzz targets of the watch window: a watch tree on the scripted debug server and
// the symbol server double, which knows the global "counter" (index 7) by name and by
// index and nothing else; message boxes are answered OK unseen. The tree goes with the
// object, which aborts when a variable object is left with a reference of the tree's.
#pragma once

#include "watchcontrol.h"
#include "watchtesting.h"

#include <messagebox.h>

#include <cstdlib>
#include <string>
#include <vector>

class WatchFuzzWindow {
public:
    WatchFuzzWindow()
    {
        QelSetMessageBoxHandler([](void *, HWND, LPCSTR, LPCSTR, UINT) { return IDOK; }, nullptr);
        CComObject<CTestSymbolServer>::CreateInstance(&m_symbols);
        m_symbols->AddRef();
        m_symbols->SetAnswerer([](int code, const std::vector<std::string> &arguments, TestSymbolAnswers &answers) {
            const std::string asked = arguments.empty() ? "" : arguments[0];
            if ((code == 406 && (asked == "counter *" || asked == "counter (global)")) || (code == 408 && asked == "7")) {
                VariableTag counter;
                counter.Name = "counter";
                counter.SymbolIndex = 7;
                counter.SymbolID = 1;
                answers.variables.Add(counter);
            }
        });
        CComObject<CScriptedDebugServer>::CreateInstance(&m_server);
        m_server->AddRef();
        m_server->symbols = static_cast<IQelSymbol *>(m_symbols);
        CComObject<CTreeForwarder>::CreateInstance(&m_forwarder);
        m_forwarder->AddRef();
        m_forwarder->tree = &tree;
        m_parent.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr);
        tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS,
                    0x00E00000, CRect(0, 0, 300, 200), &m_parent, 4711, nullptr);
        tree.SetRedraw(TRUE);
        tree.InitControl();
    }
    ~WatchFuzzWindow()
    {
        tree.ReleaseServer();
        for (auto &variable : m_server->made)
            if (variable->m_dwRef != 1)
                std::abort();
        tree.DestroyWindow();
        tree.ExitControl();
        m_parent.DestroyWindow();
        m_forwarder->Release();
        m_server->Release();
        m_symbols->Release();
        QelSetMessageBoxHandler(nullptr, nullptr);
    }
    WatchFuzzWindow(const WatchFuzzWindow &) = delete;
    WatchFuzzWindow &operator=(const WatchFuzzWindow &) = delete;

    // The window's server and view storage, as the view's Init hands them over.
    BOOL Init(IStorage *storage)
    {
        return tree.InitServer(static_cast<IOleCommandTarget *>(m_server), storage,
                               static_cast<IQelCommonWatch *>(m_forwarder));
    }
    // Every answer of the symbol server delivered and shown.
    void Settle()
    {
        for (int round = 0; round < 3; ++round) {
            m_symbols->WaitUntilIdle();
            MSG message;
            while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&message);
        }
    }
    // The entries as the window writes them.
    std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        for (HTREEITEM item : tree.Entries())
            lines.emplace_back(static_cast<LPCSTR>(tree.EntryLine(item)));
        return lines;
    }

    CWatchControl tree;

private:
    CComObject<CTestSymbolServer> *m_symbols = nullptr;
    CComObject<CScriptedDebugServer> *m_server = nullptr;
    CComObject<CTreeForwarder> *m_forwarder = nullptr;
    CWnd m_parent;
};

// `lines` without a line that an earlier one already holds: what loading them again
// keeps, since a text already shown is refused.
inline std::vector<std::string> WithoutRepeats(const std::vector<std::string> &lines)
{
    std::vector<std::string> kept;
    for (const std::string &line : lines) {
        bool seen = false;
        for (const std::string &earlier : kept)
            seen = seen || earlier == line;
        if (!seen)
            kept.push_back(line);
    }
    return kept;
}
