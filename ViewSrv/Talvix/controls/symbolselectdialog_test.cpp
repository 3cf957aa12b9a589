/*
 * Tests drive the symbol selection dialog modelessly against a test symbol server whose answerer
 * copies prepared answers keyed by each call's code. SetUp records counts of COM allocations,
 * windows and GDI objects, and TearDown requires them to return to those values, so every test
 * also checks for leaks. Open creates the dialog with a request client, sends the idle message and
 * pumps until the server is idle, after which Rows, Find and Children read the tree and Choose
 * acts like the OK button. The cases cover code, data and watch modes, posted choices, the host
 * script, enumeration lists, resizing and sub-group texts built from scope texts.
 */
#include "symbolselectdialog.h"

#include "testing/drawnlisttesting.h"
#include "selectdialogresources.h"

#include <allocstats.h>
#include <dialogcontrols.h>
#include <testing/symbolservertesting.h>
#include <testing/messagepump.h>
#include <windowsizing.h>

namespace {

// Builds a variable record from the four fields the dialog reads; every other field keeps its
// default.
VariableTag Variable(const char *name, const char *scope, LONG index, DWORD address)
{
    VariableTag entry;
    entry.Name = name;
    entry.ScopeText = scope;
    entry.SymbolIndex = index;
    entry.AddressValue = address;
    return entry;
}

// Takes the record by value because CArray::Add wants a non-const reference, which a temporary
// from Variable cannot bind to.
void AddVariable(CArray<VariableTag, VariableTag &> &records, VariableTag entry)
{
    records.Add(entry);
}

// The window that receives posted choices, as the caller of a kept-open dialog.
class ChoiceWindow : public CWnd {
public:
    // Holds the wParam and lParam of each kMessage in the order they arrived; every other message
    // goes to CWnd.
    std::vector<std::pair<WPARAM, LPARAM>> posted;
    static const UINT kMessage = WM_USER + 77;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kMessage) {
            posted.emplace_back(wParam, lParam);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class SymbolSelectDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These baselines are taken before the server and owner are created, so TearDown checks
        // that everything the test made has been released.
        baseline_ = QelGetComAllocCounts();
        windowsAtStart_ = qelwin::WindowCount();
        gdiAtStart_ = QelGdiLiveObjects();
        ASSERT_EQ(CComObject<CTestSymbolServer>::CreateInstance(&symbols_), S_OK);
        // CreateInstance returns the object with a zero reference count; this AddRef keeps it
        // alive until the Release in TearDown.
        symbols_->AddRef();
        // Copies the answers stored under the call's code into the reply; for a code without an
        // entry the reply stays empty, which is how tests simulate a program with no symbols of
        // that kind. The call's string arguments are ignored.
        symbols_->SetAnswerer([this](int code, const std::vector<std::string> &, TestSymbolAnswers &answers) {
            auto found = byCode_.find(code);
            if (found == byCode_.end())
                return;
            const TestSymbolAnswers &given = found->second;
            answers.sections.Copy(given.sections);
            answers.functions.Copy(given.functions);
            answers.variables.Copy(given.variables);
            answers.labels.Copy(given.labels);
            answers.varEd.Copy(given.varEd);
        });
        // A hidden popup that owns every dialog and receives its posted choices.
        ASSERT_TRUE(owner_.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    }
    void TearDown() override
    {
        // The window is destroyed while the C++ object still exists, so OnDestroy can release the
        // tree and image list before reset deletes the object.
        if (dialog_ != nullptr && dialog_->m_hWnd != nullptr)
            dialog_->DestroyWindow();
        dialog_.reset();
        owner_.DestroyWindow();
        symbols_->Release();
        // The drawn trees' shared resources are deleted before the GDI count is compared;
        // otherwise they would be counted as live objects.
        DrawnTreeBaseC::DeleteSharedResources();
        EXPECT_EQ(qelwin::WindowCount(), windowsAtStart_);
        EXPECT_EQ(QelGdiLiveObjects(), gdiAtStart_);
        QelComAllocCounts now = QelGetComAllocCounts();
        EXPECT_EQ(now.bstrs, baseline_.bstrs);
        EXPECT_EQ(now.safeArrays, baseline_.safeArrays);
        EXPECT_EQ(now.invalidFrees, baseline_.invalidFrees);
    }

    // Opens the dialog modeless, lets its loop become idle once and waits for the replies.
    void Open(tagSYMBOLBROWSERMODE mode, bool post = false)
    {
        dialog_ = std::make_unique<CQelSymbolSelectDialog>(&owner_);
        dialog_->SetMode(mode);
        if (post)
            dialog_->SetPostTarget(owner_.m_hWnd, ChoiceWindow::kMessage);
        ASSERT_TRUE(dialog_->CreateRequestClient(static_cast<IQelSymbol *>(symbols_)));
        ASSERT_TRUE(dialog_->Create(IDD_SYMBOL_SELECT, &owner_));
        tree_ = static_cast<DrawnTreeBaseC *>(CWnd::FromHandle(::GetDlgItem(dialog_->m_hWnd, IDC_SELECT_TREE)));
        // Before the idle message nothing has been requested, so the placeholder is the only row.
        ASSERT_EQ(Rows(), std::vector<std::string>{"Sorting ..."});
        dialog_->SendMessage(WM_KICKIDLE, 0, 0);
        // A second idle message must not send the requests again, because OnKickIdle starts them
        // once per Create.
        dialog_->SendMessage(WM_KICKIDLE, 0, 1);
        ASSERT_TRUE(QelPumpMessagesUntil([&] { return symbols_->WaitUntilIdle() && symbols_->Outstanding() == 0; }));
        // Replies that reach the dialog as posted messages are handled only once the queue is
        // pumped after the server is idle.
        PumpQueue();
    }
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        for (int row = 0; row < tree_->GetItemCount(); ++row) {
            HTREEITEM item = tree_->GetItemAtIndex(row);
            // Indents two spaces for each level below the root, so a function under its group
            // reads "  f10".
            rows.push_back(std::string(2 * static_cast<size_t>(tree_->GetLevel(item) - 1), ' ') +
                           std::string(tree_->GetItemText(item)));
        }
        return rows;
    }
    HTREEITEM Find(const char *text, HTREEITEM parent = TVI_ROOT)
    {
        // Searches only the direct children of parent and returns the first exact text match, or
        // nullptr.
        for (HTREEITEM item = tree_->GetChildItem(parent); item != nullptr; item = tree_->GetNextSiblingItem(item))
            if (tree_->GetItemText(item) == text)
                return item;
        return nullptr;
    }
    std::vector<std::string> Children(HTREEITEM parent)
    {
        std::vector<std::string> texts;
        for (HTREEITEM item = tree_->GetChildItem(parent); item != nullptr; item = tree_->GetNextSiblingItem(item))
            texts.push_back(std::string(tree_->GetItemText(item)));
        return texts;
    }
    void Choose(HTREEITEM item)
    {
        // Clears the whole selection first, so the chosen item is the only one selected when IDOK
        // arrives.
        tree_->DeselectAllExcept(-1);
        tree_->Select(item, TVGN_CARET);
        dialog_->SendMessage(WM_COMMAND, IDOK, 0);
    }
    void DataAnswers()
    {
        TestSymbolAnswers &statics = byCode_[403];
        // The scope texts mix backslash and slash forms of the same file, and "calls" appears in
        // two function scopes, so the sub-group and sorting tests see both shapes.
        AddVariable(statics.variables, Variable("counter", "'src\\main.c'", 1, 0x100));
        AddVariable(statics.variables, Variable("calls", "'src/main.c' {init}", 2, 0x104));
        AddVariable(statics.variables, Variable("calls", "'src/main.c' {run}", 3, 0x108));
        AddVariable(statics.variables, Variable("limit", "'src\\main.c'", 4, 0x10C));
        TestSymbolAnswers &globals = byCode_[401];
        for (const char *name : {"b", "B", "a", "b"})
            AddVariable(globals.variables, Variable(name, "", 10 + static_cast<LONG>(globals.variables.GetSize()), 0x200));
        LabelTag label;
        label.Name = "_data_start";
        byCode_[701].labels.Add(label);
    }

