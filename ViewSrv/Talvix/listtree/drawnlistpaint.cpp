// Painting: the header, the rows cell by cell, the grid, through an off-screen buffer.
#include "drawnlistbase.h"

#include "afxdc.h"
#include "drawing.h"
#include "drawnbufferdc.h"
#include "gdiobjects.h"
#include "imagelist.h"
#include "syscolors.h"
#include "textdraw.h"

#include <algorithm>
#include <cstring>
#include <memory>

int QelDrawnListVScrollWidth();
int QelDrawnListHScrollHeight();

namespace {

// Colours shared by every list's paint code, read from the system only when LoadSharedColors runs.
COLORREF g_menuColor, g_menuTextColor, g_buttonFace;
// Both pens are shared by all lists, created on first use by GridPen and freed by DeleteGridPens.
CPen *g_horzGridPen = nullptr;
CPen *g_vertGridPen = nullptr;

// Takes the global pointer by reference, so the pen made on first call is stored there and reused.
// Its shadow colour is read once, so a later system colour change only shows after DeleteGridPens
// clears it.
CPen *GridPen(CPen *&pen)
{
    if (pen == nullptr) {
        pen = new CPen;
        pen->CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    }
    return pen;
}

// Counts characters up to the first newline, or the whole string if there is none: "ab\ncd" gives
// 2.
int SingleLineLength(LPCSTR text)
{
    const char *end = std::strchr(text, '\n');
    return end != nullptr ? static_cast<int>(end - text) : static_cast<int>(std::strlen(text));
}

// A null column, or any format other than right or centre, draws left-aligned.
UINT Alignment(const DrawnListColumn *column)
{
    if (column == nullptr)
        return DT_LEFT;
    return column->format == LVCFMT_RIGHT ? DT_RIGHT : column->format == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
}

} // namespace

void DrawnListBaseC::LoadSharedColors()
{
    g_menuColor = GetSysColor(COLOR_MENU);
    g_menuTextColor = GetSysColor(COLOR_MENUTEXT);
    g_buttonFace = GetSysColor(COLOR_BTNFACE);
}

// Resetting to null makes the next GetHorzGridPen or GetVertGridPen build a fresh pen with the
// current shadow colour.
void DrawnListBaseC::DeleteGridPens()
{
    delete g_horzGridPen;
    delete g_vertGridPen;
    g_horzGridPen = g_vertGridPen = nullptr;
}

CPen *DrawnListBaseC::GetHorzGridPen()
{
    return GridPen(g_horzGridPen);
}

CPen *DrawnListBaseC::GetVertGridPen()
{
    return GridPen(g_vertGridPen);
}

bool DrawnListBaseC::IsFocused()
{
    HWND focus = ::GetFocus();
    // The null test stops a list with no window handle from counting as focused while no window
    // has focus.
    return focus != nullptr && focus == m_hWnd;
}

BOOL DrawnListBaseC::ShowsSelection()
{
    return IsFocused() || HasStyle(DLS_SHOWSELALWAYS);
}

// Colours of the cell under paint.

void DrawnListBaseC::SetPaintBkColor(DrawnListPaintContext *context)
{
    context->windowBackground = GetBkColor();
}

void DrawnListBaseC::SetPaintLabelBkColor(DrawnListPaintContext *context)
{
    // A disabled list uses the menu colour. The selected-label colour only shows while the list
    // has focus; otherwise the normal label colour is used.
    if (!IsWindowEnabled())
        context->labelBackground = g_menuColor;
    else if ((context->item.state & LVIS_SELECTED) != 0 && IsFocused())
        context->labelBackground = GetSelLabelBkColor();
    else
        context->labelBackground = GetLabelBkColor();
}

