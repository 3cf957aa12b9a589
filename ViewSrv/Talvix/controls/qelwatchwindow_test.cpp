// The watch view as the host embeds it: its view-server interface and IQelWatch handed to
// its tree.
#include "qelwatchwindow.h"
#include "testing/watchtreetest.h"

#include <debugserver.h>
#include <dialogscript.h>
#include <hostperiodeditor.h>
#include <testing/controlsite.h>
#include <testing/emptyregistry.h>
#include <winhelp.h>

#include <gtest/gtest.h>

namespace {

// The empty message map makes this window a plain parent for in-place activation of the watch
// control.
class CContainer : public CWindowImpl<CContainer> {
public:
    BEGIN_MSG_MAP(CContainer)
    END_MSG_MAP()
};

// Gets one entry per help request, the context topic for HELP_CONTEXT and 0 otherwise.
std::vector<ULONG_PTR> g_helpTopics;

BOOL RecordHelp(HWND, LPCSTR, UINT command, ULONG_PTR data)
{
    // Any command other than HELP_CONTEXT is recorded as 0, so a wrong command breaks the expected
    // list.
    g_helpTopics.push_back(command == HELP_CONTEXT ? data : 0);
    return TRUE;
}

class QelWatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The counts are read before any object exists, so only this test's allocations and frees
        // are compared at the end.
        baseline_ = QelGetComAllocCounts();
        ASSERT_EQ(CComObject<CTestSymbolServer>::CreateInstance(&symbols_), S_OK);
        // This AddRef gives the fixture its own reference on the new symbol server; it is released
        // in TearDown after the view has let go.
        symbols_->AddRef();
        ASSERT_EQ(CComObject<CScriptedDebugServer>::CreateInstance(&server_), S_OK);
        server_->AddRef();
        server_->symbols = static_cast<IQelSymbol *>(symbols_);
        // The site's reference lives in holdSite_; site_ is a plain pointer used to set the window
        // and rectangle.
        site_ = QelMakeTestSite(holdSite_);
        ASSERT_NE(site_, nullptr);
        RECT rect{0, 0, 300, 200};
        ASSERT_NE(container_.Create(nullptr, rect, "container", WS_POPUP | WS_VISIBLE), nullptr);
        site_->window = container_;
        site_->position = rect;
        ASSERT_EQ(CComObject<CQelWatch>::CreateInstance(&watch_), S_OK);
        // The CComPtr takes the reference that keeps the watch control alive until TearDown
        // releases control_.
        control_ = static_cast<IOleObject *>(watch_);
        ASSERT_EQ(control_->SetClientSite(site_), S_OK);
        // The host may initialise the view before it shows it.
        ASSERT_EQ(watch_->Init(static_cast<IOleCommandTarget *>(server_), nullptr), S_OK);
        ASSERT_EQ(control_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_, 0, container_, nullptr), S_OK);
        // Symbol answers started by Init and activation are drained and their messages pumped
        // before each test body runs.
        symbols_->WaitUntilIdle();
        Pump();
    }
    void TearDown() override
    {
        // Tests that already called Cleanup reach it again here, so a second Cleanup must succeed.
        watch_->Cleanup();
        control_->Close(OLECLOSE_NOSAVE);
        control_->SetClientSite(nullptr);
        control_.Release();
        container_.DestroyWindow();
        // A count above 1 on any variable object means the watch view still holds it.
        for (auto &variable : server_->made)
            EXPECT_EQ(variable->m_dwRef, 1) << "only the debug server's list holds the object";
        server_->Release();
        symbols_->Release();
        QelComAllocCounts now = QelGetComAllocCounts();
        EXPECT_EQ(now.bstrs, baseline_.bstrs);
        EXPECT_EQ(now.safeArrays, baseline_.safeArrays);
        // Beyond leaks, a BSTR or SAFEARRAY freed twice raises the invalid-free count above the
        // baseline.
        EXPECT_EQ(now.invalidFrees, baseline_.invalidFrees) << "nothing freed twice";
    }

    QelComAllocCounts baseline_{};
    CComObject<CTestSymbolServer> *symbols_ = nullptr;
    CComObject<CScriptedDebugServer> *server_ = nullptr;
    CComPtr<IOleClientSite> holdSite_;
    CQelTestSite *site_ = nullptr;
    CContainer container_;
    CComObject<CQelWatch> *watch_ = nullptr;
    CComPtr<IOleObject> control_;
};

