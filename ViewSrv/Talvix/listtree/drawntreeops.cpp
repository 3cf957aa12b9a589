// The tree's operations on its shape: expanding and collapsing, relations, selection,
// scrolling an item into view, hidden items, moving and sorting.
#include "drawntreebase.h"

#include "drawnlisttip.h"

#include <algorithm>
#include <vector>

// Expanding.

BOOL DrawnTreeBaseC::Expand(HTREEITEM item, UINT code, BOOL scroll)
{
    // Every step below works on a node found fresh from the handle. A handle that LiveNode cannot
    // resolve makes the call fail before anything changes.
    _Node *node = LiveNode(item);
    if (node == nullptr)
        return FALSE;
    // Nothing to expand and no count that promises children: nothing happens, as the
    // failure rules say.
    if (node->GetFirstChild() == nullptr && !ItemHasChildren(item))
        return FALSE;
    // The node is looked up again after ItemHasChildren. Every call out of this method is followed
    // by a fresh lookup before the node is used.
    node = LiveNode(item);
    if (node == nullptr)
        return FALSE;
    // topBefore and countBefore are compared at the end. They decide whether only the rows from
    // the item down are repainted, or the whole control.
    int topBefore = GetTopIndex();
    int countBefore = GetItemCount();
    // The owner is told the concrete code, so TVE_TOGGLE never reaches the notifications or the
    // branches below.
    if (code == TVE_TOGGLE)
        code = node->IsExpanded() ? TVE_COLLAPSE : TVE_EXPAND;
    // A return of 1 from the expanding notice cancels the change before anything is altered.
    if (NotifyItemExpanding(item, code) == 1)
        return FALSE;
    // The owner may have deleted the node while it heard.
    node = LiveNode(item);
    if (node == nullptr)
        return FALSE;
    BOOL answer = TRUE;
    // TVE_COLLAPSE alone, TVE_COLLAPSERESET alone, or both together all collapse here; only the
    // reset bit also deletes the children.
    if (code == TVE_COLLAPSE || code == TVE_COLLAPSERESET || code == (TVE_COLLAPSE | TVE_COLLAPSERESET)) {
        if (node->IsExpanded()) {
            int row = RowOfNode(node);
            int focus = GetFocusItem();
            _Node *focused = NodeOfRow(focus);
            // The focused row lies inside the subtree that is about to lose its rows, so the focus
            // moves to the collapsing node first, with the selection notices around the move.
            if (row >= 0 && focused != nullptr && node->IsAncestorOf(focused)) {
                OnSelChanging(row, focus, 1);
                node = LiveNode(item);
                if (node == nullptr)
                    return FALSE;
                // The row and focus are read again because the owner, hearing OnSelChanging, may
                // have changed the rows.
                row = RowOfNode(node);
                focus = GetFocusItem();
                SetCaret(row, TRUE);
                OnSelChanged(row, focus, 1);
                node = LiveNode(item);
                if (node == nullptr)
                    return FALSE;
            }
            node->SetExpanded(FALSE);
            RemoveDescendantRows(node);
        }
        // With the reset bit set, children are deleted one at a time from the front, and the node
        // is found again after each deletion. If the node itself goes, the call ends with TRUE and
        // sends no expanded notice.
        if ((code & TVE_COLLAPSERESET) != 0) {
            while (node != nullptr && node->GetFirstChild() != nullptr) {
                DeleteItemTree(reinterpret_cast<HTREEITEM>(node->FirstChild()));
                node = LiveNode(item);
            }
            if (node == nullptr)
                return TRUE;
        }
    } else if (code == TVE_EXPAND) {
        // An already expanded node succeeds here with no expanded notice and no redraw, though the
        // expanding notice was already sent.
        if (node->IsExpanded())
            return TRUE;
        // This check comes after the expanding notice, so children the owner adds while hearing it
        // are expanded. A node that still has none fails.
        if (node->GetFirstChild() == nullptr)
            return FALSE;
        node->SetExpanded(TRUE);
        int row = RowOfNode(node);
        // Rows are added only when the node has a row itself; a node under a collapsed ancestor
        // only records the flag. For example, a node at row 4 with three shown descendants inserts
        // rows 5 to 7, and every later row moves down by 3.
        if (row >= 0) {
            std::vector<_Node *> rows;
            AddRowsFor(node, row + 1, &rows);
            AddRows(row + 1, rows);
        }
    } else {
        return FALSE;
    }
    NotifyItemExpanded(item, code);
    node = LiveNode(item);
    // Without a window, the answer is returned with no scroll bars or painting.
    if (m_hWnd == nullptr)
        return answer;
    if (node == nullptr || !scroll) {
        // Rows came or went: the scroll bars follow, though nothing scrolls to show them.
        if (GetRedraw()) {
            RecalcScrollBars();
            Invalidate(FALSE);
        }
        return answer;
    }
    // Only a node in view scrolls its children into view: one under a collapsed ancestor
    // stays out of view, as it was.
    if (code == TVE_EXPAND && node->GetLastChild() != nullptr && RowOfNode(node) >= 0)
        EnsureVisible(reinterpret_cast<HTREEITEM>(node->GetLastChild()), TRUE);
    // The rows that came or went are the only ones that changed: the others keep their
    // measures. Measuring may ask the owner, who may change the tree meanwhile.
    RecalcScrollBars();
    // The row is read again because RecalcScrollBars may have let the owner change the tree. When
    // neither the top nor the count moved and the item is shown, only rows from it to the end
    // repaint: an item at row 10 of 40 repaints rows 10 to 39.
    int row = RowOfNode(LiveNode(item));
    if (GetTopIndex() == topBefore && GetItemCount() == countBefore && row >= 0)
        InvalidateRows(row, GetItemCount() - 1);
    else
        Invalidate(FALSE);
    return answer;
}

