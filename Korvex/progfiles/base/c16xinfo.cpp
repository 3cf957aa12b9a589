/*
 * Answers the program-information queries of the two C16x info classes from their public fields,
 * through two helpers that check the out-pointers first and then whether the value was given. A
 * null out-pointer gives E_POINTER before anything else, and a value that is not given gives
 * E_FAIL with the outputs left as they were. The Tasking and GNU classes differ in which sections
 * count as present and in the interface identifier they report.
 */
#include "c16xinfo.h"

namespace {

// The value the fields start at, read as "not given".
constexpr ULONG kNone = 0xFFFFFFFF;

HRESULT GetValue(ULONG value, ULONG *pnValue)
{
    if (pnValue == nullptr)
        return E_POINTER;
    // No separate flag is kept: 0xFFFFFFFF itself means "not given", so it can never be answered
    // as a real value.
    if (value == kNone)
        return E_FAIL;
    *pnValue = value;
    return S_OK;
}

HRESULT GetRange(ULONG start, ULONG length, BOOL given, ULONG *pnStart, ULONG *pnLength)
{
    if (pnStart == nullptr || pnLength == nullptr)
        return E_POINTER;
    // The caller decides what counts as present, so start and length are written only when `given`
    // holds.
    if (!given)
        return E_FAIL;
    *pnStart = start;
    *pnLength = length;
    return S_OK;
}

} // namespace

STDMETHODIMP CC16xInfo::GetPxrosValue1(ULONG *pnValue)
{
    return GetValue(m_nPxrosValue1, pnValue);
}

STDMETHODIMP CC16xInfo::GetPxrosValue2(ULONG *pnValue)
{
    return GetValue(m_nPxrosValue2, pnValue);
}

STDMETHODIMP CC16xInfo::GetPxrosValue3(ULONG *pnValue)
{
    return GetValue(m_nPxrosValue3, pnValue);
}

STDMETHODIMP CTaskingC16xInfo::GetInfoTypeGuid(GUID *pType)
{
    if (pType == nullptr)
        return E_POINTER;
    *pType = IID_ITaskingC16xInfo;
    return S_OK;
}

STDMETHODIMP CTaskingC16xInfo::GetICallSection(ULONG *pnStart, ULONG *pnLength)
{
    // For Tasking an empty section counts as none: start 0x200 with length 0 answers E_FAIL.
    return GetRange(m_nICallStart, m_nICallLength, m_nICallStart != kNone && m_nICallLength != 0, pnStart,
                    pnLength);
}

STDMETHODIMP CTaskingC16xInfo::GetIRetSection(ULONG *pnStart, ULONG *pnLength)
{
    return GetRange(m_nIRetStart, m_nIRetLength, m_nIRetStart != kNone && m_nIRetLength != 0, pnStart,
                    pnLength);
}

STDMETHODIMP CGNUC16xInfo::GetInfoTypeGuid(GUID *pType)
{
    if (pType == nullptr)
        return E_POINTER;
    *pType = IID_IGNUC16xInfo;
    return S_OK;
}

STDMETHODIMP CGNUC16xInfo::GetICallSection(ULONG *pnStart, ULONG *pnLength)
{
    // For GNU only the start decides: start 0x200 with length 0 answers S_OK and a length of 0.
    return GetRange(m_nICallStart, m_nICallLength, m_nICallStart != kNone, pnStart, pnLength);
}

STDMETHODIMP CGNUC16xInfo::GetIRetSection(ULONG *pnStart, ULONG *pnLength)
{
    return GetRange(m_nIRetStart, m_nIRetLength, m_nIRetStart != kNone, pnStart, pnLength);
}

STDMETHODIMP CGNUC16xInfo::GetGnuValues(ULONG *pnValue1, ULONG *pnValue2)
{
    // These two have no "not given" value; they keep their default of 0 until set.
    if (pnValue1 == nullptr || pnValue2 == nullptr)
        return E_POINTER;
    *pnValue1 = m_nGnuValue1;
    *pnValue2 = m_nGnuValue2;
    return S_OK;
}