    CComObject<CTestSymbolServer> *symbols_ = nullptr;
    // Prepared answers by call code; a test fills it before Open.
    std::map<int, TestSymbolAnswers> byCode_;
    ChoiceWindow owner_;
    std::unique_ptr<CQelSymbolSelectDialog> dialog_;
    DrawnTreeBaseC *tree_ = nullptr;
    QelComAllocCounts baseline_{};
    size_t windowsAtStart_ = 0;
    size_t gdiAtStart_ = 0;
};

TEST_F(SymbolSelectDialogTest, CodeModeOpensTheFunctionsAndGivesTheChosenAddressLengthAndName)
{
    SectionTag section;
    section.Name = ".text";
    section.Length = 0x400;
    byCode_[0].sections.Add(section);
    FunctionTag function;
    for (const char *name : {"main", "f2", "f10"}) {
        function.Name = name;
        // Addresses step by 0x10 in insertion order: main gets 0x1000, f2 0x1010 and f10 0x1020,
        // although the tree lists them as f10, f2, main.
        function.AddressValue = 0x1000 + static_cast<DWORD>(byCode_[200].functions.GetSize()) * 0x10;
        function.Length = 8;
        byCode_[200].functions.Add(function);
    }
    Open(CODE_LABEL);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Sections (with length)", "Functions (with length)", "  f10", "  f2",
                                                "  main", "Other Code Labels"}));
    EXPECT_EQ(std::string(tree_->GetItemText(tree_->GetSelectedItem())), "f10") << "the first function is the caret";
    // Expand returns FALSE when the group receives no children, which is the case when the
    // code-label reply is empty.
    EXPECT_FALSE(tree_->Expand(Find("Other Code Labels"), TVE_EXPAND)) << "no code labels came";

    Choose(Find("main", Find("Functions (with length)")));
    EXPECT_EQ(dialog_->GetAddress(), 0x1000u);
    EXPECT_EQ(dialog_->GetParameter(), 8u) << "the length";
    EXPECT_EQ(std::string(dialog_->GetLabel()), "main");
}

