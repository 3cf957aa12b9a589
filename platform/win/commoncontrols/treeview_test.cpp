// The tree view: its hierarchy and order, texts asked of the parent, deletion as the
// parent hears of it, the layout that clicks and rectangles use, the tip; and popup menus
// answered by the menu handler.
#include "windows.h"
#include "testing/controlcapture.h"
#include "testing/drawingfixture.h"
#include "scrollbar.h"
#include "userinput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The parent: texts of callback items by lParam, and what it was told.
struct Parent {
    // Insert fills this for each callback item with "item" and its lParam; ParentProc answers
    // TVN_GETDISPINFOA and TVN_GETINFOTIPA from it by the item's lParam.
    std::map<LPARAM, std::string> texts;
    // The lParam of each TVN_DELETEITEMA in the order the notices came, so the deletion test can
    // check that children come first.
    std::vector<LPARAM> deleted;
    // Every WM_NOTIFY code in order, handled or not; tests clear it before an action and then
    // count one code.
    std::vector<UINT> codes;
    // Counts TVN_GETDISPINFOA; the sort test zeroes it after inserting so only the sort's requests
    // are counted.
    int textRequests = 0;
    HWND tree = nullptr;
    // When set, each deletion notice tries to delete this item from inside the notice.
    HTREEITEM deleteDuringNotice = nullptr;
    // Starts TRUE and is overwritten by every nested TVM_DELETEITEM, so FALSE at the end means the
    // last nested attempt was refused.
    BOOL reentrantDelete = TRUE;
};
// ParentProc is a plain window procedure with no data of its own, so each fixture points this at
// its Parent in SetUp and clears it in TearDown.
Parent *g_parent = nullptr;

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages other than notices, and notices arriving while no fixture is set, go to the default
    // procedure.
    if (message != WM_NOTIFY || g_parent == nullptr)
        return DefWindowProcA(window, message, wParam, lParam);
    auto *header = reinterpret_cast<NMHDR *>(lParam);
    // Recorded before the code is looked at, so codes also holds notices that are not answered
    // below.
    g_parent->codes.push_back(header->code);
    if (header->code == TVN_GETDISPINFOA) {
        auto *info = reinterpret_cast<NMTVDISPINFOA *>(lParam);
        g_parent->textRequests++;
        // lstrcpynA writes at most cchTextMax - 1 characters plus the terminator, so the answer
        // always fits the tree's buffer.
        lstrcpynA(info->item.pszText, g_parent->texts[info->item.lParam].c_str(), info->item.cchTextMax);
    } else if (header->code == TVN_DELETEITEMA) {
        auto *info = reinterpret_cast<NMTREEVIEWA *>(lParam);
        g_parent->deleted.push_back(info->itemOld.lParam);
        TVITEMA item{};
        item.mask = TVIF_PARAM;
        item.hItem = info->itemOld.hItem;
        // The tree must still know the item while it tells of its deletion; a failed read here
        // fails the test from inside the notice.
        EXPECT_TRUE(SendMessageA(header->hwndFrom, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)))
            << "an item is readable while its deletion is told";
        // Nested deletion: the header says nothing is deleted while a deletion is being told, so
        // this is expected to return FALSE.
        if (g_parent->deleteDuringNotice != nullptr)
            g_parent->reentrantDelete = static_cast<BOOL>(SendMessageA(
                header->hwndFrom, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(g_parent->deleteDuringNotice)));
    } else if (header->code == TVN_GETINFOTIPA) {
        auto *tip = reinterpret_cast<NMTVGETINFOTIPA *>(lParam);
        // The tip is "tip " plus the item's text; lParam 9 gives "tip item9", nine characters,
        // which QelTreeTipText later returns.
        lstrcpynA(tip->pszText, ("tip " + g_parent->texts[tip->lParam]).c_str(), tip->cchTextMax);
    }
    // Every notice is answered 0; for NM_DBLCLK that lets the tree go on and toggle the item.
    return 0;
}

class TreeViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = ParentProc;
        windowClass.lpszClassName = "TreeViewTestParent";
        // The return value is not checked; each SetUp registers the same class name.
        RegisterClassA(&windowClass);
        // Set before the windows are created so that any notice sent during creation already
        // reaches parent_.
        g_parent = &parent_;
        // This parent is not shown (no WS_VISIBLE); these tests drive the tree by messages only.
        parentWindow_ = CreateWindowExA(0, "TreeViewTestParent", "", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr,
                                        nullptr, nullptr);
        // TVS_INFOTIP makes mouse moves ask for tips; TVS_LINESATROOT gives root items the button
        // that the click at (5,5) opens.
        tree_ = CreateWindowExA(0, WC_TREEVIEWA, "", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT |
                                TVS_INFOTIP, 0, 0, 300, 300, parentWindow_, reinterpret_cast<HMENU>(4711), nullptr,
                                nullptr);
        ASSERT_NE(tree_, nullptr);
        parent_.tree = tree_;
    }
    void TearDown() override
    {
        // Destroying the parent takes the tree child with it.
        DestroyWindow(parentWindow_);
        // Cleared only after the windows are gone, so notices sent while they are destroyed still
        // reach parent_.
        g_parent = nullptr;
    }

    // By default the item's text is a callback; its answer "item<param>" is stored before the
    // insertion so it exists when the tree first asks. Returns the new handle or NULL.
    HTREEITEM Insert(HTREEITEM under, HTREEITEM after, LPARAM param, LPCSTR text = LPSTR_TEXTCALLBACKA)
    {
        TVINSERTSTRUCTA insert{};
        insert.hParent = under;
        insert.hInsertAfter = after;
        insert.item.mask = TVIF_TEXT | TVIF_PARAM;
        // TVITEMA holds a non-const pointer; the tree only reads the text when inserting.
        insert.item.pszText = const_cast<LPSTR>(text);
        insert.item.lParam = param;
        // A pointer comparison with the sentinel, not a string comparison.
        if (text == LPSTR_TEXTCALLBACKA)
            parent_.texts[param] = "item" + std::to_string(param);
        return reinterpret_cast<HTREEITEM>(SendMessageA(tree_, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    }
    // The item defaults to NULL for relations such as TVGN_CARET and TVGN_ROOT that do not start
    // from an item.
    HTREEITEM Next(UINT relation, HTREEITEM item = nullptr)
    {
        return reinterpret_cast<HTREEITEM>(
            SendMessageA(tree_, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
    }
    std::string Text(HTREEITEM item, int size = 64)
    {
        // Zero-filled, so the buffer is a terminated string even if nothing is written into it.
        std::vector<char> buffer(size, '\0');
        TVITEMA read{};
        read.mask = TVIF_TEXT;
        read.hItem = item;
        read.pszText = buffer.data();
        read.cchTextMax = size;
        if (!SendMessageA(tree_, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&read)))
            return "<none>";
        return buffer.data();
    }
    // The texts of the children of `under`, in order.
    std::string Children(HTREEITEM under = TVI_ROOT)
    {
        std::string texts;
        // TVGN_CHILD of TVI_ROOT gives the first root item; the walk ends when TVGN_NEXT answers
        // NULL.
        for (HTREEITEM item = Next(TVGN_CHILD, under); item != nullptr; item = Next(TVGN_NEXT, item))
            texts += (texts.empty() ? "" : ",") + Text(item);
        return texts;
    }
    bool LabelRect(HTREEITEM item, RECT &rect)
    {
        // TVM_GETITEMRECT reads the handle from the first bytes of the RECT and overwrites them
        // with the rectangle on success.
        std::memcpy(&rect, &item, sizeof item); // the item in, as TVM_GETITEMRECT takes it
        return SendMessageA(tree_, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect)) != 0;
    }
    LRESULT Mouse(UINT message, int x, int y)
    {
        // MAKELPARAM puts x in the low word and y in the high word, in client coordinates; wParam
        // 0 means no keys are held.
        return SendMessageA(tree_, message, 0, MAKELPARAM(x, y));
    }

    Parent parent_;
    HWND parentWindow_ = nullptr;
    HWND tree_ = nullptr;
};

TEST_F(TreeViewTest, InsertsAtTheFirstLastSortedPlaceOrAfterASibling)
{
    // Trace: b; a first gives a,b; d last gives a,b,d; c after b gives a,b,c,d; TVI_SORT then
    // places C2.
    HTREEITEM b = Insert(TVI_ROOT, TVI_LAST, 0, "b");
    Insert(TVI_ROOT, TVI_FIRST, 0, "a");
    Insert(TVI_ROOT, TVI_LAST, 0, "d");
    Insert(TVI_ROOT, b, 0, "c");
    // The expected a,b,c,C2,d shows that the comparison ignores case: a byte comparison would put
    // "C2" before "a".
    Insert(TVI_ROOT, TVI_SORT, 0, "C2");
    EXPECT_EQ(Children(), "a,b,c,C2,d");
    // 0x999 is no handle of this tree, so the insertion fails and adds nothing.
    EXPECT_EQ(Insert(TVI_ROOT, reinterpret_cast<HTREEITEM>(0x999), 0, "x"), nullptr) << "no such sibling";
    HTREEITEM child = Insert(b, TVI_LAST, 0, "under b");
    // child's parent is b, so it cannot be a place among the root items.
    EXPECT_EQ(Insert(TVI_ROOT, child, 0, "x"), nullptr) << "a sibling of another parent";
    EXPECT_EQ(Next(TVGN_PARENT, child), b);
    EXPECT_EQ(Next(TVGN_PARENT, b), nullptr);
    // Six: the five root items and child; the failed insertions count for nothing.
    EXPECT_EQ(SendMessageA(tree_, TVM_GETCOUNT, 0, 0), 6);
    EXPECT_EQ(Text(child, 4), "und") << "cut to the buffer";
}

TEST_F(TreeViewTest, CallbackTextsAreAskedForAndSortedAskingEachOnce)
{
    HTREEITEM group = Insert(TVI_ROOT, TVI_LAST, 0, "group");
    for (LPARAM i = 1; i <= 40; ++i)
        Insert(group, TVI_LAST, 41 - i);
    parent_.textRequests = 0;
    EXPECT_TRUE(SendMessageA(tree_, TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(group)));
    // Forty requests for forty children: each text is asked for once, not once per comparison.
    EXPECT_EQ(parent_.textRequests, 40);
    HTREEITEM first = Next(TVGN_CHILD, group);
    EXPECT_EQ(Text(first), "item1");
    // Texts compare as strings, so "item10" follows "item1" and comes before "item2".
    EXPECT_EQ(Text(Next(TVGN_NEXT, first)), "item10");
    parent_.texts[1] = "zzz";
    // The sort does not keep the texts it was given; each later read asks the parent again.
    EXPECT_EQ(Text(first), "zzz") << "asked again each time";
}

TEST_F(TreeViewTest, DeletionTellsTheParentChildrenFirstAndForgetsTheHandles)
{
    // The tree built here is top(1) with middle(2) holding 3, then 4, and beside top another root
    // item, other(5).
    HTREEITEM top = Insert(TVI_ROOT, TVI_LAST, 1);
    HTREEITEM middle = Insert(top, TVI_LAST, 2);
    Insert(middle, TVI_LAST, 3);
    Insert(top, TVI_LAST, 4);
    HTREEITEM other = Insert(TVI_ROOT, TVI_LAST, 5);
    // Every notice of top's deletion will also try to delete other.
    parent_.deleteDuringNotice = other;
    EXPECT_TRUE(SendMessageA(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(top)));
    // Depth first, children before parents: 3 before its parent 2, then 4, then top itself.
    EXPECT_EQ(parent_.deleted, (std::vector<LPARAM>{3, 2, 4, 1}));
    EXPECT_FALSE(parent_.reentrantDelete) << "no deletion inside a deletion";
    EXPECT_EQ(Text(middle), "<none>");
    EXPECT_FALSE(SendMessageA(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(top)));
    // Only other is left: the nested deletions were refused.
    EXPECT_EQ(SendMessageA(tree_, TVM_GETCOUNT, 0, 0), 1);
    // Cleared so the deletions at the end do not try again.
    parent_.deleteDuringNotice = nullptr;
    HTREEITEM again = Insert(TVI_ROOT, TVI_LAST, 6);
    EXPECT_NE(again, top) << "handles are not used again";
    parent_.deleted.clear();
    // Only the tree is destroyed, so the parent, with g_parent still set, hears of the two items
    // left.
    DestroyWindow(tree_);
    EXPECT_EQ(parent_.deleted, (std::vector<LPARAM>{5, 6})) << "the window's items go with it";
}

TEST_F(TreeViewTest, RowsRectanglesHitTestsAndClicksFollowTheLayout)
{
    HTREEITEM group = Insert(TVI_ROOT, TVI_LAST, 0, "Group");
    HTREEITEM leaf = Insert(group, TVI_LAST, 7);
    HTREEITEM second = Insert(TVI_ROOT, TVI_LAST, 0, "Second");
    RECT rect{};
    // leaf is under a collapsed group and so has no row.
    EXPECT_FALSE(LabelRect(leaf, rect)) << "collapsed";

    // A click on the group's button opens it; the leaf shows in the second row.
    EXPECT_EQ(Mouse(WM_LBUTTONDOWN, 5, 5), 0);
    ASSERT_TRUE(LabelRect(leaf, rect));
    // Rows are 16 pixels high, so the second row starts at 16.
    EXPECT_EQ(rect.top, 16);
    // This tree has no image list, so the label of a level-1 item starts where its image would, at
    // 19 * (1 + 1) = 38.
    EXPECT_EQ(rect.left, 38);
    // "item7" is five characters of a 6-pixel font, plus 2 pixels on each side.
    EXPECT_EQ(rect.right, 38 + 6 * 5 + 4);
    TVHITTESTINFO hit{};
    // y 40 falls in the third row (32 to 48), Second's; x 40 lies on its label, which runs from 19
    // to 19 + 36 + 4 = 59.
    hit.pt = POINT{40, 40};
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageA(tree_, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))),
              second);
    EXPECT_EQ(hit.flags, static_cast<UINT>(TVHT_ONITEMLABEL));
    // The three rows end at 48, so y 100 is below every row but still inside the 300-pixel client
    // area.
    hit.pt = POINT{40, 100};
    EXPECT_EQ(SendMessageA(tree_, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 0);
    EXPECT_EQ(hit.flags, static_cast<UINT>(TVHT_BELOW));

    // A click on a label selects; a right click tells NM_RCLICK; a double click toggles.
    Mouse(WM_LBUTTONDOWN, 45, 20);
    EXPECT_EQ(Next(TVGN_CARET), leaf);
    parent_.codes.clear();
    Mouse(WM_RBUTTONDOWN, 45, 20);
    EXPECT_EQ(std::count(parent_.codes.begin(), parent_.codes.end(), NM_RCLICK), 1);
    // (25, 5) is on Group's label; the parent answers NM_DBLCLK with 0, so the open group closes.
    Mouse(WM_LBUTTONDBLCLK, 25, 5);
    TVITEMA state{};
    state.mask = TVIF_STATE;
    state.hItem = group;
    state.stateMask = TVIS_EXPANDED;
    SendMessageA(tree_, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&state));
    // Read under stateMask TVIS_EXPANDED, so 0 means collapsed.
    EXPECT_EQ(state.state, 0u);
    // With Group collapsed, leaf is hidden and the next visible item is Second.
    EXPECT_EQ(Next(TVGN_NEXTVISIBLE, group), second);
}

