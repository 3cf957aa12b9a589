#include "varnodeindex.h"

#include <vector>

CQelBasicVarNode *CQelVarNodeIndex::Find(CQelBasicVarNode *root, LONG item)
{
    if (root == nullptr)
        return nullptr;
    bool fresh = false;
    if (!m_built || m_root != root) {
        Build(root);
        fresh = true;
    }
    CQelBasicVarNode *node = Lookup(item);
    if (node == nullptr && !fresh) {
        Build(root);
        node = Lookup(item);
    }
    return node;
}

CQelBasicVarNode *CQelVarNodeIndex::Lookup(LONG item) const
{
    auto found = m_nodes.find(item);
    return found != m_nodes.end() && found->second->GetItemHandle() == item ? found->second : nullptr;
}

void CQelVarNodeIndex::Added(CQelBasicVarNode *node)
{
    const LONG item = node->GetItemHandle();
    if (!m_built || item == 0)
        return;
    auto [at, inserted] = m_nodes.emplace(item, node);
    if (inserted || at->second == node)
        return;
    // Two nodes with one handle: which comes first depth first is for the next Build.
    if (at->second->GetItemHandle() == item)
        m_built = false;
    else
        at->second = node;
}

void CQelVarNodeIndex::Forget()
{
    m_nodes.clear();
    m_root = nullptr;
    m_built = false;
}

void CQelVarNodeIndex::Build(CQelBasicVarNode *root)
{
    m_nodes.clear();
    m_root = root;
    m_built = true;
    // Depth first as FindNode goes: the node, its children, then its siblings; the first
    // node with a handle keeps it. A stack, not recursion: an array's chain may be long.
    std::vector<CQelBasicVarNode *> stack{root};
    while (!stack.empty()) {
        CQelBasicVarNode *node = stack.back();
        stack.pop_back();
        if (node->GetItemHandle() != 0)
            m_nodes.emplace(node->GetItemHandle(), node);
        if (node->GetNextSibling() != nullptr)
            stack.push_back(node->GetNextSibling());
        if (node->GetFirstChild() != nullptr)
            stack.push_back(node->GetFirstChild());
    }
}
