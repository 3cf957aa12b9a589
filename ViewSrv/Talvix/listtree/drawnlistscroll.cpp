// Scrolling: the top row, the horizontal offset, the two scroll-bar windows, the wheel,
// and dragging a column divider.
#include "drawnlistbase.h"

#include "afxdc.h"
#include "afxexcept.h"
#include "drawnlisttip.h"
#include "userinput.h"
#include "windowgeometry.h"
#include "windowmessages.h"

#include <algorithm>
#include <cstdlib>

// Sizes of the two scroll-bar windows: the horizontal bar's height and the vertical bar's width,
// used when placing them beside the rows' area.
int QelDrawnListVScrollWidth();
int QelDrawnListHScrollHeight();

namespace {

// Bits of m_scrollBarFlags telling whether each bar is meant to show; a bar's window can exist
// while its bit is clear, because hiding keeps the window.
const DWORD kHorzShown = 0x100000;
const DWORD kVertShown = 0x200000;
// Pixels that one line step of the horizontal bar, or one wheel notch without a vertical bar,
// scrolls.
const int kLineWidth = 15;

} // namespace

CScrollBar *DrawnListBaseC::GetScrollBarCtrl(int bar) const
{
    // Slot 0 holds the horizontal bar and slot 1 the vertical one; any other code, or a bar never
    // created, gives nullptr. A hidden bar is still returned, since only its window is checked.
    int index = bar == SB_HORZ ? 0 : bar == SB_VERT ? 1 : -1;
    if (index < 0 || m_scrollBars[index].m_hWnd == nullptr)
        return nullptr;
    return const_cast<CScrollBar *>(&m_scrollBars[index]);
}

CScrollBar *DrawnListBaseC::CreateScrollBar(int which)
{
    // The bar is created on its first showing and kept afterwards, with an empty rectangle that
    // PositionScrollBars replaces; a failed creation throws.
    CScrollBar &bar = m_scrollBars[which];
    if (bar.m_hWnd == nullptr &&
        !bar.Create(WS_CHILD | WS_VISIBLE | (which == 1 ? SBS_VERT : SBS_HORZ), CRect(0, 0, 0, 0), this,
                    which == 1 ? DRAWNLIST_VSCROLL_ID : DRAWNLIST_HSCROLL_ID))
        AfxThrowResourceException();
    return &bar;
}

void DrawnListBaseC::ShowScrollBar(int which, BOOL show, SCROLLINFO *info)
{
    // LVS_NOSCROLL turns every request into a hide, so no bar shows in that style.
    if (HasStyle(LVS_NOSCROLL))
        show = FALSE;
    for (int bar = 0; bar < 2; ++bar) {
        if (which != bar && which != SB_BOTH)
            continue;
        DWORD flag = bar == 0 ? kHorzShown : kVertShown;
        bool was = (m_scrollBarFlags & flag) != 0;
        if (show) {
            CScrollBar *control = CreateScrollBar(bar);
            if (info != nullptr)
                control->SetScrollInfo(info, TRUE);
            m_scrollBarFlags |= flag;
        } else {
            m_scrollBarFlags &= ~flag;
        }
        // The window is shown or hidden, and the list repainted, only when the flag's state
        // changes; a repeated show still hands the new range and position to the bar above.
        if (m_scrollBars[bar].m_hWnd != nullptr && was != (show != FALSE)) {
            m_scrollBars[bar].ShowWindow(show ? SW_SHOWNA : SW_HIDE);
            Invalidate(FALSE);
        }
    }
}

void DrawnListBaseC::PositionScrollBars()
{
    CRect rows;
    GetListClientRect(&rows);
    // The vertical bar runs from the top of the window, so it also spans the header when a report
    // list shows one.
    bool header = (m_listStyle & LVS_TYPEMASK) == LVS_REPORT && IsHeaderShown();
    if (m_scrollBars[0].m_hWnd != nullptr)
        m_scrollBars[0].MoveWindow(rows.left, rows.bottom, rows.Width() + 1, QelDrawnListHScrollHeight(), TRUE);
    if (m_scrollBars[1].m_hWnd != nullptr)
        m_scrollBars[1].MoveWindow(rows.right, 0, QelDrawnListVScrollWidth(),
                                   rows.Height() + 1 + (header ? m_headerHeight : 0), TRUE);
}

