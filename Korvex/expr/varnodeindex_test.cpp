// The index of a variable's nodes answers as the search from the root does, whatever
// happened to the handles since it was made.
#include "varnodeindex.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

TEST(VarNodeIndex, FindsWhatTheSearchFromTheRootFindsThroughNewAndChangedHandles)
{
    // A random tree of 400 nodes, a tenth without a handle and some handles twice.
    std::mt19937 random(53);
    std::vector<CQelBasicVarNode *> nodes{new CQelBasicVarNode(nullptr)};
    CQelBasicVarNode *root = nodes[0];
    root->SetItemHandle(1);
    CString name;
    for (int i = 1; i < 400; ++i) {
        auto *node = new CQelBasicVarNode(nullptr);
        CQelBasicVarNode *parent = nodes[random() % nodes.size()];
        if (parent->GetFirstChild() == nullptr && parent != root) {
            parent->SetItemHandle(parent->GetItemHandle() == 0 ? 5000 + i : parent->GetItemHandle());
            ASSERT_TRUE(parent->LinkChild(parent->GetItemHandle(), node, name));
        } else {
            CQelBasicVarNode *last = parent == root ? root : parent->GetFirstChild();
            while (last->GetNextSibling() != nullptr)
                last = last->GetNextSibling();
            ASSERT_TRUE(last->LinkChild(0, node, name));
        }
        node->SetItemHandle(random() % 10 == 0 ? 0 : static_cast<LONG>(2 + random() % 350));
        nodes.push_back(node);
    }
    CQelVarNodeIndex index;
    auto same = [&](const char *when) {
        for (LONG item = 1; item < 6000; ++item)
            ASSERT_EQ(index.Find(root, item), root->FindNode(item)) << when << ": item " << item;
    };
    same("made");
    // Handles given and changed behind its back, and told of.
    for (int round = 0; round < 50; ++round) {
        CQelBasicVarNode *node = nodes[random() % nodes.size()];
        node->SetItemHandle(static_cast<LONG>(2 + random() % 400));
        if (round % 2 == 0)
            index.Added(node);
    }
    same("changed");
    // Another tree where the first was: forgotten, it answers for the new one.
    CQelBasicVarNode::DeleteTree(root);
    index.Forget();
    root = new CQelBasicVarNode(nullptr);
    root->SetItemHandle(7);
    EXPECT_EQ(index.Find(root, 7), root);
    EXPECT_EQ(index.Find(root, 8), nullptr);
    CQelBasicVarNode::DeleteTree(root);
}

} // namespace
