// How a tree view looks, for the styles the system gives its trees: on the window colour,
// each shown row from the first in view down; with TVS_HASLINES dotted lines in the
// button-shadow colour that join each item to its parent's line and run on past items
// that have later siblings; with TVS_HASBUTTONS, for an item with children, a 9-pixel
// box outlined in the button-shadow colour that holds a minus, and a plus while its
// children are hidden; the item's image (its selected image when it is the caret) from
// the normal image list; its label in the control's font. The caret's label is filled
// with the highlight colours and framed by the focus rectangle while the tree has the
// focus (in the button face without it, with TVS_SHOWSELALWAYS). Lines and buttons stand
// at the root level too with TVS_LINESATROOT. The scroll bars are child windows over the
// rows; the corner between them is the button face.
#include "treeviewstate.h"

#include "devicecontext.h"
#include "drawing.h"
#include "gdiobjects.h"
#include "imagelist.h"
#include "scrollbar.h"
#include "syscolors.h"
#include "textdraw.h"
#include "windowfocus.h"
#include "windowgeometry.h"
#include "windowpaint.h"
#include "windowstate.h"

namespace qelwin::treeview {

namespace {

// Dots on every other pixel, on those whose coordinates add up to an even number, so that
// lines that cross or meet share their dots.
void DottedLine(HDC dc, int x, int y, int dx, int dy, int length, COLORREF color)
{
    for (int step = 0; step < length; ++step, x += dx, y += dy)
        if (((x + y) & 1) == 0)
            SetPixel(dc, x, y, color);
}

void DrawButton(HDC dc, int cx, int cy, bool expanded)
{
    RECT box{cx - 4, cy - 4, cx + 5, cy + 5};
    FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
    FrameRect(dc, &box, GetSysColorBrush(COLOR_BTNSHADOW));
    const COLORREF sign = GetSysColor(COLOR_WINDOWTEXT);
    for (int d = -2; d <= 2; ++d) {
        SetPixel(dc, cx + d, cy, sign);
        if (!expanded)
            SetPixel(dc, cx, cy + d, sign);
    }
}

void PaintRow(HWND window, TreeState &tree, HDC dc, const Node &node, int top, int height)
{
    const LONG style = GetWindowLongA(window, GWL_STYLE);
    const bool linesAtRoot = (style & TVS_LINESATROOT) != 0;
    const ItemLayout layout = LayoutOf(window, tree, node, dc);
    const int cx = layout.button + kIndent / 2, cy = top + height / 2;
    const bool atRoot = node.parent == &tree.root;
    // An item of the root level has a column of its own only with lines at the root.
    const bool ownColumn = !atRoot || linesAtRoot;
    if ((style & TVS_HASLINES) != 0) {
        const COLORREF dots = GetSysColor(COLOR_BTNSHADOW);
        if (ownColumn) {
            DottedLine(dc, cx, cy, 1, 0, layout.image - cx, dots);
            // Up to the item before (none above the very first), down to the one after.
            int from = atRoot && node.prev == nullptr ? cy : top;
            int to = node.next != nullptr ? top + height : cy + 1;
            DottedLine(dc, cx, from, 0, 1, to - from, dots);
        }
        int x = cx - kIndent;
        for (const Node *up = node.parent; up != nullptr && up != &tree.root; up = up->parent, x -= kIndent) {
            if (up->parent == &tree.root && !linesAtRoot)
                break;
            if (up->next != nullptr)
                DottedLine(dc, x, top, 0, 1, height, dots);
        }
    }
    if ((style & TVS_HASBUTTONS) != 0 && ownColumn && HasChildren(node))
        DrawButton(dc, cx, cy, Expanded(node));
    const bool caret = &node == tree.caret;
    int cxImage = 0, cyImage = 0;
    HIMAGELIST images = tree.images[TVSIL_NORMAL];
    if (images != nullptr && ImageList_GetIconSize(images, &cxImage, &cyImage))
        ImageList_Draw(images, caret ? node.selectedImage : node.image, dc, layout.image, top + (height - cyImage) / 2,
                       ILD_TRANSPARENT);
    RECT label{layout.label, top, layout.right, top + height};
    const bool focused = GetFocus() == window;
    int ink = COLOR_WINDOWTEXT;
    if (caret && focused) {
        FillRect(dc, &label, GetSysColorBrush(COLOR_HIGHLIGHT));
        ink = COLOR_HIGHLIGHTTEXT;
    } else if (caret && (style & TVS_SHOWSELALWAYS) != 0) {
        FillRect(dc, &label, GetSysColorBrush(COLOR_BTNFACE));
    }
    std::string text = TextOf(window, node);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(ink));
    RECT place{label.left + 2, label.top, label.right - 2, label.bottom};
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &place, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (caret && focused)
        DrawFocusRect(dc, &label);
}

} // namespace

void Paint(HWND window, TreeState &tree)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    if (dc == nullptr)
        return;
    UpdateScrolling(window, tree);
    RECT client{};
    GetClientRect(window, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    HGDIOBJ before = SelectObject(dc, FontOf(tree));
    const int height = RowHeight(window, tree);
    // The parent gives the texts: no item may go while the rows are walked.
    const bool locked = tree.locked;
    tree.locked = true;
    Node *node = NodeOfRow(tree, tree.top);
    for (int top = 0; node != nullptr && top < client.bottom; top += height, node = NextVisible(tree, node))
        PaintRow(window, tree, dc, *node, top, height);
    tree.locked = locked;
    SelectObject(dc, before);
    // The corner between two bars is the button face.
    if (tree.bars[SB_HORZ] != nullptr && IsWindowVisible(tree.bars[SB_HORZ]) && tree.bars[SB_VERT] != nullptr &&
        IsWindowVisible(tree.bars[SB_VERT])) {
        RECT corner{tree.pageWidth, client.bottom - GetSystemMetrics(SM_CYHSCROLL), client.right, client.bottom};
        FillRect(dc, &corner, GetSysColorBrush(COLOR_BTNFACE));
    }
    EndPaint(window, &paint);
}

} // namespace qelwin::treeview
