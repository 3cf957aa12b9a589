// Register mode of the selection dialog, over a controller engine's lists as the host's
// controller information hands them out: by handles of the two pseudo register names.
#include "symbolselectdialog.h"

#include "testing/drawnlisttesting.h"
#include "selectdialogresources.h"

#include <allocstats.h>
#include <drawingchecks.h>
#include <testing/symbolservertesting.h>
#include <testing/messagepump.h>

#include <algorithm>
#include <map>

namespace {

// The owner of the lists, as the engine is: it counts the references that handles hold.
struct ListOwner {
    // Goes up on each AddRef and down on each Release. TearDown and the handle test expect it back
    // at 0 once every handle and the dialog have let go.
    int references = 0;
    // Both callbacks get the owner pointer given with each handle, so one ListOwner counts the
    // references taken on both lists.
    static void AddRef(void *self) { ++static_cast<ListOwner *>(self)->references; }
    static void Release(void *self) { --static_cast<ListOwner *>(self)->references; }
};

// Owner of the dialog and target of its posted choices. Each kMessage is recorded as its (wParam,
// lParam) pair and answered with 0; any other message goes to the MFC default, so the window still
// works as a parent.
class ChoiceWindow : public CWnd {
public:
    std::vector<std::pair<WPARAM, LPARAM>> posted;
    static const UINT kMessage = WM_USER + 78;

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

// SetUp builds three blocks and seven registers and publishes each list under a handle. Open then
// builds a controller whose pseudo register names resolve to given handle numbers and shows the
// dialog in register mode. TearDown checks that nothing was left behind.
class SymbolSelectRegistersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The counts are taken before anything is created, so TearDown can compare strings,
        // arrays, windows and GDI objects against them.
        baseline_ = QelGetComAllocCounts();
        windowsAtStart_ = qelwin::WindowCount();
        gdiAtStart_ = QelGdiLiveObjects();
        Block("PORT", "Ports");
        Block("QEL", "the debugger's own");
        Block("ADC", "Converter");
        // Block numbers count from 1 in block order (1 PORT, 2 QEL, 3 ADC), as the expansions in
        // the first test show. Register order fixes the indexes the dialog reports: P0 0,
        // __P0_SHADOW 1, ADCON 2, P1 3, QREG 4, ORPHAN 5, _ 6.
        Register("P0", 1, 0, "Port 0");
        Register("__P0_SHADOW", 1, 0, "");
        Register("ADCON", 3, 0x100, "");
        Register("P1", 1, 0, "Port 1");
        Register("QREG", 2, 0, "");
        Register("ORPHAN", 9, 0, ""); // its block number names no block
        Register("_", 1, 0, "");       // too short to begin with "__"
        // Both handles carry the same owner and callbacks; the handle test expects each
        // registration to hold one reference.
        blockHandle_ = QelRegisterObjectHandle(QEL_HANDLE_SFR_BLOCKS, &blocks_, &owner_, ListOwner::AddRef,
                                               ListOwner::Release);
        registerHandle_ = QelRegisterObjectHandle(QEL_HANDLE_SFR_REGISTERS, &registers_, &owner_,
                                                  ListOwner::AddRef, ListOwner::Release);
        ASSERT_NE(blockHandle_, 0u);
        ASSERT_NE(registerHandle_, 0u);
        ASSERT_TRUE(window_.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    }
    void TearDown() override
    {
        // Destroying the dialog window is what releases its two list references, as the handle
        // test shows, so it must come before the reference check below.
        if (dialog_ != nullptr && dialog_->m_hWnd != nullptr)
            dialog_->DestroyWindow();
        dialog_.reset();
        window_.DestroyWindow();
        // Null if Open stopped before making the symbol server.
        if (symbols_ != nullptr)
            symbols_->Release();
        host_.Release();
        QelWithdrawObjectHandle(blockHandle_);
        QelWithdrawObjectHandle(registerHandle_);
        EXPECT_EQ(owner_.references, 0) << "the dialog gave back every list it held";
        // The tree class's shared drawing resources are freed before the GDI count is compared, so
        // they are not counted as objects left alive.
        DrawnTreeBaseC::DeleteSharedResources();
        EXPECT_EQ(qelwin::WindowCount(), windowsAtStart_);
        EXPECT_EQ(QelGdiLiveObjects(), gdiAtStart_);
        QelComAllocCounts now = QelGetComAllocCounts();
        // These must match the baseline, so a test that builds its own VARIANT, like the
        // chosen-registers one, must clear it itself.
        EXPECT_EQ(now.bstrs, baseline_.bstrs);
        EXPECT_EQ(now.safeArrays, baseline_.safeArrays);
        EXPECT_EQ(now.invalidFrees, baseline_.invalidFrees);
    }

