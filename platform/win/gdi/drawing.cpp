/*
 * Implements the pixel, line, rectangle and block-transfer calls by writing 32-bit pixels of the
 * DC's surface directly. Each call checks its handle through Find, maps logical coordinates to
 * device ones with ToDevice, and writes only inside Bounds. Most calls on a DC with no surface
 * succeed without drawing. Lines take style, width and colour from the selected pen and are
 * combined through rop2; fills take their colour from BrushColor. Coordinates are widened to
 * int64_t, and to __int128 in line stepping, so sums of logical values, origins and sizes cannot
 * overflow LONG.
 */
#include "drawing.h"

#include "devicecontext.h"
#include "gdipixels.h"
#include "lasterror.h"
#include "syscolors.h"
#include "winerror.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using qelwin::DeviceContext;

namespace {

std::shared_ptr<DeviceContext> Find(HDC dc)
{
    std::shared_ptr<DeviceContext> found = qelwin::LookUpDC(dc);
    if (found == nullptr)
        SetLastError(ERROR_INVALID_HANDLE);
    return found;
}

// The logical rectangle in device coordinates, cut to where the DC draws.
RECT DeviceArea(const DeviceContext &dc, int64_t left, int64_t top, int64_t right, int64_t bottom)
{
    // With MM_TEXT, mapping is a plain shift: the device position of logical (0, 0) is added to
    // each edge before Clamp cuts the result to Bounds.
    DeviceContext::Point shift = dc.ToDevice(0, 0);
    return qelwin::Clamp(left + shift.x, top + shift.y, right + shift.x, bottom + shift.y, dc.Bounds());
}

void Fill(DeviceContext &dc, int64_t left, int64_t top, int64_t right, int64_t bottom, COLORREF color)
{
    qelwin::FillPixels(dc, DeviceArea(dc, left, top, right, bottom), qelwin::PixelOf(color));
}

// The defaults (solid, width 1, pixel 0) stand when the DC's pen handle names no live pen.
struct Pen {
    UINT style = PS_SOLID;
    int width = 1;
    uint32_t pixel = 0;
};

Pen SelectedPen(const DeviceContext &dc)
{
    Pen pen;
    std::shared_ptr<qelwin::GdiObject> object = qelwin::LookUpGdiObject(dc.pen, qelwin::GdiKind::Pen);
    if (object != nullptr) {
        pen.style = object->pen.lopnStyle;
        // Widths below 1, zero included, are drawn one pixel wide.
        pen.width = std::max<LONG>(object->pen.lopnWidth.x, 1);
        pen.pixel = qelwin::PixelOf(object->pen.lopnColor);
    }
    return pen;
}

void PutPenPixel(DeviceContext &dc, const RECT &bounds, int64_t x, int64_t y, uint32_t pixel, int width)
{
    // Draws a width-by-width square around the point. Width 3 covers -1..1; width 4 covers -1..2,
    // so an even width reaches further right and down.
    int64_t from = -(width - 1) / 2;
    for (int64_t dy = from; dy < from + width; ++dy) {
        for (int64_t dx = from; dx < from + width; ++dx) {
            if (!qelwin::Inside(bounds, x + dx, y + dy))
                continue;
            uint32_t &target = qelwin::PixelAt(dc, static_cast<LONG>(x + dx), static_cast<LONG>(y + dy));
            // XOR mixes in the pen pixel, R2_NOT inverts the low 24 bits and ignores the pen, and
            // any other mode copies. Gap pixels go through the same rule.
            switch (dc.rop2) {
            case R2_XORPEN:
                target ^= pixel;
                break;
            case R2_NOT:
                target ^= 0xFFFFFF;
                break;
            default:
                target = pixel;
            }
        }
    }
}

// The steps of a line at which one of its coordinates may lie within lo..hi: the
// coordinate starts at `start` and has moved by `sign` times moved(k) after step k, where
// moved(k) = k on the line's major axis and about k * minor / major on the other. The
// range is widened by a step or two where moved(k) is rounded; the pixels themselves are
// clipped one by one.
struct StepRange {
    // First and last steps to draw; first > last means none.
    int64_t first;
    int64_t last;
};

StepRange StepsWithin(int64_t start, int sign, int64_t lo, int64_t hi, bool major, int64_t majorLength,
                      int64_t minorLength)
{
    // The least and greatest movement that lands in lo..hi. Start 0 moving up into 10..20 gives
    // 10..20; start 5 moving down toward 10..20 gives most = -5, so the range is empty.
    int64_t fewest = sign > 0 ? lo - start : start - hi, most = sign > 0 ? hi - start : start - lo;
    fewest = std::max<int64_t>(fewest, 0);
    if (most < fewest)
        return StepRange{1, 0};
    if (major)
        return StepRange{fewest, most};
    // With no minor movement the coordinate never changes, so either every step is in range or
    // none is.
    if (minorLength == 0)
        return fewest == 0 ? StepRange{0, INT64_MAX} : StepRange{1, 0};
    // moved(k) = floor((2k * minor + major) / (2 * major)) lies within k * minor / major
    // +- 1/2, so the steps for `fewest`..`most` lie within these.
    __int128 first = static_cast<__int128>(fewest - 1) * majorLength / minorLength - 1;
    __int128 last = static_cast<__int128>(most + 2) * majorLength / minorLength + 1;
    return StepRange{static_cast<int64_t>(std::max<__int128>(first, 0)),
                     static_cast<int64_t>(std::min<__int128>(last, INT64_MAX))};
}

// The line's pixels in device coordinates, its end left out. The line is Bresenham's
// (the form that steps the minor axis when twice the error is at most the major length),
// but it starts at the first step that may reach the bounds and stops after the last, so
// that a line between far-apart points costs what its visible part costs.
void DrawLine(DeviceContext &dc, int64_t x0, int64_t y0, int64_t x1, int64_t y1)
{
    Pen pen = SelectedPen(dc);
    RECT bounds = dc.Bounds();
    // PS_NULL or empty bounds means nothing can be drawn.
    if (pen.style == PS_NULL || qelwin::IsEmpty(bounds))
        return;
    // dy is kept negative, as the error test below expects.
    int64_t dx = std::llabs(x1 - x0), dy = -std::llabs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    // The line takes one step per pixel of its major length. Last is capped at steps - 1, so (0,0)
    // to (3,0) draws x = 0, 1, 2.
    int64_t steps = std::max(dx, -dy);
    // The window is widened by the pen width, so a thick pixel centred outside the bounds but
    // reaching into them is still drawn.
    int64_t reach = pen.width;
    bool xMajor = dx >= -dy;
    StepRange alongX = StepsWithin(x0, sx, bounds.left - reach, bounds.right - 1 + reach, xMajor, xMajor ? dx : -dy,
                                   xMajor ? -dy : dx);
    StepRange alongY = StepsWithin(y0, sy, bounds.top - reach, bounds.bottom - 1 + reach, !xMajor,
                                   xMajor ? dx : -dy, xMajor ? -dy : dx);
    // A step is drawn only when both coordinates may be in range.
    int64_t first = std::max(alongX.first, alongY.first), last = std::min({alongX.last, alongY.last, steps - 1});
    if (first > last)
        return;
    // The state after `first` steps: the major axis moves every step, the minor one
    // floor((2k * minor + major) / (2 * major)) times in k steps.
    auto minorMoves = [](int64_t k, int64_t majorLength, int64_t minorLength) {
        // Major 10, minor 5, k = 3: (30 + 10) / 20 = 2 minor moves.
        return static_cast<int64_t>((2 * static_cast<__int128>(k) * minorLength + majorLength) / (2 * majorLength));
    };
    int64_t movesX = xMajor ? first : minorMoves(first, -dy, dx);
    int64_t movesY = xMajor ? minorMoves(first, dx, -dy) : first;
    // The error starts at dx + dy and gains dy for each x move and dx for each y move, so this is
    // its value after `first` steps.
    int64_t error = static_cast<int64_t>(dx + dy + static_cast<__int128>(movesX) * dy + static_cast<__int128>(movesY) * dx);
    x0 += sx * movesX;
    y0 += sy * movesY;
    uint32_t gapPixel = qelwin::PixelOf(dc.bkColor);
    for (int64_t step = first; step <= last; ++step) {
        // The pattern counts steps from the line's start, not from `first`, so clipping does not
        // shift it. PS_DOT is on at even steps; every other broken style is on for 18 steps out of
        // 24.
        bool on = pen.style == PS_SOLID || (pen.style == PS_DOT ? step % 2 == 0 : step % 24 < 18);
        if (on)
            PutPenPixel(dc, bounds, x0, y0, pen.pixel, pen.width);
        else if (dc.bkMode == OPAQUE)
            PutPenPixel(dc, bounds, x0, y0, gapPixel, pen.width);
        // One Bresenham step: x moves when twice the error is at least dy, y when it is at most
        // dx, and both on a diagonal.
        int64_t twice = 2 * error;
        if (twice >= dy)
            error += dy, x0 += sx;
        if (twice <= dx)
            error += dx, y0 += sy;
    }
}

// What a brush operation makes of `target` with the brush's pixel.
bool BrushOperation(DWORD rop)
{
    return rop == PATCOPY || rop == PATINVERT || rop == DSTINVERT || rop == BLACKNESS || rop == WHITENESS;
}

void ApplyBrush(DeviceContext &dc, const RECT &area, DWORD rop)
{
    COLORREF color = 0;
    // When the brush gives no colour, PATCOPY and PATINVERT do nothing; DSTINVERT, BLACKNESS and
    // WHITENESS ignore the brush.
    bool paints = qelwin::BrushColor(reinterpret_cast<HBRUSH>(dc.brush), &color);
    switch (rop) {
    case PATCOPY:
        if (paints)
            qelwin::FillPixels(dc, area, qelwin::PixelOf(color));
        break;
    case PATINVERT:
        if (paints)
            qelwin::InvertPixels(dc, area, qelwin::PixelOf(color));
        break;
    case DSTINVERT:
        qelwin::InvertPixels(dc, area, 0xFFFFFF);
        break;
    case BLACKNESS:
        qelwin::FillPixels(dc, area, 0);
        break;
    // Reached for WHITENESS, since callers pass only codes that BrushOperation accepts.
    default:
        qelwin::FillPixels(dc, area, 0xFFFFFF);
        break;
    }
}

} // namespace

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color)
{
    std::shared_ptr<DeviceContext> found = Find(dc);
    if (found == nullptr)
        return CLR_INVALID;
    // A point outside Bounds, the clip included, answers CLR_INVALID and changes nothing.
    DeviceContext::Point at = found->ToDevice(x, y);
    if (!qelwin::Inside(found->Bounds(), at.x, at.y))
        return CLR_INVALID;
    uint32_t &pixel = qelwin::PixelAt(*found, static_cast<LONG>(at.x), static_cast<LONG>(at.y));
    // The old colour is read before the write, so it can be returned.
    COLORREF before = qelwin::ColorOf(pixel);
    pixel = qelwin::PixelOf(color);
    return before;
}

