// The locals view as the host embeds it: its view-server interface, its registration,
// and the variable code filling its tree through the control.
#include "qellocals.h"
#include "testing/watchtreetest.h"

#include <testing/controlsite.h>
#include <testing/emptyregistry.h>
#include <winhelp.h>

#include <gtest/gtest.h>

namespace {

// An empty message map: the window only gives the control a parent to activate into, at the
// rectangle that SetUp also hands to the site.
class CContainer : public CWindowImpl<CContainer> {
public:
    BEGIN_MSG_MAP(CContainer)
    END_MSG_MAP()
};

// Holds one entry per help request: the topic for a HELP_CONTEXT request and 0 for any other
// command, so a wrong command shows up as a 0 in the expected list.
std::vector<ULONG_PTR> g_helpTopics;

BOOL RecordHelp(HWND, LPCSTR, UINT command, ULONG_PTR data)
{
    g_helpTopics.push_back(command == HELP_CONTEXT ? data : 0);
    // Returning TRUE reports the help request as served, so HelpFunc has no failure to pass on.
    return TRUE;
}

class QelLocalsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Taken before anything is created, so TearDown compares only the BSTRs and SAFEARRAYs
        // made by this test.
        baseline_ = QelGetComAllocCounts();
        ASSERT_EQ(CComObject<CTestSymbolServer>::CreateInstance(&symbols_), S_OK);
        // CreateInstance leaves the count at 0; this AddRef is the fixture's own reference,
        // dropped in TearDown.
        symbols_->AddRef();
        ASSERT_EQ(CComObject<CScriptedDebugServer>::CreateInstance(&server_), S_OK);
        server_->AddRef();
        server_->symbols = static_cast<IQelSymbol *>(symbols_);
        // holdSite_ owns the site's reference, while site_ is a plain pointer into the same object
        // for setting its fields.
        site_ = QelMakeTestSite(holdSite_);
        ASSERT_NE(site_, nullptr);
        RECT rect{0, 0, 300, 200};
        ASSERT_NE(container_.Create(nullptr, rect, "container", WS_POPUP | WS_VISIBLE), nullptr);
        // The window and rectangle are set before SetClientSite and DoVerb, because in-place
        // activation reads them from the site.
        site_->window = container_;
        site_->position = rect;
        ASSERT_EQ(CComObject<CQelLocals>::CreateInstance(&locals_), S_OK);
        // Assigning into the CComPtr takes the reference that keeps the control alive; releasing
        // control_ in TearDown drops it.
        control_ = static_cast<IOleObject *>(locals_);
        ASSERT_EQ(control_->SetClientSite(site_), S_OK);
        // The host may initialise the view before it shows it.
        ASSERT_EQ(locals_->Init(static_cast<IOleCommandTarget *>(server_), nullptr), S_OK);
        ASSERT_EQ(control_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_, 0, container_, nullptr), S_OK);
        // Waits for the symbol requests started by Init and activation, then pumps so their
        // answers reach the tree before the test body runs.
        symbols_->WaitUntilIdle();
        Pump();
    }
    void TearDown() override
    {
        // Cleanup runs before Close and before the site is cleared; tests that already called
        // Cleanup call it a second time here, so a repeated Cleanup must succeed.
        locals_->Cleanup();
        control_->Close(OLECLOSE_NOSAVE);
        control_->SetClientSite(nullptr);
        control_.Release();
        container_.DestroyWindow();
        // Each variable object the scripted server made must be back to a count of 1, meaning the
        // view kept no reference.
        for (auto &variable : server_->made)
            EXPECT_EQ(variable->m_dwRef, 1) << "only the debug server's list holds the object";
        server_->Release();
        symbols_->Release();
        QelComAllocCounts now = QelGetComAllocCounts();
        // A BSTR or SAFEARRAY the view allocated and never freed shows up as a difference from the
        // baseline.
        EXPECT_EQ(now.bstrs, baseline_.bstrs);
        EXPECT_EQ(now.safeArrays, baseline_.safeArrays);
    }

    QelComAllocCounts baseline_{};
    CComObject<CTestSymbolServer> *symbols_ = nullptr;
    CComObject<CScriptedDebugServer> *server_ = nullptr;
    CComPtr<IOleClientSite> holdSite_;
    CQelTestSite *site_ = nullptr;
    CContainer container_;
    CComObject<CQelLocals> *locals_ = nullptr;
    CComPtr<IOleObject> control_;
};

