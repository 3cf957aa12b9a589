/*
 * Implements a tree-view control whose items are Node objects. They are owned through unique_ptrs
 * in TreeState.nodes, keyed by handle, and linked as sibling lists under a hidden root that isn't
 * in that map. TreeViewProcedure turns each TVM_ message and each mouse or scroll message into a
 * call on the helpers here. It tells the parent of deletions, selection, clicks, info tips and
 * callback texts through WM_NOTIFY. Because the parent can be asked for texts, tree.locked is
 * raised around the walks that ask for them and around the deletion notices, and Insert, Delete
 * and sorting refuse to run while it is set. RowsChanged only marks the scroll state stale;
 * UpdateScrolling recounts rows, widths and bars before the scrolling, hit-test and rectangle code
 * reads them.
 */
#include "treeviewstate.h"

#include "collation.h"
#include "controlstate.h"
#include "devicecontext.h"
#include "gdiobjects.h"
#include "imagelist.h"
#include "inputmessages.h"
#include "scrollbar.h"
#include "syscolors.h"
#include "commoncontrolclasses.h"
#include "systemclasses.h"
#include "textdraw.h"
#include "userinput.h"
#include "windowcreate.h"
#include "windowfocus.h"
#include "windowgeometry.h"
#include "windowmessages.h"
#include "windowpaint.h"
#include "windowstate.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace qelwin::treeview;

namespace {

// Buffer offered to the parent for a callback text, so at most 259 characters are kept.
const int kTextBuffer = 260;
// Buffer offered for an info tip, so at most 1023 characters are kept.
const int kTipBuffer = 1024;
// Rows scrolled for each WHEEL_DELTA of wheel movement.
const int kWheelRows = 3;
// The bars' child ids are kScrollBarId + SB_HORZ and kScrollBarId + SB_VERT, which gives 1 and 2.
const int kScrollBarId = 1;

// The hidden root isn't in the map, so TVI_ROOT and NULL are never found here. Callers that accept
// them use ParentNode.
Node *Find(TreeState &tree, HTREEITEM handle)
{
    auto found = tree.nodes.find(handle);
    return found != tree.nodes.end() ? found->second.get() : nullptr;
}

// The item, or the hidden root for TVI_ROOT and NULL.
Node *ParentNode(TreeState &tree, HTREEITEM handle)
{
    if (handle == nullptr || handle == TVI_ROOT)
        return &tree.root;
    return Find(tree, handle);
}

// What is shown changed: the rows are painted again, and the scroll bar follows them
// before they are.
void RowsChanged(HWND window, TreeState &tree)
{
    // The recount is deferred. UpdateScrolling does it at the next use, so several changes in a
    // row cost one walk.
    tree.scrollStale = true;
    InvalidateRect(window, nullptr, FALSE);
}

// A device context for measuring, in the control's font.
class MeasureDC {
public:
    // A memory DC compatible with the screen, with the control's font selected. The destructor
    // selects the previous object back before DeleteDC, so the font is released from the DC before
    // it goes.
    explicit MeasureDC(const TreeState &tree) : m_dc(CreateCompatibleDC(nullptr))
    {
        m_before = SelectObject(m_dc, FontOf(tree));
    }
    ~MeasureDC()
    {
        SelectObject(m_dc, m_before);
        DeleteDC(m_dc);
    }
    MeasureDC(const MeasureDC &) = delete;
    MeasureDC &operator=(const MeasureDC &) = delete;
    HDC Get() const { return m_dc; }

private:
    HDC m_dc;
    HGDIOBJ m_before;
};

// Fills the header's sender, control id and code, then sends WM_NOTIFY with the id as wParam. The
// header must start the structure the parent reads. The answer is the parent's result, or 0 with
// no parent.
LRESULT Notify(HWND window, NMHDR &header, UINT code)
{
    header.hwndFrom = window;
    header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(window));
    header.code = code;
    HWND parent = GetParent(window);
    return parent != nullptr ? SendMessageA(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header)) : 0;
}

// Patches the neighbours, or the parent's first/last pointers at either end. node.parent must be
// set, and it is kept.
void Unlink(Node &node)
{
    Node &parent = *node.parent;
    (node.prev != nullptr ? node.prev->next : parent.firstChild) = node.next;
    (node.next != nullptr ? node.next->prev : parent.lastChild) = node.prev;
    node.prev = node.next = nullptr;
}

// Links `node` into `parent` after `after` (NULL: first).
void LinkAfter(Node &parent, Node &node, Node *after)
{
    // after must be a child of parent, or NULL. With children A,B, linking N after A gives A,N,B;
    // after NULL gives N,A,B.
    node.parent = &parent;
    node.prev = after;
    node.next = after != nullptr ? after->next : parent.firstChild;
    (node.prev != nullptr ? node.prev->next : parent.firstChild) = &node;
    (node.next != nullptr ? node.next->prev : parent.lastChild) = &node;
}