TEST_F(SymbolSelectDialogTest, SectionsWithoutFunctionsStillOfferAFunctionsGroupThatExpandsToNothing)
{
    SectionTag section;
    section.Name = ".data";
    byCode_[0].sections.Add(section);
    Open(CODE_LABEL);
    HTREEITEM functions = Find("Functions (with length)");
    ASSERT_NE(functions, nullptr);
    // The section has no length and no functions were answered, yet the functions group is still
    // shown and has nothing to open.
    EXPECT_FALSE(tree_->Expand(functions, TVE_EXPAND)) << "nothing to insert";
    EXPECT_TRUE(Children(functions).empty());
    EXPECT_TRUE(tree_->Expand(Find("Sections (with length)"), TVE_EXPAND));
    EXPECT_EQ(Children(Find("Sections (with length)")), std::vector<std::string>{".data"});
}

TEST_F(SymbolSelectDialogTest, DataModeGroupsGlobalsStaticsAndLabelsInTheirOrder)
{
    DataAnswers();
    Open(DATA_LABEL);
    std::vector<std::string> roots = Children(TVI_ROOT);
    EXPECT_EQ(roots, (std::vector<std::string>{"Global Variables", "Static Variables (at file level)",
                                               "Static Variables (at function level)", "Static Variables (all)",
                                               "All Globals/Statics", "Other Data Labels"}));
    HTREEITEM all = Find("All Globals/Statics");
    EXPECT_EQ(Children(all), (std::vector<std::string>{"a", "b", "b", "B", "calls", "calls", "counter", "limit"}))
        << "every static and global in lstrcmpA order, no data label";
    // Equal names keep the order of the list: the first "b" is the global with index 10.
    HTREEITEM firstB = tree_->GetNextSiblingItem(tree_->GetChildItem(all));
    Choose(firstB);
    // A global has an empty scope, so its label is the name followed by a blank.
    EXPECT_EQ(std::string(dialog_->GetLabel()), "b ");

    // Dropping the dialog and opening a new one starts again with every group unfilled.
    dialog_ = nullptr;
    Open(DATA_LABEL);
    HTREEITEM globals = Find("Global Variables");
    tree_->Expand(globals, TVE_EXPAND);
    EXPECT_EQ(Children(globals), (std::vector<std::string>{"a", "b", "b", "B"}));
    tree_->Expand(globals, TVE_COLLAPSE);
    tree_->Expand(globals, TVE_EXPAND);
    EXPECT_EQ(Children(globals).size(), 4u) << "a group is filled once";

    HTREEITEM functionLevel = Find("Static Variables (at function level)");
    tree_->Expand(functionLevel, TVE_EXPAND);
    EXPECT_EQ(Children(functionLevel),
              (std::vector<std::string>{"init 'src/main.c' ", "run 'src/main.c' "}));
    HTREEITEM fileLevel = Find("Static Variables (at file level)");
    tree_->Expand(fileLevel, TVE_EXPAND);
    // Both statics share one file under two spellings of its scope, "'src\main.c'", and end up in
    // a single sub-group.
    ASSERT_EQ(Children(fileLevel), std::vector<std::string>{"main.c 'src\\main.c'"}) << "one file, one sub-group";
    EXPECT_EQ(Children(tree_->GetChildItem(fileLevel)), (std::vector<std::string>{"counter", "limit"}));

    HTREEITEM labels = Find("Other Data Labels");
    tree_->Expand(labels, TVE_EXPAND);
    Choose(tree_->GetChildItem(labels));
    EXPECT_EQ(std::string(dialog_->GetLabel()), "_data_start") << "a data label's name alone";
}

