// Painting column 0 of the tree: indentation with connecting lines, the expand button,
// the state image, the icon and the label. Other columns are the list's.
#include "drawntreebase.h"

#include "afxdc.h"
#include "drawntreepaint.h"
#include "syscolors.h"
#include "textdraw.h"

#include <algorithm>
#include <cstring>

namespace {

// Marker inside a multi-line label that splits it: the part before it is drawn on one line, and
// the part after it wraps in a block that starts right of that first part. The marker itself is
// never drawn; "n = \{HI}one two" shows "n = " and then the wrapped "one two".
const char kHangingIndent[] = "\\{HI}";
// CalcTextRect adds this back to the measured right edge, and DrawCell deflates the label by it
// before drawing, so the measured and the drawn text agree.
const int kTextInset = 1;

// Shared by every tree. Each is made on first use and freed, then set back to null, by
// DeleteSharedResources.
CPen *g_textPen = nullptr;
CPen *g_shadowPen = nullptr;
CFont *g_boldFont = nullptr;
// The face the bold font was made from: it is made again only when that changes.
LOGFONT g_boldBase;

// The pointer is taken by reference so the global is filled in place. The colour is read only when
// the pen is made, so later calls return the same pen until DeleteSharedResources frees it.
CPen *SharedPen(CPen *&pen, int color)
{
    if (pen == nullptr) {
        pen = new CPen;
        pen->CreatePen(PS_SOLID, 1, GetSysColor(color));
    }
    return pen;
}

// Only one bold font exists at a time. It is reused while the base LOGFONT matches byte for byte;
// a different face deletes it and makes a new one. Because of this, a font returned earlier may be
// gone after a later call. A null font, an unreadable face or a failed creation returns the font
// unchanged.
CFont *BoldOf(CFont *font)
{
    LOGFONT base{};
    if (font == nullptr || font->GetLogFont(&base) == 0)
        return font;
    if (g_boldFont != nullptr && std::memcmp(&base, &g_boldBase, sizeof base) == 0)
        return g_boldFont;
    LOGFONT bold = base;
    bold.lfWeight = 700;
    CFont *made = new CFont;
    if (!made->CreateFontIndirect(&bold)) {
        delete made;
        return font;
    }
    delete g_boldFont;
    g_boldFont = made;
    g_boldBase = base;
    return g_boldFont;
}

// A context with no column record counts as column 0, the tree column.
bool IsTreeColumn(const DrawnListPaintContext *context)
{
    return context->columnRecord == nullptr || context->columnRecord->subItem == 0;
}

// Returns the count up to the first newline, or the whole length. For "first line\nsecond" it
// gives 10, so single-line mode shows only "first line".
int SingleLineLength(LPCSTR text)
{
    const char *end = std::strchr(text, '\n');
    return end != nullptr ? static_cast<int>(end - text) : static_cast<int>(std::strlen(text));
}

// Uses the low bit, so the test holds for negative values too, such as coordinates shifted by a
// scroll origin.
bool Even(int value)
{
    return (value & 1) == 0;
}

} // namespace

// After this, SharedPen and BoldOf make their objects again on their next call.
void DrawnTreeBaseC::DeleteSharedResources()
{
    delete g_textPen;
    delete g_shadowPen;
    delete g_boldFont;
    g_textPen = g_shadowPen = nullptr;
    g_boldFont = nullptr;
    DeleteGridPens();
}

// Makes the tree's own context type, which PreparePaintItem, MeasureCell and DrawCell cast back
// to. Its text points at the shared m_textBuffer, so each row's text overwrites the previous one.
DrawnListPaintContext *DrawnTreeBaseC::NewPaintContext(CDC *dc)
{
    DrawnTreePaintContext *context = new DrawnTreePaintContext;
    context->dc = dc;
    context->layout = static_cast<int>(m_listStyle & LVS_TYPEMASK);
    context->item.pszText = m_textBuffer;
    context->item.cchTextMax = 2048;
    return context;
}

