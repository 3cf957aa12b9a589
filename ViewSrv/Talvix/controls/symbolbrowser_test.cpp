/*
 * Tests the symbol browser COM object by driving its modal dialog through a test dialog handler
 * instead of a user. SetUp builds a symbol server double that answers one function and one
 * variable, creates the browser, and gives it that server and a visible parent window. Each test
 * sets a mode, queues one action with WhenReady, calls DoModal, and then checks the returned
 * HRESULT and the chosen address, parameter and label. TearDown compares window, GDI, BSTR and
 * safe-array counts with those taken first in SetUp. A second fixture registers and unregisters
 * the class and reads back its registry keys.
 */
#include "symbolbrowser.h"

#include "drawntreebase.h"
#include "selectdialogresources.h"

#include <allocstats.h>
#include <registry.h>
#include <dialogs.h>
#include <testing/emptyregistry.h>
#include <windowtable.h>
#include <testing/symbolservertesting.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

class SymbolBrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Counts are taken before anything is created, so TearDown's comparisons catch only what
        // the test itself leaves behind.
        baseline_ = QelGetComAllocCounts();
        windowsAtStart_ = qelwin::WindowCount();
        gdiAtStart_ = QelGdiLiveObjects();
        // CComObject::CreateInstance hands back an object with no references; the AddRef below
        // keeps it alive until TearDown's Release.
        ASSERT_EQ(CComObject<CTestSymbolServer>::CreateInstance(&symbols_), S_OK);
        symbols_->AddRef();
        // The selection test expects this function's address 0x2000 and its length 12 back as
        // address and parameter.
        FunctionTag function;
        function.Name = "main";
        function.AddressValue = 0x2000;
        function.Length = 12;
        symbols_->Answers().functions.Add(function);
        // SymbolIndex 9 is what the posting test expects as the lParam of each posted choice.
        VariableTag variable;
        variable.Name = "limit";
        variable.SymbolIndex = 9;
        variable.AddressValue = 0x3000;
        symbols_->Answers().variables.Add(variable);
        ASSERT_EQ(CComObject<CQelSymbolBrowser>::CreateInstance(&object_), S_OK);
        // browser_ holds the fixture's reference; object_ is only a typed view of the same object.
        browser_ = object_;
        ASSERT_TRUE(parent_.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300,
                                     nullptr, nullptr));
        // The handle goes through INT_PTR so that it can be passed as the LONG the interface
        // takes.
        browser_->put_DebugServer(static_cast<IQelSymbol *>(symbols_));
        browser_->put_ParentWindow(static_cast<LONG>(reinterpret_cast<INT_PTR>(parent_.m_hWnd)));
    }
    void TearDown() override
    {
        // The handler points at this fixture, so it is cleared before anything else goes.
        QelSetDialogHandler(nullptr, nullptr);
        parent_.DestroyWindow();
        browser_.Release();
        symbols_->Release();
        // Shared tree resources are deleted here, or they would still count as live GDI objects in
        // the check below.
        DrawnTreeBaseC::DeleteSharedResources();
        EXPECT_EQ(qelwin::WindowCount(), windowsAtStart_) << "every window is destroyed";
        EXPECT_EQ(QelGdiLiveObjects(), gdiAtStart_) << "every font, bitmap and image list is deleted";
        QelComAllocCounts now = QelGetComAllocCounts();
        EXPECT_EQ(now.bstrs, baseline_.bstrs);
        EXPECT_EQ(now.safeArrays, baseline_.safeArrays);
        EXPECT_EQ(now.invalidFrees, baseline_.invalidFrees);
    }

    // The open dialog once its tree shows more than "Sorting ...", else NULL.
    HWND ReadyDialog()
    {
        // get_DialogWindow answers something other than S_OK when no dialog is open (E_FAIL after
        // a close, as the first test shows).
        LONG window = 0;
        if (browser_->get_DialogWindow(&window) != S_OK)
            return nullptr;
        HWND dialog = reinterpret_cast<HWND>(static_cast<INT_PTR>(window));
        auto *tree = static_cast<DrawnTreeBaseC *>(CWnd::FromHandle(::GetDlgItem(dialog, IDC_SELECT_TREE)));
        // "Sorting ..." is the placeholder item shown while replies are still arriving, so a tree
        // showing it is not yet ready.
        if (tree == nullptr || tree->GetItemCount() == 0 ||
            std::string(tree->GetItemText(tree->GetItemAtIndex(0))) == "Sorting ...")
            return nullptr;
        // Kept so that the action can read and change the tree's selection.
        tree_ = tree;
        return dialog;
    }
    // The user of the modal loop: once the tree is filled, `act` on the dialog, once.
    void WhenReady(std::function<void(HWND)> act)
    {
        act_ = std::move(act);
        QelSetDialogHandler(
            [](void *context, HWND, LPCSTR) -> int {
                // The context is the fixture, passed as `this` below.
                auto *self = static_cast<SymbolBrowserTest *>(context);
                HWND dialog = self->ReadyDialog();
                if (dialog == nullptr) {
                    // The replies come from the server's thread: wait for them, then look again.
                    self->symbols_->WaitUntilIdle();
                    Sleep(2);
                    return QEL_DIALOG_AGAIN;
                }
                if (self->act_) {
                    // The action is moved out and act_ emptied before it runs, so even a call back
                    // into the handler during the action cannot run it a second time.
                    auto act = std::move(self->act_);
                    self->act_ = nullptr;
                    act(dialog);
                    return QEL_DIALOG_AGAIN;
                }
                // After the action has run, QEL_DIALOG_DONE tells the loop this handler has
                // nothing more to do.
                return QEL_DIALOG_DONE;
            },
            this);
    }
    std::string Label()
    {
        BSTR label = nullptr;
        // get_Label allocates the BSTR; it is freed below so TearDown's BSTR count stays at its
        // baseline.
        browser_->get_Label(&label);
        std::string text = static_cast<LPCSTR>(CString(label));
        SysFreeString(label);
        return text;
    }

    CComObject<CTestSymbolServer> *symbols_ = nullptr;
    CComObject<CQelSymbolBrowser> *object_ = nullptr;
    CComPtr<IQelSymbolBrowser> browser_;
    CWnd parent_;
    std::function<void(HWND)> act_;
    DrawnTreeBaseC *tree_ = nullptr;
    QelComAllocCounts baseline_{};
    size_t windowsAtStart_ = 0;
    size_t gdiAtStart_ = 0;
};