// The variable editor shows its own variables (kind 16, by symbol index): the global
// groups leave them out while it is on; the statics' groups keep every static.
TEST_F(SymbolSelectDialogTest, VariablesThatTheVarEdShowsAreLeftOutOfTheGlobalGroupsWhileItIsOn)
{
    DataAnswers();
    VarEdTag shown;
    shown.Kind = 16;
    // Data is matched against symbol indices: 11 is "B" from DataAnswers, 2 is the init "calls"
    // and 12 is "a".
    shown.Data = 11; // the global "B"
    byCode_[900].varEd.Add(shown);
    shown.Data = 2; // the static "calls" of init
    byCode_[900].varEd.Add(shown);
    VarEdTag other;
    other.Kind = 15;
    other.Data = 12; // the global "a", of another kind
    byCode_[900].varEd.Add(other);
    symbols_->SetVarEdState(true);
    Open(WATCH_BROWSER);
    HCURSOR before = GetCursor();
    HTREEITEM globals = Find("Global Variables");
    tree_->Expand(globals, TVE_EXPAND);
    // Filling a group may show a wait cursor; the cursor must be back to its earlier state once
    // Expand returns.
    EXPECT_EQ(GetCursor(), before) << "the wait cursor goes with the filling";
    EXPECT_EQ(Children(globals), (std::vector<std::string>{"a", "b", "b"}));
    // Only "B" is missing: "a" has a different kind, and the static "calls" with index 2 stays
    // because statics are never filtered.
    EXPECT_EQ(Children(Find("All Globals/Statics")), (std::vector<std::string>{"a", "b", "b", "calls", "counter", "limit"}));
    HTREEITEM statics = Find("Static Variables (all)");
    tree_->Expand(statics, TVE_EXPAND);
    EXPECT_EQ(Children(statics), (std::vector<std::string>{"calls", "calls", "counter", "limit"}));
    auto asked = [&] {
        std::vector<std::string> calls = symbols_->Calls();
        return std::count_if(calls.begin(), calls.end(),
                             [](const std::string &call) { return call.rfind("VarEdVariables()", 0) == 0; });
    };
    EXPECT_EQ(asked(), 1);

    dialog_ = nullptr;
    symbols_->SetVarEdState(false);
    Open(WATCH_BROWSER);
    EXPECT_EQ(asked(), 1) << "not asked while the variable editor is off";
    EXPECT_EQ(Children(Find("All Globals/Statics")).size(), 8u);
}

TEST_F(SymbolSelectDialogTest, WithAMessageIdAChoiceIsPostedAndTheDialogStaysOpen)
{
    DataAnswers();
    Open(WATCH_BROWSER, true);
    // Watch mode leaves out the data label group, so only the five variable groups are roots.
    EXPECT_EQ(Children(TVI_ROOT).size(), 5u) << "no data labels in watch mode";
    HTREEITEM all = Find("All Globals/Statics");
    Choose(Find("limit", all));
    PumpQueue();
    EXPECT_TRUE(::IsWindow(dialog_->m_hWnd));
    ASSERT_EQ(owner_.posted.size(), 1u);
    // The post carries 0 and the chosen symbol's index; "limit" was given index 4 in DataAnswers.
    EXPECT_EQ(owner_.posted[0], (std::pair<WPARAM, LPARAM>(0, 4))) << "the symbol index";
    EXPECT_EQ(std::string(dialog_->GetLabel()), "limit 'src\\main.c'");
    // Choosing a group row neither posts nor closes the dialog.
    Choose(all);
    PumpQueue();
    EXPECT_TRUE(::IsWindow(dialog_->m_hWnd)) << "a group is no choice: nothing happens";
    EXPECT_EQ(owner_.posted.size(), 1u);
}