// For column 0, asks the owner for the node's text, images and state through GetItem. It then
// fills the list item from that answer, applies the disabled and hidden flags, and sets colours
// and font. SetPaintFont reads the bold bit set here, so it must run after the state is filled.
void DrawnTreeBaseC::PreparePaintItem(DrawnListPaintContext *context, int row)
{
    if (!IsTreeColumn(context)) {
        DrawnListCtrl::PreparePaintItem(context, row);
        return;
    }
    DrawnTreePaintContext *tree = static_cast<DrawnTreePaintContext *>(context);
    context->record = m_items[static_cast<size_t>(row)];
    _Node *node = NodeOfRow(row);
    tree->node = node;
    TV_ITEM &item = tree->treeItem;
    // Cleared so that fields GetItem leaves unset read as zero.
    item = TV_ITEM{};
    item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_STATE | TVIF_HANDLE | TVIF_SELECTEDIMAGE;
    item.hItem = reinterpret_cast<HTREEITEM>(node);
    item.stateMask = 0xFFFF;
    item.pszText = m_textBuffer;
    item.cchTextMax = 2048;
    m_textBuffer[0] = '\0';
    // A counter of freed records. If it changes across a call into the owner, rows were removed
    // during that call and the row's pointers can no longer be used.
    unsigned freed = m_recordsFreed;
    GetItem(&item, TRUE, TRUE);
    // The owner took rows as it answered: the caller sees it and paints nothing more.
    if (freed != m_recordsFreed)
        return;
    // The owner may have changed the row's node while it answered; the row is read again.
    node = NodeOfRow(row);
    tree->node = node;
    context->record = GetItemRecord(row);
    LVITEMA &list = context->item;
    list = LVITEMA{};
    list.iItem = row;
    list.iSubItem = 0;
    list.pszText = m_textBuffer;
    list.cchTextMax = 2048;
    // Selection and focus come from the list's own state, not from the tree item's state.
    list.iImage = IsSelected(row) ? item.iSelectedImage : item.iImage;
    UINT state = IsSelected(row) ? LVIS_SELECTED : 0;
    if (row == GetFocusItem())
        state |= LVIS_FOCUSED;
    // Only the tree state bits that painting reads carry over into the list state.
    state |= item.state & (TVIS_OVERLAYMASK | TVIS_STATEIMAGEMASK | TVIS_CUT | TVIS_DROPHILITED | TVIS_BOLD);
    list.state = state;
    context->flags = 0;
    DrawnTreeItemFlags flags;
    flags.mask = DTF_DISABLED | DTF_HIDDEN;
    // If the query fails, the flags stay zero.
    if (node != nullptr && GetItemFlags(reinterpret_cast<HTREEITEM>(node), &flags, TRUE))
        context->flags = flags.value & (DTF_DISABLED | DTF_HIDDEN);
    SetPaintBkColor(context);
    SetPaintColors(context);
    SetPaintFont(context);
    SetPaintLabelBkColor(context);
}

// Every column gets the label font. In column 0, an item with TVIS_BOLD gets the shared bold copy
// from BoldOf.
void DrawnTreeBaseC::SetPaintFont(DrawnListPaintContext *context)
{
    context->font = GetLabelFont();
    if (IsTreeColumn(context) && (static_cast<DrawnTreePaintContext *>(context)->treeItem.state & TVIS_BOLD) != 0)
        context->font = BoldOf(context->font);
}

// The node is ignored: this returns whatever the last GetItem wrote into the shared buffer.
LPCSTR DrawnTreeBaseC::NodeText(_Node *)
{
    return m_textBuffer;
}

