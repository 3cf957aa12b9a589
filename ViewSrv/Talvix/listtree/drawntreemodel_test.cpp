/*
 * Checks the drawn tree control against the tree view's rules. A seeded random run drives inserts,
 * deletes, expands, hides, selections, sorts, moves and stale-handle calls into both the control
 * and TreeModel, a plain depth-first model. After each step, Check compares rows, links, texts,
 * expansion, focus, selection and scroll width. TreeModel keeps node 0 as the handle-less root and
 * marks deleted nodes dead instead of erasing them, so node ids stay valid indices. The remaining
 * tests each pin one rule: insert places, sorting, hiding, moving, scroll bars, a very deep chain,
 * item fields and sub-item text storage.
 */
#include "testing/drawntreetesting.h"

#include "crtstring.h"

#include <algorithm>
#include <random>

namespace {

// A small depth-first model of the tree: what rows, links, focus and selection must be.
class TreeModel {
public:
    // One model node. children keeps the sibling order the tree must show, handle is what the
    // control returned for it, and alive turns false on deletion so the index stays usable for
    // lookups.
    struct Node {
        std::string text;
        // Only the root, node 0, keeps -1; top-level items have parent 0.
        int parent = -1;
        std::vector<int> children;
        bool expanded = false;
        bool hidden = false;
        HTREEITEM handle = nullptr;
        bool alive = true;
    };

    // Node 0 is the root: it has no text or handle and is never a row.
    TreeModel() { nodes.push_back(Node{}); }

    // A node has a row when it is not hidden and every ancestor below the root is expanded and not
    // hidden; the loop stops at up > 0, so the root's own flags never count. A child of a
    // collapsed top-level item has no row, whatever its own flags.
    bool Shown(int id) const
    {
        if (nodes[id].hidden)
            return false;
        for (int up = nodes[id].parent; up > 0; up = nodes[up].parent)
            if (!nodes[up].expanded || nodes[up].hidden)
                return false;
        return true;
    }
    // Appends the descendants of id, excluding id itself, in depth-first pre-order. With
    // shownOnly, a node without a row is skipped along with its whole subtree, because recursion
    // only follows appended children.
    void Walk(int id, std::vector<int> *order, bool shownOnly) const
    {
        for (int child : nodes[id].children) {
            if (shownOnly && !Shown(child))
                continue;
            order->push_back(child);
            Walk(child, order, shownOnly);
        }
    }
    // The expected rows of the list: every shown node in depth-first order.
    std::vector<int> Rows() const
    {
        std::vector<int> rows;
        Walk(0, &rows, true);
        return rows;
    }
    // Every live node, with or without a row; dead nodes are unreachable because Remove unlinks
    // them from their parent.
    std::vector<int> Alive() const
    {
        std::vector<int> all;
        Walk(0, &all, false);
        return all;
    }
    // True when top is id itself or one of its ancestors; the walk ends at the root's parent -1,
    // so Inside(x, 0) holds for every live node.
    bool Inside(int id, int top) const
    {
        for (int up = id; up >= 0; up = nodes[up].parent)
            if (up == top)
                return true;
        return false;
    }
    // Marks the subtree dead, children first, then unlinks id from its parent; descendants need no
    // unlinking since they are reached only through id. It loops over a copy of children because
    // each recursive call erases from that vector.
    void Remove(int id)
    {
        for (int child : std::vector<int>(nodes[id].children))
            Remove(child);
        nodes[id].alive = false;
        auto &siblings = nodes[nodes[id].parent].children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), id));
        selection.erase(std::remove(selection.begin(), selection.end(), id), selection.end());
    }
    // Maps a handle back to the live node holding it, or -1; dead nodes are skipped, so a deleted
    // node's handle gives -1.
    int Find(HTREEITEM handle) const
    {
        for (size_t i = 1; i < nodes.size(); ++i)
            if (nodes[i].alive && nodes[i].handle == handle)
                return static_cast<int>(i);
        return -1;
    }
    // Case-blind order by _stricmp: "B" and "b" compare equal, which is why both sort paths in the
    // model must keep equal siblings in place.
    int Compare(int a, int b) const { return _stricmp(nodes[a].text.c_str(), nodes[b].text.c_str()); }

    std::vector<Node> nodes;
    // -1 means no focus; selection holds node ids in any order, since Check lists expected handles
    // in row order itself.
    int focus = -1;
    std::vector<int> selection;
};

