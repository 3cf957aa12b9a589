// CQelVarNodeIndex: the nodes of one variable's tree by their item handle. A tree opened
// whole holds thousands of nodes, and the tree window names an item in nearly every call
// it makes; a search from the root for each would make opening it quadratic.
//
// It answers as FindNode from the root does (the first node with the handle, depth
// first). It is made from the tree on the first question and again whenever an answer
// does not hold (a handle given or changed behind its back), and told of nodes as they
// get their handles. Its owner forgets it whenever nodes of the tree are deleted, before
// their memory can be taken by others.
#pragma once

#include "varnode.h"

#include <unordered_map>

class CQelVarNodeIndex {
public:
    // The node of `item` (not 0) in the tree of `root`; NULL when none has it.
    CQelBasicVarNode *Find(CQelBasicVarNode *root, LONG item);
    // `node`, of the tree last asked about, has just got its handle.
    void Added(CQelBasicVarNode *node);
    // The tree's nodes are going.
    void Forget();

private:
    void Build(CQelBasicVarNode *root);
    CQelBasicVarNode *Lookup(LONG item) const;

    CQelBasicVarNode *m_root = nullptr;
    bool m_built = false;
    std::unordered_map<LONG, CQelBasicVarNode *> m_nodes;
};