// Measures with the font already selected into dc. On entry, rect gives left, top and the wrap
// limit; on exit, right and bottom hold the text's extent plus the inset and 2 pixels. In
// multi-line mode it also stores on the node whether the marker was found, together with the split
// and the head width, which DrawCell reads.
void DrawnTreeBaseC::CalcTextRect(CDC *dc, _Node *node, LPCSTR text, CRect *rect)
{
    const UINT kFormat = DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS;
    // The text stands one pixel inside the label on either side, clear of the focus
    // rectangle drawn around it.
    int left = rect->left + kTextInset, right = std::max(rect->right - kTextInset, left + 1);
    // The right edge is kept at least left + 1 so that the wrap width stays positive.
    if (IsMultiLine()) {
        const char *marker = std::strstr(text, kHangingIndent);
        // With no marker, m_highlight is cleared so DrawCell wraps the whole text. Empty text
        // leaves the height at zero before the 2 pixels are added.
        if (marker == nullptr) {
            if (node != nullptr)
                node->m_highlight = 0;
            CRect measure(left, rect->top, right, rect->top);
            if (*text != '\0')
                dc->DrawText(text, static_cast<int>(std::strlen(text)), &measure, kFormat | DT_WORDBREAK);
            rect->bottom = measure.bottom;
            rect->right = measure.right + kTextInset;
        } else {
            // The head keeps one character beyond the text before the marker, namely the marker's
            // first character. DrawCell draws GetLength() - 1 characters of it, so only the name
            // shows.
            CString head(text, static_cast<int>(marker - text) + 1);
            // The tail starts after the whole marker. sizeof counts the terminator, hence the - 1.
            CString tail(marker + sizeof kHangingIndent - 1);
            // In the test, "n = " is 4 cells of 6 pixels, so headWidth is 24 and the tail starts
            // at 7 + 24 = 31.
            int headWidth = dc->GetTextExtent(text, static_cast<int>(marker - text)).cx;
            if (node != nullptr) {
                node->m_highlight = 1;
                node->m_head = head;
                node->m_tail = tail;
                node->m_headWidth = headWidth;
            }
            CRect measure(left + headWidth, rect->top, right, rect->top);
            if (!tail.IsEmpty())
                dc->DrawText(tail, &measure, kFormat | DT_WORDBREAK);
            else
                measure.bottom = measure.top + dc->GetTextExtent("X", 1).cy;
            rect->bottom = measure.bottom;
            // The label is at least as wide as the head, even when the wrapped tail is narrower.
            rect->right = std::max(static_cast<int>(measure.right), left + headWidth) + kTextInset;
        }
        rect->bottom += 2;
        return;
    }
    // The measuring rect starts with zero width; DT_CALCRECT widens it. The input limit is not
    // applied here; MeasureCell clips only when there are two or more columns.
    int length = SingleLineLength(text);
    CRect measure(left, rect->top, left, rect->top);
    if (length > 0)
        dc->DrawText(text, length, &measure, kFormat | DT_SINGLELINE);
    else
        measure.bottom = measure.top + dc->GetTextExtent("X", 1).cy;
    // The wider of the DrawText extent and the tabbed extent is used.
    int width = std::max(static_cast<int>(measure.Width()),
                         static_cast<int>(dc->GetTabbedTextExtent(text, length, 0, nullptr).cx));
    rect->right = left + width + kTextInset;
    rect->bottom = measure.bottom + 2;
}

// Geometry of column 0, relative to the cell's top-left corner.