TEST_F(SymbolBrowserTest, CloseAnswersSFalseAndNoChoice)
{
    // The address is preset to 5 so that the check below proves the failed get_Address clears it
    // to 0.
    browser_->Mode(CODE_LABEL);
    WhenReady([](HWND dialog) { ::SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_EQ(browser_->DoModal(), S_FALSE);
    LONG address = 5;
    EXPECT_EQ(browser_->get_Address(&address), S_FALSE);
    EXPECT_EQ(address, 0);
    LONG window = 0;
    // Once DoModal has returned the dialog window is gone and can no longer be asked for.
    EXPECT_EQ(browser_->get_DialogWindow(&window), E_FAIL) << "the dialog is gone";
}

TEST_F(SymbolBrowserTest, SelectingAFunctionGivesItsAddressLengthAndName)
{
    browser_->Mode(CODE_LABEL);
    WhenReady([this](HWND dialog) {
        char title[64];
        ::GetWindowTextA(dialog, title, sizeof title);
        EXPECT_STREQ(title, "Select Code Label");
        // The only function, "main", is selected when the dialog opens, so OK with no click
        // chooses it.
        EXPECT_EQ(std::string(tree_->GetItemText(tree_->GetSelectedItem())), "main");
        ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(browser_->DoModal(), S_OK);
    LONG address = 0, parameter = 0;
    EXPECT_EQ(browser_->get_Address(&address), S_OK);
    EXPECT_EQ(browser_->get_Parameter(&parameter), S_OK);
    EXPECT_EQ(address, 0x2000);
    // For a function the parameter is its length, 12.
    EXPECT_EQ(parameter, 12);
    EXPECT_EQ(Label(), "main");
}

TEST_F(SymbolBrowserTest, AbortWhileOpenEndsDoModalWithEFail)
{
    browser_->Mode(DATA_LABEL);
    // Switching to ABORT while the loop runs ends the dialog, and DoModal then fails rather than
    // reporting a cancel.
    WhenReady([this](HWND) { browser_->Mode(ABORT); });
    EXPECT_EQ(browser_->DoModal(), E_FAIL);
    LONG parameter = 1;
    EXPECT_EQ(browser_->get_Parameter(&parameter), S_FALSE);
}

// What the caller's handlers may do while the dialog runs its loop: ask for a second
// dialog, which is refused while the first stays, and let go of the browser, which
// lives until its DoModal has returned.
TEST_F(SymbolBrowserTest, ADoModalInsideTheOpenDialogFailsAndTheBrowserMayBeLetGoMeanwhile)
{
    browser_->Mode(CODE_LABEL);
    WhenReady([this](HWND dialog) {
        EXPECT_EQ(browser_->DoModal(), E_FAIL);
        EXPECT_TRUE(::IsWindow(dialog));
        ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(browser_->DoModal(), S_OK);
    EXPECT_EQ(Label(), "main");
    WhenReady([this](HWND dialog) {
        // This action drops the fixture's own reference while the dialog is still open.
        browser_.Release();
        ::SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    // A raw copy is taken first because the action empties browser_ before DoModal returns.
    IQelSymbolBrowser *held = browser_;
    EXPECT_EQ(held->DoModal(), S_FALSE);
}

TEST_F(SymbolBrowserTest, PostingKeepsTheDialogOpenUntilClosed)
{
    const UINT kChoice = WM_USER + 5;
    // In WATCH_BROWSER mode OK becomes "&Add" and sends each choice to the parent as a posted
    // message, leaving the dialog open.
    browser_->Mode(WATCH_BROWSER);
    browser_->put_MessageID(kChoice);
    std::vector<LPARAM> posted;
    WhenReady([&](HWND dialog) {
        char text[16];
        ::GetWindowTextA(::GetDlgItem(dialog, IDOK), text, sizeof text);
        EXPECT_STREQ(text, "&Add");
        HTREEITEM all = tree_->GetRootItem();
        // The variable sits under the "All Globals/Statics" group, so the walk finds that root
        // item before selecting its first child, "limit".
        while (all != nullptr && tree_->GetItemText(all) != "All Globals/Statics")
            all = tree_->GetNextSiblingItem(all);
        // Any earlier selection is cleared first, so OK acts on the variable alone.
        tree_->DeselectAllExcept(-1);
        tree_->Select(tree_->GetChildItem(all), TVGN_CARET);
        ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
        ::SendMessage(dialog, WM_COMMAND, IDOK, 0);
        MSG message;
        // The posted choices wait in this thread's queue; removing them here gathers their lParams
        // before the dialog is cancelled.
        while (::PeekMessageA(&message, parent_.m_hWnd, kChoice, kChoice, PM_REMOVE))
            posted.push_back(message.lParam);
        EXPECT_TRUE(::IsWindow(dialog)) << "still open";
        ::SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(browser_->DoModal(), S_FALSE);
    // Two presses of OK give two posts, each carrying SymbolIndex 9.
    EXPECT_EQ(posted, (std::vector<LPARAM>{9, 9})) << "each choice posts the symbol index";
}

// The enumeration list selects the last value set: with 0, 1, 0, 1 the fourth.
TEST_F(SymbolBrowserTest, TheCallersArraysStayIntactAndAKeptBrowserRunsAgain)
{
    SAFEARRAY *names = SafeArrayCreateVector(VT_BSTR, 0, 4);
    const char16_t *texts[4] = {u"OFF", u"ON", u"IDLE", u"RUN"};
    for (LONG at = 0; at < 4; ++at) {
        BSTR text = SysAllocString(texts[at]);
        SafeArrayPutElement(names, &at, text);
        // SafeArrayPutElement stores its own copy of the BSTR, so the local string is freed at
        // once.
        SysFreeString(text);
    }
    SAFEARRAY *values = SafeArrayCreateVector(VT_I4, 0, 4);
    for (LONG at = 0; at < 4; ++at) {
        // The values run 0, 1, 0, 1, so RUN at position 3 is the last entry holding 1.
        LONG value = at % 2;
        SafeArrayPutElement(values, &at, &value);
    }
    VARIANT vNames, vValues;
    vNames.vt = VT_ARRAY | VT_BSTR;
    vNames.parray = names;
    vValues.vt = VT_ARRAY | VT_I4;
    vValues.parray = values;
    browser_->Mode(ENUMERATION_LISTER);
    EXPECT_EQ(browser_->InitialValues(vNames, vValues), S_OK);
    // Two rounds show that one browser can run DoModal again on the same initial values.
    for (int round = 0; round < 2; ++round) {
        WhenReady([](HWND dialog) { ::SendMessage(dialog, WM_COMMAND, IDOK, 0); });
        EXPECT_EQ(browser_->DoModal(), S_OK) << "round " << round;
        LONG parameter = 0;
        browser_->get_Parameter(&parameter);
        // The parameter is the position 3, not the value 1 stored there.
        EXPECT_EQ(parameter, 3);
        EXPECT_EQ(Label(), "RUN");
    }
    LONG at = 3;
    BSTR kept = nullptr;
    // Reading RUN back after both rounds shows that the browser left the caller's array and its
    // strings alone; the copy returned here is freed below.
    ASSERT_EQ(SafeArrayGetElement(names, &at, &kept), S_OK);
    EXPECT_EQ(std::u16string(kept), u"RUN");
    SysFreeString(kept);
    SafeArrayDestroy(names);
    SafeArrayDestroy(values);
}

// An object of the host's that answers no symbol queries.
class NoSymbols final : public IUnknown {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void **object) override
    {
        *object = iid == IID_IUnknown ? static_cast<IUnknown *>(this) : nullptr;
        return *object != nullptr ? S_OK : E_NOINTERFACE;
    }
    // Fixed reference counts keep this stack object from ever deleting itself.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
};

TEST_F(SymbolBrowserTest, WithoutADebugServerThatAnswersSymbolsNothingIsShownAndDoModalFails)
{
    size_t windows = qelwin::WindowCount();
    bool shown = false;
    QelSetDialogHandler(
        [](void *context, HWND, LPCSTR) -> int {
            *static_cast<bool *>(context) = true;
            return QEL_DIALOG_DONE;
        },
        &shown);
    // With no debug server there is nothing to ask for symbols, so no dialog is made.
    browser_->put_DebugServer(nullptr);
    EXPECT_EQ(browser_->DoModal(), E_FAIL);
    NoSymbols host;
    browser_->put_DebugServer(&host);
    EXPECT_EQ(browser_->DoModal(), E_FAIL) << "no request client can be made on it";
    EXPECT_FALSE(shown);
    // No window was created and left behind by either failed DoModal.
    EXPECT_EQ(qelwin::WindowCount(), windows);
}

// The module map that RegisterServer below walks to write the class's keys.
BEGIN_OBJECT_MAP(BrowserMap)
    OBJECT_ENTRY(CLSID_QelSymbolBrowser, CQelSymbolBrowser)
END_OBJECT_MAP()

class SymbolBrowserRegistration : public EmptyRegistry {};

// What a key holds as its default value (or the value `name`): "<none>" without the key,
// "<key>" for a key without the value.
std::string RegistryText(const char *path, const char *name = nullptr)
{
    HKEY key = nullptr;
    // Both lookups are made under HKEY_CLASSES_ROOT.
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "<none>";
    char text[256] = {};
    DWORD size = sizeof text;
    // A null name reads the key's default value; a value that is missing or fails to read gives
    // "<key>".
    LONG read = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE *>(text), &size);
    RegCloseKey(key);
    return read == ERROR_SUCCESS ? text : "<key>";
}

// Callers find the browser by its ProgIDs, and its class key says it is programmable and
// names its type library.
TEST_F(SymbolBrowserRegistration, ScriptRegistersTheApartmentClassInTheLibrary)
{
    CComModule module;
    ASSERT_EQ(module.Init(BrowserMap, AfxGetInstanceHandle()), S_OK);
    // FALSE registers without the type library.
    ASSERT_EQ(module.RegisterServer(FALSE), S_OK);
    const char kClass[] = "CLSID\\{7BE169D0-4418-4FFD-BC71-BF90B413BCB4}";
    const std::string key(kClass);
    EXPECT_EQ(RegistryText(kClass), "SymbolBrowser Class");
    EXPECT_EQ(RegistryText((key + "\\InprocServer32").c_str(), "ThreadingModel"), "Apartment");
    EXPECT_EQ(RegistryText((key + "\\ProgID").c_str()), "QelSymbolBrowser.SymbolBrowser.1");
    EXPECT_EQ(RegistryText((key + "\\VersionIndependentProgID").c_str()), "QelSymbolBrowser.SymbolBrowser");
    EXPECT_EQ(RegistryText((key + "\\Programmable").c_str()), "<key>");
    EXPECT_EQ(RegistryText((key + "\\TypeLib").c_str()), "{8EE933DC-0041-459F-8985-1C53FB3D925B}");
    EXPECT_EQ(RegistryText("QelSymbolBrowser.SymbolBrowser"), "SymbolBrowser Class");
    EXPECT_EQ(RegistryText("QelSymbolBrowser.SymbolBrowser\\CurVer"), "QelSymbolBrowser.SymbolBrowser.1");
    EXPECT_EQ(RegistryText("QelSymbolBrowser.SymbolBrowser.1"), "SymbolBrowser Class");
    // Both the versioned and the version-independent ProgID must resolve to the same CLSID.
    for (const char16_t *progId : {u"QelSymbolBrowser.SymbolBrowser", u"QelSymbolBrowser.SymbolBrowser.1"}) {
        CLSID clsid{};
        EXPECT_EQ(CLSIDFromProgID(progId, &clsid), S_OK);
        EXPECT_TRUE(IsEqualGUID(clsid, CLSID_QelSymbolBrowser));
    }
    EXPECT_EQ(module.UnregisterServer(FALSE), S_OK);
    // Unregistering removes the class key and the versioned ProgID together.
    EXPECT_EQ(RegistryText(kClass), "<none>");
    EXPECT_EQ(RegistryText("QelSymbolBrowser.SymbolBrowser.1"), "<none>");
    module.Term();
}

} // namespace
