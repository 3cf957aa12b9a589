/*
 * Keeps the table of registered modules, keyed by load base, with each module's path, whether it
 * is the program, a registration count and its resource tables. QelRegisterModule finds the base
 * and loader name through dladdr1 and adds the module or counts it up, and QelUnregisterModule
 * counts it down. GetModuleHandleA and GetModuleFileNameA look modules up by name, path or handle.
 * All table access in this file is done while holding ModuleLock.
 */
#include "modules.h"

#include "crtpath.h"
#include "crtstring.h"
#include "lasterror.h"
#include "moduletable.h"
#include "systemmodule.h"
#include "winerror.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>
#include <vector>

namespace qelwin {

namespace {

std::unordered_map<HINSTANCE, Module> &Table()
{
    // Never destroyed: modules may unregister from their static destructors at exit.
    static auto *table = new std::unordered_map<HINSTANCE, Module>;
    return *table;
}

std::string ProgramPath()
{
    // readlink does not terminate and gives no full length, so a result that fills the buffer may
    // be cut short; the buffer is doubled and the read tried again.
    std::vector<char> buffer(256);
    for (;;) {
        ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return std::string();
        if (static_cast<size_t>(length) < buffer.size())
            return std::string(buffer.data(), static_cast<size_t>(length));
        buffer.resize(buffer.size() * 2);
    }
}

std::string FullPath(const char *path)
{
    char *full = _fullpath(nullptr, path, 0);
    // If _fullpath cannot make the path full, the path is used as given.
    if (full == nullptr)
        return path;
    std::string result = full;
    free(full);
    return result;
}

bool SameTextBlindToCase(const std::string &a, const std::string &b)
{
    return a.size() == b.size() && _strnicmp(a.c_str(), b.c_str(), a.size()) == 0;
}

bool EndsWithBlindToCase(const std::string &text, const char *suffix)
{
    size_t length = strlen(suffix);
    return text.size() >= length && _strnicmp(text.c_str() + text.size() - length, suffix, length) == 0;
}

// Whether `name`, a file name as the system's code would give it on Windows or Linux,
// names the module whose file is `fileName`.
bool NamesModule(std::string name, const std::string &fileName)
{
    // "Name." becomes "Name" and "Name" becomes "Name.dll". So "QelWin_TestModule" is tried as
    // "QelWin_TestModule.dll" and then as "libQelWin_TestModule.so", which matches
    // "libqelwin_testmodule.so" regardless of case.
    if (!name.empty() && name.back() == '.')
        name.pop_back();
    else if (name.find('.') == std::string::npos)
        name += ".dll";
    if (SameTextBlindToCase(name, fileName))
        return true;
    // Only a ".dll" name gets the Linux form. A name stripped of its trailing dot therefore has to
    // match the file name exactly.
    return EndsWithBlindToCase(name, ".dll") &&
           SameTextBlindToCase("lib" + name.substr(0, name.size() - 4) + ".so", fileName);
}

// Two registrations of one module agree only when all four table pointers and counts are equal.
bool SameTables(const QEL_MODULE_RESOURCES &a, const QEL_MODULE_RESOURCES &b)
{
    return a.strings == b.strings && a.stringCount == b.stringCount && a.resources == b.resources &&
           a.resourceCount == b.resourceCount;
}

} // namespace

std::mutex &ModuleLock()
{
    static auto *lock = new std::mutex;
    return *lock;
}

const std::unordered_map<HINSTANCE, Module> &Modules()
{
    return Table();
}

const Module *FindModule(HINSTANCE handle)
{
    auto &table = Table();
    if (handle != nullptr) {
        auto found = table.find(handle);
        return found != table.end() ? &found->second : nullptr;
    }
    // A null handle means the program. It is found by scanning for the entry flagged isProgram,
    // and is null until the program registers.
    for (const auto &[key, module] : table) {
        if (module.isProgram)
            return &module;
    }
    return nullptr;
}

} // namespace qelwin

using qelwin::Module;

