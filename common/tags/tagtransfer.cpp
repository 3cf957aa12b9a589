/*
 * Builds and checks the SAFEARRAY pairs that carry tag records. The writer creates the arrays from
 * a kind's layout and entry count, and locks their data. It then fills each entry's slots and
 * either unlocks the arrays and hands them to transfer VARIANTs, or destroys them. The reader
 * checks a received pair against the layout, locks the data and copies out one entry at a time.
 * Both find an entry's slots at entry times the per-entry count in the flat data. The lock taken
 * at creation or open must be released before an array is destroyed or handed on.
 */
#include "tagtransfer.h"

HRESULT MakeTransferVariant(SAFEARRAY *array, VARIANT *variant)
{
    // The element type is read from the array itself, so the VARIANT's type always matches what
    // the array holds. Whatever the VARIANT held before is overwritten without being freed.
    VARTYPE element = VT_EMPTY;
    if (array == nullptr || variant == nullptr || FAILED(SafeArrayGetVartype(array, &element)))
        return E_INVALIDARG;
    variant->vt = static_cast<VARTYPE>(VT_ARRAY | VT_BYREF | element);
    variant->parray = array;
    return S_OK;
}

void FreeTransferVariant(VARIANT *variant)
{
    if (variant == nullptr)
        return;
    // Both bits must be set; a VARIANT with only one of them is treated as an ordinary VARIANT and
    // goes to VariantClear.
    if ((variant->vt & (VT_ARRAY | VT_BYREF)) == (VT_ARRAY | VT_BYREF))
        SafeArrayDestroy(variant->parray);
    else
        VariantClear(variant);
    // After this the VARIANT is VT_EMPTY, so freeing it a second time only clears an empty
    // VARIANT.
    VariantInit(variant);
}

namespace {

int Dimensions(TagTransferShape shape)
{
    // TransferEntries, TransferOneEntry and TransferNoArray all give 1; the writer never creates
    // an array for TransferNoArray.
    return shape == TransferRows || shape == TransferColumns ? 2 : 1;
}

// The bounds of an array of `count` entries; dimension 1 first, as SafeArrayCreate takes
// them.
void ShapeBounds(TagTransferShape shape, int perEntry, int count, SAFEARRAYBOUND bounds[2])
{
    // Example: SectionTag numbers are TransferRows with 4 per entry. For 3 entries the bounds are
    // {4, 0} then {3, 0}, so dimension 1 is the per-entry size, which is what the reader checks
    // first.
    ULONG entries = static_cast<ULONG>(count), each = static_cast<ULONG>(perEntry);
    switch (shape) {
    case TransferRows:
        bounds[0] = {each, 0};
        bounds[1] = {entries, 0};
        break;
    case TransferColumns:
        bounds[0] = {entries, 0};
        bounds[1] = {each, 0};
        break;
    // The entry count is not used here; the writer's constructor has already required it to be 1.
    case TransferOneEntry:
        bounds[0] = {each, 0};
        break;
    default:
        bounds[0] = {entries, 0};
        break;
    }
}

SAFEARRAY *CreateShaped(VARTYPE element, TagTransferShape shape, int perEntry, int count, void **data)
{
    SAFEARRAYBOUND bounds[2];
    ShapeBounds(shape, perEntry, count, bounds);
    SAFEARRAY *array = SafeArrayCreate(element, static_cast<UINT>(Dimensions(shape)), bounds);
    // The data stay locked until Finish or Discard release them. An array that cannot be locked is
    // destroyed, so the caller sees only a null array.
    if (array != nullptr && FAILED(SafeArrayAccessData(array, data))) {
        SafeArrayDestroy(array);
        array = nullptr;
    }
    return array;
}

// A new BSTR of the ANSI text; NULL when memory runs out. Code page 1252 gives one UTF-16
// unit per byte.
BSTR TextToBstr(const CString &text)
{
    int length = text.GetLength();
    // With a null source, SysAllocStringLen reserves length units plus a terminator without
    // filling them. An empty text gives an empty, non-null BSTR and skips the conversion.
    BSTR result = SysAllocStringLen(nullptr, static_cast<UINT>(length));
    // A conversion that yields a different number of units is treated like a failed allocation and
    // also gives NULL.
    if (result != nullptr && length > 0 && MultiByteToWideChar(CP_ACP, 0, text, length, result, length) != length) {
        SysFreeString(result);
        result = nullptr;
    }
    return result;
}

} // namespace

