// For the tree's tests: a parent that records the tree notifications it gets as
// "CODE TEXT" (itemNew's text, else itemOld's, else "-"), the tree made inside it, and the
// check that windows, GDI objects and nodes are back where they were.
#pragma once

#include "afxdc.h"
#include "drawnlisttesting.h"
#include "drawnsubitemtextstorage.h"
#include "drawntreectrl.h"

#include <cstring>

class TreeParent : public CWnd {
public:
    // One "CODE TEXT" entry per notification, in arrival order.
    std::vector<std::string> log;
    std::function<LRESULT(NMHDR *)> answer;
    // Set by DrawnTreeTest::Make before the tree is created, so notifications sent during creation
    // can already name their nodes.
    DrawnTreeBaseC *tree = nullptr;

    BOOL Make(int width = 400, int height = 300)
    {
        return CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr);
    }

    // The text of a notified item as the tree gives it (no callbacks resolved).
    std::string TextOf(HTREEITEM item)
    {
        // A parent with no tree, a null handle or any handle that LiveNode does not accept all
        // read "-".
        if (tree == nullptr || item == nullptr || tree->LiveNode(item) == nullptr)
            return "-";
        LPCSTR text = tree->LiveNode(item)->m_item.pszText;
        // A null text reads as empty and the callback marker as "(callback)", so logging never
        // asks the owner for a text.
        return text == nullptr ? "" : text == LPSTR_TEXTCALLBACKA ? "(callback)" : text;
    }

protected:
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT *result) override
    {
        NMHDR *header = reinterpret_cast<NMHDR *>(lParam);
        UINT code = header->code;
        std::string text = "-";
        if (code == TVN_SELCHANGINGA || code == TVN_SELCHANGEDA || code == TVN_ITEMEXPANDINGA ||
            code == TVN_ITEMEXPANDEDA || code == TVN_DELETEITEMA || code == TVN_BEGINDRAGA || code == TVN_BEGINRDRAGA) {
            NM_TREEVIEW *info = reinterpret_cast<NM_TREEVIEW *>(lParam);
            // itemNew is preferred; when its handle is null, as in a deletion, itemOld's node is
            // named.
            text = info->itemNew.hItem != nullptr ? TextOf(info->itemNew.hItem) : TextOf(info->itemOld.hItem);
        } else if (code == TVN_GETDISPINFOA || code == TVN_SETDISPINFOA || code == TVN_BEGINLABELEDITA ||
                   code == TVN_ENDLABELEDITA) {
            text = TextOf(reinterpret_cast<NMTVDISPINFOA *>(lParam)->item.hItem);
        } else if (code == TVN_KEYDOWN) {
            // For a key press the virtual key code takes the text's place.
            text = std::to_string(reinterpret_cast<TV_KEYDOWN *>(lParam)->wVKey);
        }
        log.push_back(std::to_string(static_cast<int>(code)) + " " + text);
        *result = answer ? answer(header) : 0;
        return TRUE;
    }
};

// Nodes that count themselves, so that a test sees every node freed.
struct CountedNode : public _Node {
    static int &Live()
    {
        // A function-local static gives one counter shared by all nodes, created on first use.
        static int live = 0;
        return live;
    }
    CountedNode() { ++Live(); }
    // The override shows that _Node's destructor is virtual, so a node deleted through a _Node
    // pointer still counts itself down.
    ~CountedNode() override { --Live(); }
};

class CountingTree : public DrawnTreeCtrl {
public:
    // Every node the tree makes comes through here, so each one is counted.
    _Node *CreateNode() override { return new CountedNode; }
};

class DrawnTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Nodes are counted first, before any tree exists; TearDown expects the same count once
        // the tree is gone.
        nodesAtStart_ = CountedNode::Live();
        windowsAtStart_ = qelwin::WindowCount();
        objectsAtStart_ = QelGdiLiveObjects();
        palette_ = std::make_unique<QelDistinctPalette>();
        DrawnListBaseC::LoadSharedColors();
        ASSERT_TRUE(parent_.Make());
    }
    void TearDown() override
    {
        // The tree goes before its parent window and the shared resources, and the image lists are
        // freed only after that, so the tree never outlives them.
        tree_.reset();
        parent_.DestroyWindow();
        DrawnTreeBaseC::DeleteSharedResources();
        images_.clear();
        palette_.reset();
        DrawnListBaseC::LoadSharedColors();
        EXPECT_EQ(qelwin::WindowCount(), windowsAtStart_);
        EXPECT_EQ(QelGdiLiveObjects(), objectsAtStart_);
        EXPECT_EQ(CountedNode::Live(), nodesAtStart_);
    }

    DrawnTreeCtrl &Make(DWORD treeStyle = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, DWORD exStyle = 0,
                        CRect rect = CRect(0, 0, 200, 100))
    {
        tree_ = std::make_unique<CountingTree>();
        parent_.tree = tree_.get();
        // Control identifier 7; WS_CHILD, WS_VISIBLE and WS_BORDER are always added, so ListShot
        // reads its pixels one pixel in.
        EXPECT_TRUE(tree_->Create(treeStyle | WS_CHILD | WS_VISIBLE | WS_BORDER, exStyle, rect, &parent_, 7, nullptr));
        tree_->SetRedraw(TRUE);
        return *tree_;
    }

    // Images `side` pixels square, image i filled with colour `colors[i]`; a pixel of
    // colour `transparent` is see-through.
    CImageList *Images(int side, const std::vector<COLORREF> &colors, COLORREF transparent = CLR_NONE)
    {
        auto images = std::make_unique<CImageList>();
        // A mask is made only when a transparent colour is given; Add then cuts that colour out of
        // each image.
        images->Create(side, side, ILC_COLOR32 | (transparent != CLR_NONE ? ILC_MASK : 0), 0, 0);
        CClientDC screen(&parent_);
        for (COLORREF color : colors) {
            // A new DC and bitmap for each colour; both are freed at the end of each pass, after
            // the image list has taken its copy.
            CDC dc;
            dc.CreateCompatibleDC(&screen);
            CBitmap bitmap;
            bitmap.CreateCompatibleBitmap(&screen, side, side);
            CBitmap *before = dc.SelectObject(&bitmap);
            dc.FillSolidRect(0, 0, side, side, color);
            // The bitmap is selected out again before Add, since an image list cannot take a
            // bitmap that is still selected into a DC.
            dc.SelectObject(before);
            if (transparent != CLR_NONE)
                images->Add(&bitmap, transparent);
            else
                images->Add(&bitmap, static_cast<CBitmap *>(nullptr));
        }
        // The fixture keeps each list, so the returned pointer stays valid until TearDown. For
        // example, Images(16, {c0, c1}) gives images 0 and 1, each 16 by 16.
        images_.push_back(std::move(images));
        return images_.back().get();
    }

    // The texts of the rows from the top, each indented by two blanks a level.
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        for (int row = 0; row < tree_->GetItemCount(); ++row) {
            HTREEITEM item = tree_->GetItemAtIndex(row);
            // Level 1 is the top, so a top node gets no indent and a level-3 node named x reads "
            // x".
            rows.push_back(std::string(2 * static_cast<size_t>(tree_->GetLevel(item) - 1), ' ') +
                           std::string(tree_->GetItemText(item)));
        }
        return rows;
    }

    static void Pump() { PumpQueue(); }

    std::unique_ptr<QelDistinctPalette> palette_;
    TreeParent parent_;
    std::unique_ptr<DrawnTreeCtrl> tree_;
    std::vector<std::unique_ptr<CImageList>> images_;
    int nodesAtStart_ = 0;
    size_t windowsAtStart_ = 0;
    size_t objectsAtStart_ = 0;
};
