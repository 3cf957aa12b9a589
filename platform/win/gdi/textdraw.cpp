/*
 * Measures and draws text in the built-in 6 by 13 font. Each exported call finds its device
 * context through Find, which sets ERROR_INVALID_HANDLE when there is none. It turns logical
 * positions into device ones and hands the run to DrawRun, which paints the OPAQUE background and
 * then each glyph. RunWidth and TabStops do the measuring for both extents and drawing.
 */
#include "textdraw.h"

#include "devicecontext.h"
#include "gdipixels.h"
#include "glyphs.h"
#include "lasterror.h"
#include "textrun.h"
#include "winerror.h"

#include <cstring>

namespace qelwin {

TabStops::TabStops(int count, const INT *stops)
{
    if (count < 1 || stops == nullptr)
        return;
    for (int i = 0; i < count; ++i) {
        // Every stop must be positive and above the one before; a single bad stop leaves the
        // default interval for all of them.
        if (stops[i] <= 0 || (i > 0 && stops[i] <= stops[i - 1]))
            return; // stops that do not grow: every 48 pixels
    }
    if (count == 1) {
        interval_ = stops[0];
        return;
    }
    count_ = count;
    // The stops are read from the caller's array on each Next, so a TabStops is only usable while
    // that array lives.
    stops_ = stops;
}

int64_t TabStops::Next(int64_t position) const
{
    if (count_ > 0 && position < stops_[count_ - 1]) {
        // Few stops, and a run seldom has many tabs: a walk is enough.
        for (int i = 0; i < count_; ++i) {
            if (stops_[i] > position)
                return stops_[i];
        }
    }
    // Past the given stops, this is the next multiple of the interval above the position: with 48,
    // positions 0 and 47 give 48 and 48 gives 96; with stops 10 and 30, 5 gives 10 and 30 gives
    // 48.
    return (position / interval_ + 1) * interval_;
}

int64_t RunWidth(const char *text, size_t count, const TabStops *tabs, int64_t start)
{
    if (count == 0 || tabs == nullptr || std::memchr(text, '\t', count) == nullptr)
        return static_cast<int64_t>(count) * kCellWidth;
    // Tabs depend on where the run starts: a, b, tab, c measures 54 from 0 (the tab goes 12 to
    // 48), but 62 from 40 (52 to 96).
    int64_t x = start;
    for (size_t i = 0; i < count; ++i)
        x = text[i] == '\t' ? tabs->Next(x) : x + kCellWidth;
    return x - start;
}

void DrawRun(DeviceContext &dc, int64_t x, int64_t y, const char *text, size_t count, const TabStops *tabs,
             int64_t tabOrigin, const RECT &bounds)
{
    // The run is a single row, so it is dropped once it is wholly above, below or right of the
    // bounds. A start left of the bounds still goes on, because later cells may reach in.
    if (count == 0 || IsEmpty(bounds) || y >= bounds.bottom || y + kCellHeight <= bounds.top || x >= bounds.right)
        return;
    if (dc.bkMode == OPAQUE) {
        // The background is measured from the same tab origin as the glyph loop, so it covers the
        // cells that are drawn, cut to the bounds.
        int64_t width = RunWidth(text, count, tabs, x - tabOrigin);
        FillPixels(dc, Clamp(x, y, x + width, y + kCellHeight, bounds), PixelOf(dc.bkColor));
    }
    bool bold = BoldFont(dc);
    uint32_t pixel = PixelOf(dc.textColor);
    // Next always answers a stop beyond the position, so x only grows; once it passes the right
    // edge, no later glyph can show.
    for (size_t i = 0; i < count && x < bounds.right; ++i) {
        if (tabs != nullptr && text[i] == '\t') {
            x = tabOrigin + tabs->Next(x - tabOrigin);
            continue;
        }
        DrawGlyph(dc, x, y, static_cast<unsigned char>(text[i]), bold, pixel, bounds);
        x += kCellWidth;
    }
}

} // namespace qelwin

namespace {

std::shared_ptr<qelwin::DeviceContext> Find(HDC dc)
{
    std::shared_ptr<qelwin::DeviceContext> found = qelwin::LookUpDC(dc);
    if (found == nullptr)
        SetLastError(ERROR_INVALID_HANDLE);
    return found;
}

bool Drawable(const qelwin::DeviceContext &dc)
{
    return dc.surface != nullptr && !qelwin::IsEmpty(dc.Bounds());
}

} // namespace