// Only the fields named in item.mask change. A callback text clears the stored text, and a NULL
// text stores "".
void SetFields(Node &node, const TVITEMA &item)
{
    if ((item.mask & TVIF_TEXT) != 0) {
        node.callbackText = item.pszText == LPSTR_TEXTCALLBACKA;
        node.text = node.callbackText || item.pszText == nullptr ? std::string() : std::string(item.pszText);
    }
    if ((item.mask & TVIF_IMAGE) != 0)
        node.image = item.iImage;
    if ((item.mask & TVIF_SELECTEDIMAGE) != 0)
        node.selectedImage = item.iSelectedImage;
    if ((item.mask & TVIF_CHILDREN) != 0) {
        node.childrenSet = true;
        node.children = item.cChildren;
    }
    if ((item.mask & TVIF_STATE) != 0) {
        // Selection goes through TVM_SELECTITEM only.
        UINT mask = item.stateMask & ~static_cast<UINT>(TVIS_SELECTED);
        // The mask leaves TVIS_SELECTED out. With stateMask TVIS_EXPANDED|TVIS_SELECTED and state
        // TVIS_SELECTED, the selected bit stays as it was and TVIS_EXPANDED is cleared.
        node.state = (node.state & ~mask) | (item.state & mask);
    }
    if ((item.mask & TVIF_PARAM) != 0)
        node.param = item.lParam;
}

// Returns NULL for an unknown parent, for a locked tree, or when hInsertAfter names an item of
// another parent. TVI_LAST or NULL appends. TVI_FIRST and TVI_SORT first link the item at the
// front.
HTREEITEM Insert(HWND window, TreeState &tree, const TVINSERTSTRUCTA &insert)
{
    Node *parent = ParentNode(tree, insert.hParent);
    if (parent == nullptr || tree.locked)
        return nullptr;
    Node *after = nullptr;
    bool sorted = insert.hInsertAfter == TVI_SORT;
    if (insert.hInsertAfter == TVI_LAST || insert.hInsertAfter == nullptr) {
        after = parent->lastChild;
    } else if (insert.hInsertAfter != TVI_FIRST && !sorted) {
        after = Find(tree, insert.hInsertAfter);
        if (after == nullptr || after->parent != parent)
            return nullptr;
    }
    auto made = std::make_unique<Node>();
    Node &node = *made;
    // Handles come from a counter that only grows, so a deleted item's handle isn't handed out
    // again.
    node.handle = reinterpret_cast<HTREEITEM>(++tree.lastHandle);
    SetFields(node, insert.item);
    tree.nodes.emplace(node.handle, std::move(made));
    LinkAfter(*parent, node, after);
    // The new item starts first and moves after the last following sibling whose text is not
    // greater. For example, with siblings b,d a new c passes b, stops at d and ends as b,c,d.
    // Equal texts put the new item after them.
    if (sorted && node.next != nullptr) {
        // Asked once the item exists, so that the parent can tell its text by its handle.
        tree.locked = true;
        std::string text = TextOf(window, node);
        Node *place = nullptr;
        for (Node *sibling = node.next; sibling != nullptr; sibling = sibling->next) {
            if (lstrcmpiA(TextOf(window, *sibling).c_str(), text.c_str()) > 0)
                break;
            place = sibling;
        }
        tree.locked = false;
        if (place != nullptr) {
            Unlink(node);
            LinkAfter(*parent, node, place);
        }
    }
    return node.handle;
}

// Children go in before their parent, so the starting node is always last.
void CollectPostOrder(Node &node, std::vector<Node *> &order)
{
    for (Node *child = node.firstChild; child != nullptr; child = child->next)
        CollectPostOrder(*child, order);
    order.push_back(&node);
}

// NULL and TVI_ROOT remove every item. FALSE means the tree was locked, for instance while the
// parent handled a notification, or the handle was unknown.
BOOL Delete(HWND window, TreeState &tree, HTREEITEM handle)
{
    if (tree.locked)
        return FALSE;
    Node *top = handle == nullptr || handle == TVI_ROOT ? &tree.root : Find(tree, handle);
    if (top == nullptr)
        return FALSE;
    std::vector<Node *> order;
    CollectPostOrder(*top, order);
    // The hidden root is last in the order and isn't an item, so it gets no notice and isn't
    // erased.
    if (top == &tree.root)
        order.pop_back();
    // Locked while the parent hears of each item, children first, so it can't insert or delete in
    // between.
    tree.locked = true;
    for (Node *node : order) {
        NMTREEVIEWA info{};
        info.itemOld.mask = TVIF_HANDLE | TVIF_PARAM;
        info.itemOld.hItem = node->handle;
        info.itemOld.lParam = node->param;
        Notify(window, info.hdr, TVN_DELETEITEMA);
    }
    tree.locked = false;
    // Only the top of a removed subtree needs unlinking; the links inside it go with the nodes.
    if (top == &tree.root) {
        tree.root.firstChild = tree.root.lastChild = nullptr;
    } else {
        Unlink(*top);
    }
    // Each node is read before its own erase and never after. The caret is cleared without a
    // selection notice.
    for (Node *node : order) {
        if (tree.caret == node)
            tree.caret = nullptr;
        if (tree.tipItem == node->handle) {
            tree.tipItem = nullptr;
            tree.tip.clear();
        }
        tree.nodes.erase(node->handle);
    }
    return TRUE;
}

