/*
 * Maps profile sections and entries onto a held root storage: Section resolves a section name to
 * the root or a sub-storage, and each read or write then opens the entry's stream inside it.
 * WriteEntry and DeleteEntry open sections with create, so they make what is missing; reads open
 * without it and fall back to the caller's default.
 */
#include "stgprofile.h"

#include "stgtext.h"
#include "win32extstream.h"

#include <cstring>

namespace Profile {

CStgProfile::CStgProfile(IStorage *storage)
{
    if (storage != nullptr)
        m_root.Attach(storage);
}

CStgProfile::~CStgProfile() = default;

BOOL CStgProfile::IsOpen()
{
    return m_root.GetStorage() != nullptr;
}

IStorage *CStgProfile::Section(LPCSTR name, BOOL create, Win32Ext::CStorage &section)
{
    if (name == nullptr || name[0] == 0)
        return m_root.GetStorage();
    // `create` picks OpenOrCreate for writes and Open, with FALSE as its third argument, for
    // reads; a failed open gives NULL, which every caller checks.
    BOOL opened = create ? section.OpenOrCreate(name, m_root.GetStorage())
                         : section.Open(name, m_root.GetStorage(), FALSE);
    return opened ? section.GetStorage() : nullptr;
}

BOOL CStgProfile::DeleteSection(LPCSTR section)
{
    return IsOpen() && m_root.DestroyElement(section);
}

BOOL CStgProfile::DeleteEntry(LPCSTR section, LPCSTR entry)
{
    if (!IsOpen())
        return FALSE;
    Win32Ext::CStorage sectionStorage;
    // Passing TRUE makes a missing section before the entry is destroyed, so the call can return
    // FALSE yet leave a new empty sub-storage behind.
    IStorage *storage = Section(section, TRUE, sectionStorage);
    return storage != nullptr && SUCCEEDED(storage->DestroyElement(CStgName(entry)));
}

template <class Write>
BOOL CStgProfile::WriteEntry(LPCSTR section, LPCSTR entry, Write write)
{
    if (!IsOpen())
        return FALSE;
    Win32Ext::CStorage sectionStorage;
    IStorage *storage = Section(section, TRUE, sectionStorage);
    Win32Ext::CStream stream;
    // The chain stops at the first failure, so `write` runs only on a stream opened or made inside
    // a section that was found or made.
    return storage != nullptr && stream.OpenOrCreate(entry, storage) && write(stream);
}

BOOL CStgProfile::WriteDWORD(LPCSTR section, LPCSTR entry, DWORD value, int)
{
    return WriteEntry(section, entry, [value](Win32Ext::CStream &stream) { return stream.WriteDWORD(value); });
}

BOOL CStgProfile::WriteString(LPCSTR section, LPCSTR entry, LPCSTR text)
{
    return WriteEntry(section, entry, [text](Win32Ext::CStream &stream) { return stream.WriteString(text); });
}

BOOL CStgProfile::WriteBinary(LPCSTR section, LPCSTR entry, const void *data, int size)
{
    // Rejected before the cast, where -1 would become a ULONG of 4294967295.
    if (size < 0)
        return FALSE;
    return WriteEntry(section, entry, [data, size](Win32Ext::CStream &stream) {
        return stream.Write(data, static_cast<ULONG>(size));
    });
}

BOOL CStgProfile::GetDWORD(LPCSTR section, LPCSTR entry, DWORD defaultValue, DWORD *out)
{
    if (!IsOpen() || out == nullptr)
        return FALSE;
    Win32Ext::CStorage sectionStorage;
    IStorage *storage = Section(section, FALSE, sectionStorage);
    Win32Ext::CStream stream;
    // A stream shorter than four bytes fails ReadDWORD, so, like a missing section or entry, it
    // yields the default.
    if (storage == nullptr || !stream.Open(entry, storage, FALSE) || !stream.ReadDWORD(out))
        *out = defaultValue;
    return TRUE;
}

BOOL CStgProfile::GetString(LPCSTR section, LPCSTR entry, LPCSTR defaultText, char *buffer, int size)
{
    if (!IsOpen() || buffer == nullptr || size < 1)
        return FALSE;
    Win32Ext::CStorage sectionStorage;
    IStorage *storage = Section(section, FALSE, sectionStorage);
    Win32Ext::CStream stream;
    if (storage == nullptr || !stream.Open(entry, storage, FALSE) || !stream.ReadString(buffer, size)) {
        // The platform's copy left the buffer unterminated when the default filled it.
        strncpy(buffer, defaultText != nullptr ? defaultText : "", static_cast<size_t>(size) - 1);
        // Example: `size` 4 with default "longer than the buffer" copies "lon" into bytes 0 to 2
        // and puts the zero at byte 3; nothing past byte 3 is written.
        buffer[size - 1] = 0;
    }
    return TRUE;
}

BOOL CStgProfile::GetBinary(LPCSTR, LPCSTR, void *, int)
{
    return FALSE;
}

BOOL CStgProfile::AttachUnknown(IUnknown *object)
{
    if (object == nullptr)
        return FALSE;
    IStorage *storage = nullptr;
    // QueryInterface adds a reference to `storage`; it goes to Adopt rather than Attach, which
    // keeps a reference of its own.
    if (FAILED(object->QueryInterface(IID_IStorage, reinterpret_cast<void **>(&storage))) || storage == nullptr)
        return FALSE;
    return m_root.Adopt(storage);
}

BOOL CStgProfile::Open(LPCSTR name, BOOL create, IStorage *parent)
{
    return create ? m_root.OpenOrCreate(name, parent) : m_root.Open(name, parent, FALSE);
}

BOOL CStgProfile::Attach(IStorage *storage)
{
    return m_root.Attach(storage);
}

void CStgProfile::Release()
{
    m_root.Release();
}

BOOL CStgProfile::Commit()
{
    return m_root.Commit();
}

IStorage *CStgProfile::Detach()
{
    return m_root.Detach();
}

} // namespace Profile
