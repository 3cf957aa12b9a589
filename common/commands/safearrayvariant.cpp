/*
 * Wraps a VARIANT that holds a one-dimensional SAFEARRAY, so that command arguments can move
 * between a CVariantArray and one array value. Resize, GetCount and AccessData all go through
 * IsValid, so a wrong type or dimension reads as an empty array. FromArray and ToArray lock the
 * data, copy between the entries and the list's elements, and unlock. The count of open locks lets
 * the destructor and Forget undo any that are still held before the array is destroyed or dropped.
 */
#include "safearrayvariant.h"

#include "variantarray.h"

CSafeArrayVariant::CSafeArrayVariant(VARTYPE elementType, int count) : m_elementType(elementType), m_borrowed(FALSE)
{
    VariantInit(&m_variant);
    // The type is set even before an array exists, so that IsValid and Resize later see the
    // element type; GetArray gives NULL while parray is NULL.
    m_variant.vt = static_cast<VARTYPE>(VT_ARRAY | elementType);
    m_variant.parray = nullptr;
    if (count > 0)
        Resize(count);
}

CSafeArrayVariant::CSafeArrayVariant(VARIANT *v, BOOL borrow) : m_elementType(VT_VARIANT), m_borrowed(borrow)
{
    VariantInit(&m_variant);
    // A non-array or by-reference value leaves the wrapper VT_EMPTY. An array whose elements are
    // not VARIANTs fails IsValid, since m_elementType is VT_VARIANT here.
    if (!v || !(v->vt & VT_ARRAY) || (v->vt & VT_BYREF))
        return;
    m_variant = *v;
    if (!borrow) {
        v->vt = 0;
        v->parray = nullptr;
    }
}

CSafeArrayVariant::~CSafeArrayVariant()
{
    // SafeArrayDestroy refuses a locked array, so every open access is undone first.
    while (m_accesses > 0)
        UnaccessData();
    if (!m_borrowed && GetArray()) {
        if (IsValid() && m_elementType == VT_VARIANT) {
            // SafeArrayDestroy clears each VARIANT element; emptying them first keeps it from
            // freeing values that the argument list still owns.
            if (auto *entries = static_cast<VARIANT *>(AccessData())) {
                for (int i = 0, count = GetCount(); i < count; ++i)
                    VariantInit(&entries[i]);
                UnaccessData();
            }
        }
        SafeArrayDestroy(GetArray());
    }
}

BOOL CSafeArrayVariant::IsValid() const
{
    SAFEARRAY *array = GetArray();
    return m_variant.vt == (VT_ARRAY | m_elementType) && array && SafeArrayGetDim(array) == 1;
}

int CSafeArrayVariant::GetCount() const
{
    if (!IsValid())
        return 0;
    LONG lower = 0;
    LONG upper = -1;
    SafeArrayGetLBound(GetArray(), 1, &lower);
    SafeArrayGetUBound(GetArray(), 1, &upper);
    // Computed in 64 bits so that extreme bounds cannot overflow: bounds 0..4 give 5, and bound
    // queries that fail leave 0 and -1, which give 0.
    return static_cast<int>(static_cast<LONGLONG>(upper) - lower + 1);
}

BOOL CSafeArrayVariant::Resize(int count)
{
    if (count < 0)
        return FALSE;
    SAFEARRAYBOUND bound = {static_cast<ULONG>(count), 0};
    SAFEARRAY *array = GetArray();
    if (array) {
        if (!IsValid())
            return FALSE;
        LONG lower = 0;
        SafeArrayGetLBound(array, 1, &lower);
        if (count == GetCount() && lower == 0)
            return TRUE;
        return SUCCEEDED(SafeArrayRedim(array, &bound));
    }
    array = SafeArrayCreate(m_elementType, 1, &bound);
    if (!array)
        return FALSE;
    m_variant.vt = static_cast<VARTYPE>(VT_ARRAY | m_elementType);
    m_variant.parray = array;
    return TRUE;
}

void *CSafeArrayVariant::AccessData()
{
    void *data = nullptr;
    if (!IsValid() || FAILED(SafeArrayAccessData(GetArray(), &data)))
        return nullptr;
    ++m_accesses;
    return data;
}

void CSafeArrayVariant::UnaccessData()
{
    if (m_accesses == 0)
        return;
    SafeArrayUnaccessData(GetArray());
    --m_accesses;
}

BOOL CSafeArrayVariant::FromArray(const CVariantArray &args)
{
    if (m_elementType != VT_VARIANT || !Resize(args.GetSize()))
        return FALSE;
    if (args.GetSize() == 0)
        return TRUE;
    auto *entries = static_cast<VARIANT *>(AccessData());
    if (!entries)
        return FALSE;
    for (int i = 0; i < args.GetSize(); ++i)
        entries[i] = args.GetAt(i).GetValue();
    UnaccessData();
    return TRUE;
}

int CSafeArrayVariant::ToArray(CVariantArray &args)
{
    int count = m_elementType == VT_VARIANT ? GetCount() : 0;
    args.SetSize(count);
    if (count == 0)
        return 0;
    auto *entries = static_cast<VARIANT *>(AccessData());
    if (!entries) {
        args.SetSize(0);
        return 0;
    }
    // SetValue may throw CMemoryException, so the lock is released before the exception goes on.
    try {
        for (int i = 0; i < count; ++i)
            args[i].SetValue(entries[i]);
    } catch (...) {
        UnaccessData();
        throw;
    }
    UnaccessData();
    return count;
}

void CSafeArrayVariant::Forget()
{
    while (m_accesses > 0)
        UnaccessData();
    VariantInit(&m_variant);
}