BOOL DrawnTreeBaseC::ExpandAll(HTREEITEM item, BOOL redraw)
{
    // A null handle or TVI_ROOT stands for the whole tree. The hidden root is never passed to
    // Expand, and its result counts as TRUE.
    _Node *node = item == nullptr || item == TVI_ROOT ? m_root : LiveNode(item);
    if (node == nullptr)
        return FALSE;
    // The result reflects only the first item's expansion; failures deeper down are not reported.
    BOOL done = node == m_root ? TRUE : Expand(item, TVE_EXPAND, FALSE);
    // Depth first without recursion, so that a chain of any depth fits the stack. The
    // nodes are held by handle, each child's children taken once it is expanded: the
    // owner may change the tree as it hears of each expansion.
    std::vector<HTREEITEM> pending;
    auto pushChildren = [&](HTREEITEM parent) {
        _Node *at = parent == TVI_ROOT ? m_root : LiveNode(parent);
        if (at == nullptr)
            return;
        // Children are pushed and then reversed so the first child is popped first. Children A, B,
        // C become C, B, A in the stack, and A comes off the back first, which keeps the walk in
        // tree order.
        size_t first = pending.size();
        for (_Node *child = at->FirstChild(); child != nullptr; child = child->Next())
            pending.push_back(reinterpret_cast<HTREEITEM>(child));
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first), pending.end());
    };
    pushChildren(node == m_root ? TVI_ROOT : item);
    while (!pending.empty()) {
        HTREEITEM child = pending.back();
        pending.pop_back();
        // Items that died meanwhile, or that report no children, are skipped, and so are their
        // subtrees.
        if (LiveNode(child) == nullptr || !ItemHasChildren(child))
            continue;
        Expand(child, TVE_EXPAND, FALSE);
        pushChildren(child);
    }
    // Every expansion above ran with scroll FALSE, so the rows are refreshed once here, and only
    // when asked.
    if (redraw && m_hWnd != nullptr)
        RowsChanged();
    return done;
}

bool DrawnTreeBaseC::Toggle(_Node *node)
{
    // Any nonzero result from Expand becomes true.
    return Expand(reinterpret_cast<HTREEITEM>(node), TVE_TOGGLE, TRUE) != FALSE;
}

// Relations.

int DrawnTreeBaseC::GetLevel(HTREEITEM item)
{
    _Node *node = LiveNode(item);
    // A handle with no node gives level 0.
    return node != nullptr ? node->GetLevel() : 0;
}

HTREEITEM DrawnTreeBaseC::GetRootItem(HTREEITEM)
{
    // The argument is ignored. The first child of the hidden root m_root is returned, or null for
    // an empty tree.
    return reinterpret_cast<HTREEITEM>(m_root->FirstChild());
}

HTREEITEM DrawnTreeBaseC::GetChildItem(HTREEITEM item)
{
    // The handle is resolved with ParentNode, the same lookup MoveItem and the sorts use for a
    // parent handle, rather than LiveNode as the sibling getters use.
    _Node *node = ParentNode(item);
    return node != nullptr ? reinterpret_cast<HTREEITEM>(node->FirstChild()) : nullptr;
}