BOOL Expand(TreeState &tree, UINT action, HTREEITEM handle)
{
    Node *node = Find(tree, handle);
    if (node == nullptr)
        return FALSE;
    // Only the low four bits pick the action, so any higher flag bits are ignored.
    switch (action & 0xF) {
    case TVE_COLLAPSE:
        node->state &= ~static_cast<UINT>(TVIS_EXPANDED);
        return TRUE;
    case TVE_EXPAND:
        node->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
        return TRUE;
    case TVE_TOGGLE:
        node->state ^= TVIS_EXPANDED;
        // EXPANDEDONCE is added only when the toggle leaves the item expanded; collapsing never
        // clears it.
        node->state |= Expanded(*node) ? TVIS_EXPANDEDONCE : 0;
        return TRUE;
    default:
        return FALSE;
    }
}

// True when every ancestor below the hidden root is expanded, so top-level items are always
// visible.
bool Visible(const Node &node)
{
    for (const Node *up = node.parent; up != nullptr && up->parent != nullptr; up = up->parent)
        if (!Expanded(*up))
            return false;
    return true;
}

// The last row shown inside node. For example, if P is expanded and its last child Q is collapsed,
// the answer is Q.
Node *LastVisibleIn(Node *node)
{
    while (Expanded(*node) && node->lastChild != nullptr)
        node = node->lastChild;
    return node;
}

HTREEITEM GetNext(TreeState &tree, UINT relation, HTREEITEM handle)
{
    // Both relations answer the first top-level item.
    if (relation == TVGN_ROOT || relation == TVGN_FIRSTVISIBLE)
        return tree.root.firstChild != nullptr ? tree.root.firstChild->handle : nullptr;
    if (relation == TVGN_CARET)
        return tree.caret != nullptr ? tree.caret->handle : nullptr;
    if (relation == TVGN_CHILD) {
        // NULL and TVI_ROOT ask for the first top-level item.
        Node *parent = ParentNode(tree, handle);
        return parent != nullptr && parent->firstChild != nullptr ? parent->firstChild->handle : nullptr;
    }
    Node *node = Find(tree, handle);
    if (node == nullptr)
        return nullptr;
    Node *answer = nullptr;
    switch (relation) {
    case TVGN_NEXT:
        answer = node->next;
        break;
    case TVGN_PREVIOUS:
        answer = node->prev;
        break;
    case TVGN_PARENT:
        // Top-level items answer NULL rather than the hidden root.
        answer = node->parent != &tree.root ? node->parent : nullptr;
        break;
    case TVGN_NEXTVISIBLE:
        // An item inside a collapsed parent has no visible neighbour, so the answer is NULL.
        answer = Visible(*node) ? NextVisible(tree, node) : nullptr;
        break;
    case TVGN_PREVIOUSVISIBLE:
        // The previous visible row is the last row shown inside the previous sibling or, without
        // one, the parent.
        if (Visible(*node))
            answer = node->prev != nullptr ? LastVisibleIn(node->prev)
                                           : (node->parent != &tree.root ? node->parent : nullptr);
        break;
    default:
        break;
    }
    return answer != nullptr ? answer->handle : nullptr;
}

// Fields outside item.mask are left untouched, and FALSE means an unknown handle.
BOOL GetItem(HWND window, TreeState &tree, TVITEMA &item)
{
    Node *node = Find(tree, item.hItem);
    if (node == nullptr)
        return FALSE;
    // The text is copied only into a real buffer with room, cut to fit with its NUL. For example,
    // cchTextMax 4 turns "Folder" into "Fol". A callback text asks the parent.
    if ((item.mask & TVIF_TEXT) != 0 && item.pszText != nullptr && item.pszText != LPSTR_TEXTCALLBACKA &&
        item.cchTextMax > 0) {
        std::string text = TextOf(window, *node);
        size_t count = std::min(text.size(), static_cast<size_t>(item.cchTextMax - 1));
        std::memcpy(item.pszText, text.data(), count);
        item.pszText[count] = '\0';
    }
    if ((item.mask & TVIF_IMAGE) != 0)
        item.iImage = node->image;
    if ((item.mask & TVIF_SELECTEDIMAGE) != 0)
        item.iSelectedImage = node->selectedImage;
    if ((item.mask & TVIF_CHILDREN) != 0)
        item.cChildren = node->childrenSet ? node->children : (node->firstChild != nullptr ? 1 : 0);
    if ((item.mask & TVIF_STATE) != 0)
        item.state = node->state & item.stateMask;
    if ((item.mask & TVIF_PARAM) != 0)
        item.lParam = node->param;
    return TRUE;
}

// Counts visible rows from the first item, not from the scroll position. -1 means the item isn't
// shown.
int RowOf(TreeState &tree, const Node &target)
{
    int row = 0;
    for (Node *node = NextVisible(tree, nullptr); node != nullptr; node = NextVisible(tree, node), ++row)
        if (node == &target)
            return row;
    return -1;
}