// The host's dialog script plays the user on the tree by what its rows show: it expands,
// selects, adds to the selection, chooses with a double click and presses keys, and the
// dialog's record lists the rows as they stand.
TEST_F(SymbolSelectDialogTest, TheHostsScriptDrivesTheTreeByTheRowsItShows)
{
    DataAnswers();
    Open(WATCH_BROWSER, true);
    HWND dialog = dialog_->m_hWnd;
    dialog_->ShowWindow(SW_SHOW);
    // Each action must both parse as a host control action and succeed on the dialog; a failure
    // reports the error text returned.
    auto act = [&](const std::string &action) {
        std::string error;
        EXPECT_TRUE(QelHost::IsControlAction(action)) << action;
        EXPECT_TRUE(QelHost::DoControlAction(dialog, action, &error)) << error;
    };
    auto selected = [&] {
        std::vector<std::string> texts;
        for (int row = 0; row < tree_->GetItemCount(); ++row)
            if (tree_->IsSelected(row))
                texts.push_back(std::string(tree_->GetItemText(tree_->GetItemAtIndex(row))));
        return texts;
    };
    act("expand:1040=All Globals/Statics");
    EXPECT_EQ(Children(Find("All Globals/Statics")).size(), 8u);
    act("select:1040=All Globals/Statics>limit");
    EXPECT_EQ(selected(), std::vector<std::string>{"limit"});
    // Ctrl held: in a tree that takes several, the row joins the selection.
    tree_->SetMultipleSelection(TRUE);
    // The leading "+" adds the row to the existing selection instead of replacing it, which only
    // works once the tree allows more than one selected row.
    act("select:1040=+All Globals/Statics>a");
    EXPECT_EQ(selected(), (std::vector<std::string>{"a", "limit"}));
    act("dblclick:1040=All Globals/Statics>counter");
    PumpQueue();
    ASSERT_EQ(owner_.posted.size(), 1u);
    // A double click chooses the row and posts its index; "counter" was given index 1.
    EXPECT_EQ(owner_.posted[0], (std::pair<WPARAM, LPARAM>(0, 1))) << "the symbol index of counter";
    act("key:1040=HOME");
    EXPECT_EQ(selected(), std::vector<std::string>{"Global Variables"});
    tree_->SetMultipleSelection(FALSE);
    // Each line gives the row's level, a button mark that the rows here show as "+", "-" or ".",
    // and the row's text; only the all group is expanded.
    EXPECT_EQ(QelHost::DrawnTreeLines(dialog),
              (std::vector<std::string>{"\ttree\t1040",
                                        "\t\trow\t1\t+\tGlobal Variables\t\t-",
                                        "\t\trow\t1\t+\tStatic Variables (at file level)\t\t-",
                                        "\t\trow\t1\t+\tStatic Variables (at function level)\t\t-",
                                        "\t\trow\t1\t+\tStatic Variables (all)\t\t-",
                                        "\t\trow\t1\t-\tAll Globals/Statics\t\t-",
                                        "\t\trow\t2\t.\ta\t\t-",
                                        "\t\trow\t2\t.\tb\t\t-",
                                        "\t\trow\t2\t.\tb\t\t-",
                                        "\t\trow\t2\t.\tB\t\t-",
                                        "\t\trow\t2\t.\tcalls\t\t-",
                                        "\t\trow\t2\t.\tcalls\t\t-",
                                        "\t\trow\t2\t.\tcounter\t\t-",
                                        "\t\trow\t2\t.\tlimit\t\t-"}));
    EXPECT_TRUE(QelShot(dialog, "symbolselectdialog-data"));
    std::string error;
    EXPECT_FALSE(QelHost::IsControlAction("select:1040=+"));
    EXPECT_FALSE(QelHost::IsControlAction("key:1040=NOKEY"));
    // "a" is a leaf, so expanding it fails and the error names both the action and the row.
    EXPECT_FALSE(QelHost::DoControlAction(dialog, "expand:1040=All Globals/Statics>a", &error));
    EXPECT_EQ(error, "expand:1040=All Globals/Statics>a: the row All Globals/Statics>a has no button");
}

