// The tree's model: nodes, their rows, item fields, insertion, deletion, expansion,
// hidden items, moving and sorting.
#include "drawntreebase.h"

#include "crtstring.h"
#include "drawnsubitemtextstorage.h"
#include "windowinfo.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Size of the buffer GetItemText hands to GetItem for a label, and the largest size handed to the
// sub-item store.
const int kTextBufferSize = 2048;

// A malloc'd copy with its NUL, released with std::free as StoreFields does; NULL when the
// allocation fails, in which case StoreFields keeps the old text.
LPSTR CopyOf(LPCSTR text)
{
    size_t length = std::strlen(text);
    LPSTR copy = static_cast<LPSTR>(std::malloc(length + 1));
    if (copy != nullptr)
        std::memcpy(copy, text, length + 1);
    return copy;
}

// At most size - 1 bytes and a NUL; nothing for size 0.
void CopyBounded(LPSTR buffer, int size, LPCSTR text)
{
    // strnlen never reads past size - 1 bytes, and memmove allows the text to lie inside the
    // buffer, as when the owner answers in it. For size 5 and text "abcdefg" the buffer holds
    // "abcd" and a NUL; a null text gives an empty string.
    if (buffer == nullptr || size <= 0)
        return;
    size_t length = text != nullptr ? strnlen(text, static_cast<size_t>(size) - 1) : 0;
    std::memmove(buffer, text, length);
    buffer[length] = '\0';
}

} // namespace

// The hidden root is made with the object, before any window, so ParentNode always has a node to
// answer for NULL and TVI_ROOT.
DrawnTreeBaseC::DrawnTreeBaseC() : m_root(new _Node)
{
    m_listStyle |= 0x41;
    m_root->SetExpanded(TRUE);
}

// The window goes first, while the root and the sub-item store still exist, so that anything heard
// while it goes still finds a tree.
DrawnTreeBaseC::~DrawnTreeBaseC()
{
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
        DestroyWindow();
    delete m_subItemTexts;
    delete m_root;
}

// A handle is the node's address; only nodes held in m_liveNodes count, so the handle of a deleted
// node, or one that is not a node of this tree, gives NULL.
_Node *DrawnTreeBaseC::LiveNode(HTREEITEM item)
{
    if (item == nullptr || item == TVI_ROOT)
        return nullptr;
    _Node *node = reinterpret_cast<_Node *>(item);
    return m_liveNodes.Contains(node) ? node : nullptr;
}

bool DrawnTreeBaseC::Stands(_Node *node)
{
    return node == m_root || (node != nullptr && LiveNode(reinterpret_cast<HTREEITEM>(node)) == node);
}

// A non-null handle that is not live gives NULL, so nothing is inserted under a deleted parent.
_Node *DrawnTreeBaseC::ParentNode(HTREEITEM item)
{
    if (item == nullptr || item == TVI_ROOT)
        return m_root;
    return LiveNode(item);
}

// Each lookup refreshes the node's cached row, which keeps RowOfNode's quick path right for rows
// reached through here.
_Node *DrawnTreeBaseC::NodeOfRow(int row)
{
    DrawnListItem *record = GetItemRecord(row);
    if (record == nullptr)
        return nullptr;
    _Node *node = reinterpret_cast<_Node *>(record->data);
    if (node != nullptr)
        node->m_row = row;
    return node;
}

// The cached row is tried first; it is right unless rows went in or out above it since. Example: a
// node cached at row 5 after two rows were inserted above it is found at distance 2 below. A node
// found in no row loses m_hasRow, so later calls answer -1 at once.
int DrawnTreeBaseC::RowOfNode(_Node *node)
{
    if (node == nullptr || !node->m_hasRow)
        return -1;
    DrawnListItem *cached = GetItemRecord(node->m_row);
    if (cached != nullptr && reinterpret_cast<_Node *>(cached->data) == node)
        return node->m_row;
    // Rows moved since: look near the old place first, going outwards.
    int count = GetItemCount();
    // After removals the cached row may lie past the end: it is clamped to the last row, or to 0
    // in an empty list.
    int start = std::clamp(node->m_row, 0, std::max(count - 1, 0));
    for (int distance = 0; distance < count; ++distance) {
        int below = start + distance, above = start - distance;
        if (below >= count && above < 0)
            break;
        if (below < count && reinterpret_cast<_Node *>(m_items[static_cast<size_t>(below)]->data) == node)
            return node->m_row = below;
        // At distance 0 the two directions meet, and the row is checked once.
        if (above >= 0 && above != below && reinterpret_cast<_Node *>(m_items[static_cast<size_t>(above)]->data) == node)
            return node->m_row = above;
    }
    node->m_hasRow = false;
    return -1;
}

bool DrawnTreeBaseC::IsShown(_Node *node)
{
    if (node == nullptr || node == m_root || (node->m_flags & DTF_HIDDEN) != 0)
        return false;
    // A node taken out of the tree (while the owner hears of its deletion) is never shown.
    for (_Node *up = node->Parent(); up != m_root; up = up->Parent())
        if (up == nullptr || !up->IsExpanded() || (up->m_flags & DTF_HIDDEN) != 0)
            return false;
    return true;
}

// The count moves only when the node passes between having and not having an inherited flag.
// Example: a node with DTF_HIDDEN set to DTF_DISABLED adds 1 and takes 1, leaving the count; set
// to 0 it takes 1. Every change of m_flags must come here for GetItemFlags's shortcut to hold.
void DrawnTreeBaseC::SetNodeFlags(_Node *node, DWORD flags)
{
    const DWORD kInherited = DTF_DISABLED | DTF_HIDDEN;
    m_flaggedNodes += ((flags & kInherited) != 0 ? 1 : 0) - ((node->m_flags & kInherited) != 0 ? 1 : 0);
    node->m_flags = flags;
}

// Rows.

