/*
 * Saves a bitmap as an RGB PNG file. Each row of pixels becomes one filter byte and three colour
 * bytes, and zlib deflates the rows. PutChunk wraps the header, the data and the end marker, each
 * with a big-endian length and a CRC-32, after the PNG signature. The file is built in memory and
 * written in one go, and any failure answers FALSE.
 */
#include "drawingchecks.h"

#include "gdistate.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include <zlib.h>

namespace {

uint32_t Crc32(const std::string &bytes, size_t from)
{
    static uint32_t table[256];
    // The table is filled only on the first call; a static local's initialiser runs once even when
    // several threads call.
    static bool made = [] {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        return true;
    }();
    (void)made;
    uint32_t crc = 0xFFFFFFFFu;
    // PutChunk passes the offset just after the length word, so the checksum covers the chunk type
    // and data only.
    for (size_t i = from; i < bytes.size(); ++i)
        crc = table[(crc ^ static_cast<uint8_t>(bytes[i])) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void PutWord(std::string &out, uint32_t word)
{
    // Most significant byte first, as PNG stores its integers.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((word >> shift) & 0xFF));
}

void PutChunk(std::string &out, const char *type, const std::string &data)
{
    PutWord(out, static_cast<uint32_t>(data.size()));
    size_t start = out.size();
    out.append(type, 4);
    out.append(data);
    PutWord(out, Crc32(out, start));
}

// The rows as a zlib stream, deflated: a window's picture is mostly runs of few colours,
// which shrink to a small part of their size.
bool Deflated(const std::string &raw, std::string *out)
{
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    // compressBound is the worst case; compress2 writes the length it actually produced back into
    // `size`, and the string is then cut to it.
    out->resize(size);
    if (compress2(reinterpret_cast<Bytef *>(out->data()), &size, reinterpret_cast<const Bytef *>(raw.data()),
                  static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
        return false;
    out->resize(size);
    return true;
}

} // namespace

BOOL QelWritePng(HBITMAP bitmap, LPCSTR path)
{
    std::shared_ptr<qelwin::GdiObject> object = qelwin::LookUpGdiObject(bitmap, qelwin::GdiKind::Bitmap);
    if (object == nullptr || path == nullptr)
        return FALSE;
    const qelwin::Surface &surface = *object->surface;
    std::string header;
    PutWord(header, static_cast<uint32_t>(surface.width));
    PutWord(header, static_cast<uint32_t>(surface.height));
    header.append("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, deflate, no filter, no interlace
    std::string raw;
    // Each row is one filter byte plus three bytes a pixel, so a 2 by 1 bitmap makes 7 bytes.
    raw.reserve(static_cast<size_t>(surface.height) * (1 + 3 * static_cast<size_t>(surface.width)));
    for (LONG y = 0; y < surface.height; ++y) {
        raw.push_back(0); // no filter
        for (LONG x = 0; x < surface.width; ++x) {
            uint32_t pixel = surface.pixels[static_cast<size_t>(y) * surface.width + x];
            raw.push_back(static_cast<char>((pixel >> 16) & 0xFF));
            raw.push_back(static_cast<char>((pixel >> 8) & 0xFF));
            raw.push_back(static_cast<char>(pixel & 0xFF));
        }
    }
    std::string deflated;
    if (!Deflated(raw, &deflated))
        return FALSE;
    std::string file("\x89PNG\r\n\x1A\n", 8);
    PutChunk(file, "IHDR", header);
    PutChunk(file, "IDAT", deflated);
    PutChunk(file, "IEND", std::string());
    std::unique_ptr<FILE, int (*)(FILE *)> out(std::fopen(path, "wb"), std::fclose);
    if (out == nullptr)
        return FALSE;
    bool written = std::fwrite(file.data(), 1, file.size(), out.get()) == file.size();
    // release hands the file to this fclose so that its result counts, since it can report data
    // that never reached the file, and the deleter does not close it a second time.
    return std::fclose(out.release()) == 0 && written ? TRUE : FALSE;
}
