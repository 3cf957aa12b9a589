// The list's geometry: measuring rows, the row area, rows against heights, cell
// rectangles and hit testing.
#include "drawnlistbase.h"

#include "afxdc.h"
#include "syscolors.h"
#include "textdraw.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Both scroll bar sizes start at -1 to mean "not read yet"; they are read together on first use
// and kept from then on.
int g_cxVScroll = -1;
int g_cyHScroll = -1;

void ReadScrollBarMetrics()
{
    if (g_cxVScroll < 0) {
        g_cxVScroll = GetSystemMetrics(SM_CXVSCROLL);
        g_cyHScroll = GetSystemMetrics(SM_CYHSCROLL);
    }
}

// How many bytes of a single-line label show: up to its first line feed.
int SingleLineLength(LPCSTR text)
{
    // Example: "ab\ncd" gives 2 and "abc" gives 3; text must not be null.
    const char *end = std::strchr(text, '\n');
    return end != nullptr ? static_cast<int>(end - text) : static_cast<int>(std::strlen(text));
}

} // namespace

int QelDrawnListVScrollWidth()
{
    ReadScrollBarMetrics();
    return g_cxVScroll;
}

int QelDrawnListHScrollHeight()
{
    ReadScrollBarMetrics();
    return g_cyHScroll;
}

void DrawnListBaseC::GetClientRect(CRect *rect)
{
    CWnd::GetClientRect(rect);
}

// The row area is the client rectangle less the header, which only report style with a shown
// header takes, and less each scroll bar whose bit is set in m_scrollBarFlags. Each bar takes one
// pixel less than its size: a 17-pixel bar takes 16.
BOOL DrawnListBaseC::GetListClientRect(CRect *rect)
{
    if (rect == nullptr)
        return FALSE;
    CWnd::GetClientRect(rect);
    if ((m_listStyle & LVS_TYPEMASK) == LVS_REPORT && IsHeaderShown())
        rect->top += m_headerHeight;
    if ((m_scrollBarFlags & 0x200000) != 0)
        rect->right -= QelDrawnListVScrollWidth() - 1;
    if ((m_scrollBarFlags & 0x100000) != 0)
        rect->bottom -= QelDrawnListHScrollHeight() - 1;
    // A window smaller than the header and bars gives an empty rectangle, never an inverted one,
    // so callers can treat Height() and Width() as zero or more.
    if (rect->bottom < rect->top)
        rect->bottom = rect->top;
    if (rect->right < rect->left)
        rect->right = rect->left;
    return TRUE;
}

// The caller owns the returned DC; MeasureRowAt holds it in a unique_ptr.
CDC *DrawnListBaseC::CreateMeasureDC()
{
    return new CClientDC(this);
}

// Measuring.

int DrawnListBaseC::RowHeight(int row)
{
    // A negative rowHeight marks a row not yet measured; it is measured here on first need, and
    // the row gap is added to every result.
    DrawnListItem *record = m_items[static_cast<size_t>(row)];
    if (record->rowHeight < 0) {
        // m_recordsFreed changes whenever records are freed; if it moved while measuring, the
        // record pointer above may dangle, so the row is looked up again by index.
        unsigned freed = m_recordsFreed;
        MeasureRow(row);
        // Measuring may ask the owner, who may take rows meanwhile: a row that went
        // reads as empty, and the caller reads the row count again.
        if (freed != m_recordsFreed)
            return ValidRow(row) && m_items[static_cast<size_t>(row)]->rowHeight >= 0
                       ? m_items[static_cast<size_t>(row)]->rowHeight + GetRowGap()
                       : GetRowGap();
    }
    return record->rowHeight + GetRowGap();
}

int DrawnListBaseC::MeasureRow(int row)
{
    return MeasureRowAt(row, nullptr);
}