HTREEITEM DrawnTreeBaseC::GetNextSiblingItem(HTREEITEM item)
{
    _Node *node = LiveNode(item);
    return node != nullptr ? reinterpret_cast<HTREEITEM>(node->Next()) : nullptr;
}

HTREEITEM DrawnTreeBaseC::GetPrevSiblingItem(HTREEITEM item)
{
    _Node *node = LiveNode(item);
    return node != nullptr ? reinterpret_cast<HTREEITEM>(node->Prev()) : nullptr;
}

HTREEITEM DrawnTreeBaseC::GetParentItem(HTREEITEM item)
{
    _Node *node = LiveNode(item);
    // Top-level items report no parent, so the hidden root is never handed out.
    if (node == nullptr || node->Parent() == m_root)
        return nullptr;
    return reinterpret_cast<HTREEITEM>(node->Parent());
}

HTREEITEM DrawnTreeBaseC::GetFirstVisibleItem()
{
    return GetItemAtIndex(GetTopIndex());
}

HTREEITEM DrawnTreeBaseC::GetNextVisibleItem(HTREEITEM item)
{
    _Node *node = LiveNode(item);
    if (node == nullptr)
        return nullptr;
    // A shown item gives the item at the next row. An item without a row is followed in tree order
    // until a node with a shown row is found.
    int row = RowOfNode(node);
    if (row >= 0)
        return GetItemAtIndex(row + 1);
    for (_Node *next = static_cast<_Node *>(node->GetNextInTree()); next != nullptr;
         next = static_cast<_Node *>(next->GetNextInTree()))
        if (next->m_hasRow && RowOfNode(next) >= 0)
            return reinterpret_cast<HTREEITEM>(next);
    return nullptr;
}

HTREEITEM DrawnTreeBaseC::GetPrevVisibleItem(HTREEITEM item)
{
    _Node *node = LiveNode(item);
    if (node == nullptr)
        return nullptr;
    int row = RowOfNode(node);
    // Row 0 has no previous item. The backward walk stops at m_root, so it never reports the
    // hidden root.
    if (row >= 0)
        return row > 0 ? GetItemAtIndex(row - 1) : nullptr;
    for (_Node *prev = static_cast<_Node *>(node->GetPrevInTree()); prev != nullptr && prev != m_root;
         prev = static_cast<_Node *>(prev->GetPrevInTree()))
        if (prev->m_hasRow && RowOfNode(prev) >= 0)
            return reinterpret_cast<HTREEITEM>(prev);
    return nullptr;
}

HTREEITEM DrawnTreeBaseC::GetSelectedItem()
{
    return GetItemAtIndex(GetFocusItem());
}

HTREEITEM DrawnTreeBaseC::GetDropHilightItem()
{
    return GetItemAtIndex(GetDropHighlight());
}

HTREEITEM DrawnTreeBaseC::GetNextItem(HTREEITEM item, UINT code)
{
    switch (code) {
    case TVGN_ROOT:
        return GetRootItem(item);
    case TVGN_NEXT:
        return GetNextSiblingItem(item);
    case TVGN_PREVIOUS:
        return GetPrevSiblingItem(item);
    case TVGN_PARENT:
        return GetParentItem(item);
    case TVGN_CHILD:
        return GetChildItem(item);
    case TVGN_FIRSTVISIBLE:
        return GetFirstVisibleItem();
    case TVGN_NEXTVISIBLE:
        return GetNextVisibleItem(item);
    case TVGN_PREVIOUSVISIBLE:
        return GetPrevVisibleItem(item);
    case TVGN_DROPHILITE:
        return GetDropHilightItem();
    case TVGN_CARET:
        return GetSelectedItem();
    case 32:
        // This gives the item at the first selected row, with the search starting from -1.
        return GetItemAtIndex(DrawnListBaseC::GetNextItem(-1, LVNI_SELECTED));
    case 33:
    // These two codes search the selected rows below or above the item. An item with no row starts
    // from the nearest shown item before it (below) or after it (above). When there is none, the
    // start is -1 or the row count, so the search covers every row.
    case 34: {
        _Node *node = LiveNode(item);
        if (node == nullptr)
            return nullptr;
        bool below = code == 33;
        int row = RowOfNode(node);
        if (row < 0) {
            // From the nearest shown item before it (below) or after it (above).
            HTREEITEM near = below ? GetPrevVisibleItem(item) : GetNextVisibleItem(item);
            row = near != nullptr ? RowOfNode(LiveNode(near)) : (below ? -1 : GetItemCount());
            if (!below && near == nullptr)
                row = GetItemCount();
        }
        return GetItemAtIndex(DrawnListBaseC::GetNextItem(row, LVNI_SELECTED | (below ? LVNI_BELOW : LVNI_ABOVE)));
    }
    default:
        return nullptr;
    }
}