COLORREF GetPixel(HDC dc, int x, int y)
{
    std::shared_ptr<DeviceContext> found = Find(dc);
    if (found == nullptr)
        return CLR_INVALID;
    DeviceContext::Point at = found->ToDevice(x, y);
    if (!qelwin::Inside(found->Bounds(), at.x, at.y))
        return CLR_INVALID;
    return qelwin::ColorOf(qelwin::PixelAt(*found, static_cast<LONG>(at.x), static_cast<LONG>(at.y)));
}

BOOL LineTo(HDC dc, int x, int y)
{
    std::shared_ptr<DeviceContext> found = Find(dc);
    if (found == nullptr)
        return FALSE;
    // Both ends are mapped before drawing, but the position is kept in logical coordinates, so
    // later origin changes apply to it. It moves even when there is no surface.
    DeviceContext::Point from = found->ToDevice(found->position.x, found->position.y), to = found->ToDevice(x, y);
    if (found->surface != nullptr)
        DrawLine(*found, from.x, from.y, to.x, to.y);
    found->position = POINT{x, y};
    return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom)
{
    std::shared_ptr<DeviceContext> found = Find(dc);
    if (found == nullptr)
        return FALSE;
    if (found->surface == nullptr)
        return TRUE;
    COLORREF color = 0;
    // The brush fills one pixel in from each edge before the outline, so the pen is drawn over it.
    // Rectangle(0, 0, 4, 3) fills x 1..2 on row 1 and outlines x 0..3, y 0..2.
    if (qelwin::BrushColor(reinterpret_cast<HBRUSH>(found->brush), &color))
        Fill(*found, int64_t(left) + 1, int64_t(top) + 1, int64_t(right) - 1, int64_t(bottom) - 1, color);
    // With no width or no height there is no outline.
    if (right - int64_t(left) < 1 || bottom - int64_t(top) < 1)
        return TRUE;
    DeviceContext::Point a = found->ToDevice(left, top), b = found->ToDevice(int64_t(right) - 1, int64_t(bottom) - 1);
    // Each side leaves out its end pixel, which the next side starts on, so each corner is drawn
    // once; this matters for XOR.
    DrawLine(*found, a.x, a.y, b.x, a.y);
    DrawLine(*found, b.x, a.y, b.x, b.y);
    DrawLine(*found, b.x, b.y, a.x, b.y);
    DrawLine(*found, a.x, b.y, a.x, a.y);
    // For Rectangle(0, 0, 1, 1) all four sides have zero length, so this one-step line draws the
    // single pixel.
    if (a.x == b.x || a.y == b.y)
        DrawLine(*found, b.x, b.y, b.x + 1, b.y); // the corner that no side reached
    return TRUE;
}

