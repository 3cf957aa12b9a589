/*
 * Serves the host's storage handler class. A class factory registered in the process makes handler
 * objects, and a handler wraps a given storage in an elements object. An enum object keeps a
 * snapshot of a storage's element names. Element walks share ForEachElement, which reads one
 * STATSTG at a time and frees its name after the visit, so a visitor must copy any name it keeps.
 */
#include "hoststoragehandler.h"

namespace QelHost {

namespace {

// Calls `visit` with each element's STATSTG; the storage's error when it cannot be
// enumerated.
template <typename Visit>
HRESULT ForEachElement(IStorage *storage, Visit visit)
{
    if (storage == nullptr)
        return E_UNEXPECTED;
    CComPtr<IEnumSTATSTG> elements;
    HRESULT hr = storage->EnumElements(0, nullptr, 0, &elements);
    if (FAILED(hr))
        return hr;
    STATSTG element;
    while (elements->Next(1, &element, nullptr) == S_OK) {
        visit(element);
        CoTaskMemFree(element.pwcsName);
    }
    return S_OK;
}

class CHostStorageHandlerFactory : public CComObjectRootEx<CComMultiThreadModel>, public IClassFactory {
public:
    BEGIN_COM_MAP(CHostStorageHandlerFactory)
        COM_INTERFACE_ENTRY(IClassFactory)
    END_COM_MAP()

    STDMETHODIMP CreateInstance(IUnknown *pUnkOuter, REFIID riid, void **ppvObject) override
    {
        if (ppvObject == nullptr)
            return E_POINTER;
        *ppvObject = nullptr;
        if (pUnkOuter != nullptr)
            return CLASS_E_NOAGGREGATION;
        CComObject<CHostStorageHandler> *handler = nullptr;
        HRESULT hr = CComObject<CHostStorageHandler>::CreateInstance(&handler);
        if (FAILED(hr))
            return hr;
        // CComObject::CreateInstance gives an object with no references. This AddRef and the
        // Release below mean a failed QueryInterface destroys the object, while a successful one
        // leaves the caller's reference as the only one.
        handler->AddRef();
        hr = handler->QueryInterface(riid, ppvObject);
        handler->Release();
        return hr;
    }
    // Nothing to keep loaded: the class lives in the host itself.
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

} // namespace

STDMETHODIMP CHostStorageElements::GetCount(LONG *pCount)
{
    if (pCount == nullptr)
        return E_POINTER;
    LONG count = 0;
    // The count is taken afresh on each call by walking the storage, so it follows changes made to
    // the storage.
    HRESULT hr = ForEachElement(m_storage, [&count](const STATSTG &) { ++count; });
    if (SUCCEEDED(hr))
        *pCount = count;
    return hr;
}

STDMETHODIMP CHostStorageElements::GetName(BSTR *pbstrName)
{
    if (pbstrName == nullptr)
        return E_POINTER;
    *pbstrName = nullptr;
    if (m_storage == nullptr)
        return E_UNEXPECTED;
    STATSTG stat;
    // STATFLAG_DEFAULT returns a name allocated for the caller; it is freed below once copied into
    // the BSTR. A storage without a name gives an empty BSTR.
    HRESULT hr = m_storage->Stat(&stat, STATFLAG_DEFAULT);
    if (FAILED(hr))
        return hr;
    *pbstrName = SysAllocString(stat.pwcsName != nullptr ? stat.pwcsName : u"");
    CoTaskMemFree(stat.pwcsName);
    return *pbstrName != nullptr ? S_OK : E_OUTOFMEMORY;
}

// The two LONG arguments are not used.
STDMETHODIMP CHostStorageHandler::GetStorageElements(IStorage *storage, LONG, LONG, IQelStorageElements **ppElements)
{
    if (ppElements == nullptr)
        return E_POINTER;
    *ppElements = nullptr;
    if (storage == nullptr)
        return E_INVALIDARG;
    CComObject<CHostStorageElements> *elements = nullptr;
    HRESULT hr = CComObject<CHostStorageElements>::CreateInstance(&elements);
    if (FAILED(hr))
        return hr;
    elements->SetStorage(storage);
    // The caller receives the only reference.
    elements->AddRef();
    *ppElements = elements;
    return S_OK;
}

HRESULT CHostStorageEnum::TakeNames(IStorage *storage)
{
    // Names from a previous call are dropped, so positions refer to the storage of the latest
    // call.
    m_names.clear();
    return ForEachElement(storage, [this](const STATSTG &element) { m_names.emplace_back(element.pwcsName); });
}

STDMETHODIMP CHostStorageEnum::GetName(LONG position, BSTR *pbstrName)
{
    if (pbstrName == nullptr)
        return E_POINTER;
    *pbstrName = nullptr;
    if (position < 0 || static_cast<size_t>(position) >= m_names.size())
        return S_FALSE;
    return m_names[static_cast<size_t>(position)].CopyTo(pbstrName);
}

HRESULT RegisterStorageHandlerClass(DWORD *pCookie)
{
    if (pCookie == nullptr)
        return E_POINTER;
    *pCookie = 0;
    CComObject<CHostStorageHandlerFactory> *factory = nullptr;
    HRESULT hr = CComObject<CHostStorageHandlerFactory>::CreateInstance(&factory);
    if (FAILED(hr))
        return hr;
    factory->AddRef();
    DWORD cookie = 0;
    // With REGCLS_MULTIPLEUSE, this one factory serves every creation in the process; the class
    // table takes its own reference.
    hr = CoRegisterClassObject(CLSID_QelHostStorageHandler, static_cast<IClassFactory *>(factory),
                               CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    factory->Release(); // the class table holds it now
    if (FAILED(hr))
        return hr;
    hr = QelSetClassObjectProgID(cookie, u"QEL.QELStorageHandler");
    if (FAILED(hr)) {
        // Undoes the registration so a failed call leaves the class unregistered; the cookie is
        // handed out only after both steps succeed.
        CoRevokeClassObject(cookie);
        return hr;
    }
    *pCookie = cookie;
    return S_OK;
}

} // namespace QelHost
