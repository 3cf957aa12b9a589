/*
 * Builds the inner communication object and its three parts. CreateCommObject holds the new
 * object's reference before Init, so a failing Init releases it. Init makes the complex memory
 * from the target, registers the object with that target for stop notices, then makes the idle
 * part and the notice part. QueryParts, the blind entry of the COM map, answers those three
 * interfaces with the parts' own objects, not with this one. The target calls OnStop at each stop,
 * which refreshes the user and fires event 1 when a sink is connected.
 */
#include "hostcommobject.h"

#include "hostcomplexmemory.h"
#include "hostreferences.h"
#include "hosttarget.h"
#include "hostvaluenotices.h"

#include <qelcommvariable.h>

namespace QelHost {

namespace {

// A part that was never made gives E_NOINTERFACE, not a null success, so an object whose Init
// stopped partway answers as if it lacked that interface.
HRESULT HandOut(IUnknown *object, void **ppv)
{
    if (object == nullptr)
        return E_NOINTERFACE;
    object->AddRef();
    *ppv = object;
    return S_OK;
}

} // namespace

HRESULT CHostIdleObject::QueryOwn(void *self, REFIID iid, void **ppv)
{
    auto *object = static_cast<CHostIdleObject *>(self);
    // Apart from IUnknown, only the one IID set by SetInterface is answered.
    if (iid != object->m_iid)
        return E_NOINTERFACE;
    return HandOut(object->GetUnknown(), ppv);
}

HRESULT CHostCommObject::Init(CHostTarget *target)
{
    if (target == nullptr)
        return E_POINTER;
    // The object is registered with the target only once the complex memory exists. m_target is
    // set at the same point so that FinalRelease unregisters exactly what was registered.
    HRESULT hr = target->CreateComplexMemory(&m_memory);
    if (SUCCEEDED(hr)) {
        m_target = target;
        target->AddCommObject(this);
    }
    CComObject<CHostIdleObject> *idle = nullptr;
    if (SUCCEEDED(hr))
        hr = CComObject<CHostIdleObject>::CreateInstance(&idle);
    if (SUCCEEDED(hr)) {
        idle->SetInterface(IID_QelCommObject28CDD976);
        m_idle = idle->GetUnknown();
    }
    CComObject<CHostValueNotices> *notices = nullptr;
    if (SUCCEEDED(hr))
        hr = CComObject<CHostValueNotices>::CreateInstance(&notices);
    if (SUCCEEDED(hr))
        m_notices = static_cast<IQelValueNotices *>(notices);
    return hr;
}

void CHostCommObject::FinalRelease()
{
    // The complex memory holds the target, so it is there still.
    if (m_target != nullptr)
        m_target->RemoveCommObject(this);
}

bool CHostCommObject::TryAddRef()
{
    return TryAddRefCount(&m_dwRef);
}

bool CHostCommObject::HasSink()
{
    ObjectLock hold(this);
    // Slots of connections already undone may hold null, so a non-empty vector does not yet prove
    // a sink. The scan runs under the object's lock.
    for (IUnknown **sink = m_vec.begin(); sink < m_vec.end(); ++sink) {
        if (*sink != nullptr)
            return true;
    }
    return false;
}

void CHostCommObject::OnStop()
{
    // There is no user until the complex memory has been told of one, and without a user or a sink
    // a stop does nothing.
    IUnknown *user = m_memory != nullptr ? static_cast<CHostComplexMemory *>(m_memory.p)->User() : nullptr;
    if (user == nullptr || !HasSink())
        return;
    CComQIPtr<IQelUniCommStub> stub(user);
    if (stub == nullptr)
        return;
    stub->Refresh(0);
    // The count rises after the refresh, so the first event carries 1, the next 2, and so on.
    ++m_refreshes;
    CComVariant object(user);
    CComVariant count;
    count.vt = VT_UI4;
    count.ulVal = m_refreshes;
    CComVariant flag;
    flag.vt = VT_BOOL;
    flag.boolVal = VARIANT_TRUE;
    FireEvent(DISPID_COMMOBJECT_FIRST, {object, count, flag});
}

HRESULT CHostCommObject::QueryParts(void *self, REFIID iid, void **ppv)
{
    auto *object = static_cast<CHostCommObject *>(self);
    if (iid == qel_uuidof<IQelComplexMemory>())
        return HandOut(object->m_memory, ppv);
    if (iid == qel_uuidof<IQelValueNotices>())
        return HandOut(object->m_notices, ppv);
    if (iid == IID_QelCommObject28CDD976)
        return HandOut(object->m_idle, ppv);
    return E_NOINTERFACE;
}

HRESULT CreateCommObject(CHostTarget *target, IUnknown **ppObject)
{
    if (ppObject == nullptr)
        return E_POINTER;
    *ppObject = nullptr;
    CComObject<CHostCommObject> *object = nullptr;
    HRESULT hr = CComObject<CHostCommObject>::CreateInstance(&object);
    if (FAILED(hr))
        return hr;
    // The reference is taken before Init, so a failing Init lets this pointer release the object.
    // Detach hands the one reference to the caller.
    CComPtr<IUnknown> hold(object->GetUnknown());
    hr = object->Init(target);
    if (FAILED(hr))
        return hr;
    *ppObject = hold.Detach();
    return S_OK;
}

} // namespace QelHost
