/*
 * Binds one item of the host's configuration profile and keeps its state in step with the
 * profile's events. Attach finds the profile through the host object, resets the item when the
 * profile changes, moves the event connection and binds. Each read or write goes through
 * ReadyForValue, which binds if needed and loads the profile when the value is not yet valid. The
 * flags m_bound, m_valid and m_modified are shared by the event handlers and the value calls,
 * while m_handle is meaningful only for the profile that issued it.
 */
#include "cfgprofileclient.h"

#include "hostinterfaces.h"

namespace {

// Marks m_dwEventCookie as holding no connection; Attach and Detach unadvise only when the cookie
// differs from it.
constexpr DWORD kNotAdvised = 0xFEFEFEFE;

// What the holder of `object` gives as its profile when `object` offers the holder
// (E_NOINTERFACE when it gives nothing), else `object` itself.
HRESULT ProfileObjectOf(IUnknown *object, CComPtr<IUnknown> &profileObject)
{
    CComPtr<IQelHostHolder> holder;
    // An object without the holder interface, or with an empty answer, is used as the profile
    // itself.
    if (FAILED(object->QueryInterface(IID_IQelHostHolder, reinterpret_cast<void **>(&holder))) || holder == nullptr) {
        profileObject = object;
        return S_OK;
    }
    IUnknown *given = nullptr;
    if (FAILED(holder->GetProfile(&given)) || given == nullptr) {
        // On failure the holder may still have returned an object, and that reference is released
        // here so it is not leaked.
        if (given != nullptr)
            given->Release();
        return E_NOINTERFACE;
    }
    // Attach takes over the reference GetProfile returned without adding another.
    profileObject.Attach(given);
    return S_OK;
}

} // namespace

CQelCfgProfileClientImpl::CQelCfgProfileClientImpl(UINT sectionId, UINT entryId)
    : m_handle(0), m_bound(FALSE), m_valid(FALSE), m_modified(FALSE), m_configured(FALSE)
{
    // This must come before Init, because ParseKeySpec clears m_value and clearing an
    // uninitialised VARIANT is undefined.
    VariantInit(&m_value);
    Init(sectionId, entryId);
}

CQelCfgProfileClientImpl::~CQelCfgProfileClientImpl()
{
    // Detaching ends the event connection, so the profile cannot call into a destroyed client;
    // VariantClear then frees a BSTR default.
    Detach();
    VariantClear(&m_value);
}

void CQelCfgProfileClientImpl::Init(UINT sectionId, UINT entryId)
{
    // This switches MFC to this module's state, so LoadString reads this module's string table; a
    // missing string gives an empty text, which leaves the item unconfigured.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // A new key text drops any binding, since the old handle named a different item.
    OnProfileReset();
    m_section.LoadString(sectionId);
    CString keyText;
    keyText.LoadString(entryId);
    ParseKeySpec(keyText);
}

HRESULT CQelCfgProfileClientImpl::OnProfileBind()
{
    // An item that is already bound, or whose key text had no known type, is left as it is.
    if (m_bound || !m_configured)
        return S_OK;
    // Detached: there is nothing to bind to.
    if (m_profile == nullptr)
        return S_FALSE;
    // CComBSTR converts the ANSI texts to wide strings; a null m_str means the allocation failed.
    CComBSTR section(static_cast<LPCSTR>(m_section));
    CComBSTR entry(static_cast<LPCSTR>(m_entry));
    if (section.m_str == nullptr || entry.m_str == nullptr)
        return E_OUTOFMEMORY;
    LONG handle = 0;
    // m_value goes in as the default and comes back as the profile's value; the handle and bound
    // flag are set only when this succeeds.
    HRESULT hr = m_profile->OpenItem(section, entry, &m_value, &handle);
    if (FAILED(hr))
        return hr;
    m_handle = handle;
    m_bound = TRUE;
    return S_OK;
}

HRESULT CQelCfgProfileClientImpl::OnProfileValid()
{
    // "Valid" and "modified" events that arrive before the item is bound are ignored.
    if (m_bound)
        m_valid = TRUE;
    return S_OK;
}

HRESULT CQelCfgProfileClientImpl::OnProfileModified()
{
    if (m_bound)
        m_modified = TRUE;
    return S_OK;
}

HRESULT CQelCfgProfileClientImpl::OnProfileReset()
{
    // m_handle and m_value stay as they are; the next bind overwrites them.
    m_bound = FALSE;
    m_valid = FALSE;
    m_modified = FALSE;
    return S_OK;
}