TEST_F(TreeViewTest, TheTipIsAskedForOnceWhenTheMouseComesOverAnItem)
{
    Insert(TVI_ROOT, TVI_LAST, 9);
    char tip[32] = "";
    // The first move over the item, with the item's text "item9", asks for its tip.
    Mouse(WM_MOUSEMOVE, 25, 5);
    parent_.codes.clear();
    Mouse(WM_MOUSEMOVE, 30, 6);
    // The mouse is still over the same item, so no new request is made.
    EXPECT_EQ(std::count(parent_.codes.begin(), parent_.codes.end(), TVN_GETINFOTIPA), 0) << "the same item";
    EXPECT_EQ(QelTreeTipText(tree_, tip, sizeof tip), 9);
    EXPECT_STREQ(tip, "tip item9");
    Mouse(WM_MOUSEMOVE, 30, 100);
    // Over no item the tip is emptied and the count written is 0.
    EXPECT_EQ(QelTreeTipText(tree_, tip, sizeof tip), 0);
    // The parent window is not a tree of this class.
    EXPECT_EQ(QelTreeTipText(parentWindow_, tip, sizeof tip), -1);
}

// How the tree paints with the explorer's styles (buttons, lines, lines at the root) in a
// shown 200x100 pop-up: rows of 16 pixels (the 6x13 font and its 3 pixels, the 16-pixel
// images); at level L the button's centre at 19 L + 9 and row middle, the image at
// 19 (L + 1), the label 16 further with its text 2 pixels in.
class TreeViewPaintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = ParentProc;
        windowClass.lpszClassName = "TreeViewPaintParent";
        RegisterClassA(&windowClass);
        g_parent = &parent_;
        // Shown, so the tree paints into its 200x100 client area and can be captured.
        parentWindow_ = CreateWindowExA(0, "TreeViewPaintParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                        nullptr, nullptr, nullptr);
        tree_ = CreateWindowExA(0, WC_TREEVIEWA, "", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES |
                                TVS_LINESATROOT, 0, 0, 200, 100, parentWindow_, reinterpret_cast<HMENU>(4711),
                                nullptr, nullptr);
        images_ = ImageList_Create(16, 16, ILC_COLOR32, 2, 0);
        HDC screen = GetDC(parentWindow_);
        // Image 0 is the normal one and image 1 the selected one; they differ in red only, so a
        // pixel tells which was drawn.
        for (COLORREF color : {RGB(0x10, 0xA0, 0xB0), RGB(0x20, 0xA0, 0xB0)}) {
            HDC dc = CreateCompatibleDC(screen);
            HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
            HGDIOBJ before = SelectObject(dc, bitmap);
            RECT all{0, 0, 16, 16};
            HBRUSH brush = CreateSolidBrush(color);
            FillRect(dc, &all, brush);
            DeleteObject(brush);
            // The bitmap is selected out of the memory DC before it is handed to the image list.
            SelectObject(dc, before);
            DeleteDC(dc);
            ImageList_Add(images_, bitmap, nullptr);
            DeleteObject(bitmap);
        }
        ReleaseDC(parentWindow_, screen);
        // The normal list, whose images are drawn to the left of the labels.
        SendMessageA(tree_, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images_));
    }
    void TearDown() override
    {
        DestroyWindow(parentWindow_);
        // Destroyed only after the tree that uses it is gone.
        ImageList_Destroy(images_);
        g_parent = nullptr;
    }
    // Always last among its siblings, with image 0 normally and image 1 when selected.
    HTREEITEM Insert(HTREEITEM under, LPCSTR text, int image = 0, int selectedImage = 1)
    {
        TVINSERTSTRUCTA insert{};
        insert.hParent = under;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        insert.item.pszText = const_cast<LPSTR>(text);
        insert.item.iImage = image;
        insert.item.iSelectedImage = selectedImage;
        return reinterpret_cast<HTREEITEM>(SendMessageA(tree_, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    }
    // The text of each row's label as painted, in `ink`, from the top of the view.
    std::vector<std::string> Rows(const QelCapturedWindow &shot, COLORREF ink, int count)
    {
        std::vector<std::string> rows;
        for (int row = 0; row < count; ++row)
            rows.push_back(shot.Read(RECT{19, 16 * row, 180, 16 * row + 16}, ink));
        return rows;
    }

    QelDistinctPalette palette_;
    Parent parent_;
    HWND parentWindow_ = nullptr;
    HWND tree_ = nullptr;
    HIMAGELIST images_ = nullptr;
};

TEST_F(TreeViewPaintTest, ButtonsLinesImagesAndLabelsStandWhereThePlatformPutsThem)
{
    HTREEITEM group = Insert(TVI_ROOT, "Group");
    HTREEITEM alpha = Insert(group, "alpha");
    Insert(group, "beta");
    HTREEITEM other = Insert(TVI_ROOT, "Other");
    Insert(other, "hidden");
    // Only Group is opened; Other stays collapsed.
    SendMessageA(tree_, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(group));
    QelPaintPending();
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), window = GetSysColor(COLOR_WINDOW),
                   ink = GetSysColor(COLOR_WINDOWTEXT), image = RGB(0x10, 0xA0, 0xB0);
    {
        QelCapturedWindow shot(tree_);
        // The fifth row is empty because "hidden" lies under the collapsed Other.
        EXPECT_EQ(Rows(shot, ink, 5), (std::vector<std::string>{"Group", "alpha", "beta", "Other", ""}));
        // Worked numbers: Group at level 0 has its button centre at (9, 8) and an outline from (5,
        // 4) to (13, 12); lines are dotted on alternate pixels, so (9, 13) and (9, 17) are dots
        // and (9, 14) is not; alpha at level 1 hangs from x 28, its image at 38.
        struct Pixel {
            int x, y;
            COLORREF color;
            const char *what;
        } pixels[] = {
            {5, 4, shadow, "Group's button: its outline"},
            {13, 12, shadow, "the outline's far corner"},
            {6, 5, window, "inside the button"},
            {7, 8, ink, "the minus"},
            {11, 8, ink, "the minus' end"},
            {9, 6, window, "no plus: Group is open"},
            {9, 54, ink, "Other's plus"},
            {9, 13, shadow, "the root line below Group's button"},
            {9, 14, window, "between two dots"},
            {9, 17, shadow, "the root line past Group's children"},
            {9, 2, window, "no line above the first item"},
            {28, 16, shadow, "alpha's line from Group"},
            {30, 24, shadow, "alpha's line to its image"},
            {29, 24, window, "between two dots"},
            {28, 40, shadow, "beta's line ends at its middle"},
            {28, 42, window, "nothing below the last child"},
            {19, 0, image, "Group's image"},
            {38, 16, image, "alpha's image"},
            {34, 4, image, "the image's last column"},
            {35, 4, window, "the label's margin"},
        };
        for (const Pixel &pixel : pixels)
            EXPECT_EQ(shot.At(pixel.x, pixel.y), pixel.color) << pixel.what << " at " << pixel.x << "," << pixel.y;
        // Group's label starts 16 past its image at 19, and is five 6-pixel characters plus 4
        // wide.
        EXPECT_EQ(shot.Read(RECT{35, 0, 69, 16}, ink), "Group") << "the label from 35 to 35 + 30 + 4";
    }
    // The caret: its selected image and highlighted label while the tree has the focus, a
    // plain label without it.
    SendMessageA(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(alpha));
    // The focus is given after the selection; the highlighted label is only expected with the
    // focus.
    SetFocus(tree_);
    QelPaintPending();
    {
        QelCapturedWindow shot(tree_);
        // alpha's label runs from 38 + 16 = 54 to 54 + 30 + 4 = 88 in the second row.
        EXPECT_EQ(shot.Read(RECT{54, 16, 88, 32}, GetSysColor(COLOR_HIGHLIGHTTEXT)), "alpha");
        EXPECT_EQ(shot.At(56, 18), GetSysColor(COLOR_HIGHLIGHT));
        EXPECT_EQ(shot.At(38, 16), RGB(0x20, 0xA0, 0xB0)) << "the selected image";
        // The label's corner pixel is drawn by the focus rectangle, not in the highlight colour.
        EXPECT_NE(shot.At(54, 16), GetSysColor(COLOR_HIGHLIGHT)) << "the focus rectangle";
    }
    // This tree's style has no TVS_SHOWSELALWAYS; without the focus the label is expected in plain
    // ink on the window colour.
    SetFocus(parentWindow_);
    QelPaintPending();
    {
        QelCapturedWindow shot(tree_);
        EXPECT_EQ(shot.Read(RECT{54, 16, 88, 32}, ink), "alpha");
        EXPECT_EQ(shot.At(56, 18), window);
    }
    QelShot(tree_, "treeview_explorer_styles");
}