int DrawnTreeBaseC::MeasureCell(DrawnListPaintContext *context)
{
    // Lays out state image, icon and label relative to the cell, stores them in the record, and
    // returns the row height. A row with no node gets empty rects and height 0.
    if (!IsTreeColumn(context))
        return DrawnListCtrl::MeasureCell(context);
    DrawnTreePaintContext *tree = static_cast<DrawnTreePaintContext *>(context);
    DrawnListItem *record = context->record;
    _Node *node = tree->node;
    if (node == nullptr) {
        record->label = record->icon = record->stateIcon = CRect();
        return 0;
    }
    // A top-level node gives 0 here. With indent 20 and root lines, x0 is 20 for a top-level item
    // and 40 for its child.
    int level = node->GetLevel() - 1;
    bool rootLines = HasRootLines();
    int x0 = level * m_indent + (rootLines ? m_indent : 0);
    CRect stateIcon(x0, 0, x0, 0), icon;
    CImageList *states = GetImageList(TVSIL_STATE);
    CImageList *images = GetImageList(TVSIL_NORMAL);
    // The state image index sits in bits 12 to 15. Index 0, or one past the last image, gives no
    // state slot.
    int stateIndex = static_cast<int>((tree->treeItem.state & TVIS_STATEIMAGEMASK) >> 12);
    int cx = 0, cy = 0;
    if (states != nullptr && stateIndex >= 1 && stateIndex <= states->GetImageCount() - 1 &&
        ImageList_GetIconSize(states->m_hImageList, &cx, &cy))
        stateIcon = CRect(x0, 0, x0 + cx, cy);
    int image = context->item.iImage;
    // A nonzero index with no usable image leaves the state rect empty with its right edge at x0,
    // so the icon still starts at x0.
    int iconLeft = stateIndex != 0 ? static_cast<int>(stateIcon.right) : x0;
    if (images != nullptr && image != DRAWNTREE_NOIMAGE && ImageList_GetIconSize(images->m_hImageList, &cx, &cy))
        icon = CRect(iconLeft, 0, iconLeft + cx, cy);
    // The label starts 6 pixels after the last image. A state image at 20-36 and an icon at 36-52
    // put the label at 58; with no images it is x0 + 6, that is 26.
    int labelLeft = !icon.IsRectEmpty() ? icon.right + 6 : !stateIcon.IsRectEmpty() ? stateIcon.right + 6 : x0 + 6;
    int limit;
    // With columns, the label is limited to its cell less 5. With one column, multi-line labels
    // wrap at the client width less 5, and single-line labels are effectively unbounded.
    if (GetColumnCount() >= 2) {
        limit = context->cell.Width() - 5;
    } else {
        CRect area;
        GetListClientRect(&area);
        limit = IsMultiLine() ? area.Width() - 5 : 10000;
    }
    CRect label(labelLeft, 0, std::max(limit, labelLeft + 1), 0);
    // Measuring must use the paint font, including a bold one; the previous font is put back
    // after.
    CFont *before = context->dc->SelectObject(context->font);
    CalcTextRect(context->dc, node, context->item.pszText, &label);
    context->dc->SelectObject(before);
    if (GetColumnCount() >= 2)
        label.right = std::min(static_cast<int>(label.right), std::max(limit, labelLeft));
    int height = std::max({static_cast<int>(icon.Height()), static_cast<int>(stateIcon.Height()),
                           static_cast<int>(label.Height())});
    // Odd heights round up by one: a 15-pixel label gives a 16-pixel row.
    height += height & 1;
    // Each part is centred vertically; an empty rect just moves by half the height.
    label.OffsetRect(0, (height - label.Height()) / 2);
    icon.OffsetRect(0, (height - icon.Height()) / 2);
    stateIcon.OffsetRect(0, (height - stateIcon.Height()) / 2);
    record->label = label;
    record->icon = icon;
    record->stateIcon = stateIcon;
    return height;
}

// Returns the button's half size in client coordinates, or 0 when there is no rect pointer, no
// node, or no item rect.
int DrawnTreeBaseC::GetButtonRect(CRect *rect, int row)
{
    _Node *node = NodeOfRow(row);
    CRect cell;
    if (rect == nullptr || node == nullptr || !DrawnListBaseC::GetItemRect(row, &cell, 0))
        return 0;
    return ButtonRectIn(cell, m_items[static_cast<size_t>(row)], node, rect);
}