// Scrolls to row `at` at the top (SB_VERT) or to `at` pixels out on the left (SB_HORZ),
// as far as the rows reach.
void ScrollTo(HWND window, TreeState &tree, int which, int at)
{
    // Counts are refreshed first so the clamp uses current sizes. For example, with 20 rows and 8
    // per page, the top row can go no lower than 12.
    UpdateScrolling(window, tree);
    int &now = which == SB_VERT ? tree.top : tree.left;
    int last = which == SB_VERT ? tree.rows - tree.pageRows : tree.width - tree.pageWidth;
    at = std::clamp(at, 0, std::max(last, 0));
    if (at == now)
        return;
    now = at;
    // Only a bar that exists gets the new position. Without one, the rows are still repainted at
    // the new offset.
    if (tree.bars[which] != nullptr) {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_POS;
        info.nPos = at;
        SetScrollInfo(tree.bars[which], SB_CTL, &info, TRUE);
    }
    InvalidateRect(window, nullptr, FALSE);
}

// Scrolls as little as it takes for the item's row to be in view.
void EnsureVisible(HWND window, TreeState &tree, const Node &node)
{
    // With top 5 and 8 rows per page, rows 5..12 are shown. Row 15 scrolls to 15-8+1=8, and row 2
    // scrolls to 2.
    int row = RowOf(tree, node);
    if (row < 0)
        return;
    UpdateScrolling(window, tree);
    if (row < tree.top)
        ScrollTo(window, tree, SB_VERT, row);
    else if (row >= tree.top + tree.pageRows)
        ScrollTo(window, tree, SB_VERT, row - tree.pageRows + 1);
}

BOOL ItemRect(HWND window, TreeState &tree, BOOL labelOnly, RECT &rect)
{
    HTREEITEM handle = nullptr;
    // memcpy reads the handle from the rectangle's first bytes without reading a RECT as an
    // HTREEITEM.
    std::memcpy(&handle, &rect, sizeof handle); // the item comes in the rectangle's place
    Node *node = Find(tree, handle);
    if (node == nullptr || !Visible(*node))
        return FALSE;
    int row = RowOf(tree, *node);
    if (row < 0)
        return FALSE;
    UpdateScrolling(window, tree);
    RECT client{};
    GetClientRect(window, &client);
    int height = RowHeight(window, tree);
    // Relative to the scroll position. With row 10, top 4 and a height of 20, the top is 120. Rows
    // above the view give a negative top.
    rect.top = (row - tree.top) * height;
    rect.bottom = rect.top + height;
    // The label span comes from LayoutOf, so it already includes the horizontal scroll offset.
    if (labelOnly) {
        MeasureDC dc(tree);
        ItemLayout layout = LayoutOf(window, tree, *node, dc.Get());
        rect.left = layout.label;
        rect.right = layout.right;
    } else {
        rect.left = 0;
        rect.right = client.right;
    }
    return TRUE;
}

HTREEITEM HitTest(HWND window, TreeState &tree, TVHITTESTINFO &info)
{
    info.hItem = nullptr;
    info.flags = TVHT_NOWHERE;
    // Points left of or above the client area give TVHT_NOWHERE.
    if (info.pt.y < 0 || info.pt.x < 0)
        return nullptr;
    UpdateScrolling(window, tree);
    // For example, with height 20, top 3 and y 45, row 3+2=5 is hit. Past the last row, the answer
    // is TVHT_BELOW.
    Node *node = NodeOfRow(tree, tree.top + info.pt.y / RowHeight(window, tree));
    if (node == nullptr) {
        info.flags = TVHT_BELOW;
        return nullptr;
    }
    MeasureDC dc(tree);
    ItemLayout layout = LayoutOf(window, tree, *node, dc.Get());
    bool buttons = (GetWindowLongA(window, GWL_STYLE) & TVS_HASBUTTONS) != 0;
    // Tested from the right edge leftwards. The button counts only with TVS_HASBUTTONS and
    // children; otherwise that space is indent.
    if (info.pt.x >= layout.right)
        info.flags = TVHT_ONITEMRIGHT;
    else if (info.pt.x >= layout.label)
        info.flags = TVHT_ONITEMLABEL;
    else if (info.pt.x >= layout.image)
        info.flags = TVHT_ONITEMICON;
    else if (info.pt.x >= layout.button && buttons && HasChildren(*node))
        info.flags = TVHT_ONITEMBUTTON;
    else
        info.flags = TVHT_ONITEMINDENT;
    info.hItem = node->handle;
    return node->handle;
}

BOOL Select(HWND window, TreeState &tree, UINT action, HTREEITEM handle, UINT cause)
{
    // Only the caret can be set. A NULL handle clears the selection, and reselecting the current
    // item answers TRUE with no notice.
    if (action != TVGN_CARET)
        return FALSE;
    Node *node = handle != nullptr ? Find(tree, handle) : nullptr;
    if (handle != nullptr && node == nullptr)
        return FALSE;
    if (node == tree.caret)
        return TRUE;
    NMTREEVIEWA info{};
    info.action = cause;
    info.itemOld.mask = info.itemNew.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
    if (tree.caret != nullptr) {
        tree.caret->state &= ~static_cast<UINT>(TVIS_SELECTED);
        info.itemOld.hItem = tree.caret->handle;
        info.itemOld.lParam = tree.caret->param;
    }
    tree.caret = node;
    if (node != nullptr) {
        node->state |= TVIS_SELECTED;
        info.itemNew.hItem = node->handle;
        info.itemNew.lParam = node->param;
        // An item selected inside a collapsed parent is shown, and scrolled into view.
        for (Node *up = node->parent; up != nullptr && up != &tree.root; up = up->parent)
            up->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
        // Marked stale before EnsureVisible so the recount includes the rows of the parents just
        // expanded.
        RowsChanged(window, tree);
        EnsureVisible(window, tree, *node);
    }
    InvalidateRect(window, nullptr, FALSE);
    // Sent after both items' states change, so the parent sees the new selection.
    Notify(window, info.hdr, TVN_SELCHANGEDA);
    return TRUE;
}

