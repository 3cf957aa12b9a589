/*
 * Keeps image lists as heap ImageList objects whose addresses serve as their handles. Live lists
 * are recorded in a process-wide set guarded by a mutex, and every call looks its handle up under
 * that lock, so freed or stray handles fail. Each list stores equal cx by cy images back to back,
 * with a parallel array of transparency flags; adding, loading and merging fill both arrays, and
 * drawing copies the images into a device context's surface. One process-wide drag state owns a
 * merged copy of the dragged image until EndDrag or the next BeginDrag destroys it.
 */
#include "imagelist.h"
#include "imagelistdrag.h"

#include "devicecontext.h"
#include "dibreader.h"
#include "gdipixels.h"
#include "gdistate.h"
#include "lasterror.h"
#include "resources.h"
#include "winerror.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>
#include <vector>

namespace {

const int kLargestSide = 16384;

// Image i's pixels are cx * cy words from pixels[i * cx * cy], row by row; transparent
// holds one flag a pixel in the same order.
struct ImageList {
    // The constructor leaves the pixels unsized. Callers size both `pixels` and `transparent` to
    // count * ImageSize() before inserting the list.
    ImageList(int width, int height, int images, UINT listFlags) : cx(width), cy(height), count(images), flags(listFlags)
    {
    }

    int cx;
    int cy;
    int count;
    UINT flags;
    COLORREF background = CLR_NONE;
    // The image of each overlay 1 to 15, -1 for none.
    int overlays[15] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::vector<uint32_t> pixels;
    std::vector<uint8_t> transparent;