// Shows the vertical bar only when `count` rows exceed a page, pulling the top back to the last
// page's top; e.g. 40 rows of 6 a page give the range 0 to 39 and a page of 6. With no bar the top
// returns to 0.
void DrawnListBaseC::UpdateVertScroll(int count)
{
    CRect before;
    GetListClientRect(&before);
    int perPage = GetCountPerPage();
    if (count > perPage) {
        int lastTop = GetLastPageTop();
        if (m_topIndex > lastTop)
            m_topIndex = lastTop;
        SCROLLINFO info{};
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMin = 0;
        info.nMax = count - 1;
        info.nPage = static_cast<UINT>(GetCountPerPage());
        info.nPos = m_topIndex;
        ShowScrollBar(SB_VERT, TRUE, &info);
    } else {
        if (m_topIndex != 0) {
            m_topIndex = 0;
            Invalidate(FALSE);
        }
        ShowScrollBar(SB_VERT, FALSE, nullptr);
    }
    CRect after;
    GetListClientRect(&after);
    // The bar coming or going changes the rows' width, so columns that fill that width are fitted
    // again.
    if (!after.EqualRect(&before) && AutoSizeColumns())
        Invalidate(FALSE);
}

void DrawnListBaseC::UpdateHorzScroll(int width)
{
    CRect rows;
    GetListClientRect(&rows);
    // A total width that fits clears the offset and hides the bar.
    if (width <= rows.Width()) {
        m_scrollX = 0;
        ShowScrollBar(SB_HORZ, FALSE, nullptr);
        return;
    }
    // E.g. a width of 400 in 183 pixels of rows allows offsets 0 to 217: range 0 to 399, page 183,
    // and 399 - 183 + 1 = 217 as the last position.
    m_scrollX = std::clamp(m_scrollX, 0, width - rows.Width());
    SCROLLINFO info{};
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    // The last offset, width - page, is then the bar's last position.
    info.nMax = width - 1;
    info.nPage = static_cast<UINT>(rows.Width());
    info.nPos = m_scrollX;
    ShowScrollBar(SB_HORZ, TRUE, &info);
}

void DrawnListBaseC::RecalcScrollBars()
{
    // Nothing is laid out before the window exists.
    if (m_hWnd == nullptr)
        return;
    // The vertical bar is settled first because it narrows the rows, which decides the wrapped
    // heights and the horizontal bar; that bar in turn shortens the rows, so the vertical one is
    // settled again before both are placed.
    UpdateVertScroll(GetScrollRowCount());
    // Wrapped labels are as high as the width they wrap in makes them: they are measured
    // again when that width changed (the vertical bar came or went), and keep their
    // measures otherwise, so that a row that comes costs no measuring of the others.
    CRect rows;
    GetListClientRect(&rows);
    if (IsMultiLine() && rows.Width() != m_wrapWidth) {
        m_wrapWidth = rows.Width();
        ResetRowHeights();
    }
    UpdateHorzScroll(GetTotalWidth());
    UpdateVertScroll(GetScrollRowCount());
    PositionScrollBars();
}

void DrawnListBaseC::FitItemColumn()
{
    CRect rows;
    GetListClientRect(&rows);
    int others = 0;
    DrawnListColumn *item = nullptr;
    for (DrawnListColumn *column : m_columns) {
        // Only the first column showing sub-item 0 is fitted; any later such column counts among
        // the others.
        if (column->subItem == 0 && item == nullptr)
            item = column;
        else
            others += column->width;
    }
    if (item != nullptr)
        item->width = std::max(rows.Width() - others, 0);
}

BOOL DrawnListBaseC::AutoSizeColumns()
{
    // TRUE tells the caller that widths were refitted and the list needs painting.
    if (GetColumnCount() == 1 || HasExtendedStyle(DLS_EX_FILLITEMCOLUMN)) {
        FitItemColumn();
        return TRUE;
    }
    return FALSE;
}