CTagTransferWriter::CTagTransferWriter(const TagTransferLayout &layout, int count) : m_layout(layout), m_count(count)
{
    // A kind of one entry has arrays sized for exactly one.
    bool oneEntry = layout.textShape == TransferOneEntry || layout.numberShape == TransferOneEntry;
    // A negative count, or any count other than 1 for a one-entry kind, creates no array; every
    // later Put ignores its entry and Finish fails.
    if (count < 0 || (oneEntry && count != 1)) {
        m_failed = true;
        return;
    }
    void *data = nullptr;
    if (layout.textShape != TransferNoArray) {
        // The same data pointer serves both calls; each result is stored in its member before the
        // next call overwrites it.
        m_texts = CreateShaped(VT_BSTR, layout.textShape, layout.texts, count, &data);
        m_textData = static_cast<BSTR *>(data);
    }
    if (layout.numberShape != TransferNoArray) {
        m_numbers = CreateShaped(VT_I4, layout.numberShape, layout.numbers, count, &data);
        m_numberData = static_cast<LONG *>(data);
    }
    // For a kind without texts, only the number array can cause a failure.
    m_failed = (layout.textShape != TransferNoArray && m_texts == nullptr) || m_numbers == nullptr;
}

CTagTransferWriter::~CTagTransferWriter()
{
    Discard();
}

void CTagTransferWriter::Discard()
{
    if (m_texts != nullptr) {
        // SafeArrayDestroy refuses a locked array, so the lock taken in CreateShaped is released
        // first.
        SafeArrayUnaccessData(m_texts);
        SafeArrayDestroy(m_texts);
        m_texts = nullptr;
    }
    if (m_numbers != nullptr) {
        SafeArrayUnaccessData(m_numbers);
        SafeArrayDestroy(m_numbers);
        m_numbers = nullptr;
    }
}

void CTagTransferWriter::Put(int entry, const TagTransferOut &values)
{
    // Out-of-range entries and any Put after a failure are ignored, so a failure shows only when
    // Finish is called.
    if (m_failed || entry < 0 || entry >= m_count)
        return;
    if (m_texts != nullptr) {
        // Example: a VariableTag has 3 texts per entry, so entry 2 starts at BSTR index 6.
        BSTR *slot = m_textData + static_cast<size_t>(entry) * m_layout.texts;
        for (int i = 0; i < m_layout.texts; ++i) {
            // The array owns its elements: destroying it frees what was made so far.
            slot[i] = TextToBstr(*values.texts[i]);
            // This stops before the entry's numbers are written; every later Put then returns at
            // once.
            if (slot[i] == nullptr) {
                m_failed = true;
                return;
            }
        }
    }
    // The numbers are written for every kind, including kinds whose m_texts is null.
    LONG *numbers = m_numberData + static_cast<size_t>(entry) * m_layout.numbers;
    for (int i = 0; i < m_layout.numbers; ++i)
        numbers[i] = values.numbers[i];
}

HRESULT CTagTransferWriter::Finish(VARIANT *names, VARIANT *values)
{
    // Both VARIANTs are emptied first, so every return leaves them in a known state. Whatever they
    // held before is overwritten, not freed.
    if (names != nullptr)
        VariantInit(names);
    if (values != nullptr)
        VariantInit(values);
    // names is required only when the kind made a text array.
    if (m_failed || values == nullptr || (m_texts != nullptr && names == nullptr)) {
        Discard();
        return m_failed ? E_OUTOFMEMORY : E_POINTER;
    }
    if (m_texts != nullptr) {
        // Unlocked before the hand-over, so the receiver can lock or destroy the array itself.
        SafeArrayUnaccessData(m_texts);
        MakeTransferVariant(m_texts, names);
        // Nulling the member gives ownership to the VARIANT; the destructor's Discard then finds
        // nothing left to destroy.
        m_texts = nullptr;
    }
    // m_numbers is not null here: a missing number array sets m_failed in the constructor, and
    // that case returned above.
    SafeArrayUnaccessData(m_numbers);
    MakeTransferVariant(m_numbers, values);
    m_numbers = nullptr;
    return S_OK;
}

CTagTransferReader::~CTagTransferReader()
{
    // The reader releases only the locks taken in OpenArray. Destroying the arrays is left to
    // whoever frees the VARIANTs.
    if (m_texts != nullptr)
        SafeArrayUnaccessData(m_texts);
    if (m_numbers != nullptr)
        SafeArrayUnaccessData(m_numbers);
}