BOOL GetTextMetricsA(HDC dc, LPTEXTMETRICA metrics)
{
    std::shared_ptr<qelwin::DeviceContext> found = Find(dc);
    if (found == nullptr || metrics == nullptr)
        return FALSE;
    std::shared_ptr<qelwin::GdiObject> font = qelwin::LookUpGdiObject(found->font, qelwin::GdiKind::Font);
    *metrics = TEXTMETRICA{};
    metrics->tmHeight = qelwin::kCellHeight;
    metrics->tmAscent = qelwin::kAscent;
    metrics->tmDescent = qelwin::kDescent;
    metrics->tmAveCharWidth = qelwin::kCellWidth;
    metrics->tmMaxCharWidth = qelwin::kCellWidth;
    metrics->tmWeight = font != nullptr ? font->font.lfWeight : FW_NORMAL;
    metrics->tmDigitizedAspectX = 96;
    metrics->tmDigitizedAspectY = 96;
    metrics->tmFirstChar = 32;
    metrics->tmLastChar = 126;
    metrics->tmDefaultChar = 127;
    metrics->tmBreakChar = ' ';
    return TRUE;
}

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, LPSIZE size)
{
    // Only the count is measured and the text is never read. The width stops at 0x7FFFFFFF once 6
    // * count would pass it, from a count of 357913942 up.
    if (Find(dc) == nullptr || size == nullptr || count < 0 || (text == nullptr && count > 0))
        return FALSE;
    *size = SIZE{count > 0x7FFFFFFF / qelwin::kCellWidth ? 0x7FFFFFFF : count * qelwin::kCellWidth, qelwin::kCellHeight};
    return TRUE;
}

DWORD GetTabbedTextExtentA(HDC dc, LPCSTR text, int count, int tabCount, const INT *tabStops)
{
    if (Find(dc) == nullptr || count < 0 || (text == nullptr && count > 0))
        return 0;
    qelwin::TabStops tabs(tabCount, tabStops);
    int64_t width = qelwin::RunWidth(text, static_cast<size_t>(count), &tabs);
    return static_cast<DWORD>(MAKELONG(width > 0xFFFF ? 0xFFFF : width, qelwin::kCellHeight));
}

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int count)
{
    // ExtTextOutA runs first, so a bad DC still sets the error. A negative count draws nothing
    // there and then turns the answer to FALSE.
    return ExtTextOutA(dc, x, y, 0, nullptr, text, count < 0 ? 0 : static_cast<UINT>(count), nullptr) &&
           count >= 0;
}

BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT *rect, LPCSTR text, UINT count, const INT *)
{
    std::shared_ptr<qelwin::DeviceContext> found = Find(dc);
    if (found == nullptr || (text == nullptr && count > 0) || count > 0x7FFFFFFF)
        return FALSE;
    if (!Drawable(*found))
        return TRUE;
    RECT bounds = found->Bounds();
    if (rect != nullptr) {
        RECT device = found->ToDevice(*rect, bounds);
        if ((options & ETO_OPAQUE) != 0)
            qelwin::FillPixels(*found, device, qelwin::PixelOf(found->bkColor));
        // `device` is already cut to the bounds, so clipping to it can only narrow them; without
        // ETO_CLIPPED the text may run outside the rectangle.
        if ((options & ETO_CLIPPED) != 0)
            bounds = device;
    }
    qelwin::DeviceContext::Point at = found->ToDevice(x, y);
    qelwin::DrawRun(*found, at.x, at.y, text, count, nullptr, at.x, bounds);
    return TRUE;
}

LONG TabbedTextOutA(HDC dc, int x, int y, LPCSTR text, int count, int tabCount, const INT *tabStops, int tabOrigin)
{
    std::shared_ptr<qelwin::DeviceContext> found = Find(dc);
    if (found == nullptr || count < 0 || (text == nullptr && count > 0))
        return 0;
    qelwin::TabStops tabs(tabCount, tabStops);
    qelwin::DeviceContext::Point at = found->ToDevice(x, y);
    int64_t origin = found->ToDevice(tabOrigin, 0).x;
    if (Drawable(*found))
        qelwin::DrawRun(*found, at.x, at.y, text, static_cast<size_t>(count), &tabs, origin, found->Bounds());
    // The width is measured whether or not anything was drawn, from the same start relative to the
    // tab origin as DrawRun used, so the extent matches where the glyphs went.
    int64_t width = qelwin::RunWidth(text, static_cast<size_t>(count), &tabs, at.x - origin);
    return MAKELONG(width > 0xFFFF ? 0xFFFF : width, qelwin::kCellHeight);
}
