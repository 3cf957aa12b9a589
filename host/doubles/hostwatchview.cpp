/*
 * Implements the watch view double's IQelWatch. Every method appends its name and id argument to
 * the call record and answers as an empty watch window would: Watches gives S_FALSE, and the
 * adding methods give an id of 0. The COM map routes IQelWatch queries to QueryWatch, which
 * answers either the failure a test has set or the view itself. WatchViewFactory hands these views
 * to the frame.
 */
#include "hostwatchview.h"

namespace QelHost {

HRESULT CHostWatchView::QueryWatch(void *self, REFIID, void **ppv)
{
    auto *view = static_cast<CHostWatchView *>(self);
    if (FAILED(view->m_queryResult))
        return view->m_queryResult;
    // The conversion picks the IQelWatch base of this multiply derived view, and the AddRef is the
    // reference a successful query owes its caller.
    IQelWatch *watch = view;
    watch->AddRef();
    *ppv = watch;
    return S_OK;
}

STDMETHODIMP CHostWatchView::Watches(VARIANT *, VARIANT *)
{
    m_calls.push_back({"Watches", 0});
    return S_FALSE;
}

STDMETHODIMP CHostWatchView::AddWatch(BSTR, LONG *pId)
{
    // The call is recorded before the argument check, so a call with a null pId still appears in
    // the record.
    m_calls.push_back({"AddWatch", 0});
    if (pId == nullptr)
        return E_INVALIDARG;
    *pId = 0;
    return S_OK;
}

STDMETHODIMP CHostWatchView::NewOrder(VARIANT)
{
    m_calls.push_back({"NewOrder", 0});
    return S_OK;
}

STDMETHODIMP CHostWatchView::DeleteWatch(LONG nId)
{
    m_calls.push_back({"DeleteWatch", nId});
    return S_OK;
}

STDMETHODIMP CHostWatchView::ChangeWatch(BSTR, LONG nId)
{
    m_calls.push_back({"ChangeWatch", nId});
    return S_OK;
}

STDMETHODIMP CHostWatchView::AddWatchSymbol(LONG nId, LONG *pId)
{
    m_calls.push_back({"AddWatchSymbol", nId});
    if (pId == nullptr)
        return E_INVALIDARG;
    *pId = 0;
    return S_OK;
}

STDMETHODIMP CHostWatchView::VarEdChanged()
{
    m_calls.push_back({"VarEdChanged", 0});
    return S_OK;
}

HostViewFactory WatchViewFactory()
{
    return [](IUnknown **view, CHostView **object) {
        *view = nullptr;
        *object = nullptr;
        CComObject<CHostWatchView> *watch = nullptr;
        HRESULT hr = CComObject<CHostWatchView>::CreateInstance(&watch);
        if (FAILED(hr))
            return hr;
        hr = watch->QueryInterface(IID_IUnknown, reinterpret_cast<void **>(view));
        // object is set only on success, so on failure both out pointers stay null.
        if (SUCCEEDED(hr))
            *object = watch;
        return hr;
    };
}

} // namespace QelHost