void SortLevel(HWND window, TreeState &tree, Node &parent, bool recurse)
{
    // Each text is asked for once per child, under the lock, instead of inside the comparison.
    std::vector<std::pair<std::string, Node *>> keyed;
    for (Node *child = parent.firstChild; child != nullptr; child = child->next)
        keyed.emplace_back(std::string(), child);
    bool wasLocked = tree.locked;
    tree.locked = true;
    for (auto &entry : keyed)
        entry.first = TextOf(window, *entry.second);
    // The earlier lock state is restored, not cleared, so a call made while the tree was locked
    // stays locked.
    tree.locked = wasLocked;
    // The case-insensitive compare and the stable sort keep equal texts in their existing order.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &a, const auto &b) { return lstrcmpiA(a.first.c_str(), b.first.c_str()) < 0; });
    // Relinking from an empty list rebuilds every child's prev and next in sorted order.
    parent.firstChild = parent.lastChild = nullptr;
    for (auto &entry : keyed)
        LinkAfter(parent, *entry.second, parent.lastChild);
    // Deeper levels are sorted after this one, each under the same locking.
    if (recurse)
        for (auto &entry : keyed)
            SortLevel(window, tree, *entry.second, true);
}

LRESULT Click(HWND window, TreeState &tree, UINT message, LPARAM lParam)
{
    TVHITTESTINFO hit{};
    hit.pt.x = GET_X_LPARAM(lParam);
    hit.pt.y = GET_Y_LPARAM(lParam);
    HitTest(window, tree, hit);
    NMHDR header{};
    switch (message) {
    case WM_LBUTTONDOWN:
        SetFocus(window);
        // The button toggles without selecting. A click on the icon or label selects, and a click
        // on the indent or right of the label does neither. NM_CLICK is sent in every case.
        if (hit.hItem != nullptr && (hit.flags & TVHT_ONITEMBUTTON) != 0) {
            Expand(tree, TVE_TOGGLE, hit.hItem);
            RowsChanged(window, tree);
        } else if (hit.hItem != nullptr && (hit.flags & TVHT_ONITEM) != 0) {
            Select(window, tree, TVGN_CARET, hit.hItem, TVC_BYMOUSE);
        }
        Notify(window, header, NM_CLICK);
        return 0;
    case WM_LBUTTONDBLCLK:
        // A nonzero answer to NM_DBLCLK stops the toggle. The item is looked up again because the
        // parent may have deleted it while handling the notice.
        if (Notify(window, header, NM_DBLCLK) == 0 && hit.hItem != nullptr && Find(tree, hit.hItem) != nullptr &&
            (hit.flags & TVHT_ONITEM) != 0) {
            Expand(tree, TVE_TOGGLE, hit.hItem);
            RowsChanged(window, tree);
        }
        return 0;
    default:
        // WM_RBUTTONDOWN only notifies and changes no selection.
        Notify(window, header, NM_RCLICK);
        return 0;
    }
}

// WM_VSCROLL and WM_HSCROLL from the tree's bars: rows up and down, pixels sideways (a
// line is as wide as the indent).
void Scroll(HWND window, TreeState &tree, int which, WPARAM wParam)
{
    UpdateScrolling(window, tree);
    HWND bar = tree.bars[which];
    if (bar == nullptr)
        return;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(bar, SB_CTL, &info);
    // A vertical line is one row and a horizontal line is kIndent pixels. A page is the bar's
    // nPage, at least 1.
    const int line = which == SB_VERT ? 1 : kIndent, page = std::max(static_cast<int>(info.nPage), 1);
    int at = which == SB_VERT ? tree.top : tree.left;
    switch (LOWORD(wParam)) {
    case SB_LINEUP:
        at -= line;
        break;
    case SB_LINEDOWN:
        at += line;
        break;
    case SB_PAGEUP:
        at -= page;
        break;
    case SB_PAGEDOWN:
        at += page;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        at = info.nTrackPos;
        break;
    case SB_TOP:
        at = 0;
        break;
    case SB_BOTTOM:
        // ScrollTo clamps the bottom to the last full page. For example, with 20 rows and 8 per
        // page, nMax 19 becomes top 12.
        at = info.nMax;
        break;
    default:
        return;
    }
    ScrollTo(window, tree, which, at);
}