// Keeps the model beside the fixture's control; last_ names the latest operation for failure
// messages.
class DrawnTreeModelTest : public DrawnTreeTest {
protected:
    // After rows went: the focus, when its row went, is on the nearest earlier row that
    // stayed, as the list moves it.
    void FocusAfterRowsWent(const std::vector<int> &before)
    {
        // Nothing moves when there is no focus or the focused node still has a row.
        if (model_.focus < 0 || (model_.nodes[model_.focus].alive && model_.Shown(model_.focus)))
            return;
        // before is the row list taken before the change; at is its end when the focus had no row
        // then, and then every earlier row is considered.
        auto at = std::find(before.begin(), before.end(), model_.focus);
        int focus = -1;
        // Keeps the last earlier row that still has one: with rows p, q, f where q and f went,
        // focus moves to p; if none stayed, focus becomes -1.
        for (auto it = before.begin(); it != at; ++it)
            if (model_.nodes[*it].alive && model_.Shown(*it))
                focus = *it;
        model_.focus = focus;
        // Selected items that lost their row leave the selection; the new focus is not added to
        // it.
        model_.selection.erase(std::remove_if(model_.selection.begin(), model_.selection.end(),
                                              [&](int id) { return !model_.Shown(id); }),
                               model_.selection.end());
    }

    void Check(int step)
    {
        // Every assertion below is labelled with the step and operation that led here.
        SCOPED_TRACE("step " + std::to_string(step) + " after " + last_);
        DrawnTreeCtrl &tree = *tree_;
        std::vector<int> rows = model_.Rows();
        ASSERT_EQ(tree.GetItemCount(), static_cast<int>(rows.size()));
        for (size_t row = 0; row < rows.size(); ++row)
            ASSERT_EQ(tree.GetItemAtIndex(static_cast<int>(row)), model_.nodes[rows[row]].handle) << "row " << row;
        // Links are checked for every live node, including those without rows.
        for (int id : model_.Alive()) {
            const TreeModel::Node &node = model_.nodes[id];
            // Top-level items must report no parent, as the model root has no handle.
            HTREEITEM parent = node.parent == 0 ? nullptr : model_.nodes[node.parent].handle;
            ASSERT_EQ(tree.GetParentItem(node.handle), parent);
            HTREEITEM child = node.children.empty() ? nullptr : model_.nodes[node.children.front()].handle;
            ASSERT_EQ(tree.GetChildItem(node.handle), child);
            // For top-level items this is the root's list, so their sibling chain is checked too.
            auto &siblings = model_.nodes[node.parent].children;
            auto at = std::find(siblings.begin(), siblings.end(), id);
            HTREEITEM next = at + 1 == siblings.end() ? nullptr : model_.nodes[*(at + 1)].handle;
            ASSERT_EQ(tree.GetNextSiblingItem(node.handle), next);
            ASSERT_EQ(tree.GetItemText(node.handle), CString(node.text.c_str()));
            // Expansion state is compared even for nodes without children or rows.
            ASSERT_EQ((tree.GetItemState(node.handle, TVIS_EXPANDED) & TVIS_EXPANDED) != 0, node.expanded) << node.text << " " << id;
        }
        // focus > 0 since the root is never focused; -1 expects no selected item.
        HTREEITEM focus = model_.focus > 0 ? model_.nodes[model_.focus].handle : nullptr;
        ASSERT_EQ(tree.GetSelectedItem(), focus);
        std::vector<HTREEITEM> selected, expected;
        // The items the control yields through codes 32 then 33, up to nullptr, must equal the
        // model's selected ids in row order, so only shown selected items count.
        for (HTREEITEM item = tree.GetNextItem(nullptr, 32); item != nullptr; item = tree.GetNextItem(item, 33))
            selected.push_back(item);
        for (int id : rows)
            if (std::find(model_.selection.begin(), model_.selection.end(), id) != model_.selection.end())
                expected.push_back(model_.nodes[id].handle);
        ASSERT_EQ(selected, expected);
        // The width that scrolling reaches is the widest label below the top as each row,
        // measured afresh, gives it (the window's at least): what the tree keeps as rows
        // come, go and move is what a walk over them finds.
        int width = tree.GetScrollExtent().x, widest = 0;
        CRect area;
        tree.GetListClientRect(&area);
        // In report style the client width is the lower bound of the extent.
        if ((tree.GetListStyle() & LVS_TYPEMASK) == LVS_REPORT)
            widest = area.Width();
        // Only rows from the top index down are measured, each one afresh.
        for (int row = tree.GetTopIndex(); row < tree.GetItemCount(); ++row) {
            tree.MeasureRow(row);
            CRect label;
            tree.DrawnListBaseC::GetItemRect(row, &label, 2);
            // Adding the scroll origin turns the label's right edge into content coordinates, plus
            // 5: a label ending at 90 with origin 30 gives 125.
            widest = std::max(widest, static_cast<int>(label.right) + tree.GetScrollOrigin().x + 5);
        }
        ASSERT_EQ(width, widest);
    }

    TreeModel model_;
    std::string last_;
};