TEST_F(TreeViewPaintTest, ManyRowsScrollWithTheBarTheWheelAndTheCaret)
{
    std::vector<HTREEITEM> items;
    for (int i = 0; i < 40; ++i)
        items.push_back(Insert(TVI_ROOT, ("item" + std::to_string(i)).c_str()));
    QelPaintPending();
    // The tree's first child window is its scroll bar.
    HWND bar = GetWindow(tree_, GW_CHILD);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(IsWindowVisible(bar));
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(bar, SB_CTL, &info);
    // The range counts rows: 40 rows give 0 to 39.
    EXPECT_EQ(info.nMax, 39);
    // Six rows take 96 of the 100 pixels; a seventh would not fit whole.
    EXPECT_EQ(info.nPage, 6u) << "100 pixels hold six rows whole";
    auto firstRow = [&] {
        QelPaintPending();
        QelCapturedWindow shot(tree_);
        return shot.Read(RECT{35, 0, 150, 16}, GetSysColor(COLOR_WINDOWTEXT));
    };
    SendMessageA(tree_, WM_VSCROLL, SB_PAGEDOWN, reinterpret_cast<LPARAM>(bar));
    // A page down from the top moves one page of six rows.
    EXPECT_EQ(firstRow(), "item6");
    QelScrollBarThumb(bar, 30, TRUE);
    EXPECT_EQ(firstRow(), "item30");
    SendMessageA(tree_, WM_VSCROLL, SB_BOTTOM, reinterpret_cast<LPARAM>(bar));
    // Bottom is 40 - 6 = 34, so the last page is full rather than a single row.
    EXPECT_EQ(firstRow(), "item34") << "the last page stands full";
    SendMessageA(tree_, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    // One notch up, WHEEL_DELTA, moves from 34 back three rows to 31.
    EXPECT_EQ(firstRow(), "item31") << "three rows a notch";
    // A click hits the row under it, scrolled as it is.
    TVHITTESTINFO hit{};
    // y 20 is the second row in view, 31 + 1 = 32.
    hit.pt = POINT{50, 20};
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageA(tree_, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))),
              items[32]);
    // Selecting an item out of view scrolls it in.
    SendMessageA(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(items[2]));
    EXPECT_EQ(firstRow(), "item2");
    // With few rows again the bar goes and the rows start at the first.
    for (size_t i = 6; i < items.size(); ++i)
        SendMessageA(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(items[i]));
    EXPECT_EQ(firstRow(), "item0");
    EXPECT_FALSE(IsWindowVisible(bar));
}