void DrawnTreeBaseC::AddRows(int row, const std::vector<_Node *> &nodes)
{
    if (nodes.empty())
        return;
    // Each record's data is its node, which is how NodeOfRow and RowOfNode find one from the
    // other; the records go in as one block and the nodes take consecutive rows from `row`. Rows
    // below shift, and their nodes' cached rows are put right later by RowOfNode.
    std::vector<DrawnListItem *> records;
    records.reserve(nodes.size());
    for (_Node *node : nodes) {
        DrawnListItem *record = NewItemRecord();
        InitItemRecord(record);
        record->data = reinterpret_cast<LPARAM>(node);
        records.push_back(record);
    }
    InsertRowRecords(row, records.data(), static_cast<int>(records.size()));
    for (size_t i = 0; i < nodes.size(); ++i) {
        nodes[i]->m_hasRow = true;
        nodes[i]->m_row = row + static_cast<int>(i);
    }
}

int DrawnTreeBaseC::AddRowsFor(_Node *node, int row, std::vector<_Node *> *rows)
{
    // Depth first without recursion, so that a subtree of any depth fits the stack: into
    // the children of every expanded child, past hidden ones.
    _Node *child = node->FirstChild();
    while (child != nullptr) {
        // A hidden child takes no row, and its subtree is skipped because the walk goes down only
        // into shown, expanded children.
        bool shown = (child->m_flags & DTF_HIDDEN) == 0;
        if (shown) {
            rows->push_back(child);
            ++row;
        }
        if (shown && child->IsExpanded() && child->FirstChild() != nullptr) {
            child = child->FirstChild();
            continue;
        }
        // Climbs from a node with no next sibling to the nearest ancestor below `node` that has
        // one; reaching `node` ends the walk. Example: children A (expanded, with child A1) and B
        // collect A, A1, B and answer row + 3.
        while (child != node && child->Next() == nullptr)
            child = child->Parent();
        child = child != node ? child->Next() : nullptr;
    }
    return row;
}

void DrawnTreeBaseC::RemoveDescendantRows(_Node *node)
{
    // The root has no row, so for it the rows to remove begin at row 0.
    int row = node == m_root ? -1 : RowOfNode(node);
    if (node != m_root && row < 0)
        return;
    // The subtree's rows follow the node's row, each deeper than the node: the first row
    // that is not ends them, which costs no walk up from every row.
    int first = row + 1, end = first, level = node->GetLevel();
    while (end < GetItemCount() && NodeOfRow(end)->GetLevel() > level) {
        NodeOfRow(end)->m_hasRow = false;
        ++end;
    }
    RemoveRowRecords(first, end - first);
}

void DrawnTreeBaseC::RemoveNodeRow(_Node *node)
{
    int row = RowOfNode(node);
    if (row < 0)
        return;
    node->m_hasRow = false;
    RemoveRowRecords(row, 1);
}

// Earlier siblings are judged by m_hasRow, the list as it stands, not by whether they should show.
// Example: a parent at row 3 with no earlier sibling that has a row gives 4; an earlier sibling at
// row 4, expanded, whose last child with a row sits at row 6 and is collapsed gives 7.
int DrawnTreeBaseC::RowAfterPredecessor(_Node *node)
{
    for (_Node *sibling = node->Prev(); sibling != nullptr; sibling = sibling->Prev()) {
        if (!sibling->m_hasRow)
            continue;
        // The last row of the sibling's shown subtree.
        _Node *last = sibling;
        // Goes down through the last child with a row at each level while the node there is
        // expanded, ending at the bottom row of the sibling's shown subtree.
        for (bool deeper = true; deeper;) {
            deeper = false;
            if (!last->IsExpanded())
                break;
            for (_Node *child = static_cast<_Node *>(last->GetLastChild()); child != nullptr; child = child->Prev())
                if (child->m_hasRow) {
                    last = child;
                    deeper = true;
                    break;
                }
        }
        return RowOfNode(last) + 1;
    }
    _Node *parent = node->Parent();
    // With no earlier sibling the node goes right under its parent's row, or at row 0 for the
    // first top-level node.
    return parent == m_root ? 0 : RowOfNode(parent) + 1;
}

// The walk covers `from`, its subtree and every node after it in depth-first order to the end of
// the tree, climbing the path above `from`'s parent; nodes before `from` are taken to be in line
// already. Rows are added in that same order, so the predecessor RowAfterPredecessor looks for
// already has its row.
void DrawnTreeBaseC::SyncRows(_Node *from)
{
    if (from == nullptr || !Stands(from) || from == m_root)
        return;
    // Whether a node shows follows down the tree: it shows when its parent is the root, or
    // shows and is expanded, and it is not hidden itself. The walk carries that down the
    // path it stands on rather than asking every node's ancestors, and leaves out the
    // subtrees that neither show nor have rows.
    std::vector<std::pair<_Node *, bool>> path; // the ancestors, each with whether its children may show
    std::vector<_Node *> ancestors;
    for (_Node *up = from->Parent(); up != nullptr; up = up->Parent())
        ancestors.push_back(up);
    bool open = true;
    for (auto at = ancestors.rbegin(); at != ancestors.rend(); ++at) {
        if (*at != m_root)
            open = open && ((*at)->m_flags & DTF_HIDDEN) == 0 && (*at)->IsExpanded();
        path.emplace_back(*at, open);
    }
    // A chain of parents that does not end at the root means the node was taken out of the tree,
    // as while the owner hears of its deletion, and nothing is done.
    if (path.empty() || path.front().first != m_root)
        return;
    for (_Node *node = from; node != nullptr;) {
        bool shown = path.back().second && (node->m_flags & DTF_HIDDEN) == 0;
        bool hadRow = node->m_hasRow;
        if (shown && !node->m_hasRow) {
            AddRows(RowAfterPredecessor(node), {node});
        } else if (!shown && node->m_hasRow) {
            int row = RowOfNode(node);
            if (row >= 0 && IsSelected(row))
                DrawnListBaseC::SetItemState(row, 0, LVIS_SELECTED);
            RemoveNodeRow(node);
        }
        // Children are passed over only when the node neither shows nor had a row; the entry
        // pushed tells them whether they may show.
        if (node->FirstChild() != nullptr && (shown || hadRow)) {
            path.emplace_back(node, shown && node->IsExpanded());
            node = node->FirstChild();
            continue;
        }
        for (;;) {
            if (node->Next() != nullptr) {
                node = node->Next();
                break;
            }
            // Only the root is left on the path once the last node after `from` has been passed,
            // which ends the walk.
            if (path.size() <= 1)
                return;
            node = path.back().first;
            path.pop_back();
        }
    }
}