void DrawnListBaseC::SetPaintColors(DrawnListPaintContext *context)
{
    bool grey = (context->flags & 0x100) != 0;
    bool itemCell = context->columnRecord == nullptr || context->columnRecord->subItem == 0;
    // A selected row only colours its item cell, unless full-row select is on. Selection is not
    // shown at all when the list is unfocused and lacks DLS_SHOWSELALWAYS.
    bool selected = (context->item.state & LVIS_SELECTED) != 0 && ShowsSelection() &&
                    (itemCell || HasExtendedStyle(DLS_EX_FULLROWSELECT));
    // A disabled list returns before the drop-highlight swap, so a drop row looks like the rest.
    if (!IsWindowEnabled()) {
        context->text = GetGrayTextColor();
        context->fill = g_menuColor;
        return;
    }
    // A selected row in an unfocused list uses menu colours, unless a row is being edited.
    if (selected && !IsFocused() && m_editRow == -1) {
        context->text = g_menuTextColor;
        context->fill = g_menuColor;
    } else if (selected) {
        context->text = grey ? GetGrayTextColor() : GetSelTextColor();
        context->fill = GetSelBkColor();
    } else {
        context->text = grey ? GetGrayTextColor() : GetTextColor();
        context->fill = GetTextBkColor();
    }
    // The drop row's item cell swaps colours: black text on white fill becomes white text on black
    // fill.
    if (itemCell && context->item.iItem == m_dropRow)
        std::swap(context->text, context->fill);
}

void DrawnListBaseC::SetPaintFont(DrawnListPaintContext *context)
{
    context->font = GetLabelFont();
}

DrawnListPaintContext *DrawnListBaseC::NewPaintContext(CDC *dc)
{
    // The caller owns the context (Paint holds it in a unique_ptr). Its item text points into the
    // list's shared m_textBuffer.
    DrawnListPaintContext *context = new DrawnListPaintContext;
    context->dc = dc;
    context->layout = static_cast<int>(m_listStyle & LVS_TYPEMASK);
    context->item.pszText = m_textBuffer;
    context->item.cchTextMax = 2048;
    return context;
}

void DrawnListBaseC::PreparePaintItem(DrawnListPaintContext *context, int row)
{
    context->record = m_items[static_cast<size_t>(row)];
    LVITEMA &item = context->item;
    // Clearing the item drops the mask, state and text left from the cell painted before.
    item = LVITEMA{};
    item.mask = LVIF_TEXT | LVIF_STATE;
    item.iItem = row;
    item.iSubItem = context->columnRecord != nullptr ? context->columnRecord->subItem : 0;
    item.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
    item.pszText = m_textBuffer;
    item.cchTextMax = 2048;
    // The buffer starts empty, so an owner that gives no text leaves an empty label rather than
    // the previous cell's text.
    m_textBuffer[0] = '\0';
    unsigned freed = m_recordsFreed;
    // GetItem may ask the owner. m_recordsFreed changes if the owner frees rows as it answers, and
    // context->record may then no longer be valid.
    GetItem(&item, TRUE, TRUE);
    // The owner took rows as it answered: the caller sees it and paints nothing more.
    if (freed != m_recordsFreed)
        return;
    // LVIF_DI_SETITEM in the answer means the owner wants its text kept. The text is written back
    // so that later reads no longer ask.
    context->storeAnswer = (item.mask & LVIF_DI_SETITEM) != 0;
    if (context->storeAnswer) {
        LVITEMA store{};
        store.mask = LVIF_TEXT | LVIF_DI_SETITEM;
        store.iItem = row;
        store.iSubItem = item.iSubItem;
        store.pszText = m_textBuffer;
        // SetItem re-measures the row it changes; the height being measured stays ours.
        int height = context->record->rowHeight;
        SetItem(&store, FALSE);
        // The check comes before record is touched, since SetItem's notifications can also free
        // rows.
        if (freed != m_recordsFreed)
            return;
        context->record->rowHeight = height;
    }
    SetPaintBkColor(context);
    SetPaintLabelBkColor(context);
    SetPaintColors(context);
    SetPaintFont(context);
}

// The whole paint.

void DrawnListBaseC::OnPaint()
{
    // Only the update rectangle from BeginPaint is passed on, so Paint can skip rows outside it.
    CPaintDC dc(this);
    CRect area(dc.m_ps.rcPaint);
    Paint(&dc, area);
}