// Selection.

BOOL DrawnTreeBaseC::Select(HTREEITEM item, UINT code)
{
    // The drop-highlight code goes to SelectDropTarget with scrolling on, even for a null item,
    // which clears the highlight.
    if (code == TVGN_DROPHILITE)
        return SelectDropTarget(item, TRUE);
    _Node *node = LiveNode(item);
    if (node == nullptr)
        return FALSE;
    // Ancestors are expanded as needed, and then the item's row becomes the top row.
    if (code == TVGN_FIRSTVISIBLE) {
        if (!EnsureVisible(item, FALSE))
            return FALSE;
        SetTopIndexAt(RowOfNode(LiveNode(item)));
        return TRUE;
    }
    if (code != TVGN_CARET)
        return FALSE;
    if (!EnsureVisible(item, FALSE))
        return FALSE;
    int row = RowOfNode(LiveNode(item));
    int focus = GetFocusItem();
    // A nonzero answer from OnSelChanging vetoes the change. The row is then read again because
    // the owner may have altered the tree while it heard.
    if (row < 0 || OnSelChanging(row, focus, 2) != 0)
        return FALSE;
    node = LiveNode(item);
    row = RowOfNode(node);
    if (row < 0)
        return FALSE;
    SetCaret(row, TRUE);
    OnSelChanged(row, focus, 2);
    return TRUE;
}

BOOL DrawnTreeBaseC::SelectItem(HTREEITEM item)
{
    if (LiveNode(item) == nullptr || !EnsureVisible(item, FALSE))
        return FALSE;
    int row = RowOfNode(LiveNode(item));
    int focus = GetFocusItem();
    if (row < 0 || OnSelChanging(row, focus, 2) != 0)
        return FALSE;
    row = RowOfNode(LiveNode(item));
    if (row < 0)
        return FALSE;
    // The row joins the list's selection. Without DTS_EX_MULTIPLESELECTION, the call then also
    // goes through Select with TVGN_CARET, which sends a second pair of selection notices.
    DrawnListBaseC::SelectItem(row, TRUE);
    OnSelChanged(row, focus, 2);
    if ((m_treeExStyle & DTS_EX_MULTIPLESELECTION) == 0)
        return Select(item, TVGN_CARET);
    return TRUE;
}

BOOL DrawnTreeBaseC::SelectDropTarget(HTREEITEM item, BOOL ensureShown)
{
    if (item == nullptr) {
        // A null item clears the highlight with -1 and succeeds.
        SetDropHighlight(-1);
        return TRUE;
    }
    if (LiveNode(item) == nullptr || (ensureShown && !EnsureVisible(item, FALSE)))
        return FALSE;
    int row = RowOfNode(LiveNode(item));
    if (row < 0)
        return FALSE;
    SetDropHighlight(row);
    return TRUE;
}

BOOL DrawnTreeBaseC::SelectAndScrollToTop(HTREEITEM item)
{
    if (LiveNode(item) == nullptr || !EnsureVisible(item, FALSE))
        return FALSE;
    int row = RowOfNode(LiveNode(item));
    if (row < 0)
        return FALSE;
    // No selection notices are sent. The row becomes both the top row and the caret.
    SetTopIndexAt(row);
    SetCaret(row, TRUE);
    return TRUE;
}