// Item fields.

UINT DrawnTreeBaseC::StoreFields(_Node *node, const TV_ITEM *item)
{
    // Fields the node holds as callbacks (I_CHILDRENCALLBACK, I_IMAGECALLBACK,
    // LPSTR_TEXTCALLBACKA) stay callbacks: a real value for one is not stored but collected and
    // passed to the owner with NotifyItemSetDispInfo. Example: a node whose image is
    // I_IMAGECALLBACK given image 3 keeps the marker, and the owner hears TVIF_IMAGE with 3. A
    // callback value given always replaces the stored one.
    UINT collected = 0;
    TVITEMA &own = node->m_item;
    UINT mask = item->mask;
    if ((mask & TVIF_CHILDREN) != 0) {
        if (own.cChildren == I_CHILDRENCALLBACK && item->cChildren != I_CHILDRENCALLBACK)
            collected |= TVIF_CHILDREN;
        else
            own.cChildren = item->cChildren;
    }
    if ((mask & TVIF_IMAGE) != 0) {
        if (own.iImage == I_IMAGECALLBACK && item->iImage != I_IMAGECALLBACK)
            collected |= TVIF_IMAGE;
        else
            own.iImage = item->iImage;
    }
    // The application value may be a counted object of the owner's: only TVIF_PARAM
    // replaces it.
    if ((mask & TVIF_PARAM) != 0)
        own.lParam = item->lParam;
    if ((mask & TVIF_SELECTEDIMAGE) != 0) {
        if (own.iSelectedImage == I_IMAGECALLBACK && item->iSelectedImage != I_IMAGECALLBACK)
            collected |= TVIF_SELECTEDIMAGE;
        else
            own.iSelectedImage = item->iSelectedImage;
    }
    // Only the masked bits change: stored state 0x0F, new state 0x20 under mask 0x30 gives 0x2F.
    if ((mask & TVIF_STATE) != 0)
        own.state = (own.state & ~item->stateMask) | (item->state & item->stateMask);
    if ((mask & TVIF_TEXT) != 0) {
        // A callback text frees the node's own copy; a null text is stored as an empty one; a
        // failed copy leaves the old text.
        if (item->pszText == LPSTR_TEXTCALLBACKA) {
            if (own.pszText != LPSTR_TEXTCALLBACKA)
                std::free(own.pszText);
            own.pszText = LPSTR_TEXTCALLBACKA;
        } else if (own.pszText == LPSTR_TEXTCALLBACKA) {
            collected |= TVIF_TEXT;
        } else {
            LPSTR copy = CopyOf(item->pszText != nullptr ? item->pszText : "");
            if (copy != nullptr) {
                std::free(own.pszText);
                own.pszText = copy;
            }
        }
        // Any text set, stored or passed to the owner, resets m_highlight.
        node->m_highlight = 0;
    }
    if (collected != 0) {
        // The owner hears the caller's values with the node's handle and the node's own
        // application value, even when the caller gave no TVIF_PARAM.
        TV_ITEM tell = *item;
        tell.hItem = reinterpret_cast<HTREEITEM>(node);
        tell.mask = collected | TVIF_HANDLE;
        tell.lParam = own.lParam;
        NotifyItemSetDispInfo(&tell);
    }
    return collected;
}

// After storing, the node's row takes the state bits the list draws, and is re-measured and
// redrawn when its look may have changed.
BOOL DrawnTreeBaseC::SetItem(TV_ITEM *item)
{
    if (item == nullptr)
        return FALSE;
    _Node *node = LiveNode(item->hItem);
    if (node == nullptr)
        return FALSE;
    UINT before = node->m_item.state;
    int imageBefore = node->m_item.iImage;
    StoreFields(node, item);
    // The owner may have deleted the node while it heard of the callback fields.
    node = LiveNode(item->hItem);
    int row = RowOfNode(node);
    // A node deleted meanwhile gives NULL, and RowOfNode answers -1 for it as for a node without a
    // row: nothing more is needed.
    if (row < 0)
        return TRUE;
    const UINT kRowBits = TVIS_CUT | TVIS_DROPHILITED | TVIS_OVERLAYMASK | TVIS_SELECTED | TVIS_STATEIMAGEMASK;
    UINT state = node->m_item.state;
    if ((item->mask & TVIF_STATE) != 0 && (item->stateMask & kRowBits) != 0) {
        UINT mask = item->stateMask & kRowBits;
        // A mask touching part of the overlay or state-image field is widened to the whole field,
        // so the list gets the node's whole index rather than some of its bits.
        if ((mask & TVIS_OVERLAYMASK) != 0)
            mask |= TVIS_OVERLAYMASK;
        if ((mask & TVIS_STATEIMAGEMASK) != 0)
            mask |= TVIS_STATEIMAGEMASK;
        DrawnListBaseC::SetItemState(row, state & mask, mask);
    }
    const UINT kLook = TVIS_DROPHILITED | TVIS_OVERLAYMASK | TVIS_STATEIMAGEMASK | TVIS_BOLD;
    // Text and children count as changed whenever given, since what shows may be the owner's
    // answer; the row under edit is left alone.
    bool changed = ((before ^ state) & kLook) != 0 || imageBefore != node->m_item.iImage ||
                   (item->mask & (TVIF_TEXT | TVIF_CHILDREN)) != 0;
    if (changed && row != m_editRow) {
        InvalidateRowHeight(row);
        RedrawItem(reinterpret_cast<HTREEITEM>(node));
    }
    return TRUE;
}