BOOL DrawnListBaseC::OnEraseBkgnd(CDC *)
{
    // Paint fills the whole area itself, so letting the background be erased first would only
    // paint it twice.
    return TRUE;
}

CDC *DrawnListBaseC::NewMemoryDC(CDC *target, const CRect &area)
{
    return new DrawnBufferDC(target, area);
}

// The paint area leaves out the strips under whichever scroll bars are shown. On screen everything
// is drawn into a buffer DC; when printing, rows are drawn straight to dc and all of them are
// painted, not just the update area.
void DrawnListBaseC::Paint(CDC *dc, const CRect &area)
{
    CRect client, rows;
    CWnd::GetClientRect(&client);
    GetListClientRect(&rows);
    bool vertical = (m_scrollBarFlags & 0x200000) != 0, horizontal = (m_scrollBarFlags & 0x100000) != 0;
    CRect paintArea(client.left, client.top, vertical ? rows.right : client.right,
                    horizontal ? rows.bottom : client.bottom);
    {
        std::unique_ptr<CDC> memory;
        CDC *target = dc;
        if (!dc->IsPrinting()) {
            memory.reset(NewMemoryDC(dc, paintArea));
            target = memory.get();
        }
        target->FillSolidRect(&paintArea, GetBkColor());
        std::unique_ptr<DrawnListPaintContext> context(NewPaintContext(target));
        if (context->layout == LVS_REPORT && IsHeaderShown())
            PaintHeader(context.get());
        // The header is drawn before this clip, so row drawing cannot spill over it.
        target->IntersectClipRect(&rows);
        CRect rowsToPaint;
        rowsToPaint.IntersectRect(&area, &rows);
        PaintRows(context.get(), dc->IsPrinting() ? rows : rowsToPaint);
    }
    if (vertical && horizontal) {
        // When both bars show, the square between them lies outside the paint area and is filled
        // with the button face.
        CRect corner(rows.right, rows.bottom, client.right, client.bottom);
        dc->FillSolidRect(&corner, g_buttonFace);
    }
}

void DrawnListBaseC::PaintHeader(DrawnListPaintContext *context)
{
    CDC *dc = context->dc;
    CRect client;
    CWnd::GetClientRect(&client);
    // The header spans all columns, or one pixel past the client width if that is wider, shifted
    // left by the horizontal scroll.
    CRect header(-m_scrollX, 0, std::max(GetTotalWidth(), static_cast<int>(client.Width()) + 1) - m_scrollX,
                 m_headerHeight);
    CRect visible;
    if (!visible.IntersectRect(&header, &client))
        return;
    CFont *before = dc->SelectObject(GetHeaderFont());
    dc->FillSolidRect(&header, g_buttonFace);
    int oldMode = dc->SetBkMode(TRANSPARENT);
    COLORREF oldText = dc->SetTextColor(GetSysColor(COLOR_BTNTEXT));
    for (int c = 0; c < GetColumnCount(); ++c) {
        DrawnListColumn *column = m_columns[static_cast<size_t>(c)];
        CRect part(GetColumnLeft(c), 0, GetColumnRight(c), m_headerHeight);
        dc->DrawFrameControl(&part, DFC_BUTTON, DFCS_BUTTONPUSH);
        CRect space = part;
        // Text sits 5 pixels in from each side: a column from 0 to 80 gets text space 5 to 75, and
        // the ellipsis is added only when the text is wider than 70.
        space.DeflateRect(5, 0);
        UINT format = DT_NOPREFIX | DT_EXPANDTABS | DT_SINGLELINE | DT_VCENTER | Alignment(column);
        if (dc->GetTextExtent(column->text).cx > space.Width())
            format |= DT_END_ELLIPSIS;
        dc->DrawText(column->text, &space, format);
    }
    // A blank button fills the space from the last column to just past the client's right edge.
    // With no columns it starts at the scrolled left edge instead.
    CRect rest(GetColumnRight(GetColumnCount() - 1), 0, client.right + 2, m_headerHeight);
    if (GetColumnCount() == 0)
        rest.left = -m_scrollX;
    if (rest.right > rest.left)
        dc->DrawFrameControl(&rest, DFC_BUTTON, DFCS_BUTTONPUSH);
    dc->SetTextColor(oldText);
    dc->SetBkMode(oldMode);
    dc->SelectObject(before);
}