// The button is centred on the image column one indent left of the node's own, and its half size
// is returned. With no images at level 0: cx = -20 + 8 = -12, cy = 8, and with root lines cx = 8.
// Size 8 grows to 9, giving (4,4)-(13,13). A 16-pixel icon gives size 320 / 33 = 9, the same box.
// Heights under 4 give half 0.
int DrawnTreeBaseC::ButtonRectIn(const CRect &cell, DrawnListItem *record, _Node *node, CRect *rect)
{
    int level = node->GetLevel() - 1;
    int size, cx, cy;
    // The integer part of height * 20 / 33.
    auto sizeFor = [](int height) { return std::min(15, height * 20 / 33); };
    if (!record->icon.IsRectEmpty()) {
        size = sizeFor(record->icon.Height());
        cx = (level - 1) * m_indent + record->icon.Width() / 2 + cell.left;
        cy = cell.top + (record->icon.top + record->icon.bottom) / 2;
    } else if (!record->stateIcon.IsRectEmpty()) {
        size = sizeFor(record->stateIcon.Height());
        cx = (level - 1) * m_indent + record->stateIcon.Width() / 2 + cell.left;
        cy = cell.top + (record->stateIcon.top + record->stateIcon.bottom) / 2;
    } else {
        size = 8;
        cx = (level - 1) * m_indent + cell.left + 8;
        cy = cell.top + (record->label.top + record->label.bottom) / 2;
    }
    // Even against the scroll origin, so that dotted lines meet the button whatever the
    // scroll position; the move is right or down.
    CPoint origin = GetScrollOrigin();
    if (!Even(cx + origin.x))
        ++cx;
    if (!Even(cy + origin.y))
        ++cy;
    if (HasRootLines())
        cx += m_indent;
    int half = size / 2;
    // An even size grows by one so the box has a centre pixel. Odd sizes are kept.
    int grow = Even(size) ? 1 : 0;
    *rect = CRect(cx - half, cy - half, cx - half + size + grow, cy - half + size + grow);
    return half;
}

// On a printer, draws a solid line with the current pen. On screen, it alternates shadow and
// background pixels, with shadow on x values that are even against the scroll origin. The start
// moves one left to find that parity, and pixels before x1 are skipped. x2 is exclusive.
void DrawnTreeBaseC::DrawHorzLine(CDC *dc, int x1, int x2, int y)
{
    if (dc->IsPrinting()) {
        dc->MoveTo(x1, y);
        dc->LineTo(x2, y);
        return;
    }
    COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), background = GetBkColor();
    int x = Even(x1 + GetScrollOrigin().x) ? x1 : x1 - 1;
    for (; x < x2; x += 2) {
        if (x >= x1)
            dc->SetPixel(x, y, shadow);
        if (x + 1 < x2)
            dc->SetPixel(x + 1, y, background);
    }
}

// The same rule as DrawHorzLine, applied along y, with y2 exclusive.
void DrawnTreeBaseC::DrawVertLine(CDC *dc, int x, int y1, int y2)
{
    if (dc->IsPrinting()) {
        dc->MoveTo(x, y1);
        dc->LineTo(x, y2);
        return;
    }
    COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), background = GetBkColor();
    int y = Even(y1 + GetScrollOrigin().y) ? y1 : y1 - 1;
    for (; y < y2; y += 2) {
        if (y >= y1)
            dc->SetPixel(x, y, shadow);
        if (y + 1 < y2)
            dc->SetPixel(x, y + 1, background);
    }
}

// Draws the lines for one row: from the button centre right to one pixel before the first image,
// and from the row top down to the centre except on row 0. If the node is open with children, it
// draws a line down at the child column. Then it walks the ancestors and continues a line for each
// one that has a next sibling.
void DrawnTreeBaseC::DrawLines(DrawnListPaintContext *context)
{
    DrawnTreePaintContext *tree = static_cast<DrawnTreePaintContext *>(context);
    _Node *node = tree->node;
    int row = context->item.iItem;
    CRect button;
    if (node == nullptr || ButtonRectIn(context->cell, context->record, node, &button) == 0)
        return;
    CDC *dc = context->dc;
    DrawnListItem *record = context->record;
    // For the box 4..13, the centre is (4 + 12) / 2 = 8.
    int cx = (button.left + button.right - 1) / 2, cy = (button.top + button.bottom - 1) / 2;
    int level = node->GetLevel() - 1;
    bool rootLines = HasRootLines();
    const CRect &cell = context->cell;
    int firstImage = !record->stateIcon.IsRectEmpty() ? record->stateIcon.left
                     : !record->icon.IsRectEmpty()    ? record->icon.left
                                                      : record->label.left;
    // Top-level items without root lines get no lines of their own.
    if (level >= 1 || rootLines)
        DrawHorzLine(dc, cx, cell.left + firstImage - 1, cy);
    if (row > 0 && (level >= 1 || rootLines))
        DrawVertLine(dc, cx, cell.top, cy);
    unsigned freed = m_recordsFreed;
    bool openWithChildren = node->IsExpanded() && ItemHasChildren(reinterpret_cast<HTREEITEM>(node));
    // The owner may have taken rows while it gave the children count.
    if (freed != m_recordsFreed)
        return;
    if (openWithChildren) {
        int below = !record->icon.IsRectEmpty() ? record->icon.Height() / 2 : record->label.Height() / 2;
        DrawVertLine(dc, cx + m_indent, cy + below, cell.bottom);
    }
    int x = cx;
    // Each step moves up one level and one indent left. Without root lines, the walk stops before
    // the top-level column.
    for (_Node *up = node; up != nullptr && up != m_root; up = up->Parent(), x -= m_indent) {
        if (up->Parent() == m_root && !rootLines)
            break;
        // A last sibling has no line continuing below it, as with "two" in the test.
        if (up->Next() == nullptr)
            continue;
        DrawVertLine(dc, x, up == node ? cy : cell.top, cell.bottom);
    }
}