// Selection and drop highlight are read from the node's row in the list, so a node without a row
// reports neither. With resolve off, callback fields come back as their markers; with copyText
// off, pszText points at the node's own text, good only until it changes. Otherwise the owner is
// asked once for all callback fields together.
BOOL DrawnTreeBaseC::GetItem(TV_ITEM *item, BOOL copyText, BOOL resolve)
{
    if (item == nullptr)
        return FALSE;
    _Node *node = LiveNode(item->hItem);
    if (node == nullptr)
        return FALSE;
    const TVITEMA &own = node->m_item;
    UINT collected = 0;
    LPSTR callerBuffer = item->pszText;
    int callerSize = item->cchTextMax;
    if ((item->mask & TVIF_CHILDREN) != 0) {
        item->cChildren = own.cChildren;
        if (own.cChildren == I_CHILDRENCALLBACK)
            collected |= TVIF_CHILDREN;
    }
    if ((item->mask & TVIF_IMAGE) != 0) {
        item->iImage = own.iImage;
        if (own.iImage == I_IMAGECALLBACK)
            collected |= TVIF_IMAGE;
    }
    if ((item->mask & TVIF_SELECTEDIMAGE) != 0) {
        item->iSelectedImage = own.iSelectedImage;
        if (own.iSelectedImage == I_IMAGECALLBACK)
            collected |= TVIF_SELECTEDIMAGE;
    }
    if ((item->mask & TVIF_STATE) != 0) {
        UINT state = own.state & ~static_cast<UINT>(TVIS_SELECTED | TVIS_DROPHILITED);
        int row = RowOfNode(node);
        if (row >= 0 && IsSelected(row))
            state |= TVIS_SELECTED;
        if (row >= 0 && row == GetDropHighlight())
            state |= TVIS_DROPHILITED;
        item->state = state & item->stateMask;
    }
    if ((item->mask & TVIF_PARAM) != 0)
        item->lParam = own.lParam;
    if ((item->mask & TVIF_TEXT) != 0) {
        if (own.pszText == LPSTR_TEXTCALLBACKA) {
            collected |= TVIF_TEXT;
            if (!resolve)
                item->pszText = LPSTR_TEXTCALLBACKA;
        } else if (copyText) {
            CopyBounded(callerBuffer, callerSize, own.pszText != nullptr ? own.pszText : "");
        } else {
            item->pszText = own.pszText;
        }
    }
    if (!resolve || collected == 0)
        return TRUE;
    TV_ITEM ask = *item;
    ask.mask = collected | TVIF_HANDLE;
    ask.hItem = reinterpret_cast<HTREEITEM>(node);
    ask.lParam = own.lParam;
    ask.pszText = callerBuffer;
    ask.cchTextMax = callerSize;
    // The buffer is emptied first, so an owner that gives no text leaves an empty string rather
    // than what the caller had there.
    if ((collected & TVIF_TEXT) != 0)
        CopyBounded(callerBuffer, callerSize, "");
    NotifyItemGetDispInfo(&ask);
    if ((collected & TVIF_TEXT) != 0) {
        // Answered in the caller's buffer or with a text of the owner's: either way no
        // more than the buffer holds.
        if (ask.pszText == callerBuffer) {
            // The owner may have written up to the buffer's end: the last byte is forced to NUL.
            if (callerBuffer != nullptr && callerSize > 0)
                callerBuffer[callerSize - 1] = '\0';
        } else if (ask.pszText != LPSTR_TEXTCALLBACKA) {
            CopyBounded(callerBuffer, callerSize, ask.pszText);
        }
        item->pszText = callerBuffer;
    }
    if ((collected & TVIF_CHILDREN) != 0)
        item->cChildren = ask.cChildren;
    if ((collected & TVIF_IMAGE) != 0)
        item->iImage = ask.iImage;
    if ((collected & TVIF_SELECTEDIMAGE) != 0)
        item->iSelectedImage = ask.iSelectedImage;
    return TRUE;
}

BOOL DrawnTreeBaseC::SetItemData(HTREEITEM item, LPARAM data)
{
    TV_ITEM fields{};
    fields.mask = TVIF_HANDLE | TVIF_PARAM;
    fields.hItem = item;
    fields.lParam = data;
    return SetItem(&fields);
}

BOOL DrawnTreeBaseC::SetItemState(HTREEITEM item, UINT state, UINT stateMask)
{
    TV_ITEM fields{};
    fields.mask = TVIF_HANDLE | TVIF_STATE;
    fields.hItem = item;
    fields.state = state;
    fields.stateMask = stateMask;
    return SetItem(&fields);
}

BOOL DrawnTreeBaseC::SetItemImage(HTREEITEM item, int image, int selectedImage)
{
    TV_ITEM fields{};
    fields.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    fields.hItem = item;
    fields.iImage = image;
    fields.iSelectedImage = selectedImage;
    return SetItem(&fields);
}

BOOL DrawnTreeBaseC::SetItemText(HTREEITEM item, LPCSTR text)
{
    TV_ITEM fields{};
    fields.mask = TVIF_HANDLE | TVIF_TEXT;
    fields.hItem = item;
    fields.pszText = const_cast<LPSTR>(text);
    return SetItem(&fields);
}

LPARAM DrawnTreeBaseC::GetItemData(HTREEITEM item)
{
    _Node *node = LiveNode(item);
    return node != nullptr ? node->m_item.lParam : 0;
}

// Going through GetItem makes TVIS_SELECTED and TVIS_DROPHILITED reflect the list's row.
UINT DrawnTreeBaseC::GetItemState(HTREEITEM item, UINT stateMask)
{
    TV_ITEM fields{};
    fields.mask = TVIF_HANDLE | TVIF_STATE;
    fields.hItem = item;
    fields.stateMask = stateMask;
    return GetItem(&fields, TRUE, TRUE) ? fields.state : 0;
}

CString DrawnTreeBaseC::GetItemText(HTREEITEM item, int subItem)
{
    _Node *node = LiveNode(item);
    if (node == nullptr)
        return CString();
    // The label is read into the shared m_textBuffer, emptied before and after so no text stays
    // behind; sub-items come from the store when enabled, else from the list's row, and are empty
    // for a node without a row.
    if (subItem == 0) {
        TV_ITEM fields{};
        fields.mask = TVIF_HANDLE | TVIF_TEXT;
        fields.hItem = item;
        fields.pszText = m_textBuffer;
        fields.cchTextMax = kTextBufferSize;
        m_textBuffer[0] = '\0';
        GetItem(&fields, TRUE, TRUE);
        CString text(m_textBuffer);
        m_textBuffer[0] = '\0';
        return text;
    }
    if (m_subItemTexts != nullptr) {
        char text[kTextBufferSize];
        m_subItemTexts->GetSubItemTextAt(item, subItem, text, sizeof text);
        return CString(text);
    }
    int row = RowOfNode(node);
    return row >= 0 ? DrawnListBaseC::GetItemText(row, subItem) : CString();
}

