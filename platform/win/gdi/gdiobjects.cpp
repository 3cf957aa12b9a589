/*
 * Keeps every GDI object and device context in one mutex-guarded table. Handles hold the kind in
 * their low bits and an ever-growing serial above them, so a deleted handle is never issued again.
 * Lookups hand out shared_ptrs, so a caller that found an object can keep using it after it is
 * deleted. SelectInto counts how many DC slots hold each object, DeleteObject refuses selected and
 * stock objects, and RemoveDC releases a DC's selections. Stock objects are created once, on first
 * use; the exported Create, Get and Delete functions build on these helpers.
 */
#include "gdiobjects.h"

#include "gdipixels.h"
#include "gdistate.h"
#include "lasterror.h"
#include "syscolors.h"
#include "winerror.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace qelwin {

namespace {

// The largest accepted bitmap, 16384 × 16384 pixels of 4 bytes each, takes 1 GiB.
const LONG kLargestBitmapSide = 16384;
// The handle bits below this hold the kind. Serial 2 of kind value k becomes (2 << 3) | k = 16 +
// k, and KindOf recovers k as the handle & 7.
const uintptr_t kKindBits = 3;

// Handles are never used again, so a stale one names nothing.
struct GdiTable {
    // Guards every field below; each helper holds it for one find, insert or erase.
    std::mutex lock;
    uintptr_t serial = 0;
    // Pens, brushes, fonts and bitmaps. DCs live apart in `dcs` but draw from the same serial.
    std::unordered_map<uintptr_t, std::shared_ptr<GdiObject>> objects;
    std::unordered_map<uintptr_t, std::shared_ptr<DeviceContext>> dcs;
    // Counts the stock objects inside `objects`, so QelGdiLiveObjects can leave them out.
    size_t stockCount = 0;

    uintptr_t NextHandle(GdiKind kind) { return (++serial << kKindBits) | static_cast<uintptr_t>(kind); }
};

GdiTable &Table()
{
    // Allocated once and never destroyed, so it stays usable while other statics are torn down at
    // exit.
    static GdiTable *table = new GdiTable;
    return *table;
}

GdiKind KindOf(uintptr_t handle)
{
    return static_cast<GdiKind>(handle & ((uintptr_t(1) << kKindBits) - 1));
}

LOGFONTA StockFont()
{
    LOGFONTA font{};
    font.lfHeight = -13;
    font.lfWeight = FW_NORMAL;
    std::strcpy(font.lfFaceName, "QelSans");
    return font;
}

std::shared_ptr<GdiObject> NewObject(GdiKind kind)
{
    auto object = std::make_shared<GdiObject>();
    object->kind = kind;
    return object;
}

HGDIOBJ Stock(std::shared_ptr<GdiObject> object)
{
    object->stock = true;
    return InsertGdiObject(std::move(object));
}

// Built on the first call to Stocks(). Each object goes through InsertGdiObject marked stock, so
// DeleteObject refuses it.
struct StockObjects {
    // Indexed directly by WHITE_BRUSH through NULL_BRUSH, which GetStockObject passes straight
    // through.
    HGDIOBJ brushes[NULL_BRUSH + 1];
    HGDIOBJ pens[3]; // white, black, null
    HGDIOBJ font;
    HGDIOBJ bitmap; // what a memory DC starts with: one black pixel