TEST_F(TreeViewPaintTest, AWideRowScrollsSideways)
{
    Insert(TVI_ROOT, "short");
    // 48 characters, ending 35 + 6 * 48 + 4 = 327 pixels from the left, past the 200-pixel view.
    HTREEITEM wide = Insert(TVI_ROOT, "a label wider than the tree is wide, ending here");
    QelPaintPending();
    HWND bar = GetWindow(tree_, GW_CHILD);
    ASSERT_NE(bar, nullptr);
    // Two rows fit, so no vertical bar is needed and the one child is the horizontal bar.
    ASSERT_EQ(GetWindowLongA(bar, GWL_STYLE) & SBS_VERT, 0) << "only the horizontal bar";
    EXPECT_TRUE(IsWindowVisible(bar));
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(bar, SB_CTL, &info);
    EXPECT_EQ(info.nMax + 1, 35 + 6 * 48 + 4) << "as wide as the widest label reaches";
    // The page is the whole client width, as no vertical bar takes a part of it.
    EXPECT_EQ(info.nPage, 200u);
    // Bottom scrolls by 327 - 200 = 127 pixels, which brings the label's end to 200.
    SendMessageA(tree_, WM_HSCROLL, SB_BOTTOM, reinterpret_cast<LPARAM>(bar));
    QelPaintPending();
    RECT label{};
    std::memcpy(&label, &wide, sizeof wide);
    ASSERT_TRUE(SendMessageA(tree_, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label)));
    EXPECT_EQ(label.right, 200) << "its end at the view's edge";
    QelCapturedWindow shot(tree_);
    std::string end = shot.Read(RECT{0, 16, 200, 32}, GetSysColor(COLOR_WINDOWTEXT));
    // Compares the last 11 characters read, the label's end.
    EXPECT_EQ(end.substr(end.size() - 11), "ending here") << end;
    TVHITTESTINFO hit{};
    // Hit tests take the scrolling into account: x 150 in the second row is still wide's label.
    hit.pt = POINT{150, 20};
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageA(tree_, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))), wide);
    EXPECT_EQ(hit.flags, static_cast<UINT>(TVHT_ONITEMLABEL));
    SendMessageA(tree_, WM_HSCROLL, SB_LINEUP, reinterpret_cast<LPARAM>(bar));
    SendMessageA(tree_, WM_HSCROLL, SB_TOP, reinterpret_cast<LPARAM>(bar));
    QelPaintPending();
    QelCapturedWindow back(tree_);
    // Back at 0, the first row reads from its usual place.
    EXPECT_EQ(back.Read(RECT{19, 0, 200, 16}, GetSysColor(COLOR_WINDOWTEXT)), "short");
}