// Vertical scrolling.

void DrawnListBaseC::SetTopIndexAt(int row)
{
    // Clamped to 0 through the last row, not to the last page's top; an empty list gets 0. The
    // bar's position follows only while the bar shows.
    row = std::clamp(row, 0, std::max(GetItemCount() - 1, 0));
    if (row == m_topIndex)
        return;
    m_topIndex = row;
    if (m_scrollBars[1].m_hWnd != nullptr && (m_scrollBarFlags & kVertShown) != 0) {
        SCROLLINFO info{};
        info.fMask = SIF_POS;
        info.nPos = row;
        m_scrollBars[1].SetScrollInfo(&info, TRUE);
    }
    Invalidate(FALSE);
}

void DrawnListBaseC::ScrollRows(int delta, BOOL byPage)
{
    if (!byPage) {
        SetTopIndexAt(m_topIndex + delta);
        return;
    }
    // By page, the target is the last visible row (or the top when none shows) plus `delta`;
    // walking up from it while rows still fit makes the target the page's bottom row. E.g. rows of
    // 13 in 78 pixels and a target of 20 give a top of 15. Paging this way never moves the top
    // back.
    int last = GetLastVisibleIndex();
    int target = std::clamp((last < 0 ? m_topIndex : last) + delta, 0, std::max(GetItemCount() - 1, 0));
    CRect rows;
    GetListClientRect(&rows);
    int top = target, sum = RowHeight(target);
    while (top > 0 && sum + RowHeight(top - 1) <= rows.Height()) {
        --top;
        sum += RowHeight(top);
    }
    if (top > m_topIndex)
        SetTopIndexAt(top);
}

void DrawnListBaseC::EnsureVisible(int row)
{
    if (!ValidRow(row))
        return;
    // A row below the page is paged to the bottom, a row above the top becomes the top; when no
    // row is visible and the row is not above the top, nothing moves.
    int last = GetLastVisibleIndex();
    if (last >= 0 && row > last)
        ScrollRows(row - last, TRUE);
    else if (row < m_topIndex)
        SetTopIndexAt(row);
}

void DrawnListBaseC::ScrollRangeIntoView(int first, int last)
{
    if (!ValidRow(first))
        return;
    CRect rows;
    GetListClientRect(&rows);
    int top = first;
    // The range, cut at the last row, is set at the bottom of the page by walking the top upwards
    // while rows fit; a range taller than the page starts at its first row.
    int sum = GetRowsHeight(first, std::min(last, GetItemCount() - 1), TRUE);
    while (top > 0 && sum + RowHeight(top - 1) <= rows.Height()) {
        --top;
        sum += RowHeight(top);
    }
    SetTopIndexAt(top);
}

void DrawnListBaseC::OnVScroll(UINT code, UINT, CScrollBar *)
{
    EndLabelEdit(TRUE);
    m_tip->HideTip();
    SCROLLINFO info{};
    // These defaults stand when the bar is hidden; a shown bar's own range, page and positions
    // replace them.
    info.nMax = std::max(GetItemCount() - 1, 0);
    info.nPage = static_cast<UINT>(GetCountPerPage());
    info.nPos = info.nTrackPos = m_topIndex;
    if (m_scrollBars[1].m_hWnd != nullptr && (m_scrollBarFlags & kVertShown) != 0)
        m_scrollBars[1].GetScrollInfo(&info, SIF_ALL);
    // The top that shows the last row at the page's bottom; e.g. 0 to 39 with a page of 6 gives
    // 34. A negative value from a short list is clamped to 0 by SetTopIndexAt.
    int lastTop = info.nMax - static_cast<int>(info.nPage) + 1;
    switch (code) {
    case SB_LINEUP:
        if (m_topIndex > 0)
            ScrollRows(-1, FALSE);
        break;
    case SB_LINEDOWN:
        // Steps down only while the last row is still below the page.
        if (info.nPos + static_cast<int>(info.nPage) < info.nMax + 1)
            ScrollRows(1, FALSE);
        break;
    case SB_PAGEUP:
        // Pages up by the count of rows above, at least one row.
        ScrollRows(-std::max(GetCountAbove(), 1), FALSE);
        break;
    case SB_PAGEDOWN:
        SetTopIndexAt(std::min(m_topIndex + static_cast<int>(info.nPage), lastTop));
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        SetTopIndexAt(info.nTrackPos);
        break;
    case SB_TOP:
        SetTopIndexAt(0);
        break;
    case SB_BOTTOM:
        SetTopIndexAt(lastTop);
        break;
    default:
        break;
    }
}