void MouseMove(HWND window, TreeState &tree, LPARAM lParam)
{
    // Info tips are asked for only with TVS_INFOTIP.
    if ((GetWindowLongA(window, GWL_STYLE) & TVS_INFOTIP) == 0)
        return;
    TVHITTESTINFO hit{};
    hit.pt.x = GET_X_LPARAM(lParam);
    hit.pt.y = GET_Y_LPARAM(lParam);
    HitTest(window, tree, hit);
    // A point off the icon and label counts as no item, and the parent is asked only when the
    // hovered item changes.
    if ((hit.flags & TVHT_ONITEM) == 0)
        hit.hItem = nullptr;
    if (hit.hItem == tree.tipItem)
        return;
    tree.tipItem = hit.hItem;
    tree.tip.clear();
    Node *node = hit.hItem != nullptr ? Find(tree, hit.hItem) : nullptr;
    if (node == nullptr)
        return;
    std::vector<char> buffer(kTipBuffer, '\0');
    NMTVGETINFOTIPA info{};
    info.pszText = buffer.data();
    info.cchTextMax = kTipBuffer;
    info.hItem = node->handle;
    info.lParam = node->param;
    Notify(window, info.hdr, TVN_GETINFOTIPA);
    // The text is kept only if the hovered item is still the same after the notice. Deleting it
    // during the notice clears tipItem, and the text is dropped.
    if (tree.tipItem == hit.hItem)
        tree.tip.assign(buffer.data(), strnlen(buffer.data(), kTipBuffer - 1));
}

} // namespace

// Shared with the painting.

namespace qelwin::treeview {

// A stored text is returned as is. Otherwise the parent fills a 260-byte buffer through
// TVN_GETDISPINFOA, and the result is capped at 259 characters.
std::string TextOf(HWND window, const Node &node)
{
    if (!node.callbackText)
        return node.text;
    char buffer[kTextBuffer] = "";
    NMTVDISPINFOA info{};
    info.item.mask = TVIF_TEXT;
    info.item.hItem = node.handle;
    info.item.state = node.state;
    info.item.lParam = node.param;
    info.item.pszText = buffer;
    info.item.cchTextMax = kTextBuffer;
    Notify(window, info.hdr, TVN_GETDISPINFOA);
    // The parent may point at a text of its own rather than fill the buffer.
    if (info.item.pszText == nullptr || info.item.pszText == LPSTR_TEXTCALLBACKA)
        return std::string();
    return std::string(info.item.pszText, strnlen(info.item.pszText, kTextBuffer - 1));
}

bool Expanded(const Node &node)
{
    return (node.state & TVIS_EXPANDED) != 0;
}

// Any nonzero count set through TVIF_CHILDREN counts, even with no items linked.
bool HasChildren(const Node &node)
{
    return node.childrenSet ? node.children != 0 : node.firstChild != nullptr;
}

// Top-level items are level 0 and their children level 1.
int Level(const Node &node)
{
    int level = 0;
    for (const Node *up = node.parent; up != nullptr && up->parent != nullptr; up = up->parent)
        ++level;
    return level;
}

// The visible item after `node` in depth-first order (NULL: the first).
Node *NextVisible(TreeState &tree, Node *node)
{
    // An expanded item leads to its first child. Otherwise the walk climbs to the nearest item
    // with a next sibling. With A expanded over A1,A2 and then B, the item after A2 is B.
    if (node == nullptr)
        return tree.root.firstChild;
    if (Expanded(*node) && node->firstChild != nullptr)
        return node->firstChild;
    for (Node *up = node; up != nullptr && up != &tree.root; up = up->parent)
        if (up->next != nullptr)
            return up->next;
    return nullptr;
}

// A linear walk. A negative row or one past the last gives NULL.
Node *NodeOfRow(TreeState &tree, int row)
{
    if (row < 0)
        return nullptr;
    Node *node = NextVisible(tree, nullptr);
    for (int at = 0; node != nullptr && at < row; ++at)
        node = NextVisible(tree, node);
    return node;
}

HFONT FontOf(const TreeState &tree)
{
    // Without WM_SETFONT, or after WM_SETFONT with NULL, the stock DEFAULT_GUI_FONT is used.
    return tree.font != nullptr ? tree.font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

int RowHeight(HWND, const TreeState &tree)
{
    MeasureDC dc(tree);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc.Get(), &metrics);
    // Text height plus 3, raised to the normal icons' height. For example, tmHeight 13 with
    // 16-pixel icons gives 16.
    int height = metrics.tmHeight + 3, cx = 0, cy = 0;
    if (tree.images[TVSIL_NORMAL] != nullptr && ImageList_GetIconSize(tree.images[TVSIL_NORMAL], &cx, &cy))
        height = std::max(height, cy);
    return height;
}

ItemLayout LayoutOf(HWND window, TreeState &tree, const Node &node, HDC dc)
{
    bool linesAtRoot = (GetWindowLongA(window, GWL_STYLE) & TVS_LINESATROOT) != 0;
    ItemLayout layout{};
    // Positions are in client pixels, shifted left by the horizontal scroll. A level-2 item with
    // TVS_LINESATROOT and no scroll has its image at 3*kIndent.
    layout.image = kIndent * (Level(node) + (linesAtRoot ? 1 : 0)) - tree.left;
    layout.button = layout.image - kIndent;
    int cx = 0, cy = 0;
    bool images = tree.images[TVSIL_NORMAL] != nullptr && ImageList_GetIconSize(tree.images[TVSIL_NORMAL], &cx, &cy);
    layout.label = layout.image + (images ? cx : 0);
    // This can ask the parent for the text, so walks that call it lock the tree.
    std::string text = TextOf(window, node);
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    layout.right = layout.label + size.cx + 4;
    return layout;
}

void UpdateScrolling(HWND window, TreeState &tree)
{
    // Does nothing unless RowsChanged, WM_SETFONT or WM_SIZE marked the counts stale.
    if (!tree.scrollStale)
        return;
    tree.scrollStale = false;
    RECT client{};
    GetClientRect(window, &client);
    const int height = RowHeight(window, tree);
    tree.rows = 0;
    tree.width = 0;
    {
        // The parent gives the texts: no item may go while the rows are walked.
        MeasureDC dc(tree);
        const bool locked = tree.locked;
        tree.locked = true;
        for (Node *node = NextVisible(tree, nullptr); node != nullptr; node = NextVisible(tree, node)) {
            ++tree.rows;
            // tree.left is added back so the width is measured without the scroll offset.
            tree.width = std::max(tree.width, LayoutOf(window, tree, *node, dc.Get()).right + tree.left);
        }
        tree.locked = locked;
    }
    // Each bar takes room from the other's direction: a second look settles both.
    const int across = GetSystemMetrics(SM_CXVSCROLL), down = GetSystemMetrics(SM_CYHSCROLL);
    bool show[2] = {false, false};
    // For example, rows that just fit but are too wide get a horizontal bar. That bar shortens the
    // page, so a vertical bar is needed too, which the second look finds.
    for (int look = 0; look < 2; ++look) {
        // At least one row and one pixel, even in a tiny client area.
        tree.pageRows = std::max<int>((client.bottom - (show[SB_HORZ] ? down : 0)) / height, 1);
        tree.pageWidth = std::max<int>(client.right - (show[SB_VERT] ? across : 0), 1);
        show[SB_VERT] = tree.rows > tree.pageRows;
        show[SB_HORZ] = tree.width > tree.pageWidth;
    }
    tree.pageRows = std::max<int>((client.bottom - (show[SB_HORZ] ? down : 0)) / height, 1);
    tree.pageWidth = std::max<int>(client.right - (show[SB_VERT] ? across : 0), 1);
    // Shrinking or resizing can leave the old offsets past the end, so both are clamped.
    tree.top = std::clamp(tree.top, 0, std::max(tree.rows - tree.pageRows, 0));
    tree.left = std::clamp(tree.left, 0, std::max(tree.width - tree.pageWidth, 0));
    // Each RECT holds x, y, width and height, in the order MoveWindow takes them.
    const RECT places[2] = {{0, client.bottom - down, tree.pageWidth, down},
                            {client.right - across, 0, across, client.bottom - (show[SB_HORZ] ? down : 0)}};
    for (int which : {SB_HORZ, SB_VERT}) {
        HWND &bar = tree.bars[which];
        if (!show[which]) {
            if (bar != nullptr)
                ShowWindow(bar, SW_HIDE);
            continue;
        }
        // Bars are created once as child windows and then only hidden and shown.
        if (bar == nullptr)
            bar = CreateWindowExA(0, "ScrollBar", "", WS_CHILD | (which == SB_VERT ? SBS_VERT : SBS_HORZ), 0, 0, 0, 0,
                                  window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kScrollBarId + which)),
                                  nullptr, nullptr);
        if (bar == nullptr)
            continue;
        const RECT &place = places[which];
        MoveWindow(bar, place.left, place.top, place.right, place.bottom, TRUE);
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMin = 0;
        // With 20 rows and 8 per page, the range is 0..19 with a page of 8, so the position runs
        // 0..12.
        info.nMax = which == SB_VERT ? tree.rows - 1 : tree.width - 1;
        info.nPage = static_cast<UINT>(which == SB_VERT ? tree.pageRows : tree.pageWidth);
        info.nPos = which == SB_VERT ? tree.top : tree.left;
        SetScrollInfo(bar, SB_CTL, &info, TRUE);
        ShowWindow(bar, SW_SHOWNA);
    }
}

} // namespace qelwin::treeview