TEST_F(QelWatchTest, TheViewNamesItselfAndHandsIQelWatchToItsTree)
{
    CComBSTR name, title;
    ASSERT_EQ(watch_->GetVersion(&name), S_OK);
    EXPECT_EQ(std::string(CString(name)), "StdQelWatchWin");
    ASSERT_EQ(watch_->GetTitle(&title), S_OK);
    EXPECT_EQ(std::string(CString(title)), "Standard QEL Watch Window");
    QelSetHelpViewer(RecordHelp);
    g_helpTopics.clear();
    EXPECT_EQ(watch_->HelpFunc(0xFFFFFFFFu), S_OK);
    QelSetHelpViewer(nullptr);
    // The all-ones id is expected to reach the help viewer as topic 5 for this view.
    EXPECT_EQ(g_helpTopics, (std::vector<ULONG_PTR>{5}));

    CComQIPtr<IQelWatch> watch(control_);
    ASSERT_NE(watch, nullptr);
    CComVariant names(static_cast<LONG>(7)), ids(static_cast<LONG>(8));
    // With no watches the call returns S_FALSE and leaves both VARIANTs untouched, still holding 7
    // and 8.
    EXPECT_EQ(watch->Watches(&names, &ids), S_FALSE);
    EXPECT_EQ(V_I4(&names), 7);
    EXPECT_EQ(V_I4(&ids), 8) << "the outputs stay as they were";
    // A null id pointer is refused with E_INVALIDARG even for a valid text.
    EXPECT_EQ(watch->AddWatch(CComBSTR("?(1+2)"), nullptr), E_INVALIDARG);
    LONG id = 0;
    ASSERT_EQ(watch->AddWatch(CComBSTR("?(1+2)"), &id), S_OK);
    EXPECT_NE(watch_->Tree().ItemOfId(id), nullptr);
    LONG again = 5;
    // A text that is already watched gives S_OK with the id set to 0, overwriting the 5 the caller
    // put there.
    EXPECT_EQ(watch->AddWatch(CComBSTR("?(1+2)"), &again), S_OK);
    EXPECT_EQ(again, 0) << "a text already shown";
    EXPECT_EQ(watch->AddWatchSymbol(0, &again), S_OK);
    // A single LONG instead of an array of ids is answered with S_FALSE, not with an error.
    EXPECT_EQ(watch->NewOrder(CComVariant(static_cast<LONG>(3))), S_FALSE) << "no array of ids";
    // An id that names no watch still gives S_OK.
    EXPECT_EQ(watch->ChangeWatch(CComBSTR("?(3)"), 999), S_OK);
    EXPECT_EQ(watch->VarEdChanged(), S_OK);
    watch_->Cleanup();
    EXPECT_EQ(server_->refreshWindow, 0);
}

TEST_F(QelWatchTest, CleanupLetsGoOfEveryVariableObjectAndRefreshEntry)
{
    // Only request 406 whose first argument is "counter *" gets an answer, one variable named
    // "counter"; every other lookup, such as "nosuch", comes back empty.
    symbols_->SetAnswerer([](int code, const std::vector<std::string> &arguments, TestSymbolAnswers &answers) {
        if (code == 406 && !arguments.empty() && arguments[0] == "counter *") {
            VariableTag counter;
            counter.Name = "counter";
            counter.SymbolIndex = 7;
            counter.SymbolID = 1;
            answers.variables.Add(counter);
        }
    });
    CComPtr<IUnknown> hostServer;
    ASSERT_EQ(QelHost::CreateDebugServer(QelHost::ControllerConfig(), &hostServer), S_OK);
    // The cast goes through IQelHostHolder to reach the implementation class and its refresh
    // queue.
    auto *host = static_cast<QelHost::CHostDebugServer *>(static_cast<IQelHostHolder *>(hostServer.p));
    server_->queueHost = hostServer;
    DWORD cookie = 0;
    // The period editor's class object stays registered until CoRevokeClassObject with this cookie
    // near the end.
    ASSERT_EQ(QelHost::RegisterPeriodEditor(&cookie), S_OK);
    QelHost::DialogScript script;
    // The installed script answers the dialogs the watch command opens; it is uninstalled before
    // the test ends.
    script.Install();

    CComQIPtr<IQelWatch> watch(control_);
    LONG symbol = 0, expression = 0, missing = 0;
    ASSERT_EQ(watch->AddWatch(CComBSTR("counter"), &symbol), S_OK);
    ASSERT_EQ(watch->AddWatch(CComBSTR("?(1+2)"), &expression), S_OK);
    ASSERT_EQ(watch->AddWatch(CComBSTR("nosuch"), &missing), S_OK);
    // One pump can start more symbol work, so the test waits and pumps three times before it reads
    // the tree.
    for (int round = 0; round < 3; ++round) {
        symbols_->WaitUntilIdle();
        Pump();
    }
    CWatchControl &tree = watch_->Tree();
    ASSERT_NE(tree.VariableOf(tree.ItemOfId(symbol)), nullptr);
    std::string error;
    // These are the answers for the dialog opened next; on failure, error says why, and the
    // assertion prints it.
    ASSERT_TRUE(script.Queue({"292", "prop:1045=4:50", "prop:1045=5:200", "ok"}, &error)) << error;
    // The period command acts on the context item, so the symbol's row is set before the command
    // is sent.
    tree.SetContextItem(tree.ItemOfId(symbol));
    tree.SendMessage(WM_COMMAND, IDM_WATCH_PERIOD, 0);
    QelHost::HostRefreshQueue &queue = host->VariableServices()->Queue();
    ASSERT_EQ(queue.EntryCount(), 1u);
    // "nosuch" gets no object, so only two were made.
    ASSERT_EQ(server_->made.size(), 2u) << "the symbol's object and the expression's";

    EXPECT_EQ(watch_->Cleanup(), S_OK);
    // Cleanup must also remove the periodic entry the dialog added to the host's queue.
    EXPECT_EQ(queue.EntryCount(), 0u) << "the periodic entry goes with its helper";
    for (auto &variable : server_->made)
        EXPECT_EQ(variable->m_dwRef, 1) << "the window holds no object after Cleanup";
    EXPECT_EQ(server_->refreshWindow, 0);
    EXPECT_TRUE(script.TakeFailures().empty());
    script.Uninstall();
    CoRevokeClassObject(cookie);
    // Dropping the host reference here lets the host server go before the fixture's TearDown
    // releases the scripted server.
    server_->queueHost.Release();
}

} // namespace