BOOL DrawnTreeBaseC::EnsureVisible(HTREEITEM item, BOOL withParent)
{
    _Node *node = LiveNode(item);
    if (node == nullptr)
        return FALSE;
    // An item without a shown row fails if it or any ancestor is hidden. Otherwise its ancestors
    // are collected bottom up, for example [B, A] for an item under A/B, and expanded in reverse
    // order: A, then B.
    if (!IsShown(node) || RowOfNode(node) < 0) {
        if (IsItemHidden(item))
            return FALSE;
        std::vector<HTREEITEM> ancestors;
        for (_Node *up = node->Parent(); up != nullptr && up != m_root; up = up->Parent())
            ancestors.push_back(reinterpret_cast<HTREEITEM>(up));
        // From the top down, so that each expansion adds its rows under a shown parent.
        for (auto at = ancestors.rbegin(); at != ancestors.rend(); ++at) {
            _Node *up = LiveNode(*at);
            if (up == nullptr)
                return FALSE;
            if (!up->IsExpanded() && !Expand(*at, TVE_EXPAND, FALSE))
                return FALSE;
        }
        node = LiveNode(item);
        if (node == nullptr)
            return FALSE;
        // SyncRows runs over the tree from the first top-level node, so that the rows match the
        // expansions just made before the item's row is read.
        SyncRows(m_root->FirstChild());
        if (m_hWnd != nullptr) {
            RecalcScrollBars();
            Invalidate(FALSE);
        }
    }
    int row = RowOfNode(node);
    if (row < 0)
        return FALSE;
    if (m_hWnd == nullptr)
        return TRUE;
    int parentRow = RowOfNode(node->Parent());
    // When asked, the span from the parent's shown row down to the item is scrolled into view;
    // otherwise only the item's own row is.
    if (withParent && parentRow >= 0)
        ScrollRangeIntoView(parentRow, row);
    else
        DrawnListBaseC::EnsureVisible(row);
    return TRUE;
}

// Hidden items.

BOOL DrawnTreeBaseC::SetItemHidden(HTREEITEM item, BOOL hidden)
{
    _Node *node = LiveNode(item);
    if (node == nullptr)
        return FALSE;
    // The flag is set or cleared through SetNodeFlags. SyncRows from the node updates its rows and
    // its subtree's. TRUE is returned even when the flag was already as asked.
    SetNodeFlags(node, hidden ? node->m_flags | DTF_HIDDEN : node->m_flags & ~static_cast<DWORD>(DTF_HIDDEN));
    SyncRows(node);
    RowsChanged();
    return TRUE;
}

BOOL DrawnTreeBaseC::ShowAllItems()
{
    // This walks in tree order. On a hidden node the flag is cleared and the same node is checked
    // again without advancing, so its subtree is then walked with the node unhidden.
    for (_Node *node = m_root->FirstChild(); node != nullptr;) {
        if ((node->m_flags & DTF_HIDDEN) != 0) {
            SetItemHidden(reinterpret_cast<HTREEITEM>(node), FALSE);
            continue;
        }
        node = static_cast<_Node *>(node->GetNextInTree());
    }
    return TRUE;
}

BOOL DrawnTreeBaseC::IsItemHidden(HTREEITEM item)
{
    // An item counts as hidden when it or any ancestor below m_root carries DTF_HIDDEN. A handle
    // with no node gives FALSE.
    for (_Node *node = LiveNode(item); node != nullptr && node != m_root; node = node->Parent())
        if ((node->m_flags & DTF_HIDDEN) != 0)
            return TRUE;
    return FALSE;
}

// Moving.