TEST_F(QelLocalsTest, TheViewNamesItselfAndHandsOutItsDebugServerWithAReference)
{
    CComBSTR name, title, error;
    ASSERT_EQ(locals_->GetVersion(&name), S_OK);
    EXPECT_EQ(std::string(CString(name)), "StdQelLocalsWin");
    ASSERT_EQ(locals_->GetTitle(&title), S_OK);
    EXPECT_EQ(std::string(CString(title)), "Standard QEL Locals Window");
    // With no error recorded, S_FALSE is the expected answer, not a failure.
    EXPECT_EQ(locals_->GetErrorInfo(&error), S_FALSE);
    EXPECT_EQ(locals_->GetVersion(nullptr), E_INVALIDARG);
    EXPECT_EQ(locals_->GetDbgServer(nullptr), E_INVALIDARG);
    // GetDbgServer must AddRef what it hands out, so the count is expected one higher and the test
    // releases it at once.
    ULONG before = server_->m_dwRef;
    IUnknown *debugServer = nullptr;
    ASSERT_EQ(locals_->GetDbgServer(&debugServer), S_OK);
    EXPECT_EQ(debugServer, static_cast<IOleCommandTarget *>(server_));
    EXPECT_EQ(server_->m_dwRef, before + 1);
    debugServer->Release();

    // The recorder is set only around the two HelpFunc calls and reset afterwards, so no other
    // test reaches it.
    QelSetHelpViewer(RecordHelp);
    g_helpTopics.clear();
    // The expected list is {8, 12}: the all-ones id arrives as topic 8, while 12 passes through
    // unchanged.
    EXPECT_EQ(locals_->HelpFunc(0xFFFFFFFFu), S_OK);
    EXPECT_EQ(locals_->HelpFunc(12), S_OK);
    QelSetHelpViewer(nullptr);
    EXPECT_EQ(g_helpTopics, (std::vector<ULONG_PTR>{8, 12}));
}

TEST_F(QelLocalsTest, TheVariableCodeFillsTheTreeThroughTheControl)
{
    CLocalsControl &tree = locals_->Tree();
    ASSERT_TRUE(::IsWindow(tree.m_hWnd));
    EXPECT_EQ(tree.GetDlgCtrlID(), 4711);
    ASSERT_NE(tree.GetEmptyRow(), nullptr) << "the function has no locals yet";
    // Activation gives the debug server the tree's window handle, stored as a LONG through
    // INT_PTR, as its refresh target.
    EXPECT_EQ(server_->refreshWindow, static_cast<LONG>(reinterpret_cast<INT_PTR>(tree.m_hWnd)));
    CComQIPtr<IQelCommonWatch> watch(control_);
    ASSERT_NE(watch, nullptr);
    LONG item = 0;
    ASSERT_EQ(watch->InsertItem(nullptr, 5, 1, nullptr, &item), S_OK);
    EXPECT_NE(tree.ItemOfId(item), nullptr);
    // An id that names no item is refused with E_INVALIDARG rather than ignored.
    EXPECT_EQ(watch->SetItemText(item + 77), E_INVALIDARG);
    EXPECT_EQ(watch->DeleteItem(item), S_OK);
    EXPECT_EQ(tree.ItemOfId(item), nullptr);

    // The arrow keys stay with the tree.
    MSG key{};
    key.message = WM_KEYDOWN;
    key.wParam = VK_DOWN;
    HRESULT hr = S_OK;
    // true means the view keeps the key for the tree; Return yields false, so it goes on to the
    // host.
    EXPECT_TRUE(locals_->PreTranslateAccelerator(&key, hr));
    key.wParam = VK_RETURN;
    EXPECT_FALSE(locals_->PreTranslateAccelerator(&key, hr));

    // Cleanup lets the debug server go.
    locals_->Cleanup();
    // Cleanup clears the refresh target to 0; TearDown's later Cleanup then finds nothing left to
    // release.
    EXPECT_EQ(server_->refreshWindow, 0);
}