int FillRect(HDC dc, const RECT *rect, HBRUSH brush)
{
    std::shared_ptr<DeviceContext> found = Find(dc);
    COLORREF color = 0;
    // A brush that gives no colour draws nothing but still answers TRUE.
    if (found == nullptr || rect == nullptr)
        return FALSE;
    if (found->surface != nullptr && qelwin::BrushColor(brush, &color))
        Fill(*found, rect->left, rect->top, rect->right, rect->bottom, color);
    return TRUE;
}

int FrameRect(HDC dc, const RECT *rect, HBRUSH brush)
{
    std::shared_ptr<DeviceContext> found = Find(dc);
    COLORREF color = 0;
    if (found == nullptr || rect == nullptr)
        return FALSE;
    if (found->surface == nullptr || !qelwin::BrushColor(brush, &color) || rect->right <= rect->left ||
        rect->bottom <= rect->top)
        return TRUE;
    int64_t l = rect->left, t = rect->top, r = rect->right, b = rect->bottom;
    // Four one-pixel bands: top and bottom the full width, left and right the full height. Corners
    // are filled twice, which plain filling does not show.
    Fill(*found, l, t, r, t + 1, color);
    Fill(*found, l, b - 1, r, b, color);
    Fill(*found, l, t, l + 1, b, color);
    Fill(*found, r - 1, t, r, b, color);
    return TRUE;
}

