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
#include "testing/watchfuzzwindow.h"

#include <storagewrapper.h>
#include <testing/stgreseal.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

QEL_DEFINE_MODULE_RESOURCES(TalvixModuleResources())

namespace {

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
    std::vector<unsigned char> image = QelResealedStorageImage(data, size);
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