BOOL DrawnTreeBaseC::SetSubItemText(HTREEITEM item, int subItem, LPCSTR text)
{
    if (subItem == 0)
        return SetItemText(item, text);
    _Node *node = LiveNode(item);
    if (node == nullptr || subItem < 0 || text == nullptr)
        return FALSE;
    if (m_subItemTexts != nullptr) {
        // The store takes columns 1 up to the column count.
        if (subItem > GetColumnCount() || !m_subItemTexts->SetSubItemTextAt(item, subItem, text))
            return FALSE;
        int row = RowOfNode(node);
        if (row >= 0) {
            InvalidateRowHeight(row);
            RedrawItem(item);
        }
        return TRUE;
    }
    // Without the store the text lives in the list's row, so a node without a row cannot take one.
    int row = RowOfNode(node);
    return row >= 0 && DrawnListBaseC::SetItemText(row, subItem, text);
}

void DrawnTreeBaseC::EnableSubItemTexts(BOOL enable)
{
    if (enable && m_subItemTexts == nullptr) {
        m_subItemTexts = new DrawnSubItemTextStorage;
    } else if (!enable) {
        delete m_subItemTexts;
        m_subItemTexts = nullptr;
    }
}

// Real children answer first, and the root, which has no fields, counts only those. Otherwise
// cChildren decides, the owner being asked when it is I_CHILDRENCALLBACK; a count of 1 or more
// means children.
BOOL DrawnTreeBaseC::ItemHasChildren(HTREEITEM item)
{
    _Node *node = item == nullptr || item == TVI_ROOT ? m_root : LiveNode(item);
    if (node == nullptr)
        return FALSE;
    if (node->GetFirstChild() != nullptr)
        return TRUE;
    if (node == m_root)
        return FALSE;
    int count = node->m_item.cChildren;
    if (count == I_CHILDRENCALLBACK) {
        TV_ITEM fields{};
        fields.mask = TVIF_HANDLE | TVIF_CHILDREN;
        fields.hItem = item;
        if (!GetItem(&fields, TRUE, TRUE))
            return FALSE;
        count = fields.cChildren;
    }
    return count > 0;
}

HTREEITEM DrawnTreeBaseC::GetItemAtIndex(int row)
{
    return reinterpret_cast<HTREEITEM>(NodeOfRow(row));
}

int DrawnTreeBaseC::FindItemIndex(HTREEITEM item, int start)
{
    _Node *node = LiveNode(item);
    if (node == nullptr)
        return -1;
    // A plain scan from `start`: unlike RowOfNode it neither uses nor refreshes the cached row.
    for (int row = std::max(start, 0); row < GetItemCount(); ++row)
        if (reinterpret_cast<_Node *>(m_items[static_cast<size_t>(row)]->data) == node)
            return row;
    return -1;
}

BOOL DrawnTreeBaseC::GetItemRect(HTREEITEM item, CRect *rect, BOOL textOnly)
{
    int row = RowOfNode(LiveNode(item));
    return row >= 0 && DrawnListBaseC::GetItemRect(row, rect, textOnly ? 2 : 0);
}

// A case-insensitive multibyte comparison, negative, zero or positive as _mbsicmp answers. Asking
// the owner for a text lets it change the tree meanwhile, which Link allows for.
int DrawnTreeBaseC::CompareItems(HTREEITEM a, HTREEITEM b)
{
    // Texts the nodes hold are compared where they are; only the owner's need asking.
    _Node *left = LiveNode(a), *right = LiveNode(b);
    if (left != nullptr && right != nullptr && left->m_item.pszText != LPSTR_TEXTCALLBACKA &&
        right->m_item.pszText != LPSTR_TEXTCALLBACKA) {
        LPCSTR one = left->m_item.pszText != nullptr ? left->m_item.pszText : "";
        LPCSTR two = right->m_item.pszText != nullptr ? right->m_item.pszText : "";
        return _mbsicmp(reinterpret_cast<const unsigned char *>(one), reinterpret_cast<const unsigned char *>(two));
    }
    CString first = GetItemText(a, 0), second = GetItemText(b, 0);
    return _mbsicmp(reinterpret_cast<const unsigned char *>(static_cast<LPCSTR>(first)),
                    reinterpret_cast<const unsigned char *>(static_cast<LPCSTR>(second)));
}

// Item flags: the list's user state for column 0.

BOOL DrawnTreeBaseC::SetItemFlags(HTREEITEM item, const DrawnTreeItemFlags *flags)
{
    // Without bit 1 of valid the call changes nothing and still succeeds. Only the masked bits
    // change; the row's user state then mirrors the node's own DTF_DISABLED and DTF_HIDDEN, not
    // inherited ones.
    _Node *node = LiveNode(item);
    if (node == nullptr || flags == nullptr)
        return FALSE;
    if ((flags->valid & 1) == 0)
        return TRUE;
    SetNodeFlags(node, (node->m_flags & ~flags->mask) | (flags->value & flags->mask));
    int row = RowOfNode(node);
    if (row >= 0)
        DrawnListBaseC::SetItemUserState(row, node->m_flags & (DTF_DISABLED | DTF_HIDDEN), DTF_DISABLED | DTF_HIDDEN);
    return TRUE;
}

