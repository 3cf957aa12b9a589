/*
 * Wraps one IStorage with a counted reference and turns each operation into a 0 or -1 result or a
 * caller's default. Element names go through CStgName; each typed value is written by making a
 * fresh stream of the key's name and read by opening it and asking for exactly the value's bytes,
 * the stream wrapper being deleted before the call returns. OpenFile and CreateFile swap the held
 * storage through Replace, which records their result.
 */
#include "storagewrapper.h"

#include "stgtext.h"

#include <memory>

IMPLEMENT_DYNAMIC(CStorage, CObject)

namespace {

// Elements inside a compound file are opened with STGM_SHARE_EXCLUSIVE; kCreate adds STGM_CREATE
// so an existing element or file of that name is replaced.
constexpr DWORD kOpenReadWrite = STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
constexpr DWORD kCreate = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;

} // namespace

CStorage::CStorage(IStorage *storage) : m_pStorage(storage), m_hr(S_OK)
{
    if (m_pStorage != nullptr)
        m_pStorage->AddRef();
}

CStorage::~CStorage()
{
    if (m_pStorage != nullptr)
        m_pStorage->Release();
}

int CStorage::Replace(IStorage *storage, HRESULT hr)
{
    // Recorded even on failure, for GetLastResult.
    m_hr = hr;
    if (FAILED(hr) || storage == nullptr)
        return -1;
    if (m_pStorage != nullptr)
        m_pStorage->Release();
    // Takes over the reference the Stg call returned without adding another.
    m_pStorage = storage;
    return 0;
}

int CStorage::OpenFile(LPCSTR name)
{
    IStorage *storage = nullptr;
    HRESULT hr = StgOpenStorage(CStgName(name), nullptr, kOpenReadWrite, nullptr, 0, &storage);
    return Replace(storage, hr);
}

int CStorage::CreateFile(LPCSTR name)
{
    IStorage *storage = nullptr;
    HRESULT hr = StgCreateDocfile(CStgName(name), kCreate, 0, &storage);
    return Replace(storage, hr);
}

int CStorage::GetName(CString &name)
{
    if (m_pStorage == nullptr)
        return -1;
    STATSTG stat;
    // STATFLAG_DEFAULT makes Stat allocate the name, freed below after the copy.
    if (FAILED(m_pStorage->Stat(&stat, STATFLAG_DEFAULT)))
        return -1;
    name = stat.pwcsName;
    CoTaskMemFree(stat.pwcsName);
    return 0;
}

CStream *CStorage::OpenStream(LPCSTR name)
{
    if (m_pStorage == nullptr)
        return nullptr;
    IStream *stream = nullptr;
    if (FAILED(m_pStorage->OpenStream(CStgName(name), nullptr, kOpenReadWrite, 0, &stream)))
        return nullptr;
    // The caller owns the new wrapper; ReadString and the typed reads hold it in a unique_ptr.
    CStream *wrapper = new CStream(stream);
    stream->Release();
    return wrapper;
}

CStream *CStorage::CreateStream(LPCSTR name)
{
    if (m_pStorage == nullptr)
        return nullptr;
    IStream *stream = nullptr;
    if (FAILED(m_pStorage->CreateStream(CStgName(name), kCreate, 0, 0, &stream)))
        return nullptr;
    CStream *wrapper = new CStream(stream);
    stream->Release();
    return wrapper;
}

int CStorage::DestroyElement(LPCSTR name)
{
    if (m_pStorage == nullptr)
        return -1;
    return SUCCEEDED(m_pStorage->DestroyElement(CStgName(name))) ? 0 : -1;
}

int CStorage::RenameElement(LPCSTR oldName, LPCSTR newName)
{
    if (m_pStorage == nullptr)
        return -1;
    return SUCCEEDED(m_pStorage->RenameElement(CStgName(oldName), CStgName(newName))) ? 0 : -1;
}

int CStorage::ReadString(LPCSTR key, LPCSTR defaultText, CString &out, int size)
{
    if (m_pStorage == nullptr)
        return -1;
    std::unique_ptr<CStream> stream(OpenStream(key));
    if (stream == nullptr) {
        // A missing stream sets the default and returns -1; an existing one leaves the default and
        // the result to CStream::ReadString.
        out = defaultText;
        return -1;
    }
    return stream->ReadString(defaultText, out, size);
}

int CStorage::WriteString(LPCSTR key, LPCSTR text)
{
    std::unique_ptr<CStream> stream(CreateStream(key));
    return stream != nullptr ? stream->WriteString(text) : -1;
}

template <class T>
T CStorage::ReadValue(LPCSTR key, T defaultValue)
{
    std::unique_ptr<CStream> stream(OpenStream(key));
    // Zero-initialized; no storage check is needed here, as OpenStream already gives NULL without
    // one.
    T value{};
    if (stream == nullptr || stream->Read(&value, sizeof value) != 0)
        return defaultValue;
    return value;
}

int CStorage::WriteBytes(LPCSTR key, const void *bytes, ULONG size)
{
    std::unique_ptr<CStream> stream(CreateStream(key));
    return stream != nullptr ? stream->Write(bytes, size) : -1;
}

LONG CStorage::ReadLong(LPCSTR key, LONG defaultValue)
{
    return ReadValue(key, defaultValue);
}

int CStorage::WriteLong(LPCSTR key, LONG value)
{
    // The bytes go in memory order, little-endian here, as the tests show for 0x01020304.
    return WriteBytes(key, &value, sizeof value);
}

DWORD CStorage::ReadDWORD(LPCSTR key, DWORD defaultValue)
{
    return ReadValue(key, defaultValue);
}

int CStorage::WriteDWORD(LPCSTR key, DWORD value)
{
    return WriteBytes(key, &value, sizeof value);
}

int CStorage::ReadInt(LPCSTR key, int defaultValue)
{
    return ReadValue(key, defaultValue);
}

int CStorage::WriteInt(LPCSTR key, int value)
{
    return WriteBytes(key, &value, sizeof value);
}

UINT CStorage::ReadUInt(LPCSTR key, UINT defaultValue)
{
    return ReadValue(key, defaultValue);
}

int CStorage::WriteUInt(LPCSTR key, UINT value)
{
    return WriteBytes(key, &value, sizeof value);
}

double CStorage::ReadDouble(LPCSTR key, double defaultValue)
{
    return ReadValue(key, defaultValue);
}

int CStorage::WriteDouble(LPCSTR key, double value)
{
    return WriteBytes(key, &value, sizeof value);
}

char CStorage::ReadChar(LPCSTR key, char defaultValue)
{
    return ReadValue(key, defaultValue);
}

int CStorage::WriteChar(LPCSTR key, char value)
{
    return WriteBytes(key, &value, sizeof value);
}

short CStorage::ReadShort(LPCSTR key, short defaultValue)
{
    return ReadValue(key, defaultValue);
}

int CStorage::WriteShort(LPCSTR key, short value)
{
    return WriteBytes(key, &value, sizeof value);
}

BOOL CStorage::ReadBinary(LPCSTR key, void *buffer, ULONG size)
{
    if (buffer == nullptr)
        return FALSE;
    std::unique_ptr<CStream> stream(OpenStream(key));
    // A result of 0 from CStream::Read stands for exactly `size` bytes; a shorter stream gives
    // FALSE.
    return stream != nullptr && stream->Read(buffer, size) == 0;
}

int CStorage::WriteBinary(LPCSTR key, const void *buffer, ULONG size)
{
    if (buffer == nullptr)
        return -1;
    return WriteBytes(key, buffer, size);
}