// The row's height is the tallest of its cells, each measured with the context filled for that
// column. With no context given, a DC and context of its own are made and freed on return. The
// context's column is saved and restored, so a painting caller keeps its place.
int DrawnListBaseC::MeasureRowAt(int row, DrawnListPaintContext *context)
{
    DrawnListItem *record = GetItemRecord(row);
    if (record == nullptr)
        return 0;
    std::unique_ptr<CDC> ownDC;
    std::unique_ptr<DrawnListPaintContext> ownContext;
    if (context == nullptr) {
        ownDC.reset(CreateMeasureDC());
        ownContext.reset(NewPaintContext(ownDC.get()));
        context = ownContext.get();
    }
    int saved = context->column;
    // The label's right edge before and after measuring goes to m_widest, which keeps the widest
    // label up to date without measuring every row again.
    int before = LabelRight(record);
    unsigned freed = m_recordsFreed;
    int height = 0;
    for (int c = 0; c < GetColumnCount(); ++c) {
        DrawnListColumn *column = m_columns[static_cast<size_t>(c)];
        context->column = c;
        context->columnRecord = column;
        // subItem is 1-based into subItems; an index outside them leaves subRecord null, and no
        // sub-item label is stored.
        context->subRecord = column->subItem >= 1 && column->subItem <= static_cast<int>(record->subItems.size())
                                 ? record->subItems[static_cast<size_t>(column->subItem - 1)]
                                 : nullptr;
        // The cell has the column's width and no height, since the height is what is measured.
        context->cell = CRect(0, 0, column->width, 0);
        PreparePaintItem(context, row);
        // PreparePaintItem may ask the owner, who may free rows; measuring stops at once.
        if (freed != m_recordsFreed)
            break;
        height = std::max(height, MeasureCell(context));
    }
    context->column = saved;
    // The owner may have taken rows while it gave a text: the record may be gone.
    if (freed != m_recordsFreed)
        return height;
    // Only a full pass stores the height, and a height of zero or more marks the row measured.
    record->rowHeight = height;
    m_widest.RowMeasured(row, before, LabelRight(record));
    return height;
}

// Layout 0 uses the normal image list, the others the small one. The icon is inset by 2: a 16x16
// icon gives (2,2,18,18). With no list or no size the rectangle stays empty.
void DrawnListBaseC::MeasureIcon(DrawnListPaintContext *context, CRect *icon)
{
    icon->SetRectEmpty();
    CImageList *list = m_imageLists[context->layout == 0 ? LVSIL_NORMAL : LVSIL_SMALL];
    int cx = 0, cy = 0;
    if (list == nullptr || !ImageList_GetIconSize(list->m_hImageList, &cx, &cy))
        return;
    icon->SetRect(2, 2, 2 + cx, 2 + cy);
}

// DT_CALCRECT only measures. Wrapping happens at width, at least 1; with LVS_NOLABELWRAP the text
// stops at its first line feed. Empty text gives an empty rectangle, and the result is moved to
// the origin.
void DrawnListBaseC::MeasureLabel(DrawnListPaintContext *context, LPCSTR text, int width, CRect *label)
{
    CDC *dc = context->dc;
    CFont *before = dc->SelectObject(context->font);
    UINT format = DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX;
    int alignment = context->columnRecord != nullptr ? context->columnRecord->format : LVCFMT_LEFT;
    if (alignment == LVCFMT_RIGHT)
        format |= DT_RIGHT;
    else if (alignment == LVCFMT_CENTER)
        format |= DT_CENTER;
    int length = static_cast<int>(std::strlen(text));
    if (HasStyle(LVS_NOLABELWRAP)) {
        format |= DT_SINGLELINE;
        length = SingleLineLength(text);
    }
    CRect rect(0, 0, std::max(width, 1), 0);
    if (length > 0)
        dc->DrawText(text, length, &rect, format);
    else
        rect.SetRectEmpty();
    dc->SelectObject(before);
    *label = CRect(0, 0, rect.Width(), rect.Height());
}

