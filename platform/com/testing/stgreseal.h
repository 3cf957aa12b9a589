// For fuzz targets that open storage images made from arbitrary bytes: raw bytes rarely
// carry right check sums, so they are resealed with the header of
// platform/com/internal/stgformat.h made right (the magic, version 1, the true body
// length, the body's CRC-32 and the header's), which lets the image reader reach the
// records. Inputs shorter than the header stay as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

constexpr size_t kQelStgHeaderSize = 24;

// The standard CRC-32 (reflected polynomial 0xEDB88320), as the image's sums are.
inline uint32_t QelStgCrc32(const unsigned char *bytes, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline std::vector<unsigned char> QelResealedStorageImage(const uint8_t *data, size_t size)
{
    std::vector<unsigned char> image(data, data + size);
    if (size < kQelStgHeaderSize)
        return image;
    auto put32 = [&image](size_t at, uint32_t value) {
        for (int i = 0; i < 4; i++)
            image[at + static_cast<size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
    };
    static const unsigned char magic[] = {0x89, 'Q', 'S', 'T', 'G', 0x0D, 0x0A, 0x1A};
    std::memcpy(image.data(), magic, sizeof magic);
    const size_t body = size - kQelStgHeaderSize;
    put32(8, 1);
    put32(12, static_cast<uint32_t>(body));
    put32(16, QelStgCrc32(image.data() + kQelStgHeaderSize, body));
    put32(20, QelStgCrc32(image.data(), 20));
    return image;
}