BOOL InvertRect(HDC dc, const RECT *rect)
{
    std::shared_ptr<DeviceContext> found = Find(dc);
    if (found == nullptr || rect == nullptr)
        return FALSE;
    if (found->surface != nullptr)
        qelwin::InvertPixels(*found, DeviceArea(*found, rect->left, rect->top, rect->right, rect->bottom), 0xFFFFFF);
    return TRUE;
}

BOOL DrawFocusRect(HDC dc, const RECT *rect)
{
    std::shared_ptr<DeviceContext> found = Find(dc);
    if (found == nullptr || rect == nullptr)
        return FALSE;
    if (found->surface == nullptr || rect->right <= rect->left || rect->bottom <= rect->top)
        return TRUE;
    RECT bounds = found->Bounds();
    DeviceContext::Point a = found->ToDevice(rect->left, rect->top);
    int64_t width = int64_t(rect->right) - rect->left, height = int64_t(rect->bottom) - rect->top;
    // Parity is taken from the rectangle's top-left corner, so the pattern stays fixed to the
    // rectangle and a second call restores the pixels.
    auto flip = [&](int64_t x, int64_t y) {
        // Every other pixel from the top-left one: those at an even distance from it.
        if ((x + y) % 2 == 0 && qelwin::Inside(bounds, a.x + x, a.y + y))
            qelwin::PixelAt(*found, static_cast<LONG>(a.x + x), static_cast<LONG>(a.y + y)) ^= 0xFFFFFF;
    };
    // Only the part of the outline within the bounds is walked.
    for (int64_t x = std::max<int64_t>(0, bounds.left - a.x); x < std::min<int64_t>(width, bounds.right - a.x); ++x) {
        flip(x, 0);
        if (height > 1)
            flip(x, height - 1);
    }
    // The columns skip the first and last rows, which the row loop already flipped, so no corner
    // is flipped twice and undone.
    for (int64_t y = std::max<int64_t>(1, bounds.top - a.y); y < std::min<int64_t>(height - 1, bounds.bottom - a.y);
         ++y) {
        flip(0, y);
        if (width > 1)
            flip(width - 1, y);
    }
    return TRUE;
}