BOOL DrawnTreeBaseC::GetItemFlags(HTREEITEM item, DrawnTreeItemFlags *flags, BOOL askOwner)
{
    _Node *node = LiveNode(item);
    if (node == nullptr || flags == nullptr)
        return FALSE;
    // When the list takes user state from the owner, the flags come from OnItemFlagsDispInfo, and
    // with askOwner off stay as the caller gave them.
    if (GetUserStateCallbackMask() != 0) {
        if (askOwner)
            OnItemFlagsDispInfo(flags);
        return TRUE;
    }
    // Flags are rare: without any in the tree no node's ancestors need asking, which for
    // each row painted would cost its depth.
    UINT value = 0;
    // Flags are inherited: the child of a disabled node reports DTF_DISABLED though its own flags
    // are 0. Bits outside the mask keep the caller's values.
    for (_Node *up = node; m_flaggedNodes > 0 && up != nullptr && up != m_root; up = up->Parent())
        value |= up->m_flags & (DTF_DISABLED | DTF_HIDDEN);
    flags->valid = 1;
    flags->value = (flags->value & ~flags->mask) | (value & flags->mask);
    return TRUE;
}

BOOL DrawnTreeBaseC::SetItemUserState(int row, UINT state, UINT mask)
{
    _Node *node = NodeOfRow(row);
    if (node == nullptr)
        return FALSE;
    DrawnTreeItemFlags flags;
    flags.valid = 1;
    flags.value = state;
    flags.mask = mask & (DTF_DISABLED | DTF_HIDDEN);
    // A change of the hidden bit goes to SetItemHidden, which also adds or removes rows.
    if ((mask & DTF_HIDDEN) != 0)
        return SetItemHidden(reinterpret_cast<HTREEITEM>(node), (state & DTF_HIDDEN) != 0);
    return SetItemFlags(reinterpret_cast<HTREEITEM>(node), &flags);
}

UINT DrawnTreeBaseC::GetItemUserState(int row, UINT mask)
{
    _Node *node = NodeOfRow(row);
    if (node == nullptr)
        return 0;
    DrawnTreeItemFlags flags;
    flags.mask = mask;
    GetItemFlags(reinterpret_cast<HTREEITEM>(node), &flags, TRUE);
    return flags.value & mask;
}

// The list's view of column 0 is the node.

BOOL DrawnTreeBaseC::SetItem(LVITEMA *item, BOOL redraw)
{
    // Column 0 splits: text, image and the node's own state bits (cut, drop highlight, overlay,
    // state image) go to the node, while state and the application value also go on to the list.
    // Other columns, and a null item, go to the list as they are.
    if (item == nullptr || item->iSubItem != 0)
        return DrawnListBaseC::SetItem(item, redraw);
    _Node *node = NodeOfRow(item->iItem);
    if (node == nullptr)
        return FALSE;
    LVITEMA rest = *item;
    rest.mask &= LVIF_STATE | LVIF_PARAM;
    if ((item->mask & (LVIF_TEXT | LVIF_IMAGE | LVIF_STATE)) != 0) {
        TV_ITEM fields{};
        fields.hItem = reinterpret_cast<HTREEITEM>(node);
        if ((item->mask & LVIF_TEXT) != 0) {
            fields.mask |= TVIF_TEXT;
            fields.pszText = item->pszText;
        }
        if ((item->mask & LVIF_IMAGE) != 0) {
            fields.mask |= TVIF_IMAGE;
            fields.iImage = item->iImage;
        }
        const UINT kNodeBits = TVIS_CUT | TVIS_DROPHILITED | TVIS_OVERLAYMASK | TVIS_STATEIMAGEMASK;
        if ((item->mask & LVIF_STATE) != 0 && (item->stateMask & kNodeBits) != 0) {
            fields.mask |= TVIF_STATE;
            fields.state = item->state;
            fields.stateMask = item->stateMask & kNodeBits;
        }
        StoreFields(node, &fields);
        // The owner may have deleted the node while it heard of callback fields.
        if (LiveNode(fields.hItem) == nullptr)
            return FALSE;
    }
    if (rest.mask != 0 && !DrawnListBaseC::SetItem(&rest, redraw))
        return FALSE;
    if (redraw && (item->mask & (LVIF_TEXT | LVIF_IMAGE)) != 0 && item->iItem != m_editRow) {
        InvalidateRowHeight(item->iItem);
        InvalidateItem(item->iItem);
    }
    return TRUE;
}

// The list's own state for the row is read first, then the node's fields; the node's bits replace
// the list's for cut, drop highlight, overlay and state image.
BOOL DrawnTreeBaseC::GetItem(LVITEMA *item, BOOL copyText, BOOL notify)
{
    if (item == nullptr || item->iSubItem != 0)
        return DrawnListBaseC::GetItem(item, copyText, notify);
    _Node *node = NodeOfRow(item->iItem);
    if (node == nullptr)
        return FALSE;
    LVITEMA rest = *item;
    rest.mask &= LVIF_STATE;
    if (rest.mask != 0 && !DrawnListBaseC::GetItem(&rest, copyText, notify))
        return FALSE;
    TV_ITEM fields{};
    fields.hItem = reinterpret_cast<HTREEITEM>(node);
    // LVIF_TEXT, LVIF_IMAGE and LVIF_PARAM have the same values as TVIF_TEXT, TVIF_IMAGE and
    // TVIF_PARAM, so the bits carry over unchanged.
    fields.mask = (item->mask & LVIF_TEXT) | (item->mask & LVIF_IMAGE) | (item->mask & LVIF_PARAM) | TVIF_STATE;
    fields.pszText = item->pszText;
    fields.cchTextMax = item->cchTextMax;
    fields.stateMask = 0xFFFF;
    if (!GetItem(&fields, copyText, notify))
        return FALSE;
    if ((item->mask & LVIF_TEXT) != 0)
        item->pszText = fields.pszText;
    if ((item->mask & LVIF_IMAGE) != 0)
        item->iImage = fields.iImage;
    if ((item->mask & LVIF_PARAM) != 0)
        item->lParam = fields.lParam;
    if ((item->mask & LVIF_STATE) != 0) {
        const UINT kNodeBits = TVIS_CUT | TVIS_DROPHILITED | TVIS_OVERLAYMASK | TVIS_STATEIMAGEMASK;
        item->state = ((rest.state & ~kNodeBits) | (fields.state & kNodeBits)) & item->stateMask;
    }
    return TRUE;
}

// A record's data holds its node, so the list's item data is the node's application value.
LPARAM DrawnTreeBaseC::GetItemDataOf(DrawnListItem *record)
{
    _Node *node = record != nullptr ? reinterpret_cast<_Node *>(record->data) : nullptr;
    return node != nullptr ? node->m_item.lParam : 0;
}