TEST_F(SymbolSelectDialogTest, TheEnumerationListSelectsTheLastSetValueAndLeavesTheCallersArrays)
{
    SAFEARRAY *names = SafeArrayCreateVector(VT_BSTR, 0, 4);
    const char16_t *texts[4] = {u"RED", u"GREEN", u"BLUE", u"WHITE"};
    for (LONG at = 0; at < 4; ++at) {
        BSTR text = SysAllocString(texts[at]);
        // SafeArrayPutElement stores its own copy of a BSTR, so the local string is freed right
        // away.
        SafeArrayPutElement(names, &at, text);
        SysFreeString(text);
    }
    // One value short: the missing one counts as 0.
    SAFEARRAY *values = SafeArrayCreateVector(VT_I4, 0, 3);
    for (LONG at = 0; at < 3; ++at) {
        // The values are 0, 1 and 0, so GREEN is the only name with a non-zero value; WHITE has no
        // value at all.
        LONG value = at % 2;
        SafeArrayPutElement(values, &at, &value);
    }
    VARIANT vNames, vValues;
    vNames.vt = VT_ARRAY | VT_BSTR;
    vNames.parray = names;
    vValues.vt = VT_ARRAY | VT_I4;
    vValues.parray = values;
    dialog_ = std::make_unique<CQelSymbolSelectDialog>(&owner_);
    dialog_->SetMode(ENUMERATION_LISTER);
    dialog_->SetInitialValues(vNames, vValues);
    // The client is not needed for enumeration, which StartRequests builds without it.
    ASSERT_TRUE(dialog_->CreateRequestClient(static_cast<IQelSymbol *>(symbols_)));
    ASSERT_TRUE(dialog_->Create(IDD_SYMBOL_SELECT, &owner_));
    tree_ = static_cast<DrawnTreeBaseC *>(CWnd::FromHandle(::GetDlgItem(dialog_->m_hWnd, IDC_SELECT_TREE)));
    dialog_->SendMessage(WM_KICKIDLE, 0, 0);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"RED", "GREEN", "BLUE", "WHITE"}));
    EXPECT_EQ(std::string(tree_->GetItemText(tree_->GetSelectedItem())), "GREEN");
    dialog_->SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(dialog_->GetParameter(), 1u);
    EXPECT_EQ(std::string(dialog_->GetLabel()), "GREEN");
    // Destroying the dialog frees only its copies; the original arrays still hold their elements
    // and are destroyed by the test.
    dialog_.reset();
    LONG at = 3;
    BSTR kept = nullptr;
    EXPECT_EQ(SafeArrayGetElement(names, &at, &kept), S_OK) << "the caller's array is intact";
    // SafeArrayGetElement returns a new copy of the BSTR, which the test must free.
    EXPECT_EQ(std::u16string(kept), u"WHITE");
    SysFreeString(kept);
    SafeArrayDestroy(names);
    SafeArrayDestroy(values);
}

// Arrays of two dimensions cannot be read by one index: no list, nothing read past them.
TEST_F(SymbolSelectDialogTest, AnEnumerationOfTwoDimensionalArraysListsNothing)
{
    SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
    VARIANT names, values;
    names.vt = VT_ARRAY | VT_BSTR;
    names.parray = SafeArrayCreate(VT_BSTR, 2, bounds);
    values.vt = VT_ARRAY | VT_I4;
    values.parray = SafeArrayCreate(VT_I4, 2, bounds);
    dialog_ = std::make_unique<CQelSymbolSelectDialog>(&owner_);
    dialog_->SetMode(ENUMERATION_LISTER);
    dialog_->SetInitialValues(names, values);
    // No request client is created, since enumeration mode never asks the server.
    ASSERT_TRUE(dialog_->Create(IDD_SYMBOL_SELECT, &owner_));
    tree_ = static_cast<DrawnTreeBaseC *>(CWnd::FromHandle(::GetDlgItem(dialog_->m_hWnd, IDC_SELECT_TREE)));
    dialog_->SendMessage(WM_KICKIDLE, 0, 0);
    EXPECT_EQ(Rows(), std::vector<std::string>{"Sorting ..."});
    dialog_.reset();
    // VariantClear destroys the arrays the test created, after the dialog has freed its copies.
    VariantClear(&names);
    VariantClear(&values);
}

