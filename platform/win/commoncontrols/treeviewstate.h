// The state of a tree view window and the geometry that its painting, hit tests and item
// rectangles share (inside this layer only).
//
// Rows are as high as the control's font plus 3 pixels, or as an image when that is
// higher; they stand from y 0 down, from the first row shown. An item of level L (0 at
// the root) has its image at 19 * (L + 1) with TVS_LINESATROOT and 19 * L without, the
// button and line of its level in the 19 pixels before, then its label: the text in the
// control's font with 2 pixels on either side. All of it moves left by the pixels
// scrolled out.
#pragma once

#include "treeview.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace qelwin::treeview {

const int kIndent = 19;

struct Node {
    HTREEITEM handle = nullptr;
    Node *parent = nullptr;
    Node *firstChild = nullptr;
    Node *lastChild = nullptr;
    Node *prev = nullptr;
    Node *next = nullptr;
    std::string text;
    bool callbackText = false;
    int image = 0;
    int selectedImage = 0;
    bool childrenSet = false;
    int children = 0;
    UINT state = 0;
    LPARAM param = 0;
};

struct TreeState {
    Node root; // the hidden root: its children are the root level
    std::unordered_map<HTREEITEM, std::unique_ptr<Node>> nodes;
    ULONG_PTR lastHandle = 0;
    Node *caret = nullptr;
    HIMAGELIST images[TVSIL_STATE + 1] = {};
    // Items may not come, go or move while the tree asks its parent about them or tells
    // it of a deletion: the walk in progress holds them.
    bool locked = false;
    HTREEITEM tipItem = nullptr;
    std::string tip;
    HFONT font = nullptr; // NULL: the stock DEFAULT_GUI_FONT
    int top = 0;          // the first row shown
    int left = 0;         // the pixels scrolled out on the left
    // As the scroll bars were last brought in line with the rows: how many rows there
    // are, the widest one's right edge (unscrolled), and how many rows and pixels across
    // the view shows whole beside the bars.
    int rows = 0;
    int width = 0;
    int pageRows = 1;
    int pageWidth = 1;
    // The rows changed since the scroll bars were last brought in line with them.
    bool scrollStale = true;
    // The horizontal and the vertical scroll bar, each made when the rows first need it.
    HWND bars[2] = {};
};

// Where an item's parts lie across its row, in client coordinates.
struct ItemLayout {
    int button; // the left edge of its level's button and line
    int image;  // the left edge of the image
    int label;  // the left edge of the label
    int right;  // the right edge of the label
};

std::string TextOf(HWND window, const Node &node);
bool Expanded(const Node &node);
bool HasChildren(const Node &node);
int Level(const Node &node);
// The shown item after `node` in depth-first order (NULL: the first), NULL at the end.
Node *NextVisible(TreeState &tree, Node *node);
// The node of a row, counted from the first shown row (not from the top of the view).
Node *NodeOfRow(TreeState &tree, int row);
int RowHeight(HWND window, const TreeState &tree);
HFONT FontOf(const TreeState &tree);
// `dc` holds the control's font; the label's width is that of its text. The places are
// scrolled as the view is.
ItemLayout LayoutOf(HWND window, TreeState &tree, const Node &node, HDC dc);
// The scroll bars, the first row and the pixels scrolled out, brought in line with the
// rows: a bar shows where the rows reach past the view.
void UpdateScrolling(HWND window, TreeState &tree);

// WM_PAINT (treeviewpaint.cpp).
void Paint(HWND window, TreeState &tree);

} // namespace qelwin::treeview
