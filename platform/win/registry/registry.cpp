/*
 * Holds an in-process registry tree behind the Reg*A calls, optionally kept in a text file. One
 * process-wide Registry, reached through State() and guarded by its mutex, holds the three roots,
 * a table from numeric handles to keys with their rights, and how changes are stored. The first
 * call starts it: StartLocked loads the file named by QEL_REGISTRY, while QelUseRegistryFile swaps
 * in an empty tree or a file's contents and drops every handle. Calls on a key go through
 * KeyAccess, which takes the lock, starts the registry, resolves the handle and checks its rights;
 * calls that change the tree then call Save, which writes the whole file anew through a temporary
 * file and a rename.
 */
#include "registry.h"

#include "debugoutput.h"
#include "registryfile.h"
#include "winerror.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using qelwin::RegistryKey;
using qelwin::RegistryRoots;
using qelwin::RegistryValue;

// A file larger than this is not read: no registry of this system comes near it, and a
// file that does is more likely a wrong QEL_REGISTRY than a registry.
constexpr off_t kMaxFileSize = 64 << 20;

// A key with the rights a handle was opened with; the shared_ptr keeps the key alive for as long
// as the handle table holds it.
struct OpenKey {
    std::shared_ptr<RegistryKey> key;
    REGSAM access;
};

// Decides what SaveLocked does after a change.
enum class Store {
    Memory,  // never written
    File,    // written after each change
    Refused, // a file that could not be read whole: never written
};

// Never destroyed: keys may still be closed by static destructors at exit.
struct Registry {
    std::mutex mutex;
    // Set by the first call or by QelUseRegistryFile and never cleared, so QEL_REGISTRY is read at
    // most once, and never after QelUseRegistryFile.
    bool started = false;
    RegistryRoots roots = RegistryRoots::MakeEmpty();
    // Keys run from 1 to 0x7FFFFFFF; the predefined roots are never entered here.
    std::unordered_map<DWORD, OpenKey> handles;
    // The next number to try for a handle; Insert skips numbers still in use.
    DWORD nextHandle = 1;
    Store store = Store::Memory;
    std::string path;
    // Permission bits of the loaded file, given to each rewrite; 0644 for a file the registry
    // makes itself.
    mode_t fileMode = 0644;
    bool damaged = false; // lines were left out: move the file aside before writing it
};

Registry &State()
{
    // A function-local static, made once on first use under the language's thread-safe
    // initialization.
    static Registry *registry = new Registry;
    return *registry;
}

void Report(const std::string &text)
{
    OutputDebugStringA(("Registry: " + text + "\n").c_str());
}