TEST_F(TreeViewPaintTest, LabelsAreDrawnInTheControlsFont)
{
    Insert(TVI_ROOT, "named");
    LOGFONTA bold{};
    bold.lfHeight = 13;
    bold.lfWeight = 700;
    HFONT font = CreateFontIndirectA(&bold);
    // lParam TRUE asks the tree to redraw with the new font.
    SendMessageA(tree_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    EXPECT_EQ(SendMessageA(tree_, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font));
    QelPaintPending();
    {
        QelCapturedWindow shot(tree_);
        HBITMAP bitmap = QelCaptureWindow(tree_, FALSE);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ before = SelectObject(dc, bitmap);
        RECT label{35, 0, 100, 16};
        char text[32], styles[32];
        // One style letter per character read, so five for "named".
        QelReadTextStyles(dc, &label, GetSysColor(COLOR_WINDOWTEXT), text, styles, sizeof text);
        EXPECT_STREQ(text, "named");
        EXPECT_STREQ(styles, "bbbbb");
        SelectObject(dc, before);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    // The tree goes back to its default font before the font it holds is deleted.
    SendMessageA(tree_, WM_SETFONT, 0, TRUE);
    DeleteObject(font);
}

// seen holds each item as its id, "g" when grayed, and its text; answer is the id the handler
// returns.
struct MenuAnswer {
    std::vector<std::string> seen;
    UINT_PTR answer = 0;
};

// The menu handler: gets the menu's items and their count, and returns the id chosen, from the
// MenuAnswer passed as context.
UINT_PTR CALLBACK AnswerMenu(const QELMENUITEM *items, int count, int, int, LPVOID context)
{
    auto *answer = static_cast<MenuAnswer *>(context);
    for (int i = 0; i < count; ++i)
        answer->seen.push_back(std::to_string(items[i].id) + ((items[i].flags & MF_GRAYED) != 0 ? "g " : " ") +
                               items[i].text);
    return answer->answer;
}

TEST(PopupMenu, TheHandlerChoosesAndTheOwnerIsToldUnlessTheIdIsReturned)
{
    HWND owner = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HMENU menu = CreatePopupMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(AppendMenuA(menu, MF_STRING, 2000, "Open"));
    EXPECT_TRUE(AppendMenuA(menu, MF_SEPARATOR, 0, nullptr));
    EXPECT_TRUE(AppendMenuA(menu, MF_STRING | MF_GRAYED, 2001, "Enable"));
    // A popup entry cannot be appended, so the menu holds three items.
    EXPECT_FALSE(AppendMenuA(menu, MF_POPUP, 0, "sub"));

    // With no handler set, the menu is cancelled and 0 is returned.
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 0) << "no handler: cancelled";
    MenuAnswer answer;
    answer.answer = 2000;
    QelSetMenuHandler(AnswerMenu, &answer);
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 3, 4, 0, owner, nullptr), 2000);
    // The separator appears as id 0 with no text, and the grayed item carries "g".
    EXPECT_EQ(answer.seen, (std::vector<std::string>{"2000 Open", "0 ", "2001g Enable"}));
    answer.answer = 2001;
    // A grayed item cannot be chosen, so returning its id gives 0.
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 3, 4, 0, owner, nullptr), 0) << "grayed";

    answer.answer = 2000;
    // Without TPM_RETURNCMD the call returns TRUE and the choice is posted to the owner.
    EXPECT_TRUE(TrackPopupMenu(menu, TPM_LEFTALIGN, 0, 0, 0, owner, nullptr));
    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, owner, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_COMMAND));
    // The chosen id comes in the low word of wParam.
    EXPECT_EQ(LOWORD(msg.wParam), 2000);
    // Cleared so later tests find no handler.
    QelSetMenuHandler(nullptr, nullptr);
    EXPECT_TRUE(DestroyMenu(menu));
    // A destroyed menu can be neither tracked nor destroyed again.
    EXPECT_FALSE(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner, nullptr));
    EXPECT_FALSE(DestroyMenu(menu));
    DestroyWindow(owner);
}

} // namespace