    size_t ImageSize() const { return static_cast<size_t>(cx) * static_cast<size_t>(cy); }
};

struct LiveLists {
    std::mutex lock;
    std::unordered_set<ImageList *> lists;
};

LiveLists &Live()
{
    // The object is never deleted, so calls made during static destruction still find it.
    static LiveLists *live = new LiveLists;
    return *live;
}

// The list, when `handle` is a live one; called with the lock held.
ImageList *Find(LiveLists &live, HIMAGELIST handle)
{
    // The handle is used only as a key, so a stray pointer is never dereferenced unless it is
    // live.
    auto found = live.lists.find(reinterpret_cast<ImageList *>(handle));
    return found != live.lists.end() ? *found : nullptr;
}

// Puts a new list into the live ones; NULL when memory runs out.
HIMAGELIST Insert(ImageList *list)
{
    if (list == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    LiveLists &live = Live();
    try {
        std::lock_guard<std::mutex> hold(live.lock);
        live.lists.insert(list);
    } catch (const std::bad_alloc &) {
        // Insert owns the list it is given and deletes it when it cannot be recorded.
        delete list;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return reinterpret_cast<HIMAGELIST>(list);
}

// Whether the pixel of the image bitmap at (x, y) is transparent.
typedef bool (*TransparentTest)(const qelwin::Surface &image, const qelwin::Surface *mask, uint32_t maskPixel,
                                LONG x, LONG y);

// A pixel is transparent when the mask bitmap has any non-black colour at the same place. Pixels
// outside the mask, or with no mask at all, stay opaque.
bool NotBlackInMask(const qelwin::Surface &, const qelwin::Surface *mask, uint32_t, LONG x, LONG y)
{
    return mask != nullptr && x < mask->width && y < mask->height &&
           (mask->pixels[static_cast<size_t>(y) * mask->width + x] & 0xFFFFFF) != 0;
}

bool OfMaskColor(const qelwin::Surface &image, const qelwin::Surface *, uint32_t maskPixel, LONG x, LONG y)
{
    return image.pixels[static_cast<size_t>(y) * image.width + x] == maskPixel;
}

std::shared_ptr<qelwin::Surface> BitmapPixels(HBITMAP bitmap)
{
    std::shared_ptr<qelwin::GdiObject> object = qelwin::LookUpGdiObject(bitmap, qelwin::GdiKind::Bitmap);
    return object != nullptr ? object->surface : nullptr;
}

// Cuts the bitmap into as many whole images of the list's width as fit and appends them. It
// answers the index of the first one added, or -1. The surfaces are looked up before the list lock
// is taken.
int AddImages(HIMAGELIST handle, HBITMAP bitmap, HBITMAP maskBitmap, uint32_t maskPixel, TransparentTest test)
{
    std::shared_ptr<qelwin::Surface> image = BitmapPixels(bitmap);
    std::shared_ptr<qelwin::Surface> mask = maskBitmap != nullptr ? BitmapPixels(maskBitmap) : nullptr;
    LiveLists &live = Live();
    std::lock_guard<std::mutex> hold(live.lock);
    ImageList *list = Find(live, handle);
    if (list == nullptr || image == nullptr || (maskBitmap != nullptr && mask == nullptr) || image->width < list->cx) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    // For example, a 40-pixel-wide bitmap in a 16-wide list adds 2 images, and its last 8 columns
    // are ignored.
    int added = image->width / list->cx;
    if (added > INT32_MAX - list->count) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return -1;
    }
    size_t size = list->ImageSize();
    size_t first = static_cast<size_t>(list->count) * size;
    try {
        list->pixels.resize(first + static_cast<size_t>(added) * size, 0);
        list->transparent.resize(list->pixels.size(), 0);
    } catch (const std::bad_alloc &) {
        // On failure both arrays shrink back to what count already covers.
        list->pixels.resize(first);
        list->transparent.resize(first);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return -1;
    }
    bool masked = (list->flags & ILC_MASK) != 0;
    // Rows below a shorter bitmap stay 0 and opaque.
    LONG rows = std::min<LONG>(list->cy, image->height);
    for (int i = 0; i < added; ++i) {
        for (LONG y = 0; y < rows; ++y) {
            for (LONG x = 0; x < list->cx; ++x) {
                LONG from = static_cast<LONG>(i) * list->cx + x;
                size_t to = first + static_cast<size_t>(i) * size + static_cast<size_t>(y) * list->cx + x;
                list->pixels[to] = image->pixels[static_cast<size_t>(y) * image->width + from] & 0xFFFFFF;
                // Pixels are tested for transparency only in lists made with ILC_MASK.
                list->transparent[to] = masked && test(*image, mask.get(), maskPixel, from, y) ? 1 : 0;
            }
        }
    }
    int index = list->count;
    list->count += added;
    return index;
}

} // namespace

// The last two arguments are not used; the list starts with no images.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int)
{
    if (cx < 1 || cy < 1 || cx > kLargestSide || cy > kLargestSide) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return Insert(new (std::nothrow) ImageList(cx, cy, 0, flags));
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask)
{
    return AddImages(list, image, mask, 0, NotBlackInMask);
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask)
{
    // The mask colour is turned into a surface word once, so each pixel is compared as a whole
    // word.
    return AddImages(list, image, nullptr, qelwin::PixelOf(mask), OfMaskColor);
}

namespace {

// Image `index` at device point `at`; transparent pixels keep what is under them when
// `keepUnder`, else take the background.
void DrawImage(const ImageList &list, int index, qelwin::DeviceContext &target, qelwin::DeviceContext::Point at,
               bool keepUnder)
{
    uint32_t backgroundPixel = qelwin::PixelOf(list.background);
    // Clipping to the target's bounds can start drawing partway into the image. `from` then skips
    // the rows and columns cut off above and to the left.
    RECT area = qelwin::Clamp(at.x, at.y, at.x + list.cx, at.y + list.cy, target.Bounds());
    size_t first = static_cast<size_t>(index) * list.ImageSize();
    for (LONG row = area.top; row < area.bottom; ++row) {
        size_t from = first + static_cast<size_t>(row - at.y) * list.cx + static_cast<size_t>(area.left - at.x);
        uint32_t *out = &qelwin::PixelAt(target, area.left, row);
        for (LONG i = 0; i < area.right - area.left; ++i, ++from) {
            if (list.transparent[from] == 0)
                out[i] = list.pixels[from];
            else if (!keepUnder)
                out[i] = backgroundPixel;
        }
    }
}

} // namespace

BOOL ImageList_Draw(HIMAGELIST handle, int index, HDC dc, int x, int y, UINT style)
{
    std::shared_ptr<qelwin::DeviceContext> target = qelwin::LookUpDC(dc);
    LiveLists &live = Live();
    std::lock_guard<std::mutex> hold(live.lock);
    ImageList *list = Find(live, handle);
    if (list == nullptr || target == nullptr || index < 0 || index >= list->count) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A DC without a surface draws nothing but still succeeds.
    if (target->surface == nullptr)
        return TRUE;
    // Transparent pixels keep what is under them unless the list has a real background colour and
    // ILD_TRANSPARENT is not asked for.
    bool keepUnder = (style & ILD_TRANSPARENT) != 0 || list->background == CLR_NONE ||
                     list->background == CLR_DEFAULT;
    qelwin::DeviceContext::Point at = target->ToDevice(x, y);
    DrawImage(*list, index, *target, at, keepUnder);
    // Bits 8 to 11 of the style hold the overlay number 1 to 15; 0 means none.
    UINT overlay = (style & ILD_OVERLAYMASK) >> 8;
    if (overlay >= 1 && overlay <= 15) {
        int image = list->overlays[overlay - 1];
        // The image set for an overlay is checked against count again when drawing.
        if (image >= 0 && image < list->count)
            DrawImage(*list, image, *target, at, true);
    }
    return TRUE;
}

BOOL ImageList_SetOverlayImage(HIMAGELIST handle, int image, int overlay)
{
    LiveLists &live = Live();
    std::lock_guard<std::mutex> hold(live.lock);
    ImageList *list = Find(live, handle);
    if (list == nullptr || image < 0 || image >= list->count || overlay < 1 || overlay > 15) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    list->overlays[overlay - 1] = image;
    return TRUE;
}

COLORREF ImageList_SetBkColor(HIMAGELIST handle, COLORREF color)
{
    LiveLists &live = Live();
    std::lock_guard<std::mutex> hold(live.lock);
    ImageList *list = Find(live, handle);
    if (list == nullptr)
        return CLR_NONE;
    COLORREF before = list->background;
    // CLR_DEFAULT is kept as CLR_NONE; the call answers the previous colour.
    list->background = color == CLR_DEFAULT ? CLR_NONE : color;
    return before;
}

COLORREF ImageList_GetBkColor(HIMAGELIST handle)
{
    LiveLists &live = Live();
    std::lock_guard<std::mutex> hold(live.lock);
    ImageList *list = Find(live, handle);
    return list != nullptr ? list->background : CLR_NONE;
}

BOOL ImageList_GetImageInfo(HIMAGELIST handle, int index, IMAGEINFO *info)
{
    LiveLists &live = Live();
    std::lock_guard<std::mutex> hold(live.lock);
    ImageList *list = Find(live, handle);
    if (list == nullptr || info == nullptr || index < 0 || index >= list->count)
        return FALSE;
    *info = IMAGEINFO{};
    // rcImage places the images side by side in one strip, and every other field stays zero.
    info->rcImage = RECT{index * list->cx, 0, (index + 1) * list->cx, list->cy};
    return TRUE;
}

HIMAGELIST ImageList_Duplicate(HIMAGELIST handle)
{
    ImageList *copy = nullptr;
    {
        LiveLists &live = Live();
        std::lock_guard<std::mutex> hold(live.lock);
        ImageList *list = Find(live, handle);
        if (list == nullptr) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        try {
            // The copy gets its own arrays. If memory runs out, Insert receives NULL and reports
            // the shortage.
            copy = new ImageList(*list);
        } catch (const std::bad_alloc &) {
            copy = nullptr;
        }
    }
    return Insert(copy);
}

HIMAGELIST ImageList_Merge(HIMAGELIST first, int firstIndex, HIMAGELIST second, int secondIndex, int dx, int dy)
{
    ImageList *merged = nullptr;
    {
        LiveLists &live = Live();
        std::lock_guard<std::mutex> hold(live.lock);
        ImageList *a = Find(live, first), *b = Find(live, second);
        // Keeping dx and dy within kLargestSide minus b's size keeps the merged image within the
        // size limit.
        if (a == nullptr || b == nullptr || firstIndex < 0 || firstIndex >= a->count || secondIndex < 0 ||
            secondIndex >= b->count || dx < 0 || dy < 0 || dx > kLargestSide - b->cx || dy > kLargestSide - b->cy) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // For example, a 16 by 16 first image and an 8 by 8 second one at (12, 4) give a merged
        // image of 20 by 16.
        int cx = std::max(a->cx, dx + b->cx), cy = std::max(a->cy, dy + b->cy);
        try {
            merged = new ImageList(cx, cy, 1, ILC_MASK);
            merged->pixels.assign(merged->ImageSize(), 0);
            // Every pixel starts transparent, and only opaque pixels laid on it below become
            // opaque.
            merged->transparent.assign(merged->ImageSize(), 1);
        } catch (const std::bad_alloc &) {
            delete merged;
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        auto lay = [&](const ImageList &from, int index, int left, int top) {
            size_t start = static_cast<size_t>(index) * from.ImageSize();
            for (int y = 0; y < from.cy; ++y)
                for (int x = 0; x < from.cx; ++x) {
                    size_t at = start + static_cast<size_t>(y) * from.cx + x;
                    size_t to = static_cast<size_t>(top + y) * cx + static_cast<size_t>(left + x);
                    if (from.transparent[at] == 0) {
                        merged->pixels[to] = from.pixels[at];
                        merged->transparent[to] = 0;
                    }
                }
        };
        lay(*a, firstIndex, 0, 0);
        // The second image is laid last, so its opaque pixels cover the first image's.
        lay(*b, secondIndex, dx, dy);
    }
    return Insert(merged);
}

HIMAGELIST ImageList_LoadImageA(HINSTANCE instance, LPCSTR name, int cx, int, COLORREF mask, UINT type, UINT)
{
    // Only bitmaps are loaded; the unnamed grow and flag arguments are not used.
    if (type != IMAGE_BITMAP || cx < 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HRSRC resource = FindResourceA(instance, name, RT_BITMAP);
    if (resource == nullptr)
        return nullptr;
    const void *data = LockResource(LoadResource(instance, resource));
    DWORD size = SizeofResource(instance, resource);
    qelwin::DibPixels dib;
    // A NULL from a failed load or lock reaches ReadDib, which refuses it, so any unreadable
    // resource reports ERROR_INVALID_DATA.
    if (!qelwin::ReadDib(data, size, &dib) || dib.width < cx) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    bool masked = mask != CLR_NONE;
    // CLR_DEFAULT takes the top-left pixel, which is pixels[0] because ReadDib orders rows from
    // the top. ReadDib's checks ensure that pixel exists.
    uint32_t maskPixel = mask == CLR_DEFAULT ? dib.pixels[0] : qelwin::PixelOf(mask);
    // There are width / cx images, each as tall as the bitmap; leftover columns are dropped.
    ImageList *list = new (std::nothrow) ImageList(cx, dib.height, dib.width / cx, masked ? ILC_MASK : 0);
    if (list == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    try {
        list->pixels.assign(static_cast<size_t>(list->count) * list->ImageSize(), 0);
        list->transparent.assign(list->pixels.size(), 0);
    } catch (const std::bad_alloc &) {
        delete list;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    for (int i = 0; i < list->count; ++i)
        for (LONG y = 0; y < dib.height; ++y)
            for (LONG x = 0; x < cx; ++x) {
                uint32_t pixel = dib.pixels[static_cast<size_t>(y) * dib.width + static_cast<size_t>(i) * cx + x];
                size_t to = static_cast<size_t>(i) * list->ImageSize() + static_cast<size_t>(y) * cx + x;
                list->pixels[to] = pixel;
                list->transparent[to] = masked && pixel == maskPixel ? 1 : 0;
            }
    return Insert(list);
}

int ImageList_GetImageCount(HIMAGELIST handle)
{
    LiveLists &live = Live();
    std::lock_guard<std::mutex> hold(live.lock);
    ImageList *list = Find(live, handle);
    return list != nullptr ? list->count : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST handle, int *cx, int *cy)
{
    LiveLists &live = Live();
    std::lock_guard<std::mutex> hold(live.lock);
    ImageList *list = Find(live, handle);
    if (list == nullptr || cx == nullptr || cy == nullptr)
        return FALSE;
    *cx = list->cx;
    *cy = list->cy;
    return TRUE;
}

BOOL ImageList_Destroy(HIMAGELIST handle)
{
    LiveLists &live = Live();
    ImageList *list = nullptr;
    {
        std::lock_guard<std::mutex> hold(live.lock);
        list = Find(live, handle);
        if (list == nullptr)
            return FALSE;
        // Once the list is out of the set no other call can find it, so deleting it outside the
        // lock is not seen by them.
        live.lists.erase(list);
    }
    delete list;
    return TRUE;
}

namespace {

// The drag of this process: the list copy, its hot spot, its place.
struct DragState {
    std::mutex lock;
    HIMAGELIST image = nullptr;
    POINT hotSpot{};
    POINT position{};
    HWND window = nullptr;
};

DragState &Drag()
{
    static DragState *drag = new DragState;
    return *drag;
}

} // namespace

BOOL ImageList_BeginDrag(HIMAGELIST list, int index, int dx, int dy)
{
    // For a dead handle the count is 0, so any index fails here.
    if (index < 0 || index >= ImageList_GetImageCount(list)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Merging the image with itself at (0, 0) gives a one-image copy of the same size. The drag
    // owns that copy, so the source list may be destroyed.
    HIMAGELIST copy = ImageList_Merge(list, index, list, index, 0, 0);
    if (copy == nullptr)
        return FALSE;
    // Any earlier drag is ended and its copy destroyed before the new one is stored.
    ImageList_EndDrag();
    DragState &drag = Drag();
    std::lock_guard<std::mutex> hold(drag.lock);
    drag.image = copy;
    drag.hotSpot = POINT{dx, dy};
    // The position stays (0, 0) until DragEnter or DragMove sets it.
    drag.position = POINT{0, 0};
    drag.window = nullptr;
    return TRUE;
}

BOOL ImageList_DragEnter(HWND window, int x, int y)
{
    DragState &drag = Drag();
    std::lock_guard<std::mutex> hold(drag.lock);
    if (drag.image == nullptr)
        return FALSE;
    // The window is only recorded; nothing is drawn.
    drag.window = window;
    drag.position = POINT{x, y};
    return TRUE;
}

BOOL ImageList_DragMove(int x, int y)
{
    DragState &drag = Drag();
    std::lock_guard<std::mutex> hold(drag.lock);
    if (drag.image == nullptr)
        return FALSE;
    drag.position = POINT{x, y};
    return TRUE;
}

BOOL ImageList_DragLeave(HWND)
{
    DragState &drag = Drag();
    std::lock_guard<std::mutex> hold(drag.lock);
    if (drag.image == nullptr)
        return FALSE;
    drag.window = nullptr;
    return TRUE;
}

void ImageList_EndDrag()
{
    HIMAGELIST image;
    {
        DragState &drag = Drag();
        std::lock_guard<std::mutex> hold(drag.lock);
        image = drag.image;
        drag.image = nullptr;
        drag.window = nullptr;
    }
    // The copy is destroyed after the drag lock is released, so the drag lock and the list lock
    // are never held together.
    if (image != nullptr)
        ImageList_Destroy(image);
}

HIMAGELIST ImageList_GetDragImage(POINT *position, POINT *hotSpot)
{
    DragState &drag = Drag();
    std::lock_guard<std::mutex> hold(drag.lock);
    if (position != nullptr)
        *position = drag.position;
    if (hotSpot != nullptr)
        *hotSpot = drag.hotSpot;
    // The handle is still owned by the drag, and EndDrag makes it dead.
    return drag.image;
}