    void Block(const char *name, const char *description)
    {
        _SpecialFunctionRegisterBlockTag block;
        block.Name = name;
        block.Description = description;
        blocks_.Add(block);
    }
    // block is the 1-based block number, and type bits pick the image: 0x100 gives ADCON image 7
    // where type 0 gives 6.
    void Register(const char *name, DWORD block, DWORD type, const char *description)
    {
        _SpecialFunctionRegisterTag entry;
        entry.Name = name;
        entry.Type = type;
        entry.Description = description;
        entry.SFRBlockIndex = block;
        registers_.Add(entry);
    }

    // Opens the dialog in register mode on a controller that answers the two pseudo names
    // with `blocks` and `registers` (0xFFFFFFFF: unknown), and lets its loop become idle.
    void Open(ULONG blocks, ULONG registers, bool post = false, VARIANT *chosen = nullptr)
    {
        QelHost::ControllerConfig config;
        config.wordSize = 16;
        // Each pseudo name's address is a handle number, so passing 0xFFFFFFFF or a handle of the
        // other kind tests a missing or wrong list.
        config.sfrAddresses["_QUICK_HACK_BLOCKS_"] = blocks;
        config.sfrAddresses["_QUICK_HACK_ALL_"] = registers;
        ASSERT_EQ(QelHost::CreateDebugServer(config, &host_), S_OK);
        ASSERT_EQ(CComObject<CTestSymbolServer>::CreateInstance(&symbols_), S_OK);
        // CreateInstance returns the object without a reference; this one is given back in
        // TearDown, or by hand in the last test.
        symbols_->AddRef();
        symbols_->SetHost(host_);
        dialog_ = std::make_unique<CQelSymbolSelectDialog>(&window_);
        dialog_->SetMode(SFR_LISTER);
        if (chosen != nullptr) {
            // names stays VT_EMPTY, so only the chosen register numbers are passed in.
            VARIANT names;
            VariantInit(&names);
            dialog_->SetInitialValues(names, *chosen);
        }
        if (post)
            dialog_->SetPostTarget(window_.m_hWnd, ChoiceWindow::kMessage);
        ASSERT_TRUE(dialog_->CreateRequestClient(static_cast<IQelSymbol *>(symbols_)));
        ASSERT_TRUE(dialog_->Create(IDD_SYMBOL_SELECT, &window_));
        // The tree is reached through its dialog item and cast to the drawn tree class, which the
        // tests then drive directly.
        tree_ = static_cast<DrawnTreeBaseC *>(CWnd::FromHandle(::GetDlgItem(dialog_->m_hWnd, IDC_SELECT_TREE)));
        // Two idle kicks, with counts 0 and 1, and a pumped queue let the dialog finish its
        // idle-time work before the tests read the tree.
        dialog_->SendMessage(WM_KICKIDLE, 0, 0);
        dialog_->SendMessage(WM_KICKIDLE, 0, 1);
        PumpQueue();
    }
    // Searches only the direct children of parent and returns the first exact text match, or
    // nullptr. Registers under a group need that group passed.
    HTREEITEM Find(const char *text, HTREEITEM parent = TVI_ROOT)
    {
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
    int ImageOf(HTREEITEM item)
    {
        TV_ITEM query{};
        query.mask = TVIF_IMAGE;
        query.hItem = item;
        tree_->GetItem(&query);
        return query.iImage;
    }
    // Selects the registers of "All registers" with these texts, and no other item.
    void SelectRegisters(std::vector<std::string> texts)
    {
        // Passing -1 excepts no item, so the caret Open left on "_" does not join the choice.
        tree_->DeselectAllExcept(-1);
        for (const std::string &text : texts) {
            HTREEITEM item = Find(text.c_str(), Find("All registers"));
            // A failed ASSERT here only returns from this helper; the calling test goes on.
            ASSERT_NE(item, nullptr) << text;
            tree_->SelectItem(tree_->FindItemIndex(item), TRUE);
        }
    }

    CArray<_SpecialFunctionRegisterBlockTag, _SpecialFunctionRegisterBlockTag &> blocks_;
    CArray<_SpecialFunctionRegisterTag, _SpecialFunctionRegisterTag &> registers_;
    ListOwner owner_;
    DWORD blockHandle_ = 0, registerHandle_ = 0;
    CComPtr<IUnknown> host_;
    CComObject<CTestSymbolServer> *symbols_ = nullptr;
    ChoiceWindow window_;
    std::unique_ptr<CQelSymbolSelectDialog> dialog_;
    DrawnTreeBaseC *tree_ = nullptr;
    QelComAllocCounts baseline_{};
    size_t windowsAtStart_ = 0;
    int gdiAtStart_ = 0;
};

// QEL is left out of the root but keeps its number, and its QREG still shows under "All
// registers". Names starting with "__" are hidden everywhere, and ORPHAN, whose block does not
// exist, appears only in "All registers".
TEST_F(SymbolSelectRegistersTest, BlocksButTheDebuggersOwnAndAllRegistersButHiddenOnesWithTheirImagesAndTips)
{
    Open(blockHandle_, registerHandle_);
    CWnd *expand = dialog_->GetDlgItem(IDC_SELECT_EXPAND);
    ASSERT_NE(expand, nullptr);
    EXPECT_TRUE((expand->GetStyle() & WS_VISIBLE) != 0 && expand->IsWindowEnabled());
    EXPECT_EQ(dialog_->IsDlgButtonChecked(IDC_SELECT_EXPAND), static_cast<UINT>(BST_CHECKED));

    EXPECT_EQ(Children(TVI_ROOT), (std::vector<std::string>{"ADC", "PORT", "All registers"}))
        << "blocks sorted, no \"QEL\", no \"Sorting ...\"";
    HTREEITEM all = Find("All registers");
    // Under lstrcmpA "_" sorts before the letters, so it comes first and Open leaves the caret on
    // it.
    EXPECT_EQ(Children(all), (std::vector<std::string>{"_", "ADCON", "ORPHAN", "P0", "P1", "QREG"}))
        << "every register but those beginning with \"__\", in lstrcmpA order";
    EXPECT_EQ(std::string(tree_->GetItemText(tree_->GetSelectedItem())), "_") << "the first register is the caret";
    EXPECT_EQ(ImageOf(Find("ADCON", all)), 7) << "type bit 8";
    EXPECT_EQ(ImageOf(Find("P0", all)), 6);
    EXPECT_EQ(ImageOf(all), 5);

    ASSERT_TRUE(tree_->Expand(Find("PORT"), TVE_EXPAND));
    EXPECT_EQ(Children(Find("PORT")), (std::vector<std::string>{"_", "P0", "P1"})) << "block 1's registers";
    ASSERT_TRUE(tree_->Expand(Find("ADC"), TVE_EXPAND));
    // ADC holds block number 3 only because the hidden QEL still counts as 2.
    EXPECT_EQ(Children(Find("ADC")), std::vector<std::string>{"ADCON"}) << "block 3's, counted with \"QEL\"";
    tree_->Expand(Find("ADC"), TVE_COLLAPSE);
    tree_->Expand(Find("ADC"), TVE_EXPAND);
    // Collapsing and expanding again must not insert the children a second time.
    EXPECT_EQ(Children(Find("ADC")), std::vector<std::string>{"ADCON"}) << "filled once";

    EXPECT_EQ(std::string(dialog_->GetItemTipText(Find("P0", all))), "P0\nPort 0");
    EXPECT_EQ(std::string(dialog_->GetItemTipText(Find("ADCON", all))), "ADCON") << "no description";
    EXPECT_EQ(std::string(dialog_->GetItemTipText(Find("PORT"))), "PORT\nPorts");
    EXPECT_EQ(std::string(dialog_->GetItemTipText(all)), "");

    tree_->DeselectAllExcept(-1);
    tree_->Select(Find("P1", all), TVGN_CARET);
    dialog_->SendMessage(WM_COMMAND, IDOK, 0);
    // P1 sits at index 3 of registers_, and that index is what the dialog reports as its
    // parameter.
    EXPECT_EQ(dialog_->GetParameter(), 3u) << "the register's index in the list";
    EXPECT_EQ(std::string(dialog_->GetLabel()), "P1");
    EXPECT_EQ(dialog_->GetAddress(), 0u);
}

TEST_F(SymbolSelectRegistersTest, PostedRegistersCarryTheExpandStateAndAreDrawnBoldFromThenOn)
{
    Open(blockHandle_, registerHandle_, true);
    HTREEITEM all = Find("All registers");
    dialog_->ShowWindow(SW_SHOW);
    COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
    CRect p0;
    tree_->GetItemRect(Find("P0", all), &p0, TRUE);
    // The rectangle is widened by 10 pixels so the extra width of bold glyphs still falls inside
    // the counted area.
    p0.right += 10;
    auto inkOfP0 = [&] {
        // Clearing the selection keeps highlight colours off P0, so its text is drawn in
        // window-text ink and the counts compare like with like.
        tree_->DeselectAllExcept(-1);
        tree_->Invalidate();
        ListShot shot(*tree_);
        EXPECT_EQ(shot.Read(p0, ink), "P0");
        return shot.Count(p0, ink);
    };
    const int plain = inkOfP0();

    SelectRegisters({"P0", "P1", "QREG"});
    dialog_->SendMessage(WM_COMMAND, IDOK, 0);
    PumpQueue();
    ASSERT_EQ(window_.posted.size(), 3u);
    std::vector<LPARAM> indexes;
    for (const auto &posted : window_.posted) {
        EXPECT_EQ(posted.first, 1u) << "Expand checked, more than one register";
        indexes.push_back(posted.second);
    }
    // The test does not fix the posting order, so the indexes are sorted first.
    std::sort(indexes.begin(), indexes.end());
    // P0, P1 and QREG are 0, 3 and 4; QREG is posted although its block is hidden.
    EXPECT_EQ(indexes, (std::vector<LPARAM>{0, 3, 4}));
    EXPECT_TRUE(::IsWindow(dialog_->m_hWnd)) << "posting keeps the dialog open";
    EXPECT_GT(inkOfP0(), plain) << "a posted register is drawn bold";
    EXPECT_TRUE(QelShot(dialog_->m_hWnd, "symbolselectdialog-registers"));

    window_.posted.clear();
    dialog_->CheckDlgButton(IDC_SELECT_EXPAND, BST_UNCHECKED);
    SelectRegisters({"ADCON"});
    dialog_->SendMessage(WM_COMMAND, IDOK, 0);
    PumpQueue();
    ASSERT_EQ(window_.posted.size(), 1u);
    // With Expand cleared and a single register, wParam is 2, and ADCON's index, 2, comes as
    // lParam.
    EXPECT_EQ(window_.posted[0], (std::pair<WPARAM, LPARAM>(2, 2))) << "the only one, Expand cleared";
}

TEST_F(SymbolSelectRegistersTest, TheCallersChosenRegistersAreBoldAndNumbersThatAreNoRegisterAreDropped)
{
    VARIANT chosen;
    VariantInit(&chosen);
    // Three elements with lower bound 0.
    SAFEARRAYBOUND bound{3, 0};
    chosen.vt = VT_ARRAY | VT_I4;
    chosen.parray = SafeArrayCreate(VT_I4, 1, &bound);
    // Only 3 names a register (P1). 99 lies past the seven registers and -1 is negative, so both
    // are dropped without effect.
    LONG values[] = {3, 99, -1};
    for (LONG at = 0; at < 3; ++at)
        SafeArrayPutElement(chosen.parray, &at, &values[at]);
    Open(blockHandle_, registerHandle_, false, &chosen);
    HTREEITEM all = Find("All registers");
    dialog_->ShowWindow(SW_SHOW);
    tree_->DeselectAllExcept(-1);
    CRect p0, p1;
    tree_->GetItemRect(Find("P0", all), &p0, TRUE);
    tree_->GetItemRect(Find("P1", all), &p1, TRUE);
    {
        ListShot shot(*tree_);
        COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
        EXPECT_GT(shot.Count(p1, ink), shot.Count(p0, ink)) << "P1 (3) was chosen, P0 was not";
    }
    LONG at = 0, first = 0;
    SafeArrayGetElement(chosen.parray, &at, &first);
    // The dialog leaves the array unchanged; the test frees it itself, which keeps TearDown's
    // SAFEARRAY and BSTR counts even.
    EXPECT_EQ(first, 3) << "the caller's array is its own";
    VariantClear(&chosen);
}

TEST_F(SymbolSelectRegistersTest, TheListsStayReadableWhileTheDialogHoldsThemThoughTheirHandlesGo)
{
    Open(blockHandle_, registerHandle_);
    // Each registration holds one reference and the dialog one per list, giving 4.
    EXPECT_EQ(owner_.references, 4) << "two handles and the dialog's two references";
    QelWithdrawObjectHandle(blockHandle_);
    QelWithdrawObjectHandle(registerHandle_);
    EXPECT_EQ(owner_.references, 2);
    // The expansion still reads the register list through the dialog's own references after both
    // handles are gone.
    ASSERT_TRUE(tree_->Expand(Find("PORT"), TVE_EXPAND));
    EXPECT_EQ(Children(Find("PORT")), (std::vector<std::string>{"_", "P0", "P1"}));
    dialog_->DestroyWindow();
    EXPECT_EQ(owner_.references, 0) << "let go when the window goes";
}

TEST_F(SymbolSelectRegistersTest, WithoutABlockListOnlySortingShowsAndWithoutRegistersGroupsStayEmpty)
{
    Open(0xFFFFFFFF, registerHandle_);
    EXPECT_EQ(Children(TVI_ROOT), std::vector<std::string>{"Sorting ..."});
    // The first dialog, symbol server and host are taken down by hand, because Open writes fresh
    // ones into the same members and host_ must be empty before CreateDebugServer fills it.
    dialog_->DestroyWindow();
    dialog_.reset();
    symbols_->Release();
    symbols_ = nullptr;
    host_.Release();

    // A handle of the wrong kind is no list either.
    Open(blockHandle_, blockHandle_);
    // The register name resolves to the block list's handle, which is of the wrong kind. The
    // blocks still appear, but "All registers" stays empty and expanding PORT fails.
    EXPECT_EQ(Children(TVI_ROOT), (std::vector<std::string>{"ADC", "PORT", "All registers"}));
    EXPECT_TRUE(Children(Find("All registers")).empty());
    EXPECT_FALSE(tree_->Expand(Find("PORT"), TVE_EXPAND)) << "nothing to insert";
}

} // namespace