namespace qelwin {

LRESULT CALLBACK TreeViewProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // Lifetime messages are handled by ControlLifetime first; without a state, the rest go to the
    // default procedure.
    if (ControlLifetime<TreeState>(window, message, wParam, lParam, &result))
        return result;
    TreeState *tree = ControlState<TreeState>(window);
    if (tree == nullptr)
        return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
    case TVM_INSERTITEMA: {
        HTREEITEM made =
            lParam != 0 ? Insert(window, *tree, *reinterpret_cast<const TVINSERTSTRUCTA *>(lParam)) : nullptr;
        if (made != nullptr)
            RowsChanged(window, *tree);
        return reinterpret_cast<LRESULT>(made);
    }
    case TVM_DELETEITEM: {
        BOOL deleted = Delete(window, *tree, reinterpret_cast<HTREEITEM>(lParam));
        if (deleted)
            RowsChanged(window, *tree);
        return deleted;
    }
    case TVM_EXPAND: {
        BOOL done = Expand(*tree, static_cast<UINT>(wParam), reinterpret_cast<HTREEITEM>(lParam));
        // Repaints even when the handle or action was refused.
        RowsChanged(window, *tree);
        return done;
    }
    case TVM_GETNEXTITEM:
        return reinterpret_cast<LRESULT>(GetNext(*tree, static_cast<UINT>(wParam), reinterpret_cast<HTREEITEM>(lParam)));
    case TVM_GETITEMA:
        return lParam != 0 && GetItem(window, *tree, *reinterpret_cast<TVITEMA *>(lParam));
    case TVM_SETITEMA: {
        if (lParam == 0)
            return FALSE;
        const TVITEMA &item = *reinterpret_cast<const TVITEMA *>(lParam);
        Node *node = Find(*tree, item.hItem);
        if (node == nullptr)
            return FALSE;
        // A TVIS_SELECTED change is dropped by SetFields; only TVM_SELECTITEM changes the
        // selection.
        SetFields(*node, item);
        RowsChanged(window, *tree);
        return TRUE;
    }
    case TVM_GETITEMRECT:
        // A nonzero wParam asks for the label only. The handle comes in the rectangle, and the
        // rectangle goes back out in it.
        return lParam != 0 && ItemRect(window, *tree, static_cast<BOOL>(wParam), *reinterpret_cast<RECT *>(lParam));
    case TVM_HITTEST:
        return reinterpret_cast<LRESULT>(
            lParam != 0 ? HitTest(window, *tree, *reinterpret_cast<TVHITTESTINFO *>(lParam)) : nullptr);
    case TVM_SELECTITEM:
        return Select(window, *tree, static_cast<UINT>(wParam), reinterpret_cast<HTREEITEM>(lParam), TVC_UNKNOWN);
    case TVM_SORTCHILDREN: {
        Node *parent = ParentNode(*tree, reinterpret_cast<HTREEITEM>(lParam));
        // Refused while the tree is locked, for instance while the parent gives a text.
        if (parent == nullptr || tree->locked)
            return FALSE;
        SortLevel(window, *tree, *parent, wParam != 0);
        RowsChanged(window, *tree);
        return TRUE;
    }
    case TVM_SETIMAGELIST: {
        // Only the normal and state lists are kept; any other wParam answers 0.
        if (wParam != TVSIL_NORMAL && wParam != TVSIL_STATE)
            return 0;
        HIMAGELIST old = tree->images[wParam];
        tree->images[wParam] = reinterpret_cast<HIMAGELIST>(lParam);
        RowsChanged(window, *tree);
        return reinterpret_cast<LRESULT>(old);
    }
    case TVM_GETIMAGELIST:
        return wParam == TVSIL_NORMAL || wParam == TVSIL_STATE ? reinterpret_cast<LRESULT>(tree->images[wParam]) : 0;
    case TVM_GETCOUNT:
        return static_cast<LRESULT>(tree->nodes.size());
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
        return Click(window, *tree, message, lParam);
    case WM_MOUSEMOVE:
        MouseMove(window, *tree, lParam);
        return 0;
    case WM_MOUSEWHEEL:
        // One notch of +120 scrolls 3 rows up and -240 scrolls 6 down. A delta under WHEEL_DELTA
        // divides to 0 rows.
        ScrollTo(window, *tree, SB_VERT, tree->top - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * kWheelRows);
        return 0;
    case WM_VSCROLL:
        Scroll(window, *tree, SB_VERT, wParam);
        return 0;
    case WM_HSCROLL:
        Scroll(window, *tree, SB_HORZ, wParam);
        return 0;
    case WM_SETFONT:
        tree->font = reinterpret_cast<HFONT>(wParam);
        // Row heights follow the font, so the counts are redone. The rows are repainted only when
        // lParam's low word asks for it.
        tree->scrollStale = true;
        if (LOWORD(lParam) != 0)
            InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(tree->font);
    case WM_SIZE:
        // Rows per page and bar placement follow the client size.
        RowsChanged(window, *tree);
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The selection shows while the tree has the focus.
        InvalidateRect(window, nullptr, FALSE);
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_ERASEBKGND:
        // The background is left to WM_PAINT.
        return TRUE;
    case WM_PAINT:
        Paint(window, *tree);
        return 0;
    case WM_DESTROY:
        // The parent hears of every item that goes with the window, as on Windows.
        Delete(window, *tree, TVI_ROOT);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

} // namespace qelwin

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX *init)
{
    // Only the structure's size is checked; any size at least sizeof(INITCOMMONCONTROLSEX) answers
    // TRUE.
    return init != nullptr && init->dwSize >= sizeof(INITCOMMONCONTROLSEX);
}

int QelTreeTipText(HWND tree, LPSTR buffer, int size)
{
    char name[32] = "";
    // -1 for a window that isn't a tree view; the class name must match exactly, case included.
    if (GetClassNameA(tree, name, sizeof name) == 0 || std::strcmp(name, WC_TREEVIEWA) != 0)
        return -1;
    TreeState *state = qelwin::ControlState<TreeState>(tree);
    if (state == nullptr || buffer == nullptr || size < 1)
        return 0;
    // The tip is cut to fit with its NUL, and the answer counts the characters copied. For
    // example, size 4 and tip "Details" give "Det" and 3.
    size_t count = std::min(state->tip.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, state->tip.data(), count);
    buffer[count] = '\0';
    return static_cast<int>(count);
}
