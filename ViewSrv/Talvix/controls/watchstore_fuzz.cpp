// Fuzz target of restoring the watch window from its view's storage: any bytes, resealed
// with the right magic, version, length and check sums so that the storage-image reader
// gets past its header, are opened as the view's storage and the window's full refresh
// restores "Watches" from what the reader built. The window then keeps "Number" as the
// count of its entries, each in its "Watch%d" and none beyond; a second window restoring
// those settings shows the same entries (less a line that repeats an earlier one, which
// it refuses as already shown). Afterwards no variable object keeps a reference of the
// windows'.
// fuzz-seeds: testdata/watchwindow/*.stg testdata/storage/*.stg
#include "talvixresources.h"
#include "watchfuzzwindow.h"

#include <storagewrapper.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

QEL_DEFINE_MODULE_RESOURCES(TalvixModuleResources())

namespace {

// The storage image's header (platform/com/internal/stgformat.h, whose reader is inside
// the COM library): magic, version, body length, the body's CRC-32 and the header's.
const size_t kHeaderSize = 24;

// The standard CRC-32 (reflected polynomial 0xEDB88320), as the image's sums are.
uint32_t Crc32(const unsigned char *bytes, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void Put32(unsigned char *at, uint32_t value)
{
    for (int i = 0; i < 4; i++)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::vector<unsigned char> Resealed(const uint8_t *data, size_t size)
{
    std::vector<unsigned char> image(data, data + size);
    if (size < kHeaderSize)
        return image;
    static const unsigned char magic[] = {0x89, 'Q', 'S', 'T', 'G', 0x0D, 0x0A, 0x1A};
    std::memcpy(image.data(), magic, sizeof magic);
    size_t body = size - kHeaderSize;
    Put32(&image[8], 1);
    Put32(&image[12], static_cast<uint32_t>(body));
    Put32(&image[16], Crc32(image.data() + kHeaderSize, body));
    Put32(&image[20], Crc32(image.data(), 20));
    return image;
}

// The window's entries after a full refresh on `storage`; aborts unless the settings it
// leaves name exactly those entries.
std::vector<std::string> Restore(IStorage *storage)
{
    WatchFuzzWindow window;
    if (!window.Init(storage))
        std::abort();
    window.tree.QueueFullRefresh();
    window.Settle();
    std::vector<std::string> lines = window.Lines();
    CComPtr<IStorage> watches;
    if (FAILED(storage->OpenStorage(CComBSTR("Watches"), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                                    &watches)))
        return lines; // nothing to restore, and nothing was written
    CStorage values(watches);
    if (values.ReadLong("Number", -1) != static_cast<LONG>(lines.size()))
        std::abort();
    for (size_t n = 1; n <= lines.size() + 1; ++n) {
        CString text;
        std::string name = "Watch" + std::to_string(n);
        bool stored = values.ReadString(name.c_str(), "", text, 8192) == 0;
        if (stored != (n <= lines.size()) || (stored && lines[n - 1] != static_cast<LPCSTR>(text)))
            std::abort();
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string path = "/tmp/watchstore_fuzz." + std::to_string(getpid()) + ".stg";
    std::vector<unsigned char> image = Resealed(data, size);
    FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(image.data(), 1, image.size(), file) != image.size() || std::fclose(file) != 0)
        std::abort();
    CComPtr<IStorage> storage;
    if (FAILED(StgOpenStorage(CComBSTR(path.c_str()), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                              &storage)))
        return 0;
    std::vector<std::string> first = Restore(storage);
    if (Restore(storage) != WithoutRepeats(first))
        std::abort();
    return 0;
}