int DrawnListBaseC::MeasureCell(DrawnListPaintContext *context)
{
    DrawnListItem *record = context->record;
    // Null and callback text count as empty: such a cell has height 0 and stores empty label and
    // icon rectangles.
    LPCSTR text = context->item.pszText != nullptr && !IsCallbackText(context->item.pszText) ? context->item.pszText : "";
    bool itemCell = context->columnRecord == nullptr || context->columnRecord->subItem == 0;
    CRect label, icon;
    int height = 0;
    if (*text != '\0') {
        if (itemCell)
            MeasureIcon(context, &icon);
        // The label is measured within the width it is drawn in, so that it never wraps
        // onto a line its row lacks.
        int width = context->cell.Width();
        // With one column or none, the label may use the whole row area when that is wider than
        // the column.
        if (GetColumnCount() < 2) {
            CRect area;
            GetListClientRect(&area);
            width = std::max(width, area.Width());
        }
        // Example: an 80-pixel column with a 16x16 icon at (2,2,18,18) in a small layout leaves 80
        // - 22 - 5 = 53 pixels of text; with no icon it leaves 70.
        int textWidth = context->layout != 0 && !icon.IsRectEmpty() ? width - (icon.right + 4) - 5 : width - 10;
        MeasureLabel(context, text, textWidth, &label);
        // Layout 0 puts the label under the icon; the others put it 5 pixels right of the icon,
        // centred on the icon's height.
        if (context->layout == 0) {
            if (!icon.IsRectEmpty())
                label.OffsetRect(8, icon.bottom + 2);
            else
                label.OffsetRect(5, 2);
            height = icon.Height() + label.Height() + 5;
        } else {
            if (!icon.IsRectEmpty())
                label.OffsetRect(icon.right + 5, (icon.Height() - label.Height()) / 2);
            else
                label.OffsetRect(5, 2);
            // The row holds the whole icon rectangle, margin included: a row only as high
            // as the icon would let the next row paint over the icon's last two lines.
            height = std::max(static_cast<int>(icon.bottom), static_cast<int>(label.Height()));
        }
    }
    // The item's cell stores label and icon rectangles, relative to the cell, in the record; hit
    // testing and GetCellRect read them later.
    if (itemCell) {
        record->label = label;
        record->icon = icon;
    } else if (context->subRecord != nullptr) {
        context->subRecord->label = label;
    }
    return height;
}

// Rows against heights.

int DrawnListBaseC::GetRowsHeight(int a, int b, BOOL inclusive)
{
    // This is the signed sum of row heights from the lower index up to, but not including, the
    // higher one, which inclusive adds. Example with 13-pixel rows: a=5, b=2 sums rows 2 to 4 and
    // returns -39.
    int low = std::clamp(std::min(a, b), 0, GetItemCount());
    int high = std::clamp(std::max(a, b), 0, GetItemCount() - 1);
    int sum = 0;
    for (int row = low; row < high || (inclusive && row == high && row < GetItemCount()); ++row)
        sum += RowHeight(row);
    return a > b ? -sum : sum;
}

// The last row counted may cross the height: for 30 pixels of 13-pixel rows the count is 3.
int DrawnListBaseC::CountRowsInHeight(int height, int start, BOOL downwards)
{
    int count = 0, sum = 0;
    for (int row = start; ValidRow(row) && sum < height; row += downwards ? 1 : -1) {
        sum += RowHeight(row);
        ++count;
    }
    return count;
}

// This counts only whole rows above the top row that fit in the area, counting up from the
// nearest.
int DrawnListBaseC::GetCountAbove()
{
    CRect area;
    GetListClientRect(&area);
    int count = 0, sum = 0;
    for (int row = m_topIndex - 1; row >= 0; --row) {
        sum += RowHeight(row);
        if (sum > area.Height())
            break;
        ++count;
    }
    return count;
}

// Only whole rows count: 80 pixels of 13-pixel rows hold 6. When the rows from the top run out
// first, rows above it that still fit are added.
int DrawnListBaseC::GetCountPerPage()
{
    CRect area;
    GetListClientRect(&area);
    int count = 0, sum = 0, row = m_topIndex;
    for (; row < GetItemCount(); ++row) {
        int height = RowHeight(row);
        if (sum + height > area.Height())
            return count;
        sum += height;
        ++count;
    }
    // The rows after the top do not fill the area: those above that fit count too.
    for (row = m_topIndex - 1; row >= 0; --row) {
        int height = RowHeight(row);
        if (sum + height > area.Height())
            break;
        sum += height;
        ++count;
    }
    return count;
}

// This is the highest top row that still keeps the last row in view. With 40 rows of 13 and 80
// pixels, rows 39 down to 34 sum 78 and row 33 would make 91, so it gives 34. An empty list gives
// 0, and a last row taller than the area gives the last row.
int DrawnListBaseC::GetLastPageTop()
{
    CRect area;
    GetListClientRect(&area);
    int sum = 0, top = GetItemCount();
    for (int row = GetItemCount() - 1; row >= 0; --row) {
        sum += RowHeight(row);
        if (sum > area.Height())
            break;
        top = row;
    }
    return std::min(top, std::max(GetItemCount() - 1, 0));
}