// Walks rows from m_topIndex, stopping after the first row that ends below the row area. Rows
// outside area are measured but not painted, and whole counts the rows that fit completely.
void DrawnListBaseC::PaintRows(DrawnListPaintContext *context, const CRect &area)
{
    CRect rows;
    GetListClientRect(&rows);
    int total = GetTotalWidth();
    int y = rows.top, whole = 0;
    const unsigned freed = m_recordsFreed;
    for (int row = m_topIndex; row < GetItemCount(); ++row) {
        if (NeedsDispInfo(row))
            ForgetRowHeight(row);
        int height = RowHeight(row);
        CRect rowRect(-m_scrollX, y, total - m_scrollX, y + height);
        CRect overlap;
        if (freed == m_recordsFreed && (context->dc->IsPrinting() || overlap.IntersectRect(&rowRect, &area)))
            PaintRow(context, row, rowRect, area);
        // The owner took rows while it gave a text: what is painted is out of date, and
        // the rows are painted again as they now stand.
        if (freed != m_recordsFreed) {
            Invalidate(FALSE);
            return;
        }
        // With a row area from 0 to 50 and rows 20 high, y runs 20, 40, 60: the loop breaks at 60,
        // so whole is 2. A row ending exactly at the bottom still counts.
        y += height;
        if (y > rows.bottom)
            break;
        ++whole;
    }
    // The bar's page is the rows shown whole, so that the last row can be scrolled to.
    if (!context->dc->IsPrinting() && (m_scrollBarFlags & 0x200000) != 0 && m_scrollBars[1].m_hWnd != nullptr) {
        SCROLLINFO info{};
        info.fMask = SIF_POS | SIF_PAGE;
        info.nPos = m_topIndex;
        info.nPage = static_cast<UINT>(whole);
        m_scrollBars[1].SetScrollInfo(&info, TRUE);
    }
}

void DrawnListBaseC::PaintRow(DrawnListPaintContext *context, int row, const CRect &rowRect, const CRect &area)
{
    // Cells are drawn in column order. Grid lines and the focus rectangle come afterwards, so they
    // lie on top of the cell fills.
    DrawnListItem *record = m_items[static_cast<size_t>(row)];
    int columns = GetColumnCount();
    // Preparing and drawing a cell may ask the owner, who may take rows as it answers:
    // then the row is left, and the list paints again.
    const unsigned freed = m_recordsFreed;
    for (int c = 0; c < columns && freed == m_recordsFreed; ++c) {
        DrawnListColumn *column = m_columns[static_cast<size_t>(c)];
        CRect cell(GetColumnLeft(c), rowRect.top, GetColumnRight(c), rowRect.bottom);
        // With fewer than two columns, the one cell takes the whole row rectangle.
        if (columns < 2)
            cell = rowRect;
        CRect overlap;
        if (!context->dc->IsPrinting() && !overlap.IntersectRect(&cell, &area))
            continue;
        context->column = c;
        context->columnRecord = column;
        // Sub-item k is stored at subItems[k-1]. A number of 0, or one beyond the row's records,
        // gives null.
        context->subRecord = column->subItem >= 1 && column->subItem <= static_cast<int>(record->subItems.size())
                                 ? record->subItems[static_cast<size_t>(column->subItem - 1)]
                                 : nullptr;
        context->cell = cell;
        PreparePaintItem(context, row);
        if (freed != m_recordsFreed)
            return;
        DrawCell(context);
    }
    if (freed != m_recordsFreed || context->layout != LVS_REPORT)
        return;
    if (HasExtendedStyle(DLS_EX_FULLROWSELECT) && row == m_focusRow && IsFocused() && columns > 1) {
        // The focus rectangle starts 3 pixels left of the item label, in the last column whose
        // sub-item is 0. If no column has sub-item 0, it is measured from the scrolled left edge.
        int itemLeft = -m_scrollX;
        for (int c = 0; c < columns; ++c)
            if (m_columns[static_cast<size_t>(c)]->subItem == 0)
                itemLeft = GetColumnLeft(c);
        CRect focus(itemLeft + record->label.left - 3, rowRect.top, rowRect.right, rowRect.bottom);
        context->dc->DrawFocusRect(&focus);
    }
    if (HasExtendedStyle(DLS_EX_COLUMNLINES))
        DrawColumnLines(context, rowRect, row == GetItemCount() - 1);
    if (HasExtendedStyle(DLS_EX_ROWLINES))
        DrawRowLine(context, rowRect);
}