// Only items that report children get a box. It is white when the window is enabled and the
// background colour otherwise, outlined in the shadow colour, with a minus in the text colour and
// a plus when collapsed.
void DrawnTreeBaseC::DrawButton(DrawnListPaintContext *context)
{
    DrawnTreePaintContext *tree = static_cast<DrawnTreePaintContext *>(context);
    _Node *node = tree->node;
    CRect button;
    int row = context->item.iItem;
    // Taken before ItemHasChildren, which may call the owner; the node is read again after it.
    unsigned freed = m_recordsFreed;
    if (node == nullptr || !ItemHasChildren(reinterpret_cast<HTREEITEM>(node)))
        return;
    // The owner may have changed the tree while it gave the children count.
    node = NodeOfRow(row);
    if (freed != m_recordsFreed || node == nullptr ||
        ButtonRectIn(context->cell, context->record, node, &button) == 0)
        return;
    CDC *dc = context->dc;
    int level = node->GetLevel() - 1;
    bool rootLines = HasRootLines();
    if (level < 1 && !rootLines)
        return;
    dc->FillSolidRect(&button, IsWindowEnabled() ? RGB(255, 255, 255) : GetBkColor());
    CPen *before = dc->SelectObject(SharedPen(g_shadowPen, COLOR_BTNSHADOW));
    // LineTo leaves out its end point, so the outline stops at right - 1 and bottom - 1 and closes
    // back at the start.
    dc->MoveTo(button.left, button.top);
    dc->LineTo(button.right - 1, button.top);
    dc->LineTo(button.right - 1, button.bottom - 1);
    dc->LineTo(button.left, button.bottom - 1);
    dc->LineTo(button.left, button.top);
    dc->SelectObject(SharedPen(g_textPen, COLOR_WINDOWTEXT));
    int cx = (button.left + button.right - 1) / 2, cy = (button.top + button.bottom - 1) / 2;
    // For a 9-pixel box, d is 3: the minus runs from cx - 2 to cx + 2, which is 5 pixels.
    int d = button.Width() / 3;
    dc->MoveTo(cx - d + 1, cy);
    dc->LineTo(cx + d, cy);
    if (!node->IsExpanded()) {
        dc->MoveTo(cx, cy - d + 1);
        dc->LineTo(cx, cy + d);
    }
    dc->SelectObject(before);
}