// Horizontal scrolling.

void DrawnListBaseC::ScrollHorizontal(int dx)
{
    CRect rows;
    GetListClientRect(&rows);
    // A positive `dx` moves the content right, lowering the offset, which stays between 0 and the
    // total width less the page.
    int offset = std::clamp(m_scrollX - dx, 0, std::max(GetTotalWidth() - rows.Width(), 0));
    if (offset == m_scrollX)
        return;
    m_scrollX = offset;
    if (m_scrollBars[0].m_hWnd != nullptr && (m_scrollBarFlags & kHorzShown) != 0) {
        SCROLLINFO info{};
        info.fMask = SIF_POS;
        info.nPos = offset;
        m_scrollBars[0].SetScrollInfo(&info, TRUE);
    }
    Invalidate(FALSE);
}

void DrawnListBaseC::OnHScroll(UINT code, UINT, CScrollBar *)
{
    EndLabelEdit(TRUE);
    m_tip->HideTip();
    CRect rows;
    GetListClientRect(&rows);
    SCROLLINFO info{};
    info.nTrackPos = m_scrollX;
    if (m_scrollBars[0].m_hWnd != nullptr && (m_scrollBarFlags & kHorzShown) != 0)
        m_scrollBars[0].GetScrollInfo(&info, SIF_ALL);
    switch (code) {
    case SB_LINELEFT:
        ScrollHorizontal(kLineWidth);
        break;
    case SB_LINERIGHT:
        ScrollHorizontal(-kLineWidth);
        break;
    case SB_PAGELEFT:
        ScrollHorizontal(rows.Width());
        break;
    case SB_PAGERIGHT:
        ScrollHorizontal(-rows.Width());
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        // Each code turns into the shift that reaches its offset: the thumb's track position, 0
        // for the left end, and the total width for the right end, clamped to the last offset.
        // With the bar hidden the track position is the current offset, so the thumb codes change
        // nothing.
        ScrollHorizontal(m_scrollX - info.nTrackPos);
        break;
    case SB_LEFT:
        ScrollHorizontal(m_scrollX);
        break;
    case SB_RIGHT:
        ScrollHorizontal(m_scrollX - GetTotalWidth());
        break;
    default:
        break;
    }
}

BOOL DrawnListBaseC::OnMouseWheel(UINT, short delta, CPoint)
{
    // Deltas add up until a whole notch is reached; e.g. two deltas of 60 make one notch of 120.
    m_wheelRemainder += delta;
    int notches = m_wheelRemainder / WHEEL_DELTA;
    if (notches == 0)
        return TRUE;
    m_tip->HideTip();
    if ((m_scrollBarFlags & kVertShown) != 0) {
        bool atTop = m_topIndex == 0, atLastPage = m_topIndex >= GetLastPageTop();
        // Positive notches scroll up; each direction stops at the first row or at the last page's
        // top, and the vertical bar takes precedence over the horizontal.
        if ((notches > 0 && !atTop) || (notches < 0 && !atLastPage))
            ScrollRows(notches > 0 ? -std::min(notches, m_topIndex)
                                   : std::min(-notches, GetLastPageTop() - m_topIndex),
                       FALSE);
    } else if ((m_scrollBarFlags & kHorzShown) != 0) {
        ScrollHorizontal(kLineWidth * notches);
    }
    // Once a notch has scrolled, the whole remainder is dropped, part-notches included.
    m_wheelRemainder = 0;
    return TRUE;
}