void DrawnListBaseC::DrawCell(DrawnListPaintContext *context)
{
    // Each cell is filled with the window background first. A cell with null, empty or callback
    // text stays blank, and an empty item cell gets no icon either.
    context->dc->FillSolidRect(&context->cell, context->windowBackground);
    LPCSTR text = context->item.pszText;
    if (text == nullptr || IsCallbackText(text) || *text == '\0')
        return;
    if (context->columnRecord == nullptr || context->columnRecord->subItem == 0)
        DrawIcon(context);
    DrawLabel(context);
}

void DrawnListBaseC::DrawIcon(DrawnListPaintContext *context)
{
    DrawnListItem *record = context->record;
    // Layout 0 draws from the normal image list, and every other layout from the small list.
    CImageList *list = m_imageLists[context->layout == 0 ? LVSIL_NORMAL : LVSIL_SMALL];
    if (list == nullptr || record->icon.IsRectEmpty())
        return;
    int image = record->image;
    // With I_IMAGECALLBACK the owner is asked for the image each time it is drawn.
    if (image == I_IMAGECALLBACK) {
        LVITEMA item{};
        item.mask = LVIF_IMAGE;
        item.iItem = context->item.iItem;
        GetItem(&item, TRUE, TRUE);
        image = item.iImage;
    }
    CPoint at(context->cell.left + record->icon.left, context->cell.top + record->icon.top);
    if (context->layout == 0)
        at.x = context->cell.left + record->label.left + (record->label.Width() - record->icon.Width()) / 2;
    ImageList_Draw(list->m_hImageList, image, *context->dc, at.x, at.y, ILD_TRANSPARENT);
}

void DrawnListBaseC::DrawLabel(DrawnListPaintContext *context)
{
    CDC *dc = context->dc;
    const CRect &cell = context->cell;
    DrawnListItem *record = context->record;
    bool itemCell = context->columnRecord == nullptr || context->columnRecord->subItem == 0;
    CRect label = itemCell ? record->label : context->subRecord != nullptr ? context->subRecord->label : CRect();
    CRect text(cell.left + 5, cell.top, cell.right - 5, cell.bottom);
    // The highlight runs from the cell's left to the label's right edge, so it covers the
    // text that is drawn in the shrunk rectangle.
    CRect highlight(cell.left, cell.top, cell.left + label.right, cell.bottom);
    // In layout 0 the label rectangle is used as stored, moved into the cell, and the highlight
    // reaches 2 pixels beyond it on each side.
    if (context->layout == 0) {
        text = label;
        text.OffsetRect(cell.left, cell.top);
        highlight = text;
        highlight.InflateRect(2, 0);
    } else if (itemCell && !record->icon.IsRectEmpty()) {
        text.top += 3;
        text.left = cell.left + record->icon.right + 4;
        highlight = CRect(cell.left + record->icon.right + 2, cell.top + record->icon.top,
                          cell.left + label.right + 2, cell.top + record->icon.bottom);
    }
    // Full-row select stretches the fill to the cell's right edge and fills every cell. Otherwise
    // only the item cell is filled.
    if (HasExtendedStyle(DLS_EX_FULLROWSELECT)) {
        highlight.right = cell.right;
        dc->FillSolidRect(&highlight, context->fill);
    } else if (itemCell) {
        dc->FillSolidRect(&highlight, context->fill);
    }
    // The cell being edited keeps its fill but gets no text.
    if (context->item.iItem == m_editRow && context->column == m_clickedColumn)
        return;
    CFont *before = dc->SelectObject(context->font);
    COLORREF oldText = dc->SetTextColor(context->text);
    COLORREF oldBk = dc->SetBkColor(context->labelBackground);
    int oldMode = dc->SetBkMode(TRANSPARENT);
    UINT format = DT_NOPREFIX | DT_EXPANDTABS | DT_WORDBREAK | DT_VCENTER | Alignment(context->columnRecord);
    LPCSTR value = context->item.pszText;
    int length = static_cast<int>(std::strlen(value));
    // Without wrapping, only the text up to the first newline is drawn, on one line with an
    // ellipsis.
    if (HasStyle(LVS_NOLABELWRAP)) {
        format |= DT_SINGLELINE | DT_END_ELLIPSIS;
        length = SingleLineLength(value);
    }
    dc->DrawText(value, length, &text, format);
    dc->SetBkMode(oldMode);
    dc->SetBkColor(oldBk);
    dc->SetTextColor(oldText);
    dc->SelectObject(before);
}