HRESULT CQelCfgProfileClientImpl::Attach(IUnknown *hostObject)
{
    if (hostObject == nullptr)
        return E_POINTER;
    CComPtr<IUnknown> profileObject;
    HRESULT hr = ProfileObjectOf(hostObject, profileObject);
    // This returns before anything held changes, so a previously attached profile and its events
    // remain.
    if (FAILED(hr))
        return hr;
    CComPtr<IQelCfgProfile2> profile;
    hr = profileObject->QueryInterface(IID_IQelCfgProfile2, reinterpret_cast<void **>(&profile));
    // A profile object without IQelCfgProfile2 leaves the client fully detached.
    if (FAILED(hr) || profile == nullptr) {
        Detach();
        return FAILED(hr) ? hr : E_NOINTERFACE;
    }
    // A handle names an item only in the profile that gave it.
    if (profile != m_profile)
        OnProfileReset();
    m_profile = profile;

    if (m_dwEventCookie != kNotAdvised && m_eventSource != nullptr)
        DispEventUnadvise(m_eventSource);
    m_dwEventCookie = kNotAdvised;
    m_eventSource.Release();
    CComPtr<IUnknown> source;
    // The event source is whatever the profile object's holder gives, else the profile object
    // itself; when advising fails the client works without events.
    if (SUCCEEDED(ProfileObjectOf(profileObject, source)) && SUCCEEDED(DispEventAdvise(source)))
        m_eventSource = source;

    OnProfileBind();
    // hr is the answer to the IQelCfgProfile2 query; binding failures are not reported here.
    return hr;
}

HRESULT CQelCfgProfileClientImpl::Detach()
{
    if (m_dwEventCookie != kNotAdvised && m_eventSource != nullptr)
        DispEventUnadvise(m_eventSource);
    m_dwEventCookie = kNotAdvised;
    m_eventSource.Release();
    m_profile.Release();
    return S_OK;
}

bool CQelCfgProfileClientImpl::ReadyForValue()
{
    OnProfileBind();
    if (!m_bound || m_profile == nullptr)
        return false;
    if (!m_valid) {
        // The host fires "valid" while it loads; a host that does not has no value to
        // give yet.
        CComPtr<IQelCfgProfile2> profile = m_profile;
        if (FAILED(profile->Load()))
            return false;
    }
    // The load may not have fired "valid", and a reset during the load clears m_bound, so every
    // condition is checked again.
    return m_valid && m_bound && m_profile != nullptr;
}

void CQelCfgProfileClientImpl::GetValue(VARIANT *out)
{
    if (out == nullptr || !ReadyForValue())
        return;
    CComPtr<IQelCfgProfile2> profile = m_profile;
    VARIANT value;
    VariantInit(&value);
    // The value goes into a local first, so *out is untouched when the read fails.
    if (FAILED(profile->GetValue(m_handle, &value))) {
        VariantClear(&value);
        return;
    }
    // Clearing *out frees what it held; the shallow copy then hands ownership of value's contents
    // to the caller.
    VariantClear(out);
    *out = value;
}

HRESULT CQelCfgProfileClientImpl::PutValue(VARIANT *in)
{
    if (in == nullptr)
        return E_POINTER;
    if (!ReadyForValue())
        return E_FAIL;
    CComPtr<IQelCfgProfile2> profile = m_profile;
    // The profile's answer is returned as it is, including a refusal such as a type mismatch.
    return profile->PutValue(m_handle, in);
}

BOOL CQelCfgProfileClientImpl::GetBool()
{
    VARIANT value;
    VariantInit(&value);
    GetValue(&value);
    BOOL result = value.vt == VT_BOOL && value.boolVal != VARIANT_FALSE;
    VariantClear(&value);
    return result;
}

HRESULT CQelCfgProfileClientImpl::PutBool(BOOL value)
{
    VARIANT in;
    VariantInit(&in);
    in.vt = VT_BOOL;
    in.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return PutValue(&in);
}

const char *CQelCfgProfileClientImpl::GetString()
{
    VARIANT value;
    VariantInit(&value);
    GetValue(&value);
    const char *text = nullptr;
    if (value.vt == VT_BSTR) {
        // Assigning the BSTR converts it to ANSI in m_text, so the pointer outlives VariantClear
        // and stays valid until the next call.
        m_text = value.bstrVal;
        text = m_text;
    }
    VariantClear(&value);
    return text;
}
