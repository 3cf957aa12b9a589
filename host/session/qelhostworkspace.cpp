/*
 * Moves a workspace between its compound file and a storage in memory. LoadWorkspace copies an
 * existing file into a fresh temporary docfile and hands it to the caller. SaveWorkspace copies
 * the memory storage into a new file beside the target, commits it and renames it over the target,
 * and deletes the new file if any step fails.
 */
#include "qelhostworkspace.h"

#include "hoststoragecopy.h"

#include <atlbase.h>

#include <cstdio>
#include <filesystem>

namespace QelHost {

namespace {

constexpr DWORD kRead = STGM_READ | STGM_SHARE_EXCLUSIVE;
constexpr DWORD kMake = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

std::u16string Wide(const std::string &text)
{
    CComBSTR wide(text.c_str());
    // A null BSTR from the conversion gives an empty string.
    return wide.m_str ? std::u16string(wide.m_str, wide.Length()) : std::u16string();
}

std::string Hex(HRESULT hr)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

} // namespace

bool LoadWorkspace(const std::string &path, IStorage **root, std::string *error)
{
    *root = nullptr;
    CComPtr<IStorage> memory;
    // A null name makes StgCreateDocfile create a temporary storage.
    HRESULT hr = StgCreateDocfile(nullptr, kMake, 0, &memory);
    if (FAILED(hr)) {
        *error = "no storage in memory (" + Hex(hr) + ")";
        return false;
    }
    std::error_code ignored;
    // An error while checking for the file counts as no file, and the empty storage is returned.
    if (std::filesystem::exists(path, ignored)) {
        CComPtr<IStorage> file;
        hr = StgOpenStorage(Wide(path).c_str(), nullptr, kRead, nullptr, 0, &file);
        if (SUCCEEDED(hr))
            hr = CopyStorage(file, memory);
        if (FAILED(hr)) {
            *error = path + " is no workspace (" + Hex(hr) + ")";
            return false;
        }
    }
    *root = memory.Detach();
    return true;
}

bool SaveWorkspace(IStorage *root, const std::string &path, std::string *error)
{
    std::string beside = path + ".new";
    HRESULT hr = S_OK;
    {
        // The file's storage is released at the end of this block, before the rename, so the copy
        // is closed when it replaces path.
        CComPtr<IStorage> file;
        hr = StgCreateDocfile(Wide(beside).c_str(), kMake, 0, &file);
        if (SUCCEEDED(hr))
            hr = CopyStorage(root, file);
        if (SUCCEEDED(hr))
            hr = file->Commit(STGC_DEFAULT);
    }
    std::error_code renamed;
    if (SUCCEEDED(hr))
        std::filesystem::rename(beside, path, renamed);
    // renamed is set only when the rename has run, so the message gives the HRESULT for a failed
    // copy or commit and the rename's message otherwise.
    if (FAILED(hr) || renamed) {
        std::error_code ignored;
        std::filesystem::remove(beside, ignored);
        *error = "the workspace " + path + " cannot be written (" +
                 (FAILED(hr) ? Hex(hr) : renamed.message()) + ")";
        return false;
    }
    return true;
}

} // namespace QelHost