// The column divider.

int DrawnListBaseC::TrackColumnDivider(int, int, int column)
{
    HWND holder = ::GetCapture();
    // While another window holds the capture no drag starts and no change is returned.
    if (holder != nullptr && holder != m_hWnd)
        return 0;
    ::SetCapture(m_hWnd);
    UpdateWindow();
    CRect client;
    CWnd::GetClientRect(&client);
    const int left = GetColumnLeft(column), start = GetColumnRight(column);
    int position = start;
    bool destroyed = false;
    // While messages are dispatched, `destroyed` is reachable through m_destroyedFlag; once it
    // turns true the loop returns 0 without drawing or releasing anything.
    m_destroyedFlag = &destroyed;
    // A 2-pixel line over the whole client height, drawn with DrawDragRect so that drawing it
    // again at the same place erases it.
    auto line = [&](int x) { return CRect(x, client.top, x + 2, client.bottom); };
    {
        CClientDC dc(this);
        CRect at = line(position);
        dc.DrawDragRect(&at, CSize(1, 1), nullptr, CSize(1, 1));
    }
    auto moveLine = [&](int x) {
        CClientDC dc(this);
        CRect from = line(position), to = line(x);
        dc.DrawDragRect(&to, CSize(1, 1), &from, CSize(1, 1));
        position = x;
    };
    for (;;) {
        MSG message;
        BOOL got = ::GetMessageA(&message, nullptr, 0, 0);
        if (got == 0) {
            // WM_QUIT ends the drag; the loop it was meant for gets it again.
            ::PostQuitMessage(static_cast<int>(message.wParam));
            moveLine(start);
            break;
        }
        // On a failed GetMessageA the line stays where it is, and that change is returned.
        if (got == -1)
            break;
        // Only this window's mouse messages steer the line; Escape from any window cancels, as
        // does losing the capture, and every other message is dispatched normally.
        bool ours = message.hwnd == m_hWnd;
        if (ours && message.message == WM_MOUSEMOVE) {
            // The divider cannot come nearer than 10 pixels to the column's left edge.
            moveLine(std::max(left + 10, static_cast<int>(GET_X_LPARAM(message.lParam))));
            continue;
        }
        if (ours && message.message == WM_LBUTTONUP) {
            moveLine(std::max(left + 10, static_cast<int>(GET_X_LPARAM(message.lParam))));
            break;
        }
        if ((message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) ||
            (ours && message.message == WM_RBUTTONDOWN)) {
            moveLine(start);
            break;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageA(&message);
        if (destroyed)
            return 0;
        if (::GetCapture() != m_hWnd) {
            moveLine(start);
            break;
        }
    }
    m_destroyedFlag = nullptr;
    {
        CClientDC dc(this);
        CRect at = line(position);
        // Erases the last line without drawing a new one.
        dc.DrawDragRect(nullptr, CSize(1, 1), &at, CSize(1, 1));
    }
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    // A cancelled drag has moved the line back to its start, so it returns 0.
    return position - start;
}

void DrawnListBaseC::FinishDividerDrag(int column, int change)
{
    DrawnListColumn *record = GetColumnAt(column);
    // An unknown column changes nothing.
    if (record == nullptr)
        return;
    record->width += change;
    if (HasExtendedStyle(DLS_EX_FILLITEMCOLUMN)) {
        if (DrawnListColumn *next = GetColumnAt(column + 1))
            next->width -= change;
        for (DrawnListColumn *each : m_columns)
            if (each->width < 6)
                each->width = 5;
        CRect rows;
        GetListClientRect(&rows);
        int total = 0;
        for (DrawnListColumn *each : m_columns)
            total += each->width;
        // Column 0 gives the excess, but stays 5 wide at least.
        if (total > rows.Width())
            m_columns[0]->width = std::max(m_columns[0]->width - (total - rows.Width()), 5);
    }
    // The widths that labels wrap in changed, so every row height is measured again.
    InvalidateAllRowHeights();
    Invalidate(FALSE);
}