    StockObjects()
    {
        // Greys in the order WHITE_BRUSH to BLACK_BRUSH, since the loop uses those constants as
        // indexes.
        const COLORREF greys[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
        for (int i = 0; i <= BLACK_BRUSH; ++i) {
            auto brush = NewObject(GdiKind::Brush);
            brush->brush = LOGBRUSH{BS_SOLID, greys[i], 0};
            brushes[i] = Stock(std::move(brush));
        }
        auto none = NewObject(GdiKind::Brush);
        none->brush = LOGBRUSH{BS_NULL, 0, 0};
        brushes[NULL_BRUSH] = Stock(std::move(none));
        const UINT styles[] = {PS_SOLID, PS_SOLID, PS_NULL};
        const COLORREF colors[] = {0xFFFFFF, 0x000000, 0x000000};
        for (int i = 0; i < 3; ++i) {
            auto pen = NewObject(GdiKind::Pen);
            // POINT{1, 0} is a width of 1, the least that CreatePen stores.
            pen->pen = LOGPEN{styles[i], POINT{1, 0}, colors[i]};
            pens[i] = Stock(std::move(pen));
        }
        auto stockFont = NewObject(GdiKind::Font);
        stockFont->font = StockFont();
        font = Stock(std::move(stockFont));
        // The pixel is made, so the bitmap holds one zero pixel.
        auto pixel = NewObject(GdiKind::Bitmap);
        pixel->surface = std::make_shared<Surface>();
        pixel->surface->Resize(1, 1);
        pixel->surface->Make();
        bitmap = Stock(std::move(pixel));
    }
};

StockObjects &Stocks()
{
    static StockObjects *stocks = new StockObjects;
    return *stocks;
}

} // namespace

void Surface::Resize(LONG newWidth, LONG newHeight)
{
    newWidth = std::max<LONG>(newWidth, 0);
    newHeight = std::max<LONG>(newHeight, 0);
    if (newWidth == width && newHeight == height)
        return;
    // Before Make there are no pixels, so only the size is recorded.
    if (!IsMade()) {
        width = newWidth;
        height = newHeight;
        return;
    }
    // Keeps the top-left overlap and zeroes the rest. For example, 4 × 3 resized to 2 × 5 copies
    // the first two pixels of rows 0 to 2 and leaves rows 3 and 4 zero.
    std::vector<uint32_t> resized(static_cast<size_t>(newWidth) * static_cast<size_t>(newHeight), 0);
    LONG keptWidth = std::min(width, newWidth), keptHeight = std::min(height, newHeight);
    for (LONG y = 0; y < keptHeight; ++y)
        std::copy_n(&pixels[static_cast<size_t>(y) * width], keptWidth, &resized[static_cast<size_t>(y) * newWidth]);
    pixels.swap(resized);
    width = newWidth;
    height = newHeight;
}

void Surface::Drop()
{
    // Swapping with an empty vector releases the memory, which clear() would keep.
    std::vector<uint32_t>().swap(pixels);
    made = false;
}

void Surface::Make()
{
    // A second call keeps the existing pixels.
    if (made)
        return;
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    made = true;
}

RECT Intersect(const RECT &a, const RECT &b)
{
    RECT both{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    // Every empty overlap comes back as all zeros, so callers see one form of empty.
    return IsEmpty(both) ? RECT{0, 0, 0, 0} : both;
}

RECT DeviceContext::ToDevice(const RECT &rect, const RECT &within) const
{
    Point topLeft = ToDevice(rect.left, rect.top), bottomRight = ToDevice(rect.right, rect.bottom);
    return Clamp(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y, within);
}

RECT DeviceContext::Bounds() const
{
    // A DC with no surface selected has empty bounds.
    if (surface == nullptr)
        return RECT{0, 0, 0, 0};
    // The surface may have shrunk under a window's DC since it was made.
    RECT area = Intersect(RECT{0, 0, size.cx, size.cy},
                          RECT{-offset.x, -offset.y, surface->width - offset.x, surface->height - offset.y});
    // `clip` narrows the area only while `clipped` is set.
    return clipped ? Intersect(area, clip) : area;
}

std::shared_ptr<GdiObject> LookUpGdiObject(HGDIOBJ handle, GdiKind kind)
{
    uintptr_t key = reinterpret_cast<uintptr_t>(handle);
    // The kind bits are checked before locking, so a handle of another kind is rejected without a
    // search.
    if (KindOf(key) != kind)
        return nullptr;
    GdiTable &table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    auto found = table.objects.find(key);
    // The shared_ptr copy keeps the object alive for the caller even if DeleteObject erases it
    // from the table.
    return found != table.objects.end() ? found->second : nullptr;
}

HGDIOBJ InsertGdiObject(std::shared_ptr<GdiObject> object)
{
    GdiTable &table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    uintptr_t key = table.NextHandle(object->kind);
    // Counted so QelGdiLiveObjects can leave stock objects out.
    if (object->stock)
        ++table.stockCount;
    table.objects.emplace(key, std::move(object));
    return reinterpret_cast<HGDIOBJ>(key);
}

std::shared_ptr<DeviceContext> LookUpDC(HDC dc)
{
    uintptr_t key = reinterpret_cast<uintptr_t>(dc);
    if (KindOf(key) != GdiKind::DC)
        return nullptr;
    GdiTable &table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    auto found = table.dcs.find(key);
    return found != table.dcs.end() ? found->second : nullptr;
}

HDC InsertDC(std::shared_ptr<DeviceContext> dc)
{
    GdiTable &table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    uintptr_t key = table.NextHandle(GdiKind::DC);
    table.dcs.emplace(key, std::move(dc));
    return reinterpret_cast<HDC>(key);
}

void RemoveDC(HDC handle)
{
    GdiTable &table = Table();
    // Declared before the lock, so the DeviceContext is destroyed after the lock is released
    // rather than under it.
    std::shared_ptr<DeviceContext> dc;
    std::lock_guard<std::mutex> hold(table.lock);
    auto found = table.dcs.find(reinterpret_cast<uintptr_t>(handle));
    if (found == table.dcs.end())
        return;
    dc = std::move(found->second);
    table.dcs.erase(found);
    // Releases the selection count of each object in the DC's four slots, so those objects can be
    // deleted again. Slots naming nothing are skipped.
    for (HGDIOBJ selected : {dc->pen, dc->brush, dc->font, dc->bitmap}) {
        auto object = table.objects.find(reinterpret_cast<uintptr_t>(selected));
        if (object != table.objects.end())
            --object->second->selections;
    }
}

HGDIOBJ SelectInto(DeviceContext &dc, HGDIOBJ *slot, HGDIOBJ handle)
{
    GdiTable &table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    auto object = table.objects.find(reinterpret_cast<uintptr_t>(handle));
    // An unknown handle changes nothing and yields null.
    if (object == table.objects.end())
        return nullptr;
    // Re-selecting the handle already in the slot decrements and then increments the same count,
    // leaving it unchanged.
    HGDIOBJ before = *slot;
    auto previous = table.objects.find(reinterpret_cast<uintptr_t>(before));
    if (previous != table.objects.end())
        --previous->second->selections;
    ++object->second->selections;
    *slot = handle;
    // Selecting a bitmap points the DC at that bitmap's shared surface and sizes the DC to it, so
    // drawing on the DC writes into the bitmap.
    if (object->second->kind == GdiKind::Bitmap) {
        dc.surface = object->second->surface;
        dc.size = SIZE{dc.surface->width, dc.surface->height};
    }
    return before;
}

std::shared_ptr<DeviceContext> NewDeviceContext()
{
    auto dc = std::make_shared<DeviceContext>();
    StockObjects &stocks = Stocks();
    // A new DC starts with the black pen, the white brush and the stock font; no bitmap is
    // selected here.
    SelectInto(*dc, &dc->pen, stocks.pens[1]);
    SelectInto(*dc, &dc->brush, stocks.brushes[WHITE_BRUSH]);
    SelectInto(*dc, &dc->font, stocks.font);
    return dc;
}

HGDIOBJ StockBitmap()
{
    return Stocks().bitmap;
}

bool BrushColor(HBRUSH handle, COLORREF *color)
{
    // A system colour index + 1 stands for a brush where a class or a fill takes one.
    uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    // Values 1 to COLOR_INFOBK + 1 are read as a system colour index + 1. For example,
    // COLOR_WINDOW + 1 yields GetSysColor(COLOR_WINDOW), read at each call.
    if (value >= 1 && value <= COLOR_INFOBK + 1) {
        *color = GetSysColor(static_cast<int>(value - 1));
        return true;
    }
    std::shared_ptr<GdiObject> brush = LookUpGdiObject(handle, GdiKind::Brush);
    if (brush == nullptr)
        return false;
    // A brush tied to a system colour reports that colour's value at the time of the call.
    if (brush->systemColor >= 0) {
        *color = GetSysColor(brush->systemColor);
        return true;
    }
    *color = brush->brush.lbColor;
    // The colour is written even for a non-solid brush, but only BS_SOLID answers true, so the
    // stock NULL_BRUSH gives false.
    return brush->brush.lbStyle == BS_SOLID;
}

} // namespace qelwin

using qelwin::GdiKind;
using qelwin::GdiObject;

HPEN CreatePen(int style, int width, COLORREF color)
{
    // Only these four styles are accepted; any other sets ERROR_INVALID_PARAMETER.
    if (style != PS_SOLID && style != PS_DASH && style != PS_DOT && style != PS_NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto pen = std::make_shared<GdiObject>();
    pen->kind = GdiKind::Pen;
    // A width of 0 or less becomes 1, and the top byte of the COLORREF is cleared.
    pen->pen = LOGPEN{static_cast<UINT>(style), POINT{std::max(width, 1), 0}, color & 0xFFFFFF};
    return reinterpret_cast<HPEN>(qelwin::InsertGdiObject(std::move(pen)));
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    auto brush = std::make_shared<GdiObject>();
    brush->kind = GdiKind::Brush;
    brush->brush = LOGBRUSH{BS_SOLID, color & 0xFFFFFF, 0};
    return reinterpret_cast<HBRUSH>(qelwin::InsertGdiObject(std::move(brush)));
}

HFONT CreateFontIndirectA(const LOGFONTA *logFont)
{
    if (logFont == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto font = std::make_shared<GdiObject>();
    font->kind = GdiKind::Font;
    font->font = *logFont;
    // Forces the face name to end in a NUL even when the caller's array is full.
    font->font.lfFaceName[LF_FACESIZE - 1] = '\0';
    return reinterpret_cast<HFONT>(qelwin::InsertGdiObject(std::move(font)));
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height)
{
    // The DC is only checked to exist; nothing of it goes into the bitmap.
    if (qelwin::LookUpDC(dc) == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Each side must lie between 1 and kLargestBitmapSide. The pixels are made at once and start
    // as zeros.
    if (width < 1 || height < 1 || width > qelwin::kLargestBitmapSide || height > qelwin::kLargestBitmapSide) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto bitmap = std::make_shared<GdiObject>();
    bitmap->kind = GdiKind::Bitmap;
    bitmap->surface = std::make_shared<qelwin::Surface>();
    bitmap->surface->Resize(width, height);
    bitmap->surface->Make();
    return reinterpret_cast<HBITMAP>(qelwin::InsertGdiObject(std::move(bitmap)));
}

HGDIOBJ GetStockObject(int which)
{
    qelwin::StockObjects &stocks = qelwin::Stocks();
    switch (which) {
    case WHITE_BRUSH:
    case LTGRAY_BRUSH:
    case GRAY_BRUSH:
    case DKGRAY_BRUSH:
    case BLACK_BRUSH:
    case NULL_BRUSH:
        // The pen constants WHITE_PEN, BLACK_PEN and NULL_PEN are consecutive, so subtracting
        // WHITE_PEN gives indexes 0 to 2.
        return stocks.brushes[which];
    case WHITE_PEN:
    case BLACK_PEN:
    case NULL_PEN:
        return stocks.pens[which - WHITE_PEN];
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEFAULT_GUI_FONT:
        // All three font names answer the one stock font.
        return stocks.font;
    default:
        return nullptr;
    }
}

BOOL DeleteObject(HGDIOBJ handle)
{
    qelwin::GdiTable &table = qelwin::Table();
    // Declared before the lock, so if it holds the last reference, the object is destroyed after
    // the lock is released.
    std::shared_ptr<GdiObject> object;
    std::lock_guard<std::mutex> hold(table.lock);
    auto found = table.objects.find(reinterpret_cast<uintptr_t>(handle));
    // FALSE for an unknown handle (DC handles are never in this map), a stock object, or an object
    // still selected into a DC.
    if (found == table.objects.end() || found->second->stock || found->second->selections > 0)
        return FALSE;
    object = std::move(found->second);
    table.objects.erase(found);
    return TRUE;
}

int GetObjectA(HGDIOBJ handle, int size, LPVOID buffer)
{
    uintptr_t key = reinterpret_cast<uintptr_t>(handle);
    // The kind comes from the handle's own bits, so a live object is found whatever its kind.
    std::shared_ptr<GdiObject> object = qelwin::LookUpGdiObject(handle, qelwin::KindOf(key));
    if (object == nullptr)
        return 0;
    BITMAP bitmap{};
    LOGBRUSH brush = object->brush;
    // A system-colour brush is reported as a solid brush of its current colour.
    if (object->systemColor >= 0)
        brush = LOGBRUSH{BS_SOLID, GetSysColor(object->systemColor), 0};
    const void *source = nullptr;
    int count = 0;
    switch (object->kind) {
    case GdiKind::Pen:
        source = &object->pen, count = sizeof(LOGPEN);
        break;
    case GdiKind::Brush:
        source = &brush, count = sizeof(LOGBRUSH);
        break;
    case GdiKind::Font:
        source = &object->font, count = sizeof(LOGFONTA);
        break;
    case GdiKind::Bitmap:
        bitmap.bmWidth = object->surface->width;
        bitmap.bmHeight = object->surface->height;
        // Surfaces hold 32-bit pixels, so a row takes four bytes per pixel: a 10-pixel-wide bitmap
        // reports 40.
        bitmap.bmWidthBytes = bitmap.bmWidth * 4;
        bitmap.bmPlanes = 1;
        bitmap.bmBitsPixel = 32;
        source = &bitmap, count = sizeof(BITMAP);
        break;
    case GdiKind::DC:
        return 0;
    }
    // A null buffer asks for the size only; a buffer that is too small gets nothing and 0.
    if (buffer == nullptr)
        return count;
    if (size < count)
        return 0;
    std::memcpy(buffer, source, static_cast<size_t>(count));
    return count;
}

DWORD GetObjectType(HGDIOBJ handle)
{
    uintptr_t key = reinterpret_cast<uintptr_t>(handle);
    GdiKind kind = qelwin::KindOf(key);
    if (kind == GdiKind::DC) {
        std::shared_ptr<qelwin::DeviceContext> dc = qelwin::LookUpDC(reinterpret_cast<HDC>(handle));
        // DC handles are looked up in the DC map, and the memory flag picks OBJ_MEMDC over OBJ_DC.
        return dc == nullptr ? 0 : dc->memory ? OBJ_MEMDC : OBJ_DC;
    }
    if (qelwin::LookUpGdiObject(handle, kind) == nullptr)
        return 0;
    switch (kind) {
    case GdiKind::Pen:
        return OBJ_PEN;
    case GdiKind::Brush:
        return OBJ_BRUSH;
    case GdiKind::Font:
        return OBJ_FONT;
    default:
        return OBJ_BITMAP;
    }
}

size_t QelGdiLiveObjects()
{
    qelwin::GdiTable &table = qelwin::Table();
    std::lock_guard<std::mutex> hold(table.lock);
    // Counts the objects callers created plus every DC; stock objects are left out because they
    // are never deleted.
    return table.objects.size() - table.stockCount + table.dcs.size();
}