BOOL DrawnTreeBaseC::MoveItem(HTREEITEM item, HTREEITEM newParent, BOOL redraw, HTREEITEM after)
{
    _Node *node = LiveNode(item);
    _Node *target = ParentNode(newParent);
    // The move is refused into the node itself or its own subtree, which would form a cycle. It is
    // also refused for nodes being deleted, and for a node already inside Link, as when MoveItem
    // is re-entered from an owner callback.
    if (node == nullptr || target == nullptr || target == node || node->IsAncestorOf(target) || node->m_deleting ||
        node->m_linking || target->m_deleting)
        return FALSE;
    // The special insert-after values pass as they are. A concrete sibling must be a live child of
    // the target other than the node, unless the target has no children yet.
    if (after != nullptr && after != TVI_ROOT && after != TVI_FIRST && after != TVI_LAST && after != TVI_SORT &&
        after != TVI_SORTDESCENDING) {
        _Node *sibling = LiveNode(after);
        if (target->GetFirstChild() != nullptr && (sibling == nullptr || sibling->Parent() != target || sibling == node))
            return FALSE;
    }
    // Held by handle: a sorted place asks the owner for texts, and it may change the tree.
    HTREEITEM focused = reinterpret_cast<HTREEITEM>(FocusNode());
    // Every selected row is deselected, since the rows are about to be renumbered.
    DeselectAllExcept(-1);
    // The expanded state is saved before unlinking and restored on the node once it is linked
    // under its new parent.
    bool wasExpanded = node->IsExpanded() != FALSE;
    // The subtree's rows go with the node's own.
    RemoveDescendantRows(node);
    RemoveNodeRow(node);
    node->Unlink();
    // m_linking marks the node during Link, so a re-entrant MoveItem refuses it.
    node->m_linking = true;
    bool linked = Link(target, node, after);
    node->m_linking = false;
    // m_shapeChanges counts changes to the tree's shape; SortSiblings increments it too.
    ++m_shapeChanges;
    // If Link failed but the target still stands, the node is appended as its last child.
    if (!linked && Stands(target)) {
        target->AddChild(node, DrawnTreeNode::kLast);
    } else if (!linked) {
        // The new parent went while the owner gave a text: the item goes with it.
        DeleteItemTree(item);
        RowsChanged();
        return FALSE;
    }
    node->SetExpanded(wasExpanded);
    SyncRows(node);
    if (redraw)
        RowsChanged();
    // The focus returns to the previously focused node if it still has a row. Otherwise the first
    // top-level item is shown and takes the caret. When nothing was focused, no caret is set.
    _Node *focus = LiveNode(focused);
    int row = focus != nullptr ? RowOfNode(focus) : -1;
    if (row >= 0) {
        SetCaret(row, TRUE);
    } else if (focused != nullptr && m_root->FirstChild() != nullptr) {
        HTREEITEM first = reinterpret_cast<HTREEITEM>(m_root->FirstChild());
        if (EnsureVisible(first, FALSE) && RowOfNode(LiveNode(first)) >= 0)
            SetCaret(RowOfNode(LiveNode(first)), TRUE);
    }
    return TRUE;
}

// Sorting.

void DrawnTreeBaseC::SortSiblings(_Node *parent, int direction, const TV_SORTCB *callback)
{
    std::vector<_Node *> children;
    for (_Node *child = parent->FirstChild(); child != nullptr; child = child->Next())
        children.push_back(child);
    // Fewer than two children leave the order and m_shapeChanges untouched.
    if (children.size() < 2)
        return;
    auto before = [&](_Node *a, _Node *b) {
        int result = callback != nullptr
                         ? callback->lpfnCompare(a->m_item.lParam, b->m_item.lParam, callback->lParam)
                         : CompareItems(reinterpret_cast<HTREEITEM>(a), reinterpret_cast<HTREEITEM>(b));
        // direction is 1 or -1 and flips the sense of the comparison. With direction -1, a
        // comparison result of 3 becomes -3, so a is placed before b.
        return result * direction < 0;
    };
    // A stable merge sort gives the order of the exchange sort with fewer comparisons.
    std::stable_sort(children.begin(), children.end(), before);
    // The owner may have deleted children while it compared.
    children.erase(std::remove_if(children.begin(), children.end(),
                                  [&](_Node *child) {
                                      // Entries are dropped if their handle no longer resolves to
                                      // the same node, or if they now have another parent.
                                      return LiveNode(reinterpret_cast<HTREEITEM>(child)) != child ||
                                             child->Parent() != parent;
                                  }),
                   children.end());
    // All remaining children are unlinked first and then appended again in sorted order.
    for (_Node *child : children)
        child->Unlink();
    for (_Node *child : children)
        parent->AddChild(child, DrawnTreeNode::kLast);
    ++m_shapeChanges;
}

