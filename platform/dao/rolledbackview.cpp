#include "rolledbackview.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace qeldao {

namespace {

// The rollback journal as SQLite's pager writes and plays it back (its file format,
// "The Rollback Journal"): a header at each multiple of the sector size, then records of
// a 32-bit page number, the page's original content and a checksum, numbers big-endian.
const unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
// What the pager takes as the sector size until the first header gives its own: files
// whose device overwrites sectors safely, as every Unix file does for SQLite.
constexpr uint64_t kFirstSectorSize = 512;
constexpr uint32_t kPendingByte = 0x40000000;

uint32_t Big32(const unsigned char *bytes)
{
    return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
           static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

bool IsPowerOfTwo(uint32_t value)
{
    return value != 0 && (value & (value - 1)) == 0;
}

bool ReadAt(int fd, void *buffer, size_t count, uint64_t offset)
{
    size_t done = 0;
    while (done < count) {
        ssize_t got = pread(fd, static_cast<char *>(buffer) + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

// The file as the playback of its journal would leave it.
struct RolledBack {
    int file = -1;
    int journal = -1;
    uint64_t size = 0;      // bytes
    uint32_t pageSize = 0;  // 0: the journal changes nothing
    std::unordered_map<uint32_t, uint64_t> originals; // page number -> its content's offset in the journal

    ~RolledBack()
    {
        if (file >= 0)
            close(file);
        if (journal >= 0)
            close(journal);
    }

    // Follows the pager's playback of a hot journal: the headers one after the other
    // (a header that cannot be read ends it), the first one's page count cutting the file
    // to its original size, each record of a page inside that size taken unless its
    // checksum fails (which, like page 0 or the page of the pending byte, ends it all),
    // a later record of a page over an earlier one. The journals of this engine name no
    // super-journal: its connections never write to two files in one transaction.
    void ReadJournal()
    {
        struct stat status;
        if (journal < 0 || fstat(journal, &status) != 0)
            return;
        const uint64_t journalSize = static_cast<uint64_t>(status.st_size);
        uint64_t offset = 0, sectorSize = kFirstSectorSize;
        uint32_t pages = 0;
        bool first = true;
        std::vector<unsigned char> record;
        for (;;) {
            if (offset != 0)
                offset = ((offset - 1) / sectorSize + 1) * sectorSize;
            unsigned char header[28];
            if (offset + sectorSize > journalSize || !ReadAt(journal, header, sizeof header, offset) ||
                memcmp(header, kJournalMagic, sizeof kJournalMagic) != 0)
                return;
            uint32_t records = Big32(header + 8);
            const uint32_t checksumStart = Big32(header + 12);
            if (first) {
                const uint32_t sector = Big32(header + 20), page = Big32(header + 24);
                // SQLite refuses such a journal, and the file with it: nothing is rolled back.
                if (page < 512 || page > 65536 || !IsPowerOfTwo(page) || sector < 32 || sector > 65536 ||
                    !IsPowerOfTwo(sector))
                    return;
                pageSize = page;
                sectorSize = sector;
                pages = Big32(header + 16);
                size = static_cast<uint64_t>(pages) * pageSize;
                first = false;
            }
            offset += sectorSize;
            const uint64_t recordSize = pageSize + 8;
            if (records == 0xFFFFFFFF)
                records = static_cast<uint32_t>((journalSize - std::min(offset, journalSize)) / recordSize);
            record.resize(recordSize);
            for (uint32_t r = 0; r < records; ++r, offset += recordSize) {
                if (!ReadAt(journal, record.data(), recordSize, offset))
                    return;
                const uint32_t page = Big32(record.data());
                if (page == 0 || page == kPendingByte / pageSize + 1)
                    return;
                if (page > pages)
                    continue;
                uint32_t checksum = checksumStart;
                for (int64_t i = static_cast<int64_t>(pageSize) - 200; i > 0; i -= 200)
                    checksum += record[4 + static_cast<size_t>(i)];
                if (checksum != Big32(record.data() + 4 + pageSize))
                    return;
                originals[page] = offset + 4;
            }
        }
    }

    // `count` bytes from `offset`, which lies inside the file's size.
    bool Read(unsigned char *buffer, size_t count, uint64_t offset) const
    {
        while (count > 0) {
            size_t chunk = count;
            int fd = file;
            uint64_t at = offset;
            if (pageSize != 0) {
                const uint64_t within = offset % pageSize;
                chunk = static_cast<size_t>(std::min<uint64_t>(count, pageSize - within));
                auto original = originals.find(static_cast<uint32_t>(offset / pageSize + 1));
                if (original != originals.end()) {
                    fd = journal;
                    at = original->second + within;
                }
            }
            // What the file lacks of its original size, the rollback writes as zeros.
            ssize_t got;
            while ((got = pread(fd, buffer, chunk, static_cast<off_t>(at))) < 0 && errno == EINTR) {
            }
            if (got < 0)
                return false;
            memset(buffer + got, 0, chunk - static_cast<size_t>(got));
            buffer += chunk;
            offset += chunk;
            count -= chunk;
        }
        return true;
    }
};

struct ViewFile {
    sqlite3_file base;
    RolledBack *view;
};

RolledBack &ViewOf(sqlite3_file *file)
{
    return *reinterpret_cast<ViewFile *>(file)->view;
}

int Close(sqlite3_file *file)
{
    delete reinterpret_cast<ViewFile *>(file)->view;
    return SQLITE_OK;
}

int Read(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
{
    const RolledBack &view = ViewOf(file);
    unsigned char *bytes = static_cast<unsigned char *>(buffer);
    const uint64_t start = static_cast<uint64_t>(offset);
    const size_t wanted = static_cast<size_t>(amount);
    const size_t inside = start < view.size ? static_cast<size_t>(std::min<uint64_t>(wanted, view.size - start)) : 0;
    if (!view.Read(bytes, inside, start))
        return SQLITE_IOERR_READ;
    if (inside == wanted)
        return SQLITE_OK;
    memset(bytes + inside, 0, wanted - inside);
    return SQLITE_IOERR_SHORT_READ;
}

int Write(sqlite3_file *, const void *, int, sqlite3_int64)
{
    return SQLITE_READONLY;
}

int Truncate(sqlite3_file *, sqlite3_int64)
{
    return SQLITE_READONLY;
}

int Sync(sqlite3_file *, int)
{
    return SQLITE_OK;
}

int FileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    *size = static_cast<sqlite3_int64>(ViewOf(file).size);
    return SQLITE_OK;
}

int Lock(sqlite3_file *, int)
{
    return SQLITE_OK;
}

int CheckReservedLock(sqlite3_file *, int *reserved)
{
    *reserved = 0;
    return SQLITE_OK;
}

int FileControl(sqlite3_file *, int, void *)
{
    return SQLITE_NOTFOUND;
}

int SectorSize(sqlite3_file *)
{
    return static_cast<int>(kFirstSectorSize);
}

int DeviceCharacteristics(sqlite3_file *)
{
    return SQLITE_IOCAP_IMMUTABLE;
}

// The first version's methods: no shared memory, no memory map.
const sqlite3_io_methods kViewMethods = [] {
    sqlite3_io_methods methods = {};
    methods.iVersion = 1;
    methods.xClose = Close;
    methods.xRead = Read;
    methods.xWrite = Write;
    methods.xTruncate = Truncate;
    methods.xSync = Sync;
    methods.xFileSize = FileSize;
    methods.xLock = Lock;
    methods.xUnlock = Lock;
    methods.xCheckReservedLock = CheckReservedLock;
    methods.xFileControl = FileControl;
    methods.xSectorSize = SectorSize;
    methods.xDeviceCharacteristics = DeviceCharacteristics;
    return methods;
}();

int Open(sqlite3_vfs *, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    file->pMethods = nullptr;
    // Only the database itself: an immutable file asks for no journal, and reading it
    // makes no temporary files.
    if (name == nullptr || (flags & SQLITE_OPEN_MAIN_DB) == 0 || (flags & SQLITE_OPEN_READWRITE) != 0)
        return SQLITE_CANTOPEN;
    RolledBack *view = new (std::nothrow) RolledBack;
    if (view == nullptr)
        return SQLITE_NOMEM;
    struct stat status;
    view->file = open(name, O_RDONLY | O_CLOEXEC);
    if (view->file < 0 || fstat(view->file, &status) != 0) {
        delete view;
        return SQLITE_CANTOPEN;
    }
    view->size = static_cast<uint64_t>(status.st_size);
    try {
        view->journal = open((std::string(name) + "-journal").c_str(), O_RDONLY | O_CLOEXEC);
        view->ReadJournal();
    } catch (const std::bad_alloc &) {
        delete view;
        return SQLITE_NOMEM;
    }
    reinterpret_cast<ViewFile *>(file)->view = view;
    file->pMethods = &kViewMethods;
    if (outFlags != nullptr)
        *outFlags = SQLITE_OPEN_READONLY;
    return SQLITE_OK;
}

} // namespace

const char *RolledBackVfs()
{
    static const char *const name = [] {
        static sqlite3_vfs vfs = *sqlite3_vfs_find(nullptr);
        vfs.zName = "qel-rolledback";
        vfs.szOsFile = sizeof(ViewFile);
        vfs.pNext = nullptr;
        vfs.xOpen = Open;
        sqlite3_vfs_register(&vfs, 0);
        return vfs.zName;
    }();
    return name;
}

} // namespace qeldao
