/*
 * Checks which notifications the owner-drawn tree sends its owner, in what order, and what the
 * tree does with the owner's answers. Each test builds a tree with the fixture's Make and sets
 * parent_.answer to reply to chosen notifications or to act on them. It then drives the tree by
 * calls, keys or mouse messages and compares the logged notifications and the shown rows. TreeLog
 * filters that log and drains it between steps. The later tests let the owner delete items, or the
 * whole tree, inside a notification and check that the tree ends consistent, paints nothing and
 * leaves no node behind.
 */
#include "testing/drawntreetesting.h"

#include "userinput.h"

namespace {

using Log = std::vector<std::string>;
using Texts = std::vector<std::string>;

class DrawnTreeNotifyTest : public DrawnTreeTest {
protected:
    // The tree's own notifications and NM_RETURN, without the display-text questions.
    Log TreeLog()
    {
        Log tree;
        // Entries that start with -4 are NM_RETURN (-4) and the TVN_ codes from -401 on.
        // TVN_GETDISPINFOA (-403), the owner being asked for display data, is dropped. Clearing
        // the log afterwards means that the next call sees only new entries.
        for (const std::string &entry : parent_.log)
            if (entry.rfind("-4", 0) == 0 && entry.rfind("-403 ", 0) != 0)
                tree.push_back(entry);
        parent_.log.clear();
        return tree;
    }
};

TEST_F(DrawnTreeNotifyTest, ExpandingACallbackCountAsksTheOwnerWhoMayInsertOrNot)
{
    DrawnTreeCtrl &tree = Make();
    HTREEITEM lazy = tree.InsertItem(TVIF_TEXT | TVIF_CHILDREN, "lazy", 0, 0, 0, 0, 0, TVI_ROOT, TVI_LAST);
    TV_ITEM count{};
    count.mask = TVIF_HANDLE | TVIF_CHILDREN;
    count.hItem = lazy;
    // I_CHILDRENCALLBACK makes the tree ask the owner, through TVN_GETDISPINFOA, whether lazy has
    // children.
    count.cChildren = I_CHILDRENCALLBACK;
    tree.SetItem(&count);
    HTREEITEM plain = tree.InsertItem("plain");
    bool insert = true;
    // Every display question is answered with one child, and insert decides whether the expanding
    // notice really adds children.
    parent_.answer = [&](NMHDR *header) -> LRESULT {
        if (header->code == TVN_GETDISPINFOA)
            reinterpret_cast<NMTVDISPINFOA *>(header)->item.cChildren = 1;
        if (header->code == TVN_ITEMEXPANDINGA && insert) {
            tree.InsertItem("one", lazy);
            tree.InsertItem("two", lazy);
        }
        return 0;
    };
    // This is true only through the owner's count, because lazy has no child node yet.
    EXPECT_TRUE(tree.ItemHasChildren(lazy));
    parent_.log.clear();
    EXPECT_TRUE(tree.Expand(lazy, TVE_EXPAND));
    // -405 and -406 are TVN_ITEMEXPANDINGA and TVN_ITEMEXPANDEDA. The children inserted during the
    // expanding notice show under lazy at once.
    EXPECT_EQ(TreeLog(), (Log{"-405 lazy", "-406 lazy"}));
    EXPECT_EQ(Rows(), (Texts{"lazy", "  one", "  two", "plain"}));
    // The owner inserts nothing: FALSE and no expanded notification.
    tree.Expand(lazy, TVE_COLLAPSERESET | TVE_COLLAPSE);
    // The collapse with reset deleted one and two, so lazy is left with only its callback count.
    insert = false;
    parent_.log.clear();
    EXPECT_FALSE(tree.Expand(lazy, TVE_EXPAND));
    EXPECT_EQ(TreeLog(), (Log{"-405 lazy"}));
    // Neither children nor a count: FALSE, and nothing is told.
    EXPECT_FALSE(tree.Expand(plain, TVE_EXPAND));
    EXPECT_EQ(TreeLog(), Log{});
}

TEST_F(DrawnTreeNotifyTest, CollapsingAndResettingMoveTheFocusUpAndDeleteChildrenFirst)
{
    DrawnTreeCtrl &tree = Make();
    HTREEITEM top = tree.InsertItem("top");
    HTREEITEM one = tree.InsertItem("one", top);
    tree.InsertItem("deep", one);
    tree.InsertItem("two", top);
    tree.ExpandAll(top, TRUE);
    ASSERT_TRUE(tree.Select(one, TVGN_CARET));
    parent_.log.clear();
    // The focused item's parent collapses: the focus goes to the parent, with the
    // selection notifications.
    EXPECT_TRUE(tree.Expand(top, TVE_COLLAPSE));
    // -401 and -402 are TVN_SELCHANGINGA and TVN_SELCHANGEDA. They come between the expanding and
    // expanded notices because the focus lay under top.
    EXPECT_EQ(TreeLog(), (Log{"-405 top", "-401 top", "-402 top", "-406 top"}));
    EXPECT_EQ(tree.GetSelectedItem(), top);
    EXPECT_EQ(Rows(), (Texts{"top"}));
    EXPECT_TRUE(tree.Expand(top, TVE_COLLAPSERESET | TVE_COLLAPSE));
    // The reset deletes the children with TVN_DELETEITEMA (-409), each subtree leaves first: deep
    // before one, then two.
    EXPECT_EQ(TreeLog(), (Log{"-405 top", "-409 deep", "-409 one", "-409 two", "-406 top"}));
    EXPECT_EQ(tree.GetChildItem(top), nullptr);
    // The reset also clears top's expanded state.
    EXPECT_EQ(tree.GetItemState(top, TVIS_EXPANDED), 0u);
    tree.InsertItem("again", top);
    tree.InsertItem("below", tree.GetChildItem(top));
    EXPECT_TRUE(tree.DeleteAllItems());
    // below is a child of again, so it is deleted first, and top comes last.
    EXPECT_EQ(TreeLog(), (Log{"-409 below", "-409 again", "-409 top"}));
    EXPECT_EQ(tree.GetItemCount(), 0);
    // Destroying the window deletes the tree, children first.
    HTREEITEM last = tree.InsertItem("last");
    tree.InsertItem("inner", last);
    tree.DestroyWindow();
    EXPECT_EQ(TreeLog(), (Log{"-409 inner", "-409 last"}));
}

TEST_F(DrawnTreeNotifyTest, AVetoedSelectionChangesNothingAndKeysFollowTheTable)
{
    DrawnTreeCtrl &tree = Make();
    HTREEITEM top = tree.InsertItem("top");
    HTREEITEM one = tree.InsertItem("one", top);
    tree.InsertItem("deep", one);
    HTREEITEM other = tree.InsertItem("other");
    ASSERT_TRUE(tree.Select(top, TVGN_CARET));
    // Returning 1 from TVN_SELCHANGINGA vetoes the change.
    parent_.answer = [](NMHDR *header) -> LRESULT { return header->code == TVN_SELCHANGINGA ? 1 : 0; };
    parent_.log.clear();
    EXPECT_FALSE(tree.Select(other, TVGN_CARET));
    // Only the changing notice is sent: no -402 follows a veto, and the caret stays on top.
    EXPECT_EQ(TreeLog(), (Log{"-401 other"}));
    EXPECT_EQ(tree.GetSelectedItem(), top);
    parent_.answer = nullptr;
    // The keys need the focus, and clearing the answer lets every selection go through.
    tree.SetFocus();
    struct Step {
        int key;
        Log log;
        Texts rows;
        const char *focus;
    };
    // Each key first sends TVN_KEYDOWN (-412) with its virtual-key code. Starting on a collapsed
    // top: right (39) expands top, and right again moves to one. * (106) expands one's subtree and
    // - (109) collapses it. Backspace (8) goes to the parent. Left (37) collapses top, and on a
    // collapsed top-level item it does nothing more. + (107) expands top, and return (13) sends
    // NM_RETURN, logged as -4.
    const Step steps[] = {
        {VK_RIGHT, {"-412 39", "-405 top", "-406 top"}, {"top", "  one", "other"}, "top"},
        {VK_RIGHT, {"-412 39", "-401 one", "-402 one"}, {"top", "  one", "other"}, "one"},
        {VK_MULTIPLY, {"-412 106", "-405 one", "-406 one"}, {"top", "  one", "    deep", "other"}, "one"},
        {VK_SUBTRACT, {"-412 109", "-405 one", "-406 one"}, {"top", "  one", "other"}, "one"},
        {VK_BACK, {"-412 8", "-401 top", "-402 top"}, {"top", "  one", "other"}, "top"},
        {VK_LEFT, {"-412 37", "-405 top", "-406 top"}, {"top", "other"}, "top"},
        {VK_LEFT, {"-412 37"}, {"top", "other"}, "top"},
        {VK_ADD, {"-412 107", "-405 top", "-406 top"}, {"top", "  one", "other"}, "top"},
        {VK_RETURN, {"-412 13", "-4 -"}, {"top", "  one", "other"}, "top"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE("key " + std::to_string(step.key));
        QelSendKey(nullptr, step.key, 0);
        Pump();
        EXPECT_EQ(TreeLog(), step.log);
        EXPECT_EQ(Rows(), step.rows);
        EXPECT_EQ(tree.GetItemText(tree.GetSelectedItem()), CString(step.focus));
    }
}

TEST_F(DrawnTreeNotifyTest, ADoubleClickTogglesUnlessTheOwnerAnswersIt)
{
    DrawnTreeCtrl &tree = Make();
    HTREEITEM top = tree.InsertItem("top");
    tree.InsertItem("one", top);
    CRect label;
    ASSERT_TRUE(tree.GetItemRect(top, &label, TRUE));
    CPoint at = label.CenterPoint();
    // Answering NM_DBLCLK with 1 takes the double click, so top stays collapsed. With the answer
    // cleared, the next double click expands it.
    parent_.answer = [](NMHDR *header) -> LRESULT { return header->code == NM_DBLCLK ? 1 : 0; };
    QelSendMouse(tree.m_hWnd, WM_LBUTTONDBLCLK, at.x, at.y, MK_LBUTTON);
    EXPECT_EQ(Rows(), (Texts{"top"}));
    parent_.answer = nullptr;
    QelSendMouse(tree.m_hWnd, WM_LBUTTONDBLCLK, at.x, at.y, MK_LBUTTON);
    EXPECT_EQ(Rows(), (Texts{"top", "  one"}));
    // A press on the button toggles the item at once.
    CRect button;
    // The second argument is a row index, as FindItemIndex gives it later; top is row 0.
    ASSERT_GT(tree.GetButtonRect(&button, 0), 0);
    UINT flags = 0;
    EXPECT_EQ(tree.HitTest(button.CenterPoint().x, button.CenterPoint().y, &flags), top);
    EXPECT_EQ(flags, 0x4000u | TVHT_ONITEMBUTTON);
    QelSendMouse(tree.m_hWnd, WM_LBUTTONDOWN, button.CenterPoint().x, button.CenterPoint().y, MK_LBUTTON);
    QelSendMouse(tree.m_hWnd, WM_LBUTTONUP, button.CenterPoint().x, button.CenterPoint().y, 0);
    // A press and a release on the button collapse the expanded top again.
    EXPECT_EQ(Rows(), (Texts{"top"}));
    EXPECT_EQ(tree.HitTest(at.x, at.y, &flags), top);
    EXPECT_EQ(flags, 0x4000u | TVHT_ONITEMLABEL);
    // Below the only row the hit test gives TVHT_NOWHERE, and above the client area TVHT_ABOVE;
    // neither finds an item.
    EXPECT_EQ(tree.HitTest(at.x, 90, &flags), nullptr);
    EXPECT_EQ(flags, static_cast<UINT>(TVHT_NOWHERE));
    EXPECT_EQ(tree.HitTest(at.x, -3, &flags), nullptr);
    EXPECT_EQ(flags, static_cast<UINT>(TVHT_ABOVE));
}

TEST_F(DrawnTreeNotifyTest, AnOwnerThatDeletesWhileItHearsLeavesNoNodeInUse)
{
    DrawnTreeCtrl &tree = Make(TVS_HASBUTTONS | TVS_EDITLABELS);
    HTREEITEM top = tree.InsertItem("top");
    HTREEITEM one = tree.InsertItem("one", top);
    HTREEITEM other = tree.InsertItem("other");
    // Deleting the item that expands.
    parent_.answer = [&](NMHDR *header) -> LRESULT {
        if (header->code == TVN_ITEMEXPANDINGA)
            tree.DeleteItem(reinterpret_cast<NM_TREEVIEW *>(header)->itemNew.hItem);
        return 0;
    };
    // The expanding item is gone when the owner returns, so Expand reports FALSE and only other is
    // left.
    EXPECT_FALSE(tree.Expand(top, TVE_EXPAND));
    EXPECT_EQ(tree.GetItemData(one), 0);
    EXPECT_EQ(Rows(), (Texts{"other"}));
    // Deleting the item about to be selected.
    HTREEITEM next = tree.InsertItem("next");
    parent_.answer = [&](NMHDR *header) -> LRESULT {
        if (header->code == TVN_SELCHANGINGA)
            tree.DeleteItem(reinterpret_cast<NM_TREEVIEW *>(header)->itemNew.hItem);
        return 0;
    };
    // Select fails when its target was deleted during TVN_SELCHANGINGA.
    EXPECT_FALSE(tree.Select(next, TVGN_CARET));
    EXPECT_EQ(Rows(), (Texts{"other"}));
    // Deleting the item again, and a neighbour, while hearing of its deletion.
    HTREEITEM a = tree.InsertItem("a"), b = tree.InsertItem("b");
    // While a is being deleted, a second delete of a is refused, but deleting its neighbour b is
    // allowed. The outer DeleteItem still reports success.
    parent_.answer = [&](NMHDR *header) -> LRESULT {
        if (header->code == TVN_DELETEITEMA) {
            EXPECT_FALSE(tree.DeleteItem(a));
            tree.DeleteItem(b);
        }
        return 0;
    };
    EXPECT_TRUE(tree.DeleteItem(a));
    EXPECT_EQ(Rows(), (Texts{"other"}));
    // Deleting the item whose label is being edited, when the edit ends.
    parent_.answer = [&](NMHDR *header) -> LRESULT {
        if (header->code == TVN_ENDLABELEDITA) {
            tree.DeleteItem(reinterpret_cast<NMTVDISPINFOA *>(header)->item.hItem);
            // Returning 1 would take the new text, but the item is already gone. other was the
            // last item, so the tree ends empty.
            return 1;
        }
        return 0;
    };
    ASSERT_TRUE(tree.EditLabel(other));
    ASSERT_NE(tree.GetEditControl()->m_hWnd, nullptr);
    tree.GetEditControl()->SetWindowText("renamed");
    QelSendKey(tree.GetEditControl()->m_hWnd, VK_RETURN, 0);
    Pump();
    EXPECT_EQ(tree.GetItemCount(), 0);
    EXPECT_EQ(tree.GetRootItem(), nullptr);
}

// Whatever the tree tells its owner, the owner may empty the tree while it hears, as an
// owner that reloads everything does: the operation under way reads nothing that went,
// and the tree is left empty, showing and painting no row, every node freed.
TEST_F(DrawnTreeNotifyTest, AnOwnerThatEmptiesTheTreeInAnyNoticeLeavesItEmpty)
{
    struct Items {
        HTREEITEM top, one, deep, two, lazy, named, other;
    } items{};
    DrawnTreeCtrl *tree = nullptr;
    // Presses and releases at the centre of the item's button or label. A right press is paired
    // with a right release.
    auto click = [&](HTREEITEM item, UINT message, bool onButton) {
        CRect at;
        if (onButton)
            tree->GetButtonRect(&at, tree->FindItemIndex(item));
        else
            tree->GetItemRect(item, &at, TRUE);
        QelSendMouse(tree->m_hWnd, message, at.CenterPoint().x, at.CenterPoint().y, MK_LBUTTON);
        QelSendMouse(tree->m_hWnd, message == WM_RBUTTONDOWN ? WM_RBUTTONUP : WM_LBUTTONUP, at.CenterPoint().x,
                     at.CenterPoint().y, 0);
    };
    // Focuses the window, puts the caret on focus, then sends the key.
    auto key = [&](HTREEITEM focus, int code) {
        tree->SetFocus();
        tree->Select(focus, TVGN_CARET);
        QelSendKey(tree->m_hWnd, code, 0);
    };
    // Each case names the notification in which the owner empties the tree, a setup that runs
    // before the owner is armed, and the operation that must produce that notification.
    struct Case {
        const char *name;
        UINT code;
        std::function<void()> prepare;
        std::function<void()> run;
    };
    auto nothing = [] {};
    const Case cases[] = {
        {"delete all", TVN_DELETEITEMA, nothing, [&] { tree->DeleteAllItems(); }},
        {"delete one", TVN_DELETEITEMA, nothing, [&] { tree->DeleteItem(items.top); }},
        {"window destroyed", TVN_DELETEITEMA, nothing, [&] { tree->DestroyWindow(); }},
        {"collapse and reset", TVN_DELETEITEMA, [&] { tree->Expand(items.top, TVE_EXPAND); },
         [&] { tree->Expand(items.top, TVE_COLLAPSE | TVE_COLLAPSERESET, TRUE); }},
        {"expanding", TVN_ITEMEXPANDINGA, nothing, [&] { tree->Expand(items.top, TVE_EXPAND, TRUE); }},
        {"expanded", TVN_ITEMEXPANDEDA, nothing, [&] { tree->Expand(items.top, TVE_EXPAND, TRUE); }},
        {"expanding a callback count", TVN_ITEMEXPANDINGA, nothing, [&] { tree->Expand(items.lazy, TVE_EXPAND); }},
        {"collapse moves the focus (changing)", TVN_SELCHANGINGA,
         [&] {
             tree->ExpandAll(items.top, TRUE);
             tree->Select(items.deep, TVGN_CARET);
         },
         [&] { tree->Expand(items.top, TVE_COLLAPSE, TRUE); }},
        {"collapse moves the focus (changed)", TVN_SELCHANGEDA,
         [&] {
             tree->ExpandAll(items.top, TRUE);
             tree->Select(items.deep, TVGN_CARET);
         },
         [&] { tree->Expand(items.top, TVE_COLLAPSE, TRUE); }},
        {"expand all", TVN_ITEMEXPANDEDA, nothing, [&] { tree->ExpandAll(TVI_ROOT, TRUE); }},
        {"ensure visible", TVN_ITEMEXPANDINGA, nothing, [&] { tree->EnsureVisible(items.deep, TRUE); }},
        {"select (changing)", TVN_SELCHANGINGA, nothing, [&] { tree->Select(items.deep, TVGN_CARET); }},
        {"select (changed)", TVN_SELCHANGEDA, nothing, [&] { tree->Select(items.deep, TVGN_CARET); }},
        {"select item", TVN_SELCHANGEDA, nothing, [&] { tree->SelectItem(items.other); }},
        {"callback field set", TVN_SETDISPINFOA, nothing, [&] { tree->SetItemText(items.named, "renamed"); }},
        {"callback text read", TVN_GETDISPINFOA, nothing, [&] { tree->GetItemText(items.named); }},
        {"callback count read", TVN_GETDISPINFOA, nothing, [&] { tree->ItemHasChildren(items.lazy); }},
        {"sort", TVN_GETDISPINFOA, nothing, [&] { tree->SortChildren(TVI_ROOT, TRUE); }},
        {"sorted insertion", TVN_GETDISPINFOA, nothing, [&] { tree->InsertItem("new", TVI_ROOT, TVI_SORT); }},
        {"paint", TVN_GETDISPINFOA, nothing,
         [&] {
             tree->Invalidate(FALSE);
             tree->UpdateWindow();
         }},
        {"drag image", TVN_GETDISPINFOA, nothing, [&] { delete tree->CreateDragImage(items.named); }},
        {"key", TVN_KEYDOWN, nothing, [&] { key(items.top, VK_RIGHT); }},
        {"return", NM_RETURN, nothing, [&] { key(items.top, VK_RETURN); }},
        {"expand all by key", TVN_ITEMEXPANDINGA, nothing, [&] { key(items.top, VK_MULTIPLY); }},
        {"collapse by key", TVN_ITEMEXPANDEDA, [&] { tree->Expand(items.top, TVE_EXPAND); },
         [&] { key(items.top, VK_LEFT); }},
        {"button", TVN_ITEMEXPANDINGA, nothing, [&] { click(items.top, WM_LBUTTONDOWN, true); }},
        {"click", NM_CLICK, nothing, [&] { click(items.other, WM_LBUTTONDOWN, false); }},
        {"double click", NM_DBLCLK, nothing, [&] { click(items.top, WM_LBUTTONDBLCLK, false); }},
        {"right click", NM_RCLICK, nothing, [&] { click(items.other, WM_RBUTTONDOWN, false); }},
        {"label edit begins", TVN_BEGINLABELEDITA, nothing, [&] { tree->EditLabel(items.other); }},
        {"label edit ends", TVN_ENDLABELEDITA, nothing,
         [&] {
             if (tree->EditLabel(items.other)) {
                 tree->GetEditControl()->SetWindowText("edited");
                 QelSendKey(tree->GetEditControl()->m_hWnd, VK_RETURN, 0);
             }
         }},
        {"drag", TVN_BEGINDRAGA, nothing,
         [&] {
             CRect at;
             tree->GetItemRect(items.other, &at, TRUE);
             QelSendMouse(tree->m_hWnd, WM_LBUTTONDOWN, at.CenterPoint().x, at.CenterPoint().y, MK_LBUTTON);
             QelSendMouse(tree->m_hWnd, WM_MOUSEMOVE, at.CenterPoint().x + 20, at.CenterPoint().y + 20, MK_LBUTTON);
             QelSendMouse(tree->m_hWnd, WM_LBUTTONUP, at.CenterPoint().x + 20, at.CenterPoint().y + 20, 0);
         }},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        // Each case gets a fresh tree: top with one (holding deep) and two, a callback-count item
        // lazy, a callback-text item named, and other.
        tree = &Make(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS);
        items.top = tree->InsertItem("top");
        items.one = tree->InsertItem("one", items.top);
        items.deep = tree->InsertItem("deep", items.one);
        items.two = tree->InsertItem("two", items.top);
        items.lazy = tree->InsertItem(TVIF_TEXT | TVIF_CHILDREN, "lazy", 0, 0, 0, 0, 0, TVI_ROOT, TVI_LAST);
        TV_ITEM count{};
        count.mask = TVIF_HANDLE | TVIF_CHILDREN;
        count.hItem = items.lazy;
        count.cChildren = I_CHILDRENCALLBACK;
        tree->SetItem(&count);
        items.named = tree->InsertItem(LPSTR_TEXTCALLBACK, TVI_ROOT);
        items.other = tree->InsertItem("other");
        bool armed = false, emptied = false;
        parent_.answer = [&](NMHDR *header) -> LRESULT {
            // Display questions get the text named and a child count of 1, so lazy and named can
            // be read, painted and sorted.
            if (header->code == TVN_GETDISPINFOA) {
                TV_ITEM &asked = reinterpret_cast<NMTVDISPINFOA *>(header)->item;
                if ((asked.mask & TVIF_TEXT) != 0 && asked.pszText != nullptr && asked.cchTextMax > 0)
                    std::strncpy(asked.pszText, "named", static_cast<size_t>(asked.cchTextMax) - 1);
                if ((asked.mask & TVIF_CHILDREN) != 0)
                    asked.cChildren = 1;
            }
            // armed keeps the notices sent while building and preparing the tree from emptying it.
            // emptied limits the reload to the first matching notice, because DeleteAllItems
            // itself sends TVN_DELETEITEMA.
            if (armed && !emptied && header->code == each.code) {
                emptied = true;
                tree->DeleteAllItems();
            }
            return 0;
        };
        each.prepare();
        Pump();
        armed = true;
        each.run();
        Pump();
        armed = false;
        EXPECT_TRUE(emptied) << "the owner heard of it";
        EXPECT_EQ(tree->GetRootItem(), nullptr);
        EXPECT_EQ(tree->GetItemCount(), 0);
        // The window destroyed case leaves no window, so only the counts are checked.
        if (tree->m_hWnd != nullptr) {
            EXPECT_EQ(tree->GetSelectedItem(), nullptr);
            tree->Invalidate(FALSE);
            tree->UpdateWindow();
            // Nothing shows but the background, and the tree takes new items again.
            ListShot shot(*tree);
            CRect client;
            tree->GetClientRect(&client);
            // Every pixel of the client area must have the background colour.
            EXPECT_EQ(shot.Count(client, tree->GetBkColor()), client.Width() * client.Height());
            HTREEITEM again = tree->InsertItem("again");
            EXPECT_EQ(Rows(), std::vector<std::string>{"again"});
            EXPECT_TRUE(tree->DeleteItem(again));
        }
        parent_.answer = nullptr;
        // Freeing the tree must bring the live node count back to its value when the test began,
        // so no node is left over.
        tree_.reset();
        EXPECT_EQ(CountedNode::Live(), nodesAtStart_);
    }
}

TEST_F(DrawnTreeNotifyTest, ALabelEditThatTheOwnerTakesRenamesTheItem)
{
    DrawnTreeCtrl &tree = Make(TVS_HASBUTTONS | TVS_EDITLABELS);
    // lParam 42 lets the owner check that the end notice carries the item's data.
    HTREEITEM item = tree.InsertItem(TVIF_TEXT | TVIF_PARAM, "old", 0, 0, 0, 0, 42, TVI_ROOT, TVI_LAST);
    EXPECT_EQ(tree.GetTreeStyle() & TVS_EDITLABELS, static_cast<DWORD>(TVS_EDITLABELS));
    LRESULT take = 1;
    parent_.answer = [&](NMHDR *header) -> LRESULT {
        if (header->code == TVN_ENDLABELEDITA) {
            NMTVDISPINFOA *info = reinterpret_cast<NMTVDISPINFOA *>(header);
            EXPECT_EQ(info->item.lParam, 42);
            if (info->item.pszText != nullptr)
                std::strcat(info->item.pszText, "!");
            // 1 takes the edited text, and 0 refuses it and keeps the old text.
            return take;
        }
        return 0;
    };
    ASSERT_TRUE(tree.EditLabel(item));
    tree.GetEditControl()->SetWindowText("new");
    QelSendKey(tree.GetEditControl()->m_hWnd, VK_RETURN, 0);
    Pump();
    EXPECT_EQ(tree.GetItemText(item), CString("new!"));
    take = 0;
    ASSERT_TRUE(tree.EditLabel(item));
    tree.GetEditControl()->SetWindowText("refused");
    QelSendKey(tree.GetEditControl()->m_hWnd, VK_RETURN, 0);
    Pump();
    EXPECT_EQ(tree.GetItemText(item), CString("new!"));
    // Each as the item stood when the owner heard.
    EXPECT_EQ(TreeLog(), (Log{"-410 old", "-411 old", "-410 new!", "-411 new!"}));
    // With TVS_EDITLABELS turned off, EditLabel refuses to start.
    tree.ModifyTreeStyle(TVS_EDITLABELS, 0);
    EXPECT_FALSE(tree.EditLabel(item));
}

} // namespace
