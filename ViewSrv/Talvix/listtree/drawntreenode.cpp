/*
 * Keeps a tree as parent, first-child, last-child and sibling links, and each node also holds its
 * depth so that a depth-first walk can read it. AddChild, Unlink and SwapWithPrevious change the
 * neighbours' links and the parent's end pointers together, so a parent's first and last child
 * match its sibling chain. AddChild also renumbers the levels of the whole subtree it brings in.
 * DeleteChildren frees a subtree leaves first. _Node adds a tree-view item whose handle is the
 * node's own address and whose expanded state lives in the item's state bits.
 */
#include "drawntreenode.h"

#include <cstdlib>

int DrawnTreeNode::GetLevel()
{
    // A node without a parent reads 0 even if m_level still holds an old depth, because Unlink
    // clears only the links.
    return m_parent != nullptr ? m_level : 0;
}

void DrawnTreeNode::SetLevel(int level)
{
    // An unchanged level ends the call at once: the subtree's levels are taken to follow from this
    // one already.
    if (m_level == level)
        return;
    // Without recursion, so that a subtree of any depth fits the stack: each node's level
    // follows from its parent's, which is set before it in depth-first order.
    m_level = level;
    for (DrawnTreeNode *node = m_firstChild; node != nullptr && node != this;) {
        node->m_level = node->m_parent->m_level + 1;
        if (node->m_firstChild != nullptr) {
            node = node->m_firstChild;
            continue;
        }
        // At a leaf, climb to the nearest ancestor that has a next sibling. Reaching this node
        // ends the walk, so the siblings of the subtree's top are never renumbered.
        while (node != this && node->m_next == nullptr)
            node = node->m_parent;
        if (node != this)
            node = node->m_next;
    }
}

bool DrawnTreeNode::AddChild(DrawnTreeNode *node, Place place, DrawnTreeNode *where)
{
    if (m_firstChild == nullptr) {
        node->m_parent = this;
        node->m_next = node->m_prev = nullptr;
        m_firstChild = m_lastChild = node;
        // Example: adding under a top-level node (level 1) gives node level 2, and its children
        // level 3.
        node->SetLevel(GetLevel() + 1);
        return true;
    }
    // This is checked before any link changes, so a refused kAfter leaves node as it was.
    if (place == kAfter && (where == nullptr || where->m_parent != this))
        return false;
    node->SetLevel(GetLevel() + 1);
    node->m_parent = this;
    node->m_next = node->m_prev = nullptr;
    DrawnTreeNode *after = nullptr;
    if (place == kLast) {
        after = GetLastChild();
    } else if (place == kAfter) {
        after = where;
    }
    // Only kFirst leaves after null here, because kLast finds a last child in a non-empty list;
    // node goes to the head.
    if (after == nullptr) {
        node->m_next = m_firstChild;
        m_firstChild->m_prev = node;
        m_firstChild = node;
        return true;
    }
    node->m_prev = after;
    node->m_next = after->m_next;
    // Following the last child makes node the new last child.
    if (after->m_next != nullptr)
        after->m_next->m_prev = node;
    else
        m_lastChild = node;
    after->m_next = node;
    return true;
}

void DrawnTreeNode::Unlink()
{
    if (m_parent != nullptr && m_parent->m_firstChild == this)
        m_parent->m_firstChild = m_next;
    if (m_parent != nullptr && m_parent->m_lastChild == this)
        m_parent->m_lastChild = m_prev;
    if (m_prev != nullptr)
        m_prev->m_next = m_next;
    if (m_next != nullptr)
        m_next->m_prev = m_prev;
    m_parent = m_next = m_prev = nullptr;
}

void DrawnTreeNode::DeleteChildren()
{
    // The next deepest first descendant lies under the parent of the one that went: a
    // deep subtree costs no walk down from here for each node.
    DrawnTreeNode *from = this;
    while (m_firstChild != nullptr) {
        DrawnTreeNode *deepest = from;
        while (deepest->m_firstChild != nullptr)
            deepest = deepest->m_firstChild;
        // Once from has no children left, deepest is from itself, so the walk climbs one level.
        from = deepest->m_parent;
        deepest->Unlink();
        delete deepest;
    }
}

void DrawnTreeNode::SwapWithPrevious()
{
    DrawnTreeNode *prev = m_prev;
    if (prev == nullptr)
        return;
    DrawnTreeNode *before = prev->m_prev;
    DrawnTreeNode *after = m_next;
    // With nothing before it, this node becomes its parent's first child. Likewise prev becomes
    // the last child when nothing followed this node.
    if (before != nullptr)
        before->m_next = this;
    else if (m_parent != nullptr)
        m_parent->m_firstChild = this;
    m_prev = before;
    m_next = prev;
    prev->m_prev = this;
    prev->m_next = after;
    if (after != nullptr)
        after->m_prev = prev;
    else if (m_parent != nullptr)
        m_parent->m_lastChild = prev;
}

DrawnTreeNode *DrawnTreeNode::GetLastChild()
{
    return m_lastChild;
}

DrawnTreeNode *DrawnTreeNode::GetNextInTree()
{
    if (m_firstChild != nullptr)
        return m_firstChild;
    // With no children, the next node is the next sibling of this node or of its nearest ancestor
    // that has one. If there is none, the walk has ended.
    for (DrawnTreeNode *node = this; node != nullptr; node = node->m_parent)
        if (node->m_next != nullptr)
            return node->m_next;
    return nullptr;
}

DrawnTreeNode *DrawnTreeNode::GetPrevInTree()
{
    if (m_prev == nullptr)
        return m_parent;
    DrawnTreeNode *node = m_prev;
    // The previous sibling's last and deepest descendant comes just before this node.
    while (node->m_firstChild != nullptr)
        node = node->GetLastChild();
    return node;
}

bool DrawnTreeNode::IsAncestorOf(DrawnTreeNode *node)
{
    // The climb starts at node's parent, so a node is not its own ancestor; a null node yields
    // false.
    for (DrawnTreeNode *up = node != nullptr ? node->m_parent : nullptr; up != nullptr; up = up->m_parent)
        if (up == this)
            return true;
    return false;
}

_Node::_Node()
{
    m_item = TVITEMA{};
    // The handle given out for the item is the node's own address.
    m_item.hItem = reinterpret_cast<HTREEITEM>(this);
    m_item.iImage = DRAWNTREE_NOIMAGE;
    m_item.iSelectedImage = DRAWNTREE_NOIMAGE;
}

_Node::~_Node()
{
    // The text is released with std::free unless it is the callback marker.
    if (m_item.pszText != nullptr && m_item.pszText != LPSTR_TEXTCALLBACKA)
        std::free(m_item.pszText);
}

void _Node::SetExpanded(BOOL expanded)
{
    if (expanded)
        m_item.state |= TVIS_EXPANDED;
    else
        m_item.state &= ~static_cast<UINT>(TVIS_EXPANDED);
}