// Order matters: the background first, then the state image and icon, then lines and button only
// where the cell meets the clip box, then the label and the focus rectangle.
void DrawnTreeBaseC::DrawCell(DrawnListPaintContext *context)
{
    if (!IsTreeColumn(context)) {
        DrawnListCtrl::DrawCell(context);
        return;
    }
    DrawnTreePaintContext *tree = static_cast<DrawnTreePaintContext *>(context);
    CDC *dc = context->dc;
    DrawnListItem *record = context->record;
    const CRect &cell = context->cell;
    int row = context->item.iItem;
    dc->FillSolidRect(&cell, context->windowBackground);
    if (tree->node == nullptr)
        return;
    UINT state = tree->treeItem.state;
    CImageList *states = GetImageList(TVSIL_STATE);
    CImageList *images = GetImageList(TVSIL_NORMAL);
    if (states != nullptr && !record->stateIcon.IsRectEmpty()) {
        COLORREF old = states->SetBkColor(context->windowBackground);
        // TVIS_OVERLAYMASK shares its bits with ILD_OVERLAYMASK, so the overlay index passes
        // straight into Draw.
        states->Draw(dc, static_cast<int>((state & TVIS_STATEIMAGEMASK) >> 12),
                     CPoint(cell.left + record->stateIcon.left, cell.top + record->stateIcon.top), ILD_NORMAL);
        states->SetBkColor(old);
    }
    if (images != nullptr && !record->icon.IsRectEmpty()) {
        int image = context->item.iImage;
        // An image index out of range falls back to image 0.
        if (image < 0 || image >= images->GetImageCount())
            image = 0;
        COLORREF old = images->SetBkColor(context->windowBackground);
        images->Draw(dc, image, CPoint(cell.left + record->icon.left, cell.top + record->icon.top),
                     ILD_NORMAL | (state & TVIS_OVERLAYMASK));
        images->SetBkColor(old);
    }
    CRect clip;
    dc->GetClipBox(&clip);
    CRect overlap;
    if (overlap.IntersectRect(&clip, &cell)) {
        // Lines and buttons may ask the owner for a children count, and it may take rows
        // as it answers: then nothing more of the row is drawn (the list paints again).
        unsigned freed = m_recordsFreed;
        if ((m_treeStyle & TVS_HASLINES) != 0)
            DrawLines(context);
        if (freed == m_recordsFreed && (m_treeStyle & TVS_HASBUTTONS) != 0)
            DrawButton(context);
        if (freed != m_recordsFreed)
            return;
    }
    // While the label is being edited, neither text nor focus rectangle is drawn over it.
    bool editing = row == m_editRow && context->column == m_clickedColumn;
    CRect label = record->label;
    label.OffsetRect(cell.left, cell.top);
    // With full-row select and several columns, the label's fill runs to the cell's right edge.
    if (HasExtendedStyle(DLS_EX_FULLROWSELECT) && GetColumnCount() > 1)
        label.right = cell.right;
    if (!editing) {
        CFont *before = dc->SelectObject(context->font);
        COLORREF oldText = dc->SetTextColor(context->text);
        COLORREF oldBk = dc->SetBkColor(context->fill);
        int oldMode = dc->SetBkMode(TRANSPARENT);
        dc->FillSolidRect(&label, context->fill);
        CRect text = label;
        text.OffsetRect(0, 1);
        text.DeflateRect(kTextInset, 0);
        LPCSTR value = context->item.pszText;
        const UINT kFormat = DT_NOPREFIX | DT_EXPANDTABS;
        if (!IsMultiLine()) {
            // Single-line mode shows only the first line, vertically centred, and cuts it with an
            // ellipsis when it does not fit.
            dc->DrawText(value, SingleLineLength(value), &text, kFormat | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
        } else if (tree->node->m_highlight != 0) {
            _Node *node = tree->node;
            // The head box ends at the head width or the text's right edge, whichever is less.
            CRect head(text.left, text.top, std::min(text.left + node->m_headWidth, static_cast<int>(text.right)),
                       text.bottom);
            dc->DrawText(node->m_head, node->m_head.GetLength() - 1, &head, kFormat | DT_SINGLELINE);
            CRect tail(text.left + node->m_headWidth, text.top, text.right, text.bottom);
            dc->DrawText(node->m_tail, &tail, kFormat | DT_WORDBREAK);
        } else {
            dc->DrawText(value, static_cast<int>(std::strlen(value)), &text, kFormat | DT_WORDBREAK);
        }
        dc->SetBkMode(oldMode);
        dc->SetBkColor(oldBk);
        dc->SetTextColor(oldText);
        // The bold font may be made again for the next row: this one lets it go.
        dc->SelectObject(before);
    }
    // The focus rectangle is drawn only on the focus row, while the control itself has the focus.
    if (row == GetFocusItem() && IsFocused() && !editing)
        dc->DrawFocusRect(&label);
}