// A row needs the owner when any of its node's fields is a callback.
BOOL DrawnTreeBaseC::NeedsDispInfo(int row)
{
    _Node *node = NodeOfRow(row);
    if (node == nullptr)
        return FALSE;
    const TVITEMA &item = node->m_item;
    return item.pszText == LPSTR_TEXTCALLBACKA || item.cChildren == I_CHILDRENCALLBACK ||
           item.iImage == I_IMAGECALLBACK || item.iSelectedImage == I_IMAGECALLBACK;
}

LRESULT DrawnTreeBaseC::NotifyGetDispInfo(LVITEMA *item)
{
    // Sub-item texts come from the store, capped at kTextBufferSize, and the owner is not asked.
    if (item != nullptr && item->iSubItem >= 1 && m_subItemTexts != nullptr) {
        _Node *node = NodeOfRow(item->iItem);
        if ((item->mask & LVIF_TEXT) != 0 && item->pszText != nullptr && item->cchTextMax > 0)
            m_subItemTexts->GetSubItemTextAt(reinterpret_cast<HTREEITEM>(node), item->iSubItem, item->pszText,
                                             std::min(item->cchTextMax, kTextBufferSize));
        return 0;
    }
    return DrawnListBaseC::NotifyGetDispInfo(item);
}

void DrawnTreeBaseC::OnSetDispInfo(LVITEMA *item)
{
    // Edited sub-item texts are kept in the store for columns 1 up to the column count; a callback
    // marker is not stored.
    if (item != nullptr && item->iSubItem >= 1 && m_subItemTexts != nullptr && (item->mask & LVIF_TEXT) != 0 &&
        item->pszText != nullptr && item->pszText != LPSTR_TEXTCALLBACKA) {
        _Node *node = NodeOfRow(item->iItem);
        if (node != nullptr && item->iSubItem <= GetColumnCount())
            m_subItemTexts->SetSubItemTextAt(reinterpret_cast<HTREEITEM>(node), item->iSubItem, item->pszText);
    }
}

// Insertion.

bool DrawnTreeBaseC::Link(_Node *parent, _Node *node, HTREEITEM after)
{
    // Answers false when the node could not be placed, and InsertItem then deletes it. NULL,
    // TVI_ROOT and TVI_LAST all put the node last.
    if (after == nullptr || after == TVI_ROOT || after == TVI_LAST)
        return parent->AddChild(node, DrawnTreeNode::kLast);
    if (after == TVI_FIRST)
        return parent->AddChild(node, DrawnTreeNode::kFirst);
    if (after == TVI_SORT || after == TVI_SORTDESCENDING) {
        int direction = after == TVI_SORT ? 1 : -1;
        // Before the first child that sorts after the new one: equal texts keep their
        // order of insertion. The owner may change the tree while it gives a text, so the
        // children are held by handle, and the parent must still stand after each answer.
        std::vector<HTREEITEM> children;
        for (_Node *child = parent->FirstChild(); child != nullptr; child = child->Next())
            children.push_back(reinterpret_cast<HTREEITEM>(child));
        for (HTREEITEM handle : children) {
            _Node *child = LiveNode(handle);
            if (child == nullptr || child->Parent() != parent)
                continue;
            int order = CompareItems(handle, reinterpret_cast<HTREEITEM>(node));
            if (!Stands(parent))
                return false;
            child = LiveNode(handle);
            // Example, ascending: among "a", "c", "c" a new "b" goes after "a", before the first
            // "c"; a new "c" compares 0 with both and goes last. Descending flips the sign, so the
            // node goes before the first child that sorts before it.
            if (child == nullptr || child->Parent() != parent || order * direction <= 0)
                continue;
            _Node *before = child->Prev();
            return before != nullptr ? parent->AddChild(node, DrawnTreeNode::kAfter, before)
                                     : parent->AddChild(node, DrawnTreeNode::kFirst);
        }
        return parent->AddChild(node, DrawnTreeNode::kLast);
    }
    // Under a parent without children any `after` handle puts the node last; with children,
    // `after` must be a live node.
    if (parent->GetFirstChild() == nullptr)
        return parent->AddChild(node, DrawnTreeNode::kLast);
    _Node *sibling = LiveNode(after);
    return sibling != nullptr && parent->AddChild(node, DrawnTreeNode::kAfter, sibling);
}

// The node enters m_liveNodes before its fields are stored, so its handle counts as live both for
// an owner hearing of callback fields and for CompareItems during a sorted link.
HTREEITEM DrawnTreeBaseC::InsertItem(const TV_INSERTSTRUCT *insert)
{
    if (insert == nullptr)
        return nullptr;
    _Node *parent = ParentNode(insert->hParent);
    if (parent == nullptr || parent->m_deleting)
        return nullptr;
    _Node *node = CreateNode();
    if (node == nullptr)
        return nullptr;
    m_liveNodes.Insert(node);
    TV_ITEM fields = insert->item;
    fields.hItem = reinterpret_cast<HTREEITEM>(node);
    fields.mask |= TVIF_HANDLE;
    // The node starts expanded only when TVIS_EXPANDED is in both state and stateMask.
    UINT expanded = (fields.mask & TVIF_STATE) != 0 ? fields.state & fields.stateMask & TVIS_EXPANDED : 0;
    // The text must be there before a sorted link compares it.
    StoreFields(node, &fields);
    node->SetExpanded(expanded != 0);
    // Not to be deleted by an owner that hears of it before it stands in the tree.
    node->m_linking = true;
    bool linked = Stands(parent) && Link(parent, node, insert->hInsertAfter);
    node->m_linking = false;
    // Counted whether or not the link worked.
    ++m_shapeChanges;
    if (!linked) {
        m_liveNodes.Erase(node);
        delete node;
        return nullptr;
    }
    // A new node has no children, so at most its one row is added.
    if (IsShown(node))
        AddRows(RowAfterPredecessor(node), {node});
    // Rows of other nodes keep their measures: the new row alone is measured.
    if (GetRedraw() && m_hWnd != nullptr)
        RowsChanged();
    return reinterpret_cast<HTREEITEM>(node);
}