// The last wholly visible row, or -1 when the top row alone is taller than the area or no rows
// follow it.
int DrawnListBaseC::GetLastVisibleIndex()
{
    CRect area;
    GetListClientRect(&area);
    int sum = 0, last = -1;
    for (int row = m_topIndex; row < GetItemCount(); ++row) {
        sum += RowHeight(row);
        if (sum > area.Height())
            break;
        last = row;
    }
    return last;
}

// One past the last row that is at least partly visible: a row counts while its top is above the
// area's bottom.
int DrawnListBaseC::GetEndVisibleIndex()
{
    CRect area;
    GetListClientRect(&area);
    int top = 0;
    for (int row = m_topIndex; row < GetItemCount(); ++row) {
        if (top >= area.Height())
            return row;
        top += RowHeight(row);
    }
    return GetItemCount();
}

int DrawnListBaseC::GetPrevPageTop()
{
    CRect area;
    GetListClientRect(&area);
    int sum = 0, top = m_topIndex;
    for (int row = m_topIndex - 1; row >= 0; --row) {
        sum += RowHeight(row);
        if (sum > area.Height())
            break;
        top = row;
    }
    return top;
}

// y is measured from the top of row 0. A y on a boundary belongs to the row above it: with
// 13-pixel rows, y 13 gives 0 here and 1 in RowFromYInclusive. A y past all rows gives the row
// count.
int DrawnListBaseC::RowFromY(int y)
{
    int count = 0, sum = 0;
    for (int row = 0; row < GetItemCount(); ++row) {
        sum += RowHeight(row);
        if (sum >= y)
            break;
        ++count;
    }
    return count;
}

int DrawnListBaseC::RowFromYInclusive(int y)
{
    int count = 0, sum = 0;
    for (int row = 0; row < GetItemCount(); ++row) {
        sum += RowHeight(row);
        if (sum > y)
            break;
        ++count;
    }
    return count;
}

int DrawnListBaseC::RowFromPoint(CPoint point)
{
    return RowFromY(point.y);
}

// A negative height forgets the row; any other height is set without measuring, and the label
// rectangle is kept as it was.
void DrawnListBaseC::SetRowHeight(int row, int height)
{
    DrawnListItem *record = GetItemRecord(row);
    if (record == nullptr)
        return;
    if (height < 0) {
        ForgetRowHeight(row);
        return;
    }
    int before = LabelRight(record);
    record->rowHeight = height;
    m_widest.RowMeasured(row, before, LabelRight(record));
}

// The label's right edge plus a 5-pixel margin, or -1 for a row not yet measured.
int DrawnListBaseC::LabelRight(const DrawnListItem *record)
{
    return record->rowHeight >= 0 ? static_cast<int>(record->label.right) + 5 : -1;
}

void DrawnListBaseC::ForgetRowHeight(int row)
{
    // m_widest is told before the height is cleared, because LabelRight needs the measured height.
    DrawnListItem *record = GetItemRecord(row);
    if (record == nullptr || record->rowHeight < 0)
        return;
    m_widest.RowForgotten(record, row, LabelRight(record));
    record->rowHeight = -1;
}

void DrawnListBaseC::ResetRowHeights()
{
    m_widest.Forget();
    for (DrawnListItem *record : m_items)
        record->rowHeight = -1;
}

// Unlike ResetRowHeights, this also recomputes the scroll bars and repaints, once a window exists.
void DrawnListBaseC::InvalidateAllRowHeights()
{
    ResetRowHeights();
    RowsChanged();
}

void DrawnListBaseC::RowsChanged()
{
    if (m_hWnd != nullptr) {
        RecalcScrollBars();
        Invalidate(FALSE);
    }
}

void DrawnListBaseC::InvalidateRowHeight(int row)
{
    ForgetRowHeight(row);
}