TEST_F(SymbolSelectDialogTest, ALongNameShowsItsEndAndTheDialogIsDrawnAsTheUserSeesIt)
{
    AddVariable(byCode_[401].variables, Variable("a_rather_long_global_name", "", 1, 0x10));
    Open(WATCH_BROWSER);
    NMTVDISPINFOA info{};
    info.hdr.hwndFrom = tree_->m_hWnd;
    info.hdr.idFrom = IDC_SELECT_TREE;
    info.hdr.code = TVN_GETDISPINFOA;
    char text[6];
    info.item.mask = TVIF_TEXT | TVIF_IMAGE;
    info.item.pszText = text;
    // A six-byte buffer takes five characters plus the terminator; the text shown is the last five
    // of "a_rather_long_global_name".
    info.item.cchTextMax = sizeof text;
    info.item.lParam = 0;
    dialog_->SendMessage(WM_NOTIFY, IDC_SELECT_TREE, reinterpret_cast<LPARAM>(&info));
    EXPECT_STREQ(text, "_name");
    EXPECT_EQ(info.item.iImage, 1) << "a variable's image";

    dialog_->ShowWindow(SW_SHOW);
    QelPaintPending();
    EXPECT_TRUE(QelShot(dialog_->m_hWnd, "symbolselectdialog-long-name"));
    ListShot rows(*tree_);
    CRect client;
    tree_->GetClientRect(&client);
    // Reads the text drawn in the tree's client area in the window text colour, so the check
    // covers the painted pixels and not just the item data.
    EXPECT_NE(rows.Read(client, GetSysColor(COLOR_WINDOWTEXT)).find("All Globals/Statics"), std::string::npos);
}

// A program without variables gives the data groups no member, so no group opens: the
// user still sees the groups take the place of "Sorting ..." as the replies come, without
// a key pressed or a window moved over the dialog.
TEST_F(SymbolSelectDialogTest, WithoutVariablesTheShownDialogShowsItsGroupsAsTheRepliesCome)
{
    for (tagSYMBOLBROWSERMODE mode : {WATCH_BROWSER, DATA_LABEL}) {
        SCOPED_TRACE(mode);
        dialog_ = std::make_unique<CQelSymbolSelectDialog>(&owner_);
        dialog_->SetMode(mode);
        ASSERT_TRUE(dialog_->CreateRequestClient(static_cast<IQelSymbol *>(symbols_)));
        ASSERT_TRUE(dialog_->Create(IDD_SYMBOL_SELECT, &owner_));
        tree_ = static_cast<DrawnTreeBaseC *>(CWnd::FromHandle(::GetDlgItem(dialog_->m_hWnd, IDC_SELECT_TREE)));
        dialog_->ShowWindow(SW_SHOW);
        auto shown = [&] {
            // Reads each row's label area in the ink it is drawn with, highlight text for a
            // selected row, then the whole client area as the last line.
            ListShot shot(*tree_);
            std::vector<std::string> lines;
            for (int row = 0; row < tree_->GetItemCount(); ++row) {
                CRect label;
                tree_->GetItemRect(tree_->GetItemAtIndex(row), &label, TRUE);
                COLORREF ink = GetSysColor(tree_->IsSelected(row) ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
                lines.push_back(shot.Read(label, ink));
            }
            CRect client;
            tree_->GetClientRect(&client);
            lines.push_back(shot.Read(client, GetSysColor(COLOR_WINDOWTEXT)));
            return lines;
        };
        ASSERT_EQ(shown().front(), "Sorting ...");
        dialog_->SendMessage(WM_KICKIDLE, 0, 0);
        ASSERT_TRUE(QelPumpMessagesUntil([&] { return symbols_->WaitUntilIdle() && symbols_->Outstanding() == 0; }));
        PumpQueue();
        std::vector<std::string> groups = {"Global Variables", "Static Variables (at file level)",
                                           "Static Variables (at function level)", "Static Variables (all)",
                                           "All Globals/Statics"};
        if (mode == DATA_LABEL)
            groups.push_back("Other Data Labels");
        std::vector<std::string> lines = shown();
        std::string everything = lines.back();
        lines.pop_back();
        EXPECT_EQ(lines, groups) << "each row shows its group";
        // Checks the painted client area, so a placeholder that was removed from the tree but is
        // still on screen would fail.
        EXPECT_EQ(everything.find("Sorting"), std::string::npos) << everything;
        EXPECT_TRUE(QelShot(dialog_->m_hWnd, mode == WATCH_BROWSER ? "symbolselectdialog-without-variables-watch"
                                                                  : "symbolselectdialog-without-variables-data"));
        // Destroyed within the loop so the second mode starts in a fresh window; TearDown then
        // handles only the last object.
        dialog_->DestroyWindow();
    }
}

// The margins of the tree to the dialog's edges and the buttons' places on either side of
// the centre line stay as they were laid out, whatever size the user gives the dialog.
TEST_F(SymbolSelectDialogTest, TheTreeAndButtonsFollowTheDialogsSize)
{
    Open(CODE_LABEL);
    PumpQueue();
    auto rectOf = [&](int id) {
        CRect rect;
        ::GetWindowRect(::GetDlgItem(dialog_->m_hWnd, id), &rect);
        CPoint a = rect.TopLeft(), b = rect.BottomRight();
        dialog_->ScreenToClient(&a);
        dialog_->ScreenToClient(&b);
        return CRect(a, b);
    };
    CRect client;
    dialog_->GetClientRect(&client);
    CRect tree = rectOf(IDC_SELECT_TREE), close = rectOf(IDCANCEL);
    CRect window;
    dialog_->GetWindowRect(&window);
    // Grows the window by 101 by 60 pixels; the assertion below confirms the client area grew by
    // the same width.
    dialog_->MoveWindow(window.left, window.top, window.Width() + 101, window.Height() + 60);
    PumpQueue();
    CRect grown;
    dialog_->GetClientRect(&grown);
    ASSERT_EQ(grown.Width(), client.Width() + 101);
    CRect tree2 = rectOf(IDC_SELECT_TREE), select2 = rectOf(IDOK), close2 = rectOf(IDCANCEL);
    EXPECT_EQ(tree2.TopLeft(), tree.TopLeft());
    EXPECT_EQ(grown.right - tree2.right, client.right - tree.right);
    EXPECT_EQ(grown.bottom - tree2.bottom, client.bottom - tree.bottom);
    EXPECT_EQ(close2.Size(), close.Size());
    EXPECT_EQ(select2.Size(), close.Size());
    EXPECT_EQ(grown.bottom - close2.top, client.bottom - close.top);
    EXPECT_EQ(select2.top, close2.top);
    // Half of the close button's distance from the centre line: with a client 200 wide and
    // close.left at 110 the offset is 5, and after growing to 301 the close button starts at 155
    // while OK ends at 145.
    int offset = (close.left - client.Width() / 2) / 2;
    EXPECT_EQ(close2.left, grown.Width() / 2 + offset);
    EXPECT_EQ(select2.right, grown.Width() / 2 - offset);

    RECT dragged{100, 100, 110, 105};
    // Dragging the left edge to a 10-by-5 rectangle is raised to the minimum size, three close
    // buttons wide and eight tall, by moving the right and bottom edges.
    dialog_->SendMessage(WM_SIZING, WMSZ_LEFT, reinterpret_cast<LPARAM>(&dragged));
    EXPECT_EQ(dragged.left, 100) << "the dragged left edge stays; the right one gives way";
    EXPECT_EQ(dragged.top, 100);
    EXPECT_EQ(dragged.right, 100 + 3 * close.Width());
    EXPECT_EQ(dragged.bottom, 100 + 8 * close.Height());
    RECT roomy{0, 0, 500, 600};
    // A rectangle already larger than the minimum is left unchanged.
    dialog_->SendMessage(WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&roomy));
    EXPECT_EQ(roomy.right, 500);
    EXPECT_EQ(roomy.bottom, 600);
}