void DrawnListBaseC::DrawRowLine(DrawnListPaintContext *context, const CRect &rowRect)
{
    CDC *dc = context->dc;
    CPen *before = dc->SelectObject(GetHorzGridPen());
    // Drawing at bottom - 1 keeps the line inside this row, so the next row's fill does not cover
    // it.
    dc->MoveTo(rowRect.left, rowRect.bottom - 1);
    dc->LineTo(rowRect.right, rowRect.bottom - 1);
    dc->SelectObject(before);
}

void DrawnListBaseC::DrawColumnLines(DrawnListPaintContext *context, const CRect &rowRect, BOOL lastRow)
{
    CDC *dc = context->dc;
    CPen *before = dc->SelectObject(GetVertGridPen());
    int columns = GetColumnCount();
    for (int c = 0; c < columns; ++c) {
        // With DLS_EX_FILLITEMCOLUMN the last column gets no line at its right edge.
        if (c == columns - 1 && HasExtendedStyle(DLS_EX_FILLITEMCOLUMN))
            break;
        int x = GetColumnRight(c) - 1;
        dc->MoveTo(x, rowRect.top);
        dc->LineTo(x, rowRect.bottom);
    }
    // Row lines are drawn at the bottom of each row. Without them, only the last row gets a
    // closing line under the column lines.
    if (lastRow) {
        dc->MoveTo(rowRect.left, rowRect.bottom - 1);
        dc->LineTo(rowRect.right, rowRect.bottom - 1);
    }
    dc->SelectObject(before);
}

void DrawnListBaseC::InvalidateItem(int row)
{
    InvalidateRows(row, row);
}

void DrawnListBaseC::InvalidateRows(int first, int last)
{
    // An invalid first row, or a list with no window, invalidates nothing.
    if (m_hWnd == nullptr || !ValidRow(first))
        return;
    CRect rows;
    GetListClientRect(&rows);
    // Only rows in view have pixels to paint again: the walk from the top index stops at
    // the row area's bottom, so a row far below costs no measuring of the rows above it.
    int top = rows.top;
    // If first is above m_topIndex, the loop does not run and the area starts at the top of the
    // row area.
    for (int row = m_topIndex; row < first && top < rows.bottom && ValidRow(row); ++row)
        top += RowHeight(row);
    if (top >= rows.bottom)
        return;
    int bottom = rows.bottom;
    // An invalid last, or one before first or above m_topIndex, invalidates down to the bottom of
    // the row area. Otherwise the rows from first to last are summed: with rows 20 high from the
    // top, rows 2 to 3 give 40 to 80.
    if (ValidRow(last) && last >= first && last >= m_topIndex) {
        bottom = top;
        for (int row = std::max(first, m_topIndex); row <= last && bottom < rows.bottom && ValidRow(row); ++row)
            bottom += RowHeight(row);
    }
    CRect rect(rows.left, top, rows.right, std::min(bottom, static_cast<int>(rows.bottom)));
    InvalidateRect(&rect, FALSE);
}