TEST_F(QelLocalsTest, StoredOptionsComeBackInTheNextViewOfTheSameStorage)
{
    CComPtr<IStorage> storage;
    // A null name makes a temporary compound file, which is gone once the last reference is
    // released.
    ASSERT_EQ(StgCreateDocfile(nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE, 0, &storage), S_OK);
    IUnknown *debugServer = static_cast<IOleCommandTarget *>(server_);
    ASSERT_EQ(locals_->Init(debugServer, storage), S_OK);
    // The arguments are hexadecimal, ASCII and exponential, in the order of the getters checked
    // below: hex off, the other two on.
    locals_->Tree().SetOptions(FALSE, TRUE, TRUE);
    EXPECT_EQ(locals_->StoreSettings(), S_OK);
    locals_->Cleanup();
    // Clearing all three options means the values seen after the second Init can come only from
    // the storage.
    locals_->Tree().SetOptions(FALSE, FALSE, FALSE);
    ASSERT_EQ(locals_->Init(debugServer, storage), S_OK);
    EXPECT_FALSE(locals_->Tree().GetHexadecimal());
    EXPECT_TRUE(locals_->Tree().GetAscii());
    EXPECT_TRUE(locals_->Tree().GetExponential());
    // The second Init starts symbol work again; it is drained here so TearDown does not race it.
    symbols_->WaitUntilIdle();
    Pump();
}

// The default value of a key; "<none>" when the key is not there.
std::string DefaultValue(LPCSTR path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "<none>";
    // The buffer starts as an empty string, and a null value name makes RegQueryValueExA read the
    // key's default value.
    char value[256] = "";
    DWORD size = sizeof value;
    LONG result = RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE *>(value), &size);
    // The key is closed before the result is examined, so it is closed on both the success and the
    // failure path.
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? value : "<none>";
}

// Maps CLSID_QelLocals to CQelLocals, so RegisterServer and UnregisterServer run that class's
// registration and nothing else.
BEGIN_OBJECT_MAP(LocalsMap)
    OBJECT_ENTRY(CLSID_QelLocals, CQelLocals)
END_OBJECT_MAP()

class LocalsRegistration : public EmptyRegistry {
protected:
    void SetUp() override
    {
        // The base class is set up before the module and torn down after it, in reverse order.
        EmptyRegistry::SetUp();
        ASSERT_EQ(module_.Init(LocalsMap, AfxGetInstanceHandle()), S_OK);
    }
    void TearDown() override
    {
        module_.Term();
        EmptyRegistry::TearDown();
    }
    CComModule module_;
};

TEST_F(LocalsRegistration, RegisteringWritesTheLocalsViewServerKeysAndUnregisteringTakesThem)
{
    // One key is named after the view and holds its CLSID; the other sits under a category key, is
    // named by the CLSID and holds the view name.
    const char view[] = "Software\\Tosk\\Qelvane\\Version3\\View Server\\StdQelLocalsWin";
    const char listed[] = "Software\\Tosk\\Qelvane\\Version3\\View Server\\{EF0E9413-D9B2-11D1-BC34-006097125629}\\"
                          "{72611522-B1A9-11D3-BFA2-006097125629}";
    // FALSE registers no type library, only the class and view-server keys.
    ASSERT_EQ(module_.RegisterServer(FALSE), S_OK);
    EXPECT_EQ(DefaultValue(view), "{72611522-B1A9-11D3-BFA2-006097125629}");
    EXPECT_EQ(DefaultValue(listed), "StdQelLocalsWin");
    ASSERT_EQ(module_.UnregisterServer(), S_OK);
    // After unregistering, both keys are expected to be gone, not merely emptied.
    EXPECT_EQ(DefaultValue(view), "<none>");
    EXPECT_EQ(DefaultValue(listed), "<none>");
}

} // namespace