TEST_F(DrawnTreeModelTest, TenThousandRandomChangesKeepRowsLinksFocusAndSelectionAsTheModelSays)
{
    // A 150 by 80 control with buttons and lines, small enough that rows and labels outgrow it.
    DrawnTreeCtrl &tree = Make(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 0, CRect(0, 0, 150, 80));
    tree.SetRedraw(FALSE);
    // A fixed seed makes every run take the same steps, so a failing step number reproduces.
    std::mt19937 random(63);
    // Gives 0 to count - 1; count must be positive.
    auto pick = [&](int count) { return static_cast<int>(random() % static_cast<unsigned>(count)); };
    // Handles of every deleted node, kept for the stale-handle checks.
    std::vector<HTREEITEM> gone;
    // Texts that differ only in case test that sorting keeps equal items in order.
    const char *const kTexts[] = {"a", "B", "b", "c", "A", "d", "C", "e"};
    for (int step = 0; step < 10000; ++step) {
        std::vector<int> alive = model_.Alive();
        std::vector<int> before = model_.Rows();
        // Under 30 live nodes only inserts (0 to 2) are drawn; from 30 to 250, 0 to 13 reaches
        // every case, 12 and 13 going to the stale checks; above 250 the range stops at 11, so
        // inserts still come at 3 in 12.
        int what = pick(alive.size() < 30 ? 3 : alive.size() > 250 ? 12 : 14);
        if (alive.empty() || what < 3) {
            // Insert, with every place code.
            int parent = alive.empty() || pick(4) == 0 ? 0 : alive[static_cast<size_t>(pick(static_cast<int>(alive.size())))];
            TreeModel::Node node;
            node.text = kTexts[pick(8)];
            node.parent = parent;
            node.expanded = pick(3) == 0;
            std::vector<int> &siblings = model_.nodes[parent].children;
            // Codes 3 and 5 fall back to TVI_LAST at the end when their condition fails, and code
            // 6 always does.
            int code = pick(7);
            HTREEITEM after = TVI_LAST;
            size_t at = siblings.size();
            bool fails = false;
            if (code == 0) {
                after = TVI_FIRST;
                at = 0;
            } else if (code == 1 || code == 2) {
                after = code == 1 ? TVI_SORT : TVI_SORTDESCENDING;
                int direction = code == 1 ? 1 : -1;
                // The new node is pushed briefly so Compare can index it, then popped; children is
                // fetched again because push_back can reallocate nodes and leave siblings
                // dangling.
                model_.nodes.push_back(node);
                int fresh = static_cast<int>(model_.nodes.size()) - 1;
                at = 0;
                std::vector<int> &children = model_.nodes[parent].children;
                // at stops at the first sibling that sorts strictly after the new one, so equal
                // texts go after existing ones: "B" ascending among a, b, c stops at c, at 2.
                while (at < children.size() && model_.Compare(children[at], fresh) * direction <= 0)
                    ++at;
                model_.nodes.pop_back();
            } else if (code == 3 && !siblings.empty()) {
                size_t index = static_cast<size_t>(pick(static_cast<int>(siblings.size())));
                after = model_.nodes[siblings[index]].handle;
                // The model places the item right after the chosen sibling.
                at = index + 1;
            } else if (code == 4) {
                // nullptr and TVI_ROOT as the place both leave the model's at at the end.
                after = pick(2) == 0 ? nullptr : TVI_ROOT;
            } else if (code == 5 && !alive.empty()) {
                // A sibling of another parent: refused when the parent has children.
                int other = alive[static_cast<size_t>(pick(static_cast<int>(alive.size())))];
                // Only an item under a different parent counts; inserting after it is expected to
                // fail only when the parent already has children, otherwise the item goes in at 0,
                // the end of the empty list.
                if (model_.nodes[other].parent != parent) {
                    after = model_.nodes[other].handle;
                    fails = !siblings.empty();
                }
            }
            last_ = "insert " + node.text + " code " + std::to_string(code);
            // The expanded bit is passed under its mask so the new item starts open or closed as
            // the model says.
            HTREEITEM handle = tree.InsertItem(TVIF_TEXT | TVIF_STATE, node.text.c_str(), 0, 0,
                                               node.expanded ? TVIS_EXPANDED : 0, TVIS_EXPANDED, 0,
                                               parent == 0 ? TVI_ROOT : model_.nodes[parent].handle, after);
            // A refused insert leaves the model unchanged.
            if (fails) {
                ASSERT_EQ(handle, nullptr) << last_;
            } else {
                ASSERT_NE(handle, nullptr) << last_;
                node.handle = handle;
                model_.nodes.push_back(node);
                std::vector<int> &children = model_.nodes[parent].children;
                children.insert(children.begin() + static_cast<long>(at), static_cast<int>(model_.nodes.size()) - 1);
            }
        } else {
            // Every other operation works on one random live node.
            int id = alive[static_cast<size_t>(pick(static_cast<int>(alive.size())))];
            TreeModel::Node &node = model_.nodes[id];
            HTREEITEM handle = node.handle;
            switch (what) {
            case 3:
            case 4: {
                last_ = "delete " + node.text;
                ASSERT_TRUE(tree.DeleteItem(handle));
                std::vector<int> all;
                // Walk leaves out id itself, so its handle is added separately after the
                // subtree's.
                model_.Walk(id, &all, false);
                for (int inner : all)
                    gone.push_back(model_.nodes[inner].handle);
                gone.push_back(handle);
                model_.Remove(id);
                FocusAfterRowsWent(before);
                break;
            }
            case 5:
            case 6: {
                // Case 5 always expands; case 6 collapses or toggles at random.
                UINT code = what == 5 ? TVE_EXPAND : pick(2) == 0 ? TVE_COLLAPSE : TVE_TOGGLE;
                last_ = "expand " + std::to_string(code) + " " + node.text;
                // Whether the model expects the node closed afterwards; a toggle reverses the
                // model's flag.
                bool collapse = code == TVE_COLLAPSE || (code == TVE_TOGGLE && node.expanded);
                BOOL done = tree.Expand(handle, code, pick(2) == 0);
                // Childless nodes refuse every code and keep their flag.
                if (node.children.empty()) {
                    ASSERT_FALSE(done);
                    break;
                }
                ASSERT_TRUE(done);
                // Collapsing an open, shown ancestor of the focus moves focus and a single
                // selection onto that ancestor; a focus on a branch already without rows is left
                // to FocusAfterRowsWent.
                if (collapse && node.expanded && model_.focus >= 0 && model_.focus != id && model_.Inside(model_.focus, id) &&
                    model_.Shown(id)) {
                    model_.focus = id;
                    model_.selection = {id};
                }
                node.expanded = !collapse;
                FocusAfterRowsWent(before);
                break;
            }
            case 7:
                last_ = "hide " + node.text;
                // Hides or unhides at random; SetItemHidden must succeed both ways.
                node.hidden = pick(2) == 0;
                ASSERT_TRUE(tree.SetItemHidden(handle, node.hidden));
                FocusAfterRowsWent(before);
                break;
            case 8: {
                last_ = "select " + node.text;
                bool hidden = false;
                // Blocked when the node or any ancestor is hidden; collapsed ancestors do not
                // block selecting.
                for (int up = id; up > 0; up = model_.nodes[up].parent)
                    hidden = hidden || model_.nodes[up].hidden;
                BOOL done = tree.Select(handle, TVGN_CARET);
                ASSERT_EQ(done, !hidden);
                if (!hidden) {
                    // Selecting opens every ancestor so the item gets a row, and it becomes the
                    // focus and the whole selection.
                    for (int up = node.parent; up > 0; up = model_.nodes[up].parent)
                        model_.nodes[up].expanded = true;
                    model_.focus = id;
                    model_.selection = {id};
                }
                break;
            }
            case 9: {
                // Sorts under the root one time in three; focus and selection stay on their nodes.
                int parent = pick(3) == 0 ? 0 : alive[static_cast<size_t>(pick(static_cast<int>(alive.size())))];
                bool ascending = pick(2) == 0, recursive = pick(2) == 0;
                last_ = "sort under " + model_.nodes[parent].text;
                ASSERT_TRUE(tree.SortChildren(parent == 0 ? TVI_ROOT : model_.nodes[parent].handle, recursive, ascending));
                std::vector<int> parents = {parent};
                // A recursive sort also reorders every descendant's children, which Walk appends
                // after the parent.
                if (recursive)
                    model_.Walk(parent, &parents, false);
                for (int sorted : parents) {
                    auto &children = model_.nodes[sorted].children;
                    // stable_sort keeps case-blind equal texts in their order, as the control
                    // must.
                    std::stable_sort(children.begin(), children.end(), [&](int a, int b) {
                        return model_.Compare(a, b) * (ascending ? 1 : -1) < 0;
                    });
                }
                break;
            }
            case 10: {
                // The target is the root one time in three.
                int target = pick(3) == 0 ? 0 : alive[static_cast<size_t>(pick(static_cast<int>(alive.size())))];
                bool first = pick(2) == 0;
                last_ = "move " + node.text + " under " + model_.nodes[target].text;
                BOOL done = tree.MoveItem(handle, target == 0 ? TVI_ROOT : model_.nodes[target].handle, TRUE,
                                          first ? TVI_FIRST : TVI_LAST);
                // Inside is also true for target == id, so a move onto itself or into its own
                // subtree must be refused, and the model stays.
                if (model_.Inside(target, id)) {
                    ASSERT_FALSE(done);
                    break;
                }
                ASSERT_TRUE(done);
                auto &old = model_.nodes[node.parent].children;
                old.erase(std::find(old.begin(), old.end(), id));
                auto &fresh = model_.nodes[target].children;
                fresh.insert(first ? fresh.begin() : fresh.end(), id);
                node.parent = target;
                int focus = model_.focus;
                // If the focus lost its row, the model expects it on the first top-level item; the
                // root has one since the moved node is live. A hidden first item gives -2.
                if (focus >= 0 && !model_.Shown(focus)) {
                    int top = model_.nodes[0].children.front();
                    focus = model_.nodes[top].hidden ? -2 : top;
                }
                if (focus == -2) {
                    // Where the list left it: the model follows the tree here.
                    int row = tree.GetFocusItem();
                    model_.focus = row >= 0 ? model_.Find(tree.GetItemAtIndex(row)) : -1;
                    model_.selection.clear();
                } else {
                    model_.focus = focus;
                    model_.selection.clear();
                    if (focus >= 0)
                        model_.selection = {focus};
                }
                break;
            }
            case 11:
                last_ = "show all";
                // Clears hidden on every node, the root and dead nodes too; focus stays where it
                // was.
                ASSERT_TRUE(tree.ShowAllItems());
                for (TreeModel::Node &each : model_.nodes)
                    each.hidden = false;
                break;
            default: {
                // Handles of deleted nodes are refused, not followed.
                if (gone.empty())
                    break;
                HTREEITEM stale = gone[static_cast<size_t>(pick(static_cast<int>(gone.size())))];
                // Skipped when the handle again names a live node.
                if (model_.Find(stale) >= 0)
                    break;
                last_ = "stale";
                // Each call on a deleted item must fail or give an empty value.
                ASSERT_FALSE(tree.Expand(stale, TVE_EXPAND));
                ASSERT_FALSE(tree.DeleteItem(stale));
                ASSERT_EQ(tree.GetItemData(stale), 0);
                ASSERT_EQ(tree.GetNextSiblingItem(stale), nullptr);
                ASSERT_FALSE(tree.SetItemText(stale, "x"));
                break;
            }
            }
        }
        // Checked after every step; a fatal failure ends the run so later steps do not pile on
        // errors.
        Check(step);
        if (HasFatalFailure())
            return;
    }
}