BOOL DrawFrameControl(HDC dc, LPRECT rect, UINT type, UINT state)
{
    std::shared_ptr<DeviceContext> found = Find(dc);
    // Only DFC_BUTTON with DFCS_BUTTONPUSH and the low four state bits clear is drawn; anything
    // else answers FALSE.
    if (found == nullptr || rect == nullptr || type != DFC_BUTTON || (state & 0xF) != 0 ||
        (state & DFCS_BUTTONPUSH) == 0)
        return FALSE;
    if (found->surface == nullptr)
        return TRUE;
    int64_t l = rect->left, t = rect->top, r = rect->right, b = rect->bottom;
    // Each ring: its light side the top row and left column without their far ends, its
    // dark side the bottom row and right column whole.
    auto ring = [&](int64_t inset, int light, int dark) {
        // For 0,0,10,10 at inset 0: light top row x 0..8 and left column y 0..8; dark bottom row x
        // 0..9 and right column y 0..9.
        int64_t il = l + inset, it = t + inset, ir = r - inset, ib = b - inset;
        if (ir <= il || ib <= it)
            return;
        Fill(*found, il, it, ir - 1, it + 1, GetSysColor(light));
        Fill(*found, il, it, il + 1, ib - 1, GetSysColor(light));
        Fill(*found, il, ib - 1, ir, ib, GetSysColor(dark));
        Fill(*found, ir - 1, it, ir, ib, GetSysColor(dark));
    };
    // The outer ring, then the inner ring one pixel in, then the face fills what lies inside both.
    ring(0, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW);
    ring(1, COLOR_3DLIGHT, COLOR_BTNSHADOW);
    Fill(*found, l + 2, t + 2, r - 2, b - 2, GetSysColor(COLOR_BTNFACE));
    return TRUE;
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop)
{
    std::shared_ptr<DeviceContext> found = Find(dc);
    if (found == nullptr || !BrushOperation(rop))
        return FALSE;
    if (found->surface != nullptr)
        ApplyBrush(*found, DeviceArea(*found, x, y, int64_t(x) + width, int64_t(y) + height), rop);
    return TRUE;
}

BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop)
{
    std::shared_ptr<DeviceContext> target = Find(dc);
    if (target == nullptr)
        return FALSE;
    // Codes that use no source never look at `source`.
    if (BrushOperation(rop))
        return PatBlt(dc, x, y, width, height, rop);
    if (rop != SRCCOPY && rop != SRCPAINT && rop != SRCAND && rop != SRCINVERT && rop != NOTSRCCOPY) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::shared_ptr<DeviceContext> from = Find(source);
    if (from == nullptr)
        return FALSE;
    // Missing surfaces and sizes of zero or less succeed without drawing.
    if (target->surface == nullptr || from->surface == nullptr || width <= 0 || height <= 0)
        return TRUE;
    DeviceContext::Point to = target->ToDevice(x, y), at = from->ToDevice(sourceX, sourceY);
    // Cut to the target's bounds, then to the source's surface area.
    RECT area = DeviceArea(*target, x, y, int64_t(x) + width, int64_t(y) + height);
    RECT sourceArea{0, 0, from->size.cx, from->size.cy};
    // The source DC's own area is cut to the part its surface holds, given the DC's offset in that
    // surface.
    sourceArea = qelwin::Intersect(sourceArea, RECT{-from->offset.x, -from->offset.y,
                                                    from->surface->width - from->offset.x,
                                                    from->surface->height - from->offset.y});
    // The shift from target to source in device coordinates: with `to` (10, 10) and `at` (0, 5),
    // target pixel (12, 11) reads source (2, 6).
    int64_t dx = int64_t(at.x) - to.x, dy = int64_t(at.y) - to.y;
    // The target area is narrowed until every pixel, shifted by dx and dy, falls inside
    // sourceArea.
    area = qelwin::Clamp(std::max<int64_t>(area.left, sourceArea.left - dx), std::max<int64_t>(area.top, sourceArea.top - dy),
                         std::min<int64_t>(area.right, sourceArea.right - dx),
                         std::min<int64_t>(area.bottom, sourceArea.bottom - dy), area);
    if (qelwin::IsEmpty(area))
        return TRUE;
    LONG rowWidth = area.right - area.left;
    // A copy within one surface may overlap: the source rows are taken first.
    std::vector<uint32_t> copy;
    // When both DCs share a surface the rows may overlap, so the source is copied out first and
    // never read after being written.
    bool same = target->surface == from->surface;
    if (same) {
        copy.resize(static_cast<size_t>(rowWidth) * static_cast<size_t>(area.bottom - area.top));
        for (LONG row = area.top; row < area.bottom; ++row)
            std::memcpy(&copy[static_cast<size_t>(row - area.top) * rowWidth],
                        &qelwin::PixelAt(*from, static_cast<LONG>(area.left + dx), static_cast<LONG>(row + dy)),
                        static_cast<size_t>(rowWidth) * sizeof(uint32_t));
    }
    for (LONG row = area.top; row < area.bottom; ++row) {
        const uint32_t *in = same ? &copy[static_cast<size_t>(row - area.top) * rowWidth]
                                  : &qelwin::PixelAt(*from, static_cast<LONG>(area.left + dx), static_cast<LONG>(row + dy));
        uint32_t *out = &qelwin::PixelAt(*target, area.left, row);
        switch (rop) {
        case SRCCOPY:
            std::memcpy(out, in, static_cast<size_t>(rowWidth) * sizeof(uint32_t));
            break;
        case SRCPAINT:
            for (LONG i = 0; i < rowWidth; ++i)
                out[i] |= in[i];
            break;
        case SRCAND:
            for (LONG i = 0; i < rowWidth; ++i)
                out[i] &= in[i];
            break;
        case SRCINVERT:
            for (LONG i = 0; i < rowWidth; ++i)
                out[i] ^= in[i];
            break;
        default:
            // NOTSRCCOPY: the source inverted, keeping only the low 24 bits.
            for (LONG i = 0; i < rowWidth; ++i)
                out[i] = ~in[i] & 0xFFFFFF;
        }
    }
    return TRUE;
}