HTREEITEM DrawnTreeBaseC::InsertItem(UINT mask, LPCSTR text, int image, int selectedImage, UINT state,
                                     UINT stateMask, LPARAM data, HTREEITEM parent, HTREEITEM after)
{
    TV_INSERTSTRUCT insert{};
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = mask;
    insert.item.pszText = const_cast<LPSTR>(text);
    insert.item.cchTextMax = text != nullptr && text != LPSTR_TEXTCALLBACKA ? static_cast<int>(std::strlen(text)) + 1 : 0;
    insert.item.iImage = image;
    insert.item.iSelectedImage = selectedImage;
    insert.item.state = state;
    insert.item.stateMask = stateMask;
    insert.item.lParam = data;
    return InsertItem(&insert);
}

HTREEITEM DrawnTreeBaseC::InsertItem(LPCSTR text, HTREEITEM parent, HTREEITEM after)
{
    return InsertItem(TVIF_TEXT, text, 0, 0, 0, 0, 0, parent, after);
}

HTREEITEM DrawnTreeBaseC::InsertItem(LPCSTR text, int image, int selectedImage, HTREEITEM parent, HTREEITEM after)
{
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text, image, selectedImage, 0, 0, 0, parent,
                      after);
}

// Items go last under `parent` one by one; the first failure stops the loop, and those inserted
// before it stay. A null entry inserts an item with every field empty. Redraw is off for the loop,
// and one RowsChanged at the end stands for all.
BOOL DrawnTreeBaseC::InsertItems(TV_ITEM **items, HTREEITEM parent, int count, BOOL redraw)
{
    if (items == nullptr || count < 1)
        return FALSE;
    BOOL wasRedraw = GetRedraw();
    m_redraw = FALSE;
    BOOL good = TRUE;
    for (int i = 0; i < count && good; ++i) {
        TV_INSERTSTRUCT insert{};
        insert.hParent = parent;
        insert.hInsertAfter = TVI_LAST;
        if (items[i] != nullptr)
            insert.item = *items[i];
        good = InsertItem(&insert) != nullptr;
    }
    m_redraw = wasRedraw;
    if (redraw && m_hWnd != nullptr)
        RowsChanged();
    return good;
}

// Deletion.

BOOL DrawnTreeBaseC::DeleteOneNode(_Node *node, bool wholeTree)
{
    // Only a leaf that is not already going can be deleted; anything else gives FALSE.
    if (node->GetFirstChild() != nullptr || node->m_deleting)
        return FALSE;
    HTREEITEM handle = reinterpret_cast<HTREEITEM>(node);
    // Out of the tree before the owner hears: whatever it does to the tree meanwhile
    // cannot reach the node, and the node cannot be deleted twice.
    node->m_deleting = true;
    // The whole tree's rows went at once, but a node the owner inserted while it heard of
    // an earlier deletion has a row of its own.
    if (!wholeTree || node->m_hasRow)
        RemoveNodeRow(node);
    node->Unlink();
    // Clearing the flags takes the node out of m_flaggedNodes.
    SetNodeFlags(node, 0);
    ++m_shapeChanges;
    // During NotifyItemDeleted the node is unlinked but still in m_liveNodes, so the owner can
    // read its fields by handle while IsShown and SyncRows treat it as out of the tree.
    if (m_hWnd != nullptr)
        NotifyItemDeleted(handle);
    m_liveNodes.Erase(node);
    if (m_subItemTexts != nullptr)
        m_subItemTexts->RemoveItemTexts(handle);
    delete node;
    return TRUE;
}

// For the whole tree the rows go first and the root stays; otherwise `top` is deleted last, after
// all its descendants.
BOOL DrawnTreeBaseC::DeleteItemTree(HTREEITEM item)
{
    bool whole = item == nullptr || item == TVI_ROOT;
    _Node *top = whole ? m_root : LiveNode(item);
    if (top == nullptr || top->m_deleting || top->m_linking)
        return FALSE;
    if (whole) {
        CancelEditTimer();
        // The rows go at once; no row shows a node that is about to go.
        DrawnListBaseC::DeleteAllItems();
    }
    // Post-order: the deepest first descendant each time. It is looked for from the
    // parent of the one that went, so that a deep subtree costs no walk down from the top
    // for each node, and afresh from the top when the owner changed the tree as it heard.
    _Node *from = top;
    while (top->GetFirstChild() != nullptr) {
        _Node *deepest = from;
        while (deepest->FirstChild() != nullptr)
            deepest = deepest->FirstChild();
        _Node *parent = deepest->Parent();
        unsigned before = m_shapeChanges;
        DeleteOneNode(deepest, whole);
        // If the owner deleted `top` while it heard, the walk stops and counts as done.
        if (!whole && LiveNode(item) != top)
            return TRUE;
        // Exactly one more shape change means only this deletion happened, so the search goes on
        // from the parent; any other count means the owner changed the tree, and it starts again
        // from `top`.
        from = m_shapeChanges == before + 1 ? parent : top;
    }
    if (!whole)
        return DeleteOneNode(top, false);
    // The root itself stays and is as fresh as a new one: it never has fields of its own
    // beyond its children. An owner that empties the tree while it hears of a deletion
    // (DeleteAllItems inside this one, or while the window goes) thus leaves this walk,
    // and every other operation that notified, with a root that still stands.
    if (m_hWnd != nullptr)
        DrawnListBaseC::DeleteAllItems();
    return TRUE;
}

// A stale handle fails; NULL and TVI_ROOT delete the whole tree. The rows are re-laid once at the
// end when redraw is on.
BOOL DrawnTreeBaseC::DeleteItem(HTREEITEM item)
{
    if (item != nullptr && item != TVI_ROOT && LiveNode(item) == nullptr)
        return FALSE;
    BOOL done = DeleteItemTree(item);
    if (GetRedraw() && m_hWnd != nullptr)
        RowsChanged();
    return done;
}

BOOL DrawnTreeBaseC::DeleteAllItems()
{
    return DeleteItem(TVI_ROOT);
}