// The rows' texts with two blanks per level.
using Texts = std::vector<std::string>;

TEST_F(DrawnTreeModelTest, PlacesLinksAndIndentFollowTheTreeViewRules)
{
    DrawnTreeCtrl &tree = Make();
    // Items without a place go last at top level.
    HTREEITEM a = tree.InsertItem("a"), b = tree.InsertItem("b"), c = tree.InsertItem("c");
    // Equal texts compared blind to case go after the existing ones.
    HTREEITEM upperB = tree.InsertItem("B", TVI_ROOT, TVI_SORT);
    EXPECT_EQ(Rows(), (Texts{"a", "b", "B", "c"}));
    // B was placed between b and c, as its previous sibling shows.
    EXPECT_EQ(tree.GetPrevSiblingItem(c), upperB);
    HTREEITEM first = tree.InsertItem("first", TVI_ROOT, TVI_FIRST);
    HTREEITEM child = tree.InsertItem("child", b, c); // c is no child of b, and b has none
    EXPECT_NE(child, nullptr);
    // Once b has a child, a place outside b is refused.
    EXPECT_EQ(tree.InsertItem("late", b, c), nullptr);
    EXPECT_EQ(tree.GetParentItem(a), nullptr);
    EXPECT_EQ(tree.GetParentItem(child), b);
    EXPECT_EQ(tree.GetChildItem(nullptr), first);
    // nullptr and TVI_ROOT both stand for the root.
    EXPECT_EQ(tree.GetChildItem(TVI_ROOT), first);
    EXPECT_EQ(tree.GetNextItem(nullptr, TVGN_ROOT), first);
    // An unknown code gives nullptr.
    EXPECT_EQ(tree.GetNextItem(a, 99), nullptr);
    // Levels count from 1 at top level, so a child of b is at 2.
    EXPECT_EQ(tree.GetLevel(child), 2);
    EXPECT_EQ(tree.GetNextVisibleItem(first), a);
    // A child without a row: the next and previous items in depth-first order that have one.
    EXPECT_EQ(tree.GetNextVisibleItem(child), upperB);
    EXPECT_EQ(tree.GetPrevVisibleItem(child), b);
    tree.SetIndent(15);
    // The indent does not read back as set: 15 gives 16.
    EXPECT_EQ(tree.GetIndent(), 16);
    // Sorting is stable both ways.
    tree.DeleteAllItems();
    for (const char *text : {"x1", "Y", "x2", "y", "X3"})
        tree.InsertItem(CString(text).Left(1), 0, 0, TVI_ROOT, TVI_LAST);
    std::vector<HTREEITEM> order;
    for (HTREEITEM item = tree.GetRootItem(); item != nullptr; item = tree.GetNextSiblingItem(item))
        order.push_back(item);
    tree.SortChildren(TVI_ROOT, FALSE, TRUE);
    EXPECT_EQ(Rows(), (Texts{"x", "x", "X", "Y", "y"}));
    EXPECT_EQ(tree.GetRootItem(), order[0]);
    // The second root is order[2], the second "x", so equal items kept their insertion order.
    EXPECT_EQ(tree.GetNextSiblingItem(tree.GetRootItem()), order[2]);
    tree.SortChildren(TVI_ROOT, FALSE, FALSE);
    EXPECT_EQ(Rows(), (Texts{"Y", "y", "x", "x", "X"}));
    // Descending, the first root is order[1], the "Y" inserted before "y".
    EXPECT_EQ(tree.GetRootItem(), order[1]);
}