// With two or more columns the width is the sum of their widths. Otherwise it is the widest label:
// for LVS_NOLABELWRAP over all rows from the top, else only over the visible rows. Report style
// never gives less than the row area's width.
int DrawnListBaseC::GetTotalWidth()
{
    if (GetColumnCount() >= 2) {
        int sum = 0;
        for (DrawnListColumn *column : m_columns)
            sum += column->width;
        return sum;
    }
    CRect area;
    GetListClientRect(&area);
    int widest = 0;
    if (HasStyle(LVS_NOLABELWRAP)) {
        widest = WidestLabelRight();
    } else {
        for (int row = m_topIndex; row < GetEndVisibleIndex(); ++row) {
            RowHeight(row);
            // Measuring may ask the owner, who may take rows meanwhile.
            if (ValidRow(row))
                widest = std::max(widest, static_cast<int>(m_items[static_cast<size_t>(row)]->label.right) + 5);
        }
    }
    if ((m_listStyle & LVS_TYPEMASK) == LVS_REPORT)
        widest = std::max(widest, area.Width());
    return widest;
}

int DrawnListBaseC::WidestLabelRight()
{
    int widest = 0;
    // A known widest value for this top row means only pending rows are measured. Each pending
    // entry pairs a record with its old row, and the row is found by scanning down, since rows
    // inserted above push it lower.
    if (m_widest.Known(m_topIndex, &widest)) {
        // Only the rows that came or were forgotten since are measured.
        for (const DrawnWidestLabel::Pending &pending : m_widest.TakePending()) {
            int row = pending.second;
            // Rows came before it since, moving it down a little.
            while (ValidRow(row) && m_items[static_cast<size_t>(row)] != pending.first)
                ++row;
            if (!ValidRow(row))
                continue;
            RowHeight(row);
            // If a measurement leaves the value unknown, it is recomputed in full.
            if (!m_widest.Known(m_topIndex, &widest))
                return WidestLabelRight();
        }
        m_widest.Known(m_topIndex, &widest);
        return widest;
    }
    // The epoch read before measuring goes to Set with the result.
    unsigned epoch = m_widest.Epoch();
    int top = m_topIndex;
    for (int row = top; row < GetItemCount(); ++row) {
        RowHeight(row);
        if (ValidRow(row))
            widest = std::max(widest, LabelRight(m_items[static_cast<size_t>(row)]));
    }
    m_widest.Set(top, widest, epoch);
    return widest;
}

// Cells.

bool DrawnListBaseC::RowTop(int row, int *top)
{
    // Rows above the top row have no top; after the walk the row is checked again, since the owner
    // may take rows while heights are measured.
    if (!ValidRow(row) || row < m_topIndex)
        return false;
    CRect area;
    GetListClientRect(&area);
    int y = area.top;
    // Measuring may ask the owner, who may take rows as it answers.
    for (int r = m_topIndex; r < row && ValidRow(r); ++r)
        y += RowHeight(r);
    *top = y;
    return ValidRow(row);
}

// part 0 is the whole cell, 1 the icon (item column only) and 2 the label; any other part gives
// FALSE. A list with one column or none spans the total width, shifted by m_scrollX.
BOOL DrawnListBaseC::GetCellRect(int row, int column, CRect *rect, int part)
{
    int top = 0;
    if (rect == nullptr || GetColumnAt(column) == nullptr || !RowTop(row, &top))
        return FALSE;
    int bottom = top + RowHeight(row);
    CRect cell(GetColumnLeft(column), top, GetColumnRight(column), bottom);
    if (GetColumnCount() < 2)
        cell = CRect(-m_scrollX, top, GetTotalWidth() - m_scrollX, bottom);
    // Read once the row is measured: the owner may have changed the rows meanwhile.
    DrawnListColumn *record = GetColumnAt(column);
    if (record == nullptr || !ValidRow(row))
        return FALSE;
    DrawnListItem *item = m_items[static_cast<size_t>(row)];
    switch (part) {
    case 0:
        *rect = cell;
        return TRUE;
    case 1:
        if (record->subItem != 0)
            return FALSE;
        *rect = item->icon;
        break;
    case 2: {
        if (record->subItem == 0) {
            *rect = item->label;
            break;
        }
        if (record->subItem > static_cast<int>(item->subItems.size()))
            return FALSE;
        *rect = item->subItems[static_cast<size_t>(record->subItem - 1)]->label;
        // A centred sub-item label is re-centred in the column: a 40-pixel label in a 100-pixel
        // column starts at 30.
        if (record->format == LVCFMT_CENTER) {
            int width = rect->Width();
            rect->left = (record->width - width) / 2;
            rect->right = rect->left + width;
        }
        break;
    }
    default:
        return FALSE;
    }
    // The stored rectangles are relative to the cell, so they are moved to window coordinates
    // here.
    rect->OffsetRect(cell.left, cell.top);
    return TRUE;
}