HINSTANCE QelRegisterModule(const void *addressInModule, const QEL_MODULE_RESOURCES *resources)
{
    Dl_info info;
    link_map *map = nullptr;
    // dladdr1 gives both the load base that becomes the handle and the link_map whose name tells
    // the program from a library.
    if (addressInModule == nullptr ||
        dladdr1(addressInModule, &info, reinterpret_cast<void **>(&map), RTLD_DL_LINKMAP) == 0 ||
        info.dli_fbase == nullptr || map == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Without resources the module registers with empty tables.
    QEL_MODULE_RESOURCES tables = resources != nullptr ? *resources : QEL_MODULE_RESOURCES{nullptr, 0, nullptr, 0};
    HINSTANCE handle = static_cast<HINSTANCE>(info.dli_fbase);

    std::lock_guard<std::mutex> hold(qelwin::ModuleLock());
    auto &table = qelwin::Table();
    auto found = table.find(handle);
    // Registering again with the same tables only raises the count. Registering with different
    // tables fails, so one module never carries two sets.
    if (found != table.end()) {
        if (!qelwin::SameTables(found->second.resources, tables)) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return nullptr;
        }
        ++found->second.registrations;
        return handle;
    }
    // The loader names the program "" and each library by the path it was loaded by.
    bool isProgram = map->l_name == nullptr || map->l_name[0] == '\0';
    // The program's path comes from /proc/self/exe, and a library's path is its loader name made
    // full.
    Module module{handle, isProgram ? qelwin::ProgramPath() : qelwin::FullPath(map->l_name), isProgram, 1, tables, {}};
    // Entries whose text is null are skipped.
    for (size_t i = 0; i < tables.stringCount; ++i) {
        if (tables.strings[i].text != nullptr)
            module.strings.emplace(tables.strings[i].id, tables.strings[i].text);
    }
    table.emplace(handle, std::move(module));
    return handle;
}

void QelUnregisterModule(HINSTANCE module)
{
    std::lock_guard<std::mutex> hold(qelwin::ModuleLock());
    auto &table = qelwin::Table();
    auto found = table.find(module);
    // An unknown handle is ignored. The entry goes when the last registration is given back.
    if (found != table.end() && --found->second.registrations == 0)
        table.erase(found);
}

HMODULE GetModuleHandleA(LPCSTR moduleName)
{
    // The names this layer plays are answered before the table is searched, and without taking the
    // lock.
    if (moduleName != nullptr && qelwin::IsSystemModuleName(moduleName))
        return qelwin::SystemModule();
    std::lock_guard<std::mutex> hold(qelwin::ModuleLock());
    if (moduleName == nullptr) {
        const Module *program = qelwin::FindModule(nullptr);
        if (program != nullptr)
            return program->handle;
    } else if (strchr(moduleName, '/') != nullptr || strchr(moduleName, '\\') != nullptr) {
        // A name with either slash is compared as a full path, exactly and with case kept.
        std::string path = qelwin::FullPath(moduleName);
        for (const auto &[handle, module] : qelwin::Table()) {
            if (module.path == path)
                return handle;
        }
    } else {
        for (const auto &[handle, module] : qelwin::Table()) {
            // The part after the last '/' is the file name. If there is no '/', rfind's npos plus
            // one wraps to 0 and the whole path is used.
            if (qelwin::NamesModule(moduleName, module.path.substr(module.path.rfind('/') + 1)))
                return handle;
        }
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size)
{
    std::string path;
    // For NULL the path is read again from /proc/self/exe, so it is found even before the program
    // registers.
    if (module == nullptr) {
        path = qelwin::ProgramPath();
    } else {
        std::lock_guard<std::mutex> hold(qelwin::ModuleLock());
        const Module *found = qelwin::FindModule(module);
        if (found == nullptr) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return 0;
        }
        path = found->path;
    }
    if (path.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (size == 0 || fileName == nullptr) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // The path must fit with its terminator. A 4-character path fits in size 5 and returns 4, but
    // size 4 copies 3 characters plus the terminator and returns 4 with ERROR_INSUFFICIENT_BUFFER.
    if (path.size() < size) {
        memcpy(fileName, path.c_str(), path.size() + 1);
        return static_cast<DWORD>(path.size());
    }
    memcpy(fileName, path.data(), size - 1);
    fileName[size - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}