TEST_F(DrawnTreeModelTest, HiddenItemsStayHiddenUntilShownAgainAndMovesKeepSubtrees)
{
    DrawnTreeCtrl &tree = Make();
    HTREEITEM top = tree.InsertItem("top"), other = tree.InsertItem("other");
    HTREEITEM one = tree.InsertItem("one", top), two = tree.InsertItem("two", top);
    tree.InsertItem("deep", two);
    tree.SetItemHidden(one, TRUE);
    tree.Expand(top, TVE_EXPAND);
    // Each level indents a row by two blanks; the hidden child gets none.
    EXPECT_EQ(Rows(), (Texts{"top", "  two", "other"}));
    EXPECT_TRUE(tree.IsItemHidden(one));
    tree.Expand(two, TVE_EXPAND);
    tree.SetItemHidden(top, TRUE);
    EXPECT_EQ(Rows(), (Texts{"other"}));
    // two reports hidden through its hidden parent, though its own flag was never set.
    EXPECT_TRUE(tree.IsItemHidden(two));
    tree.ShowAllItems();
    // deep appears because two was expanded while hidden.
    EXPECT_EQ(Rows(), (Texts{"top", "  one", "  two", "    deep", "other"}));
    // A subtree moves whole, open as it was; never into itself.
    EXPECT_FALSE(tree.MoveItem(top, two, TRUE, TVI_LAST));
    EXPECT_TRUE(tree.MoveItem(two, other, TRUE, TVI_LAST));
    // two takes deep along, but other is closed, so neither has a row.
    EXPECT_EQ(Rows(), (Texts{"top", "  one", "other"}));
    tree.Expand(other, TVE_EXPAND);
    EXPECT_EQ(Rows(), (Texts{"top", "  one", "other", "  two", "    deep"}));
}