TEST(SymbolSelectSubGroups, TextsFromScopeTextsOfEveryShape)
{
    EXPECT_EQ(std::string(CQelSymbolSelectDialog::SubGroupText("'src/main.c' {init}", true)), "init 'src/main.c' ");
    // Without the function flag the text is cut at the quotes, so the part before the brace,
    // closing quote and blank included, becomes the name.
    EXPECT_EQ(std::string(CQelSymbolSelectDialog::SubGroupText("'src/main.c' {init}", false)), "main.c' 'src/main.c' ")
        << "the blank before the brace stays in the part before it";
    EXPECT_EQ(std::string(CQelSymbolSelectDialog::SubGroupText("'util.c'", false)), "util.c");
    EXPECT_EQ(std::string(CQelSymbolSelectDialog::SubGroupText("", false)), "");
    // Inputs shorter than a quoted name, or with an empty or unclosed brace, give an empty text
    // rather than reading past the string.
    EXPECT_EQ(std::string(CQelSymbolSelectDialog::SubGroupText("x", false)), "") << "too short for two quotes";
    EXPECT_EQ(std::string(CQelSymbolSelectDialog::SubGroupText("{", true)), "");
    EXPECT_EQ(std::string(CQelSymbolSelectDialog::SubGroupText("{}", true)), "");
}

} // namespace