BOOL DrawnListBaseC::GetItemRect(int row, CRect *rect, int part)
{
    // The first column that shows sub-item 0 is used; with none, the call fails.
    for (int c = 0; c < GetColumnCount(); ++c)
        if (m_columns[static_cast<size_t>(c)]->subItem == 0)
            return GetCellRect(row, c, rect, part);
    return FALSE;
}

CString DrawnListBaseC::GetCellText(int row, int column)
{
    DrawnListColumn *record = GetColumnAt(column);
    if (record == nullptr || !ValidRow(row))
        return CString();
    return GetItemText(row, record->subItem);
}

// A point outside the client area gets only the outside flags and returns -1. A list with one
// column gives column 0 whatever x is. In the header, a point within 4 pixels of a column's right
// edge is a divider of the first such column, and otherwise header.
int DrawnListBaseC::HitTest(int x, int y, UINT *flags, int *column)
{
    UINT hit = 0;
    int found = -1, hitColumn = -1;
    CRect client, area;
    CWnd::GetClientRect(&client);
    GetListClientRect(&area);
    if (y < client.top)
        hit |= LVHT_ABOVE;
    if (y >= client.bottom)
        hit |= LVHT_BELOW;
    if (x < client.left)
        hit |= LVHT_TOLEFT;
    if (x >= client.right)
        hit |= LVHT_TORIGHT;
    if (hit == 0) {
        if (GetColumnCount() < 2) {
            hitColumn = GetColumnCount() == 1 ? 0 : -1;
        } else {
            for (int c = 0; c < GetColumnCount(); ++c)
                if (x >= GetColumnLeft(c) && x < GetColumnRight(c))
                    hitColumn = c;
        }
        if (y < area.top) {
            for (int c = 0; c < GetColumnCount(); ++c) {
                int edge = GetColumnRight(c);
                if (x >= edge - 4 && x <= edge + 4) {
                    hit |= DLHT_DIVIDER;
                    hitColumn = c;
                    break;
                }
            }
            if ((hit & DLHT_DIVIDER) == 0 && hitColumn >= 0)
                hit |= DLHT_HEADER;
        } else if (y < area.bottom && x < area.right) {
            int top = area.top;
            for (int row = m_topIndex; row < GetItemCount() && top < area.bottom; ++row) {
                int bottom = top + RowHeight(row);
                if (y >= top && y < bottom) {
                    found = row;
                    hit |= DLHT_ONROW;
                    DrawnListColumn *record = GetColumnAt(hitColumn);
                    if (record != nullptr && record->subItem == 0) {
                        DrawnListItem *item = m_items[static_cast<size_t>(row)];
                        int cellLeft = GetColumnCount() < 2 ? -m_scrollX : GetColumnLeft(hitColumn);
                        CPoint at(x - cellLeft, y - top);
                        if (item->label.PtInRect(at))
                            hit |= LVHT_ONITEMLABEL;
                        else if (item->icon.PtInRect(at))
                            hit |= LVHT_ONITEMICON;
                        else if (item->stateIcon.PtInRect(at))
                            hit |= LVHT_ONITEMSTATEICON;
                        else if (at.x < item->label.left)
                            hit |= DLHT_LEFTOFLABEL;
                        else
                            hit |= DLHT_RIGHTOFLABEL;
                    }
                    break;
                }
                top = bottom;
            }
        }
        // LVHT_NOWHERE also covers the space below the last row and the header past the last
        // column.
        if (found < 0 && (hit & (DLHT_DIVIDER | DLHT_HEADER)) == 0)
            hit |= LVHT_NOWHERE;
    }
    if (flags != nullptr)
        *flags = hit;
    if (column != nullptr)
        *column = hitColumn;
    return found;
}