TEST_F(DrawnTreeModelTest, AnExpansionThatDoesNotScrollStillGivesTheUserTheScrollBarToReachItsRows)
{
    DrawnTreeCtrl &tree = Make();
    HTREEITEM top = tree.InsertItem("top");
    for (int i = 0; i < 12; ++i)
        tree.InsertItem("child", top);
    // Before expanding, the single row fits, so no vertical bar shows.
    ASSERT_FALSE(tree.GetScrollBarCtrl(SB_VERT) != nullptr && IsWindowVisible(tree.GetScrollBarCtrl(SB_VERT)->m_hWnd));
    // As an owner expands an item whose children it has just been told of.
    ASSERT_TRUE(tree.Expand(top, TVE_EXPAND));
    ASSERT_NE(tree.GetScrollBarCtrl(SB_VERT), nullptr);
    EXPECT_TRUE(IsWindowVisible(tree.GetScrollBarCtrl(SB_VERT)->m_hWnd));
    // The expansion leaves the top row in place, yet the bar appears for the twelve child rows.
    EXPECT_EQ(tree.GetTopIndex(), 0);
    tree.Expand(top, TVE_COLLAPSE);
    // Collapsing back to one row hides the bar again.
    EXPECT_FALSE(IsWindowVisible(tree.GetScrollBarCtrl(SB_VERT)->m_hWnd));
}