// Reads the file whole into `text`; false (with errno) when that cannot be done, and
// ENOENT when there is no file.
bool ReadWholeFile(const std::string &path, std::string *text, mode_t *mode)
{
    // Non-blocking, so that a FIFO named by mistake does not make the open wait.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    // errno is left by open, e.g. ENOENT for a missing file, which LoadLocked takes as a new
    // registry.
    if (fd < 0)
        return false;
    struct stat info;
    bool ok = fstat(fd, &info) == 0;
    // A directory, FIFO or device, or a file over kMaxFileSize (64 << 20 = 67108864 bytes), fails
    // with EFBIG.
    if (ok && (!S_ISREG(info.st_mode) || info.st_size > kMaxFileSize)) {
        errno = EFBIG;
        ok = false;
    }
    if (ok) {
        *mode = info.st_mode & 07777;
        // Sized from fstat; a read returning 0 before the buffer is full means the file shrank,
        // and that too fails.
        text->resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        while (ok && done < text->size()) {
            // Reads may come back short, so the loop continues until the whole size is in; EINTR
            // is retried.
            ssize_t got = read(fd, text->data() + done, text->size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                ok = false;
            else
                done += static_cast<size_t>(got);
        }
        // A file that grew meanwhile is not one that was read whole.
        char more;
        // The extra read must report end of file; a byte or an error both fail.
        if (ok && read(fd, &more, 1) != 0) {
            errno = EFBIG;
            ok = false;
        }
    }
    // errno is saved across close so that the caller sees the error of the read, not of the close.
    int saved = errno;
    close(fd);
    errno = saved;
    return ok;
}

// Starts from the file at `path`: the registry's roots, which are empty, are replaced by
// its contents.
LONG LoadLocked(Registry &registry, const char *path)
{
    // Set before reading, so even a missing file makes later changes go to `path`.
    registry.store = Store::File;
    registry.path = path;
    // Reset so that a missing file is made with 0644; a successful read overwrites it with the
    // file's own bits.
    registry.fileMode = 0644;
    registry.damaged = false;
    std::string text;
    // Any error but ENOENT refuses the file: it is never overwritten, and changes then fail with
    // ERROR_CANTWRITE.
    if (!ReadWholeFile(registry.path, &text, &registry.fileMode)) {
        if (errno == ENOENT)
            return ERROR_SUCCESS; // a new registry, written with the first change
        Report(registry.path + " cannot be read (" + strerror(errno) + "); it is left alone and changes are refused");
        registry.store = Store::Refused;
        return ERROR_CANTREAD;
    }
    // An empty file needs no header and counts as an empty registry.
    if (text.empty())
        return ERROR_SUCCESS;
    if (!qelwin::HasRegistryHeader(text)) {
        Report(registry.path + " is no registry file; it is left alone and changes are refused");
        registry.store = Store::Refused;
        return ERROR_CANTREAD;
    }
    qelwin::RegistryTextProblems problems;
    try {
        // Parsed into a separate tree and moved in only after parsing ends, so running out of
        // memory leaves the empty roots.
        RegistryRoots loaded = RegistryRoots::MakeEmpty();
        problems = qelwin::ReadRegistryText(text, loaded);
        registry.roots = std::move(loaded);
    } catch (const std::bad_alloc &) {
        Report(registry.path + " is too large to be read; it is left alone and changes are refused");
        registry.store = Store::Refused;
        return ERROR_CANTREAD;
    }
    // The file is still used, with the readable lines; the flag makes the next save rename it to
    // .damaged first.
    if (problems.linesLeftOut > 0) {
        registry.damaged = true;
        Report(registry.path + ": " + std::to_string(problems.linesLeftOut) + " line(s) cannot be read, the first is line " +
               std::to_string(problems.firstLineLeftOut) + "; the file is kept as " + registry.path +
               ".damaged when the registry is next written");
    }
    return ERROR_SUCCESS;
}

void StartLocked(Registry &registry)
{
    // Every call enters here under the lock; only the first does any work.
    if (registry.started)
        return;
    registry.started = true;
    const char *path = getenv("QEL_REGISTRY");
    // An unset or empty QEL_REGISTRY keeps the Memory store; a failed load leaves Refused, with an
    // empty tree.
    if (path && *path)
        LoadLocked(registry, path);
}

bool WriteAll(int fd, const std::string &text)
{
    // write may take fewer bytes than asked, so the loop goes on from where it stopped; EINTR is
    // retried, and 0 or an error fails.
    size_t done = 0;
    while (done < text.size()) {
        ssize_t wrote = write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

// Writes the registry to its file after a change; ERROR_CANTWRITE when it cannot.
LONG SaveLocked(Registry &registry)
{
    // A Memory registry has no file, so each change succeeds at once.
    if (registry.store == Store::Memory)
        return ERROR_SUCCESS;
    // The tree has already changed when this runs; only the file write is refused.
    if (registry.store == Store::Refused)
        return ERROR_CANTWRITE;
    std::string text;
    try {
        // The text is built before anything on disk is touched, so running out of memory leaves
        // the file as it was.
        text = qelwin::WriteRegistryText(registry.roots);
    } catch (const std::bad_alloc &) {
        return ERROR_CANTWRITE;
    }
    if (registry.damaged) {
        std::string aside = registry.path + ".damaged";
        // ENOENT is accepted: a file removed meanwhile has nothing to keep.
        if (rename(registry.path.c_str(), aside.c_str()) != 0 && errno != ENOENT) {
            Report(registry.path + " cannot be kept as " + aside + " (" + strerror(errno) + "); it is not written");
            return ERROR_CANTWRITE;
        }
        // Cleared so that later saves do not rename the newly written file over the kept copy.
        registry.damaged = false;
    }
    // A new file beside the old one, which then takes its name in one step.
    std::string temporary = registry.path + ".XXXXXX";
    // mkostemp replaces the X's with unique characters and makes the file in the same folder, so
    // the rename below stays on one file system.
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return ERROR_CANTWRITE;
    // fchmod comes first, so the file takes the old mode before it holds any text.
    bool ok = fchmod(fd, registry.fileMode) == 0 && WriteAll(fd, text);
    // close runs even after a failure; its result counts because a write error may show only
    // there.
    ok = close(fd) == 0 && ok;
    // rename replaces the old file in one step; on any failure the temporary file is removed and
    // the old file stays whole.
    if (ok && rename(temporary.c_str(), registry.path.c_str()) == 0)
        return ERROR_SUCCESS;
    unlink(temporary.c_str());
    return ERROR_CANTWRITE;
}

// The key and rights of `handle`: a predefined root or an open handle of the table.
bool Resolve(Registry &registry, HKEY handle, OpenKey *out)
{
    // The roots are looked up on every call, so after QelUseRegistryFile they name the new tree,
    // each with full rights.
    if (handle == HKEY_CLASSES_ROOT)
        *out = {registry.roots.classesRoot, KEY_ALL_ACCESS};
    else if (handle == HKEY_CURRENT_USER)
        *out = {registry.roots.currentUser, KEY_ALL_ACCESS};
    else if (handle == HKEY_LOCAL_MACHINE)
        *out = {registry.roots.localMachine, KEY_ALL_ACCESS};
    else {
        auto value = reinterpret_cast<ULONG_PTR>(handle);
        // Any value outside 1..0x7FFFFFFF can never be in the table, so it is refused without a
        // lookup.
        if (value == 0 || value > 0x7FFFFFFF)
            return false;
        auto found = registry.handles.find(static_cast<DWORD>(value));
        if (found == registry.handles.end())
            return false;
        *out = found->second;
    }
    return true;
}

// The key of `handle` with the rights `needed`, under the registry's lock, or the error.
class KeyAccess {
public:
    // registry_ is declared before lock_, so it is set before lock_ takes its mutex; the lock is
    // held for the object's whole life.
    KeyAccess(HKEY handle, REGSAM needed) : registry_(State()), lock_(registry_.mutex)
    {
        StartLocked(registry_);
        // Checked in order: the handle, then the rights, then whether the key was deleted;
        // `needed` of 0 passes any rights.
        if (!Resolve(registry_, handle, &open_))
            error_ = ERROR_INVALID_HANDLE;
        else if ((open_.access & needed) != needed)
            error_ = ERROR_ACCESS_DENIED;
        else if (open_.key->IsDeleted())
            error_ = ERROR_KEY_DELETED;
    }

    LONG Error() const { return error_; }
    RegistryKey &Key() const { return *open_.key; }
    const std::shared_ptr<RegistryKey> &KeyPointer() const { return open_.key; }
    REGSAM Access() const { return open_.access; }

    // A new handle of the table for `key`.
    HKEY Insert(std::shared_ptr<RegistryKey> key, REGSAM access)
    {
        // After wrapping, numbers still held by open handles are skipped.
        while (registry_.handles.count(registry_.nextHandle))
            Advance();
        DWORD handle = registry_.nextHandle;
        registry_.handles.emplace(handle, OpenKey{std::move(key), access});
        Advance();
        return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(handle));
    }

    LONG Save() { return SaveLocked(registry_); }

private:
    void Advance()
    {
        // Wraps to 1, so 0 and values above 0x7FFFFFFF never become handles, as Resolve expects.
        if (++registry_.nextHandle > 0x7FFFFFFF)
            registry_.nextHandle = 1;
    }

    Registry &registry_;
    std::lock_guard<std::mutex> lock_;
    // Left unset when Resolve fails; Key and KeyPointer are only for a KeyAccess whose Error is
    // ERROR_SUCCESS.
    OpenKey open_;
    LONG error_ = ERROR_SUCCESS;
};

LONG OpenOrCreate(HKEY key, LPCSTR subKey, REGSAM desired, bool create, PHKEY result, LPDWORD disposition)
{
    std::vector<std::string_view> names;
    // Checked before the lock is taken; the names point into `subKey`, which outlives the call.
    if (!qelwin::SplitRegistryPath(subKey, &names))
        return ERROR_INVALID_PARAMETER;
    // Rights 0: opening asks nothing of the parent, and creating checks KEY_CREATE_SUB_KEY below.
    KeyAccess access(key, 0);
    if (access.Error() != ERROR_SUCCESS)
        return access.Error();
    std::shared_ptr<RegistryKey> at = access.KeyPointer();
    size_t found = 0;
    // `found` counts the leading names that exist: for "A\B\C" with only A present, found ends at
    // 1.
    for (; found < names.size(); ++found) {
        std::shared_ptr<RegistryKey> next = at->FindSubkey(names[found]);
        if (!next)
            break;
        at = std::move(next);
    }
    bool made = found < names.size();
    if (made) {
        if (!create)
            return ERROR_FILE_NOT_FOUND;
        if (!(access.Access() & KEY_CREATE_SUB_KEY))
            return ERROR_ACCESS_DENIED;
        // Checked before any key is added, so a path too deep adds nothing; e.g. at depth 3 with
        // two names missing, 5 is compared with kMaxKeyDepth.
        if (at->Depth() + (names.size() - found) > qelwin::kMaxKeyDepth)
            return ERROR_INVALID_PARAMETER;
        for (; found < names.size(); ++found) {
            bool created = false;
            at = at->AddSubkey(names[found], &created);
        }
    }
    // Only a call that added keys writes the file; opening an existing key never does.
    if (made) {
        LONG saved = access.Save();
        if (saved != ERROR_SUCCESS)
            return saved;
    }
    *result = access.Insert(std::move(at), desired);
    if (disposition)
        *disposition = made ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

// Copies `size` bytes to a caller's buffer by Win32's rules for value data.
LONG HandOut(const std::vector<BYTE> &data, LPBYTE buffer, LPDWORD size)
{
    // A NULL size asks for nothing back; a NULL buffer asks only for the size.
    if (!size)
        return ERROR_SUCCESS;
    auto needed = static_cast<DWORD>(data.size());
    if (buffer) {
        // e.g. 10 bytes of data and *size 4: *size becomes 10 and nothing is copied.
        if (*size < needed) {
            *size = needed;
            return ERROR_MORE_DATA;
        }
        if (needed > 0)
            memcpy(buffer, data.data(), needed);
    }
    *size = needed;
    return ERROR_SUCCESS;
}

// Copies a name to a caller's buffer of *size characters, the terminator included.
LONG HandOutName(const std::string &name, LPSTR buffer, LPDWORD size)
{
    // The name needs its length plus one: "Run" needs *size of 4; on failure *size is left as it
    // was.
    if (name.size() >= *size)
        return ERROR_MORE_DATA;
    memcpy(buffer, name.c_str(), name.size() + 1);
    *size = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

std::string_view ValueName(LPCSTR name)
{
    // NULL and "" both give the empty name, that of the key's default value.
    return name ? std::string_view(name) : std::string_view();
}

} // namespace

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM desired, PHKEY result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    if (options != 0)
        return ERROR_INVALID_PARAMETER;
    try {
        return OpenOrCreate(key, subKey, desired, false, result, nullptr);
    } catch (const std::bad_alloc &) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR, DWORD options, REGSAM desired,
                     const LPSECURITY_ATTRIBUTES, PHKEY result, LPDWORD disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    // Only REG_OPTION_NON_VOLATILE is taken; the class and security arguments are ignored.
    if (reserved != 0 || options != REG_OPTION_NON_VOLATILE)
        return ERROR_INVALID_PARAMETER;
    try {
        return OpenOrCreate(key, subKey, desired, true, result, disposition);
    } catch (const std::bad_alloc &) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

LONG RegCloseKey(HKEY key)
{
    // The predefined roots are not in the table, so closing them does nothing.
    if (key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE)
        return ERROR_SUCCESS;
    Registry &registry = State();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto value = reinterpret_cast<ULONG_PTR>(key);
    // Erasing drops the table's hold on the key.
    if (value == 0 || value > 0x7FFFFFFF || registry.handles.erase(static_cast<DWORD>(value)) == 0)
        return ERROR_INVALID_HANDLE;
    return ERROR_SUCCESS;
}

LONG RegDeleteKeyA(HKEY key, LPCSTR subKey)
{
    std::vector<std::string_view> names;
    // An empty or NULL subKey is refused, so the key of the handle itself cannot be deleted this
    // way.
    if (!subKey || !*subKey || !qelwin::SplitRegistryPath(subKey, &names))
        return ERROR_INVALID_PARAMETER;
    try {
        KeyAccess access(key, 0);
        if (access.Error() != ERROR_SUCCESS)
            return access.Error();
        RegistryKey *at = &access.Key();
        for (std::string_view name : names) {
            std::shared_ptr<RegistryKey> next = at->FindSubkey(name);
            if (!next)
                return ERROR_FILE_NOT_FOUND;
            at = next.get(); // the tree keeps it alive
        }
        // Only a key without subkeys is deleted.
        if (at->SubkeyCount() > 0)
            return ERROR_ACCESS_DENIED;
        // subKey held at least one name, so `at` is below the handle's key and has a parent.
        at->Parent()->RemoveSubkey(at);
        return access.Save();
    } catch (const std::bad_alloc &) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

LONG RegDeleteValueA(HKEY key, LPCSTR valueName)
{
    try {
        KeyAccess access(key, KEY_SET_VALUE);
        if (access.Error() != ERROR_SUCCESS)
            return access.Error();
        // RemoveValue answers false when there is no value of that name.
        if (!access.Key().RemoveValue(ValueName(valueName)))
            return ERROR_FILE_NOT_FOUND;
        return access.Save();
    } catch (const std::bad_alloc &) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize)
{
    // Reserved must be NULL, and a data buffer needs a size to go with it.
    if (reserved || (data && !dataSize))
        return ERROR_INVALID_PARAMETER;
    try {
        KeyAccess access(key, KEY_QUERY_VALUE);
        if (access.Error() != ERROR_SUCCESS)
            return access.Error();
        const RegistryValue *value = access.Key().FindValue(ValueName(valueName));
        if (!value)
            return ERROR_FILE_NOT_FOUND;
        if (type)
            *type = value->type;
        return HandOut(value->data, data, dataSize);
    } catch (const std::bad_alloc &) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE *data, DWORD dataSize)
{
    std::string_view name = ValueName(valueName);
    // NULL data with size 0 is accepted and stores an empty value.
    if ((!data && dataSize > 0) || dataSize > qelwin::kMaxValueSize || name.size() > qelwin::kMaxValueNameLength)
        return ERROR_INVALID_PARAMETER;
    try {
        KeyAccess access(key, KEY_SET_VALUE);
        if (access.Error() != ERROR_SUCCESS)
            return access.Error();
        // Replaces the value of that name or adds it, with a copy of the caller's bytes.
        access.Key().SetValue(name, type, std::vector<BYTE>(data, data + dataSize));
        return access.Save();
    } catch (const std::bad_alloc &) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved, LPSTR keyClass,
                   LPDWORD classSize, PFILETIME lastWriteTime)
{
    if (!name || !nameSize || reserved)
        return ERROR_INVALID_PARAMETER;
    KeyAccess access(key, KEY_ENUMERATE_SUB_KEYS);
    if (access.Error() != ERROR_SUCCESS)
        return access.Error();
    // Indices run from 0 to the subkey count minus one; callers stop at ERROR_NO_MORE_ITEMS.
    if (index >= access.Key().SubkeyCount())
        return ERROR_NO_MORE_ITEMS;
    LONG result = HandOutName(access.Key().SubkeyAt(index)->Name(), name, nameSize);
    if (result != ERROR_SUCCESS)
        return result;
    // Keys have no class or write time here: the class is handed out empty and the time as zero.
    if (keyClass && classSize && *classSize > 0)
        keyClass[0] = 0;
    if (classSize)
        *classSize = 0;
    if (lastWriteTime)
        *lastWriteTime = {0, 0};
    return ERROR_SUCCESS;
}

LONG RegEnumValueA(HKEY key, DWORD index, LPSTR valueName, LPDWORD valueNameSize, LPDWORD reserved, LPDWORD type,
                   LPBYTE data, LPDWORD dataSize)
{
    if (!valueName || !valueNameSize || reserved || (data && !dataSize))
        return ERROR_INVALID_PARAMETER;
    KeyAccess access(key, KEY_QUERY_VALUE);
    if (access.Error() != ERROR_SUCCESS)
        return access.Error();
    if (index >= access.Key().ValueCount())
        return ERROR_NO_MORE_ITEMS;
    const RegistryValue &value = access.Key().ValueAt(index);
    // Nothing is handed out unless everything fits.
    if (value.name.size() >= *valueNameSize)
        return ERROR_MORE_DATA;
    // e.g. a value of 8 bytes with *dataSize 4: *dataSize becomes 8 and the name buffer is left
    // untouched.
    if (data && *dataSize < value.data.size()) {
        *dataSize = static_cast<DWORD>(value.data.size());
        return ERROR_MORE_DATA;
    }
    // Cannot fail: the size of the name was checked above.
    HandOutName(value.name, valueName, valueNameSize);
    if (type)
        *type = value.type;
    return HandOut(value.data, data, dataSize);
}

LONG QelUseRegistryFile(LPCSTR path)
{
    Registry &registry = State();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // Set so that a later first call does not load QEL_REGISTRY over this choice.
    registry.started = true;
    RegistryRoots empty;
    try {
        // Made before anything changes, so running out of memory leaves the registry as it was.
        empty = RegistryRoots::MakeEmpty();
    } catch (const std::bad_alloc &) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    // Every open handle is dropped: later calls with them get ERROR_INVALID_HANDLE.
    registry.handles.clear();
    // Marked, so that no key of the old tree that is still held anywhere looks alive.
    for (auto *root : {&registry.roots.classesRoot, &registry.roots.currentUser, &registry.roots.localMachine})
        (*root)->MarkDeleted();
    registry.roots = std::move(empty);
    // A NULL path keeps the registry in memory only, with no file.
    if (!path) {
        registry.store = Store::Memory;
        registry.path.clear();
        registry.damaged = false;
        return ERROR_SUCCESS;
    }
    // A file that cannot be read leaves the store Refused with an empty tree, and its error is
    // answered.
    return LoadLocked(registry, path);
}