void DrawnTreeBaseC::RelabelRows(_Node *parent)
{
    // The existing row records are reordered to match the new order of the subtree, but only under
    // m_root or under an expanded parent that has a row.
    if (parent != m_root && (!parent->IsExpanded() || RowOfNode(parent) < 0))
        return;
    int first = parent == m_root ? 0 : RowOfNode(parent) + 1;
    int end = first;
    // The block of rows deeper than the parent is this parent's shown subtree. For a parent at row
    // 3, level 1, with rows 4 to 7 deeper and row 8 at level 1, first is 4 and end is 8.
    while (end < GetItemCount() && NodeOfRow(end)->GetLevel() > parent->GetLevel())
        ++end;
    std::vector<_Node *> order;
    AddRowsFor(parent, first, &order);
    // If the new order yields a different number of rows, the rows are left as they were.
    if (static_cast<int>(order.size()) != end - first)
        return;
    // Each row's record goes with the node it shows, and with it the node's measured
    // height and label: nothing needs measuring again. The focus, drop highlight and
    // selection follow their nodes (NodeOfRow has left each node's old row in it).
    std::vector<DrawnListItem *> records(m_items.begin() + first, m_items.begin() + end);
    int focus = GetFocusItem(), drop = GetDropHighlight();
    _Node *focusNode = focus >= first && focus < end ? NodeOfRow(focus) : nullptr;
    _Node *dropNode = drop >= first && drop < end ? NodeOfRow(drop) : nullptr;
    std::vector<_Node *> selectedNodes;
    for (int row = first; row < end; ++row)
        if (IsSelected(row))
            selectedNodes.push_back(NodeOfRow(row));
    // Selection marks are removed first and added again after the move, at each node's new row.
    for (int row = first; row < end; ++row)
        if (IsSelected(row))
            RemoveFromSelection(row);
    for (size_t i = 0; i < order.size(); ++i) {
        // Each record is picked by the node's old m_row, which is then updated. With first 4, a
        // node at old row 6 placed first gets m_items[4] = records[2] and m_row 4.
        m_items[static_cast<size_t>(first) + i] = records[static_cast<size_t>(order[i]->m_row - first)];
        order[i]->m_row = first + static_cast<int>(i);
    }
    // The rows moved among themselves: which of them stand below the top may differ.
    m_widest.Forget();
    for (_Node *node : selectedNodes)
        AddToSelection(node->m_row);
    if (focusNode != nullptr)
        m_focusRow = focusNode->m_row;
    if (dropNode != nullptr)
        m_dropRow = dropNode->m_row;
    // An anchor inside the block moves to the focus row.
    if (m_anchorRow >= first && m_anchorRow < end)
        m_anchorRow = m_focusRow;
    if (m_hWnd != nullptr)
        InvalidateRows(first, GetItemCount() - 1);
}

BOOL DrawnTreeBaseC::SortChildren(HTREEITEM parent, BOOL recursive, BOOL ascending)
{
    _Node *node = ParentNode(parent);
    if (node == nullptr)
        return FALSE;
    // Children are sorted first. Those with children are then held by handle and sorted in turn,
    // each level relabeling its own rows.
    SortSiblings(node, ascending ? 1 : -1, nullptr);
    if (recursive) {
        std::vector<HTREEITEM> children;
        for (_Node *child = node->FirstChild(); child != nullptr; child = child->Next())
            if (child->GetFirstChild() != nullptr)
                children.push_back(reinterpret_cast<HTREEITEM>(child));
        for (HTREEITEM child : children)
            if (LiveNode(child) != nullptr)
                SortChildren(child, TRUE, ascending);
    }
    // A parent that went while its children were compared gives FALSE, and no relabeling is done.
    if (LiveNode(parent) == nullptr && parent != nullptr && parent != TVI_ROOT)
        return FALSE;
    RelabelRows(ParentNode(parent));
    return TRUE;
}

BOOL DrawnTreeBaseC::SortChildrenCB(const TV_SORTCB *sort, BOOL recursive, BOOL ascending)
{
    // The callback is required. Each level of recursion gets a copy of the structure with hParent
    // replaced by the child.
    if (sort == nullptr || sort->lpfnCompare == nullptr)
        return FALSE;
    _Node *node = ParentNode(sort->hParent);
    if (node == nullptr)
        return FALSE;
    HTREEITEM focused = GetSelectedItem();
    SortSiblings(node, ascending ? 1 : -1, sort);
    if (recursive) {
        std::vector<HTREEITEM> children;
        for (_Node *child = node->FirstChild(); child != nullptr; child = child->Next())
            if (child->GetFirstChild() != nullptr)
                children.push_back(reinterpret_cast<HTREEITEM>(child));
        for (HTREEITEM child : children) {
            if (LiveNode(child) == nullptr)
                continue;
            TV_SORTCB inner = *sort;
            inner.hParent = child;
            SortChildrenCB(&inner, TRUE, ascending);
        }
    }
    node = ParentNode(sort->hParent);
    if (node == nullptr)
        return FALSE;
    RelabelRows(node);
    // The item focused before sorting is selected again through Select, which sends the selection
    // notices.
    if (focused != nullptr && LiveNode(focused) != nullptr)
        Select(focused, TVGN_CARET);
    return TRUE;
}