// Numpad * on a chain of any depth opens it all, and the chain can be shown and deleted,
// without a walk that needs the stack as deep as the chain.
TEST_F(DrawnTreeModelTest, AChainOfAHundredThousandLevelsOpensShowsAndGoes)
{
    const int kLevels = 100000;
    DrawnTreeCtrl &tree = Make();
    HTREEITEM top = tree.InsertItem("level");
    HTREEITEM deepest = top;
    for (int level = 1; level < kLevels; ++level)
        deepest = tree.InsertItem(level + 1 == kLevels ? "deepest" : "level", deepest);
    // The walk starts from the focused top item.
    ASSERT_TRUE(tree.Select(top, TVGN_CARET));
    tree.SetFocus();
    QelSendKey(tree.m_hWnd, VK_MULTIPLY, 0);
    // Pump lets the control handle the key before counts are read.
    Pump();
    ASSERT_EQ(tree.GetItemCount(), kLevels);
    // The deepest item is at level kLevels because the top is at level 1.
    EXPECT_EQ(tree.GetLevel(deepest), kLevels);
    EXPECT_EQ(tree.GetItemAtIndex(kLevels - 1), deepest);
    // The deepest row, scrolled to, paints where its level puts it: far to the right.
    ASSERT_TRUE(tree.SelectAndScrollToTop(deepest));
    tree.UpdateWindow();
    CRect label;
    ASSERT_TRUE(tree.GetItemRect(deepest, &label, TRUE));
    EXPECT_EQ(label.top, 0);
    EXPECT_GT(label.left + tree.GetScrollOrigin().x, (kLevels - 1) * tree.GetIndent());
    // Collapsing the top takes every row; opening it again brings them back.
    ASSERT_TRUE(tree.Expand(top, TVE_COLLAPSE));
    EXPECT_EQ(tree.GetItemCount(), 1);
    ASSERT_TRUE(tree.Expand(top, TVE_EXPAND));
    EXPECT_EQ(tree.GetItemCount(), kLevels);
    EXPECT_TRUE(tree.DeleteAllItems());
    EXPECT_EQ(tree.GetItemCount(), 0);
}

TEST_F(DrawnTreeModelTest, ItemFieldsKeepTheOwnersValueAndBuffersTheirCapacity)
{
    DrawnTreeCtrl &tree = Make();
    // 0x1234 is the owner's value, kept through the text change below.
    HTREEITEM item = tree.InsertItem(TVIF_TEXT | TVIF_PARAM, "a long label", 0, 0, 0, 0, 0x1234, TVI_ROOT, TVI_LAST);
    // Setting the text leaves the owner's value alone.
    EXPECT_TRUE(tree.SetItemText(item, "renamed"));
    EXPECT_EQ(tree.GetItemData(item), 0x1234);
    EXPECT_TRUE(tree.SetItemData(item, 0x77));
    EXPECT_EQ(tree.GetItemData(item), 0x77);
    char buffer[8];
    std::memset(buffer, 'z', sizeof buffer);
    TV_ITEM fields{};
    fields.mask = TVIF_TEXT | TVIF_HANDLE;
    fields.hItem = item;
    fields.pszText = buffer;
    // A capacity of 4 gets three characters and the terminator; buffer[4] still being 'z' shows
    // nothing was written past it.
    fields.cchTextMax = 4;
    EXPECT_TRUE(tree.GetItem(&fields));
    EXPECT_STREQ(buffer, "ren");
    EXPECT_EQ(buffer[4], 'z');
    // With no capacity, not even a terminator is written.
    fields.cchTextMax = 0;
    std::memset(buffer, 'z', sizeof buffer);
    EXPECT_TRUE(tree.GetItem(&fields));
    EXPECT_EQ(buffer[0], 'z');
    // A new node's images are the tree's own "no image"; state bits stay under the mask.
    fields.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE;
    HTREEITEM plain = tree.InsertItem("plain");
    fields.hItem = plain;
    EXPECT_TRUE(tree.GetItem(&fields));
    EXPECT_EQ(fields.iImage, -12);
    EXPECT_EQ(fields.iSelectedImage, -12);
    tree.SetItemState(plain, TVIS_BOLD | TVIS_CUT, TVIS_BOLD);
    // CUT is outside the mask, so only BOLD is set.
    EXPECT_EQ(tree.GetItemState(plain, 0xFFFF), static_cast<UINT>(TVIS_BOLD));
    // Sub-item texts: kept for sub-items 1 to the column count (the column made with the
    // tree and this one) while the storage is on.
    tree.AddColumn("Value", LVCFMT_LEFT, 60, 1);
    tree.EnableSubItemTexts(TRUE);
    EXPECT_TRUE(tree.SetSubItemText(item, 1, "value"));
    // Sub-item 3 is past the two columns, so it is refused and reads empty.
    EXPECT_FALSE(tree.SetSubItemText(item, 3, "beyond"));
    EXPECT_EQ(tree.GetItemText(item, 1), CString("value"));
    EXPECT_EQ(tree.GetItemText(item, 3), CString(""));
    EXPECT_EQ(tree.GetItemText(item, 0), CString("renamed"));
    EXPECT_TRUE(tree.DeleteItem(item));
    // Deleting the item drops its sub-item texts.
    EXPECT_EQ(tree.GetItemText(item, 1), CString(""));
}