HRESULT CTagTransferReader::OpenArray(const VARIANT &variant, VARTYPE element, TagTransferShape shape, int perEntry,
                                      SAFEARRAY **array, void **data, int *count)
{
    // The exact type is compared, so an array VARIANT without VT_BYREF, or with another element
    // type, is rejected.
    if (variant.vt != (VT_ARRAY | VT_BYREF | element))
        return DISP_E_TYPEMISMATCH;
    SAFEARRAY *candidate = variant.parray;
    if (candidate == nullptr)
        return E_INVALIDARG;
    VARTYPE held = VT_EMPTY;
    if (FAILED(SafeArrayGetVartype(candidate, &held)) || held != element)
        return DISP_E_TYPEMISMATCH;
    // The element size is checked as well, because Get steps through the data assuming BSTR-sized
    // or LONG-sized elements.
    size_t elementSize = element == VT_BSTR ? sizeof(BSTR) : sizeof(LONG);
    if (SafeArrayGetElemsize(candidate) != elementSize)
        return DISP_E_TYPEMISMATCH;

    UINT dims = static_cast<UINT>(Dimensions(shape));
    if (SafeArrayGetDim(candidate) != dims)
        return DISP_E_BADINDEX;
    LONG sizes[2] = {0, 0};
    for (UINT d = 0; d < dims; ++d) {
        LONG lower = 0, upper = 0;
        if (FAILED(SafeArrayGetLBound(candidate, d + 1, &lower)) || FAILED(SafeArrayGetUBound(candidate, d + 1, &upper)))
            return DISP_E_BADINDEX;
        // A 0-based dimension with upper bound -1 is empty, giving size 0. Any lower upper bound,
        // or a lower bound other than 0, is rejected.
        if (lower != 0 || upper < -1)
            return DISP_E_BADINDEX;
        sizes[d] = upper + 1;
    }
    switch (shape) {
    // Example: SectionTag numbers arrive sized {4, n}. sizes[0] must equal 4, and n, from
    // sizes[1], becomes the count.
    case TransferRows:
        if (sizes[0] != perEntry)
            return DISP_E_BADINDEX;
        *count = sizes[1];
        break;
    case TransferColumns:
        if (sizes[1] != perEntry)
            return DISP_E_BADINDEX;
        *count = sizes[0];
        break;
    case TransferOneEntry:
        if (sizes[0] != perEntry)
            return DISP_E_BADINDEX;
        *count = 1;
        break;
    // For TransferEntries each element is one entry, so no per-entry size is checked.
    default:
        *count = sizes[0];
        break;
    }
    // The lock is taken only after every check passes, and *array is set only on success. So the
    // destructor unlocks only arrays this reader actually locked.
    if (FAILED(SafeArrayAccessData(candidate, data)))
        return E_INVALIDARG;
    *array = candidate;
    return S_OK;
}

HRESULT CTagTransferReader::Open(const TagTransferLayout &layout, const VARIANT *names, const VARIANT &values)
{
    // The layout is stored first because Get uses its per-entry counts as strides.
    m_layout = layout;
    int textCount = 0, numberCount = 0;
    void *data = nullptr;
    if (layout.textShape != TransferNoArray) {
        if (names == nullptr)
            return E_INVALIDARG;
        HRESULT hr = OpenArray(*names, VT_BSTR, layout.textShape, layout.texts, &m_texts, &data, &textCount);
        if (FAILED(hr))
            return hr;
        m_textData = static_cast<const BSTR *>(data);
    }
    // For a kind without texts, textCount stays 0 and the comparison below is skipped.
    HRESULT hr = OpenArray(values, VT_I4, layout.numberShape, layout.numbers, &m_numbers, &data, &numberCount);
    if (FAILED(hr))
        return hr;
    m_numberData = static_cast<const LONG *>(data);
    // Each side's count is read from its own array, so a short array cannot make the
    // other one be read past its end.
    if (m_texts != nullptr && textCount != numberCount)
        return DISP_E_BADINDEX;
    // m_count is set only after both arrays agree. After a failed Open it stays 0, so Get copies
    // nothing.
    m_count = numberCount;
    return S_OK;
}

void CTagTransferReader::Get(int entry, TagTransferIn &values) const
{
    // An entry outside the range leaves values as it was.
    if (entry < 0 || entry >= m_count)
        return;
    if (m_textData != nullptr) {
        const BSTR *slot = m_textData + static_cast<size_t>(entry) * m_layout.texts;
        for (int i = 0; i < m_layout.texts; ++i)
            values.texts[i] = slot[i];
    }
    const LONG *numbers = m_numberData + static_cast<size_t>(entry) * m_layout.numbers;
    for (int i = 0; i < m_layout.numbers; ++i)
        values.numbers[i] = numbers[i];
}

HRESULT PackTagRecords(const LocationTag &location, VARIANT *names, VARIANT *values)
{
    // A count of 1 meets the one-entry requirement in the writer's constructor.
    CTagTransferWriter writer(TagTransfer<LocationTag>::layout, 1);
    TagTransferOut entry{};
    TagTransfer<LocationTag>::Write(location, entry);
    writer.Put(0, entry);
    return writer.Finish(names, values);
}

HRESULT UnpackTagRecords(const VARIANT &names, const VARIANT &values, LocationTag &location)
{
    // The record is reset before Open, so every early return leaves a new, empty LocationTag.
    location = LocationTag();
    CTagTransferReader reader;
    HRESULT hr = reader.Open(TagTransfer<LocationTag>::layout, &names, values);
    if (FAILED(hr))
        return hr;
    TagTransferIn entry{};
    // After a successful Open of this one-entry kind the count is 1, so entry 0 is always read.
    reader.Get(0, entry);
    TagTransfer<LocationTag>::Read(location, entry);
    return S_OK;
}