// Compares the owners' values times direction: -1 puts larger values first, 1 smaller ones.
int ByValue(LPARAM a, LPARAM b, LPARAM direction)
{
    return static_cast<int>((a - b) * direction);
}

TEST_F(DrawnTreeModelTest, SortingKeepsFocusSelectionAndDropHighlightOnTheirItems)
{
    DrawnTreeCtrl &tree = Make();
    HTREEITEM c = tree.InsertItem(TVIF_TEXT | TVIF_PARAM, "c", 0, 0, 0, 0, 1, TVI_ROOT, TVI_LAST);
    HTREEITEM a = tree.InsertItem(TVIF_TEXT | TVIF_PARAM, "a", 0, 0, 0, 0, 3, TVI_ROOT, TVI_LAST);
    HTREEITEM b = tree.InsertItem(TVIF_TEXT | TVIF_PARAM, "b", 0, 0, 0, 0, 2, TVI_ROOT, TVI_LAST);
    tree.InsertItem("inner", a);
    tree.Expand(a, TVE_EXPAND);
    ASSERT_TRUE(tree.Select(c, TVGN_CARET));
    ASSERT_TRUE(tree.SelectDropTarget(b));
    // Cleared so any notification from sorting would show in the log.
    parent_.log.clear();
    // The default sort is ascending by text: a, b, c, with a's child following it.
    ASSERT_TRUE(tree.SortChildren(TVI_ROOT));
    EXPECT_EQ(Rows(), (Texts{"a", "  inner", "b", "c"}));
    EXPECT_EQ(tree.GetSelectedItem(), c);
    EXPECT_EQ(tree.GetNextItem(nullptr, 32), c);
    EXPECT_EQ(tree.GetDropHilightItem(), b);
    EXPECT_EQ(parent_.log, std::vector<std::string>{}); // unnotified
    // The caller's comparison of the owner's values, descending here: c (1) last.
    TV_SORTCB sort{};
    sort.hParent = TVI_ROOT;
    sort.lpfnCompare = ByValue;
    sort.lParam = -1;
    ASSERT_TRUE(tree.SortChildrenCB(&sort));
    // Values are c 1, b 2, a 3, so descending gives a, b, c.
    EXPECT_EQ(Rows(), (Texts{"a", "  inner", "b", "c"}));
    sort.lParam = 1;
    ASSERT_TRUE(tree.SortChildrenCB(&sort));
    // Ascending by value puts c first; the child moves with a.
    EXPECT_EQ(Rows(), (Texts{"c", "b", "a", "  inner"}));
    EXPECT_EQ(tree.GetSelectedItem(), c);
    EXPECT_EQ(tree.GetDropHilightItem(), b);
}

TEST(DrawnSubItemTextStorageTest, KeepsTextsPerItemAndSubItemAndCutsToTheBuffer)
{
    DrawnSubItemTextStorage storage;
    // Two made-up handles serve as item keys.
    HTREEITEM item = reinterpret_cast<HTREEITEM>(0x1000), other = reinterpret_cast<HTREEITEM>(0x2000);
    char buffer[6] = "xxxxx";
    // A missing text gives false and leaves an empty buffer.
    EXPECT_FALSE(storage.GetSubItemTextAt(item, 1, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "");
    EXPECT_TRUE(storage.SetSubItemTextAt(item, 1, "one"));
    EXPECT_TRUE(storage.SetSubItemTextAt(item, 2, "two"));
    EXPECT_FALSE(storage.GetSubItemTextAt(item, 3, buffer, sizeof buffer));
    EXPECT_TRUE(storage.SetSubItemTextAt(other, 5, "fifth and long"));
    // Sub-item 2 of other reads true and empty, as texts are stored up to sub-item 5.
    EXPECT_TRUE(storage.GetSubItemTextAt(other, 2, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "");
    EXPECT_TRUE(storage.GetSubItemTextAt(other, 5, buffer, sizeof buffer));
    // A buffer of 6 holds five characters and the terminator.
    EXPECT_STREQ(buffer, "fifth");
    // Sub-item 0 is refused.
    EXPECT_FALSE(storage.SetSubItemTextAt(item, 0, "own text"));
    storage.RemoveItemTexts(item);
    // Removing an item's texts a second time is accepted.
    storage.RemoveItemTexts(item);
    EXPECT_FALSE(storage.GetSubItemTextAt(item, 1, buffer, sizeof buffer));
    // A buffer of 1 gets only the terminator.
    EXPECT_TRUE(storage.GetSubItemTextAt(other, 5, buffer, 1));
    EXPECT_STREQ(buffer, "");
}

} // namespace
