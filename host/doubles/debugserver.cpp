#include "debugserver.h"

#include "hostcfgprofile.h"
#include "hostcommobject.h"
#include "hosterrorreceiver.h"

#include <hostcmdgroups.h>
#include <oletarcmdcaller.h>
#include <qelsymbol.h>
#include <qelhostframe.h>

namespace QelHost {

namespace {

// The object's first reference goes to the caller.
template <class Object>
HRESULT Create(CComObject<Object> **object)
{
    // CreateInstance returns the object with a reference count of zero, so the AddRef makes the
    // caller its single owner. Failure paths must Release it and successes must Attach it, as
    // FinalConstruct and CreateDebugServer do.
    HRESULT hr = CComObject<Object>::CreateInstance(object);
    if (SUCCEEDED(hr))
        (*object)->AddRef();
    return hr;
}

// Command 200 of the host's group with this number first asks for an inner communication
// object; the symbol server answers it with other numbers.
constexpr DWORD kCommObjectCommand = 200;
// Command 200 is answered here only when its first input is this number; any other number falls
// through to the symbol server.
constexpr ULONG kInnerCommObject = 7;

// Whether the first input of a command is the VT_UI4 `number`: the input itself when one
// came, the first element of the array of several.
bool FirstInputIs(const VARIANT *in, ULONG number)
{
    if (in == nullptr)
        return false;
    const VARIANT *first = in;
    // For a one-dimensional VARIANT array, the first element is read from pvData. An empty array
    // (bounds 0 and -1) or one with other dimensions never matches.
    if (in->vt == (VT_ARRAY | VT_VARIANT)) {
        LONG lower = 0, upper = -1;
        if (in->parray == nullptr || SafeArrayGetDim(in->parray) != 1 ||
            FAILED(SafeArrayGetLBound(in->parray, 1, &lower)) || FAILED(SafeArrayGetUBound(in->parray, 1, &upper)) ||
            upper < lower)
            return false;
        first = static_cast<const VARIANT *>(in->parray->pvData);
    }
    // The type must be exactly VT_UI4, so a VT_I4 of 7 does not match.
    return first->vt == VT_UI4 && first->ulVal == number;
}

// *pp is written even when object is null, so the caller gets null together with E_FAIL; otherwise
// the caller receives one added reference.
HRESULT HandOut(IUnknown *object, IUnknown **pp)
{
    if (pp == nullptr)
        return E_POINTER;
    *pp = object;
    if (object == nullptr)
        return E_FAIL;
    object->AddRef();
    return S_OK;
}

} // namespace

STDMETHODIMP CHostTargetObject::GetControllerObject(IUnknown **ppController)
{
    return HandOut(m_controller, ppController);
}

STDMETHODIMP CHostWindowValues::GetTargetObject(IQelTargetObject **ppTarget)
{
    if (ppTarget == nullptr)
        return E_POINTER;
    *ppTarget = m_target;
    if (m_target == nullptr)
        return E_FAIL;
    m_target->AddRef();
    return S_OK;
}

void CHostWindowValues::SetPcpMaster(LPCOLESTR name)
{
    std::lock_guard<std::mutex> hold(m_valueLock);
    // A null name unbinds and empties the name; any non-null name binds, even an empty one.
    m_bound = name != nullptr;
    m_masterName = name != nullptr ? name : u"";
}

STDMETHODIMP CHostWindowValues::PcpBinding()
{
    std::lock_guard<std::mutex> hold(m_valueLock);
    // The result is a raw HRESULT: bound gives 1, which is S_FALSE's value, and unbound gives 0,
    // which is S_OK.
    return m_bound ? 1 : 0;
}

STDMETHODIMP CHostWindowValues::GetMasterName(BSTR *pbstrName)
{
    if (pbstrName == nullptr)
        return E_POINTER;
    *pbstrName = nullptr;
    std::lock_guard<std::mutex> hold(m_valueLock);
    if (!m_bound)
        return E_FAIL;
    *pbstrName = SysAllocStringLen(m_masterName.data(), static_cast<UINT>(m_masterName.size()));
    return *pbstrName != nullptr ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CHostDebugServer::GetProfile(IUnknown **ppProfile)
{
    return HandOut(m_profile, ppProfile);
}

void CHostWindowValues::SetValue(LPCOLESTR name, DWORD value)
{
    std::lock_guard<std::mutex> hold(m_valueLock);
    // A second value under the same name overwrites the first.
    m_values[name] = value;
}

// The LONG argument is ignored. An unknown name gives E_INVALIDARG and leaves *pValue untouched.
STDMETHODIMP CHostWindowValues::GetValue(LPCOLESTR name, LONG, DWORD *pValue)
{
    if (name == nullptr || pValue == nullptr)
        return E_POINTER;
    std::lock_guard<std::mutex> hold(m_valueLock);
    auto found = m_values.find(name);
    if (found == m_values.end())
        return E_INVALIDARG;
    *pValue = found->second;
    return S_OK;
}

void CHostDebugServer::SetSymbolServer(IUnknown *symbolServer)
{
    std::lock_guard<std::mutex> hold(m_symbolServerLock);
    // A non-null server here takes precedence in QuerySymbolServer; null makes that query fall
    // back to the aggregated inner object.
    m_symbolServer = symbolServer;
}

// The requested iid is ignored: while m_extendedMemory is set, the answer is always this object's
// own IQelExtendedMemory, with one added reference.
HRESULT CHostDebugServer::QueryExtendedMemory(void *self, REFIID, void **ppv)
{
    CHostDebugServer *server = static_cast<CHostDebugServer *>(self);
    if (!server->m_extendedMemory) {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    IQelExtendedMemory *memory = server;
    memory->AddRef();
    *ppv = memory;
    return S_OK;
}

HRESULT CHostDebugServer::QuerySymbolServer(void *self, REFIID iid, void **ppv)
{
    CHostDebugServer *server = static_cast<CHostDebugServer *>(self);
    CComPtr<IUnknown> symbolServer;
    {
        std::lock_guard<std::mutex> hold(server->m_symbolServerLock);
        // The object is copied under the lock and queried after the lock is left, so the lock is
        // never held during a call into another object.
        symbolServer = server->m_symbolServer;
    }
    if (symbolServer == nullptr)
        return QueryAggregated(self, iid, ppv);
    return symbolServer->QueryInterface(iid, ppv);
}

HRESULT CHostDebugServer::QueryAggregated(void *self, REFIID iid, void **ppv)
{
    CHostDebugServer *server = static_cast<CHostDebugServer *>(self);
    CComPtr<IUnknown> inner;
    {
        std::lock_guard<std::mutex> hold(server->m_symbolServerLock);
        inner = server->m_aggregated;
    }
    if (inner == nullptr) {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    return inner->QueryInterface(iid, ppv);
}

HRESULT CHostDebugServer::CreateSymbolServer(REFCLSID clsid)
{
    CComPtr<IUnknown> inner;
    // The object is created aggregated, with this object's unknown as its outer. COM requires an
    // aggregated object to be asked for IID_IUnknown.
    HRESULT hr = CoCreateInstance(clsid, GetUnknown(), CLSCTX_INPROC_SERVER, IID_IUnknown,
                                  reinterpret_cast<void **>(&inner));
    if (FAILED(hr))
        return hr;
    // old is declared before hold, so it is destroyed after the unlock. A failed creation returns
    // earlier and leaves the previous inner object in place.
    CComPtr<IUnknown> old; // released after the lock is left: the server may call back
    std::lock_guard<std::mutex> hold(m_symbolServerLock);
    old = m_aggregated;
    m_aggregated = inner;
    return S_OK;
}

void CHostDebugServer::ReleaseSymbolServer()
{
    CComPtr<IUnknown> old;
    std::lock_guard<std::mutex> hold(m_symbolServerLock);
    // Detach hands over the reference without an AddRef and leaves m_aggregated null; old drops
    // that reference after the lock is released.
    old.Attach(m_aggregated.Detach());
}

HRESULT CHostDebugServer::FinalConstruct()
{
    CComObject<CHostTarget> *target = nullptr;
    // Create gives one reference, and Attach takes it over without adding another.
    HRESULT hr = Create(&target);
    if (FAILED(hr))
        return hr;
    m_target.Attach(target);
    CComAggObject<CHostVariableServices> *services = nullptr;
    // m_contained is the aggregate's inner implementation and m_services holds the aggregate's own
    // unknown. m_variableServices is a raw pointer that stays valid only while m_services is held.
    hr = CComAggObject<CHostVariableServices>::CreateInstance(GetUnknown(), &services);
    if (FAILED(hr))
        return hr;
    services->m_contained.SetTarget(m_target);
    m_variableServices = &services->m_contained;
    m_services = static_cast<IUnknown *>(services);
    // The notice is given the outer unknown, this object's reference count and TellBreakpoints as
    // its callback.
    m_breakpointNotice = BreakpointNotice::Create(GetUnknown(), &m_dwRef, [this] { TellBreakpoints(); });
    return S_OK;
}

void CHostDebugServer::SetControllerLink(std::shared_ptr<DebugServerLink> link)
{
    // The link must not be null. Setting server under the link's own lock lets the controller,
    // which shares the link, reach this object; FinalRelease clears it the same way.
    m_controllerLink = std::move(link);
    std::lock_guard<std::mutex> hold(m_controllerLink->lock);
    m_controllerLink->server = static_cast<IQelHostHolder *>(this);
}

void CHostDebugServer::FinalRelease()
{
    // The notice is stopped before the symbol server goes, because its callback, TellBreakpoints,
    // reads the inner object.
    if (m_breakpointNotice != nullptr)
        m_breakpointNotice->Stop();
    if (m_controllerLink != nullptr) {
        std::lock_guard<std::mutex> hold(m_controllerLink->lock);
        m_controllerLink->server = nullptr;
    }
    // The symbol server goes while this object is still whole, since it may still ask it
    // for interfaces as it ends.
    ReleaseSymbolServer();
    // The raw pointer is cleared before m_services releases the object it points into.
    m_variableServices = nullptr;
    m_services.Release();
}

STDMETHODIMP CHostDebugServer::DownloadBlock(DWORD start, DWORD length, const BYTE *data, DWORD kind, DWORD programId)
{
    // Only an exact S_OK from recording writes the block to the target, and a failed write turns
    // the result into E_FAIL. An S_FALSE records the block without writing it.
    HRESULT hr = m_downloads->AddBlock(start, length, data, kind, programId);
    if (hr == S_OK && !m_target->Download(start, length, data))
        hr = E_FAIL;
    return hr;
}

STDMETHODIMP CHostDebugServer::AnnounceDownload(DWORD blockCount, DWORD byteCount, DWORD programId)
{
    m_downloads->AddAnnouncement(blockCount, byteCount, programId);
    return S_OK;
}

STDMETHODIMP CHostDebugServer::RegisterProgressWindow(UINT message, LONG reg, LONG window)
{
    // The LONG is widened through LONG_PTR into the HWND, and any nonzero reg means register.
    m_downloads->RegisterProgressWindow(message, reg != 0, reinterpret_cast<HWND>(static_cast<LONG_PTR>(window)));
    return S_OK;
}

STDMETHODIMP CHostDebugServer::GetDownloadSource(LONG which, IUnknown **source)
{
    if (source == nullptr)
        return E_POINTER;
    *source = nullptr;
    // Only index 1 gives a source, and only when a second source has been offered; that source is
    // this object's own IUnknown. Every other case returns S_FALSE with null.
    if (which != 1 || !m_downloads->SecondSourceOffered())
        return S_FALSE;
    return QueryInterface(IID_IUnknown, reinterpret_cast<void **>(source));
}

STDMETHODIMP CHostDebugServer::GetDownloadTotal(DWORD *total)
{
    if (total == nullptr)
        return E_POINTER;
    *total = m_downloads->DownloadTotal();
    return S_OK;
}

STDMETHODIMP CHostDebugServer::ForgetCodeSection(LONG id)
{
    m_downloads->AddForgottenSection(id);
    return S_OK;
}

STDMETHODIMP CHostDebugServer::EngineStopped()
{
    m_downloads->AddEngineStop();
    return S_OK;
}

STDMETHODIMP CHostDebugServer::AnnounceStartAddress(LONG id, DWORD address, DWORD address2, DWORD reserved)
{
    m_downloads->AddStartAddress(id, address, address2, reserved);
    return S_OK;
}

STDMETHODIMP CHostDebugServer::WriteMemory(DWORD start, DWORD target, DWORD length, const BYTE *data,
                                           DWORD memoryType, DWORD programId)
{
    return m_downloads->AddMemoryWrite(start, target, length, data, memoryType, programId);
}

STDMETHODIMP CHostDebugServer::WriteBlock(DWORD space, DWORD address, DWORD count, BYTE *buffer, DWORD)
{
    // The space is only noted: both reads and writes always go to MemoryPort::TargetMemory. The
    // last DWORD is ignored.
    m_target->NoteSpace(space);
    return m_target->WriteMemory(MemoryPort::TargetMemory, address, count, buffer) ? S_OK : E_FAIL;
}

STDMETHODIMP CHostDebugServer::ReadBlock(DWORD space, DWORD address, DWORD count, BYTE *buffer, DWORD)
{
    m_target->NoteSpace(space);
    return m_target->ReadMemory(MemoryPort::TargetMemory, address, count, buffer) ? S_OK : E_FAIL;
}

CHostDebugServer::CarriedPoints CHostDebugServer::CarriedContainer()
{
    CarriedPoints carried;
    {
        std::lock_guard<std::mutex> hold(m_symbolServerLock);
        carried.server = m_aggregated;
    }
    // Asked of the inner object: the container that this object's own QueryInterface
    // gives is this one.
    if (carried.server != nullptr)
        carried.server->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void **>(&carried.container));
    return carried;
}

STDMETHODIMP CHostDebugServer::FindConnectionPoint(REFIID iid, IConnectionPoint **ppPoint)
{
    if (ppPoint == nullptr)
        return E_POINTER;
    *ppPoint = nullptr;
    // The two event interfaces are served by the target's sources. Any other iid goes to the inner
    // object's container, and CONNECT_E_NOCONNECTION is returned when there is none.
    if (IsEqualGUID(iid, DIID__TargetStateEvents))
        return m_target->StateSource()->FindConnectionPoint(iid, ppPoint);
    if (IsEqualGUID(iid, DIID__QelTargetPatternEvents))
        return m_target->PatternSource()->FindConnectionPoint(iid, ppPoint);
    CarriedPoints carried = CarriedContainer();
    if (carried.container == nullptr)
        return CONNECT_E_NOCONNECTION;
    return carried.container->FindConnectionPoint(iid, ppPoint);
}

STDMETHODIMP CHostDebugServer::EnumConnectionPoints(IEnumConnectionPoints **ppEnum)
{
    if (ppEnum == nullptr)
        return E_POINTER;
    *ppEnum = nullptr;
    // The first two slots are this object's own points, in this order, and the inner object's
    // points are appended after them. If either own lookup fails, the whole enumeration fails, but
    // a failing inner enumeration is ignored.
    std::vector<CComPtr<IConnectionPoint>> points(2);
    HRESULT hr = m_target->StateSource()->FindConnectionPoint(DIID__TargetStateEvents, &points[0]);
    if (SUCCEEDED(hr))
        hr = m_target->PatternSource()->FindConnectionPoint(DIID__QelTargetPatternEvents, &points[1]);
    if (FAILED(hr))
        return hr;
    CarriedPoints carried = CarriedContainer();
    CComPtr<IEnumConnectionPoints> theirs;
    if (carried.container != nullptr && SUCCEEDED(carried.container->EnumConnectionPoints(&theirs))) {
        CComPtr<IConnectionPoint> point;
        // point is released each round, because Next writes into it without releasing what it
        // held; points keeps the references.
        while (theirs->Next(1, &point, nullptr) == S_OK) {
            points.push_back(point);
            point.Release();
        }
    }
    // The raw pointers stay valid because points outlives the call that builds the enumerator.
    std::vector<IConnectionPoint *> raw;
    for (const auto &point : points)
        raw.push_back(point);
    return QelCreateEnumConnectionPoints(raw.data(), static_cast<ULONG>(raw.size()), ppEnum);
}

CHostDebugServer::CarriedCommands CHostDebugServer::CarriedCommandTarget()
{
    CarriedCommands carried;
    {
        std::lock_guard<std::mutex> hold(m_symbolServerLock);
        carried.server = m_aggregated;
    }
    if (carried.server != nullptr)
        carried.server->QueryInterface(IID_IOleCommandTarget, reinterpret_cast<void **>(&carried.target));
    return carried;
}

STDMETHODIMP CHostDebugServer::QueryStatus(const GUID *group, ULONG count, OLECMD *cmds, OLECMDTEXT *text)
{
    CarriedCommands carried = CarriedCommandTarget();
    // Without an inner command target, every group reports as unknown.
    if (carried.target == nullptr)
        return OLECMDERR_E_UNKNOWNGROUP;
    return carried.target->QueryStatus(group, count, cmds, text);
}

STDMETHODIMP CHostDebugServer::Exec(const GUID *group, DWORD id, DWORD options, VARIANT *in, VARIANT *out)
{
    // Every call is recorded before it is answered, and its result, failures included, is stored
    // into that same record.
    size_t record = m_commands->Add(group, id, in);
    HRESULT hr = Answer(group, id, options, in, out);
    m_commands->SetResult(record, hr);
    return hr;
}

HRESULT CHostDebugServer::Answer(const GUID *group, DWORD id, DWORD options, VARIANT *in, VARIANT *out)
{
    bool hostGroup = group != nullptr && IsEqualGUID(*group, CGID_QelHostCommands);
    if (hostGroup && id == QEL_HOSTCMD_TARGET_ACCESS) {
        if (out == nullptr)
            return E_POINTER;
        // Written over what the caller put there, which stays the caller's. The pointer
        // is the one whose slots the caller calls.
        IQelTargetAccess *access = m_target;
        // One reference is added for the caller's VARIANT, which now owns it.
        access->AddRef();
        out->vt = VT_UNKNOWN;
        out->punkVal = access;
        return S_OK;
    }
    if (hostGroup && id == kCommObjectCommand && FirstInputIs(in, kInnerCommObject)) {
        if (out == nullptr)
            return E_POINTER;
        IUnknown *object = nullptr;
        // A new communication object is made on m_target, and its one reference goes into out.
        HRESULT hr = CreateCommObject(m_target, &object);
        if (FAILED(hr))
            return hr;
        out->vt = VT_UNKNOWN;
        out->punkVal = object;
        return S_OK;
    }
    if (group != nullptr && IsEqualGUID(*group, CGID_QelFrameAddOn)) {
        std::vector<CComPtr<IOleCommandTarget>> addOns;
        {
            std::lock_guard<std::mutex> hold(m_addOnLock);
            addOns = m_addOns;
        }
        // Held for the call: the add-ons may be let go meanwhile by another thread. The
        // group is one add-on's own, whichever place the registry gives it.
        for (const CComPtr<IOleCommandTarget> &addOn : addOns) {
            HRESULT hr = addOn->Exec(group, id, options, in, out);
            if (hr != OLECMDERR_E_UNKNOWNGROUP)
                return hr;
        }
        return S_OK;
    }
    // Breakpoints are the host's own business: it keeps its list, and tells the symbol
    // server of it once the changes have settled.
    if (group != nullptr && IsEqualGUID(*group, CGID_QelHostBreakpoints)) {
        // When Apply reports a change, the symbol server is told at once only if there is no
        // notice or Changed() returns false. Every other case is left to the notice's callback.
        // The command always returns S_OK.
        if (m_breakpoints.Apply(id, in) && (m_breakpointNotice == nullptr || !m_breakpointNotice->Changed()))
            TellBreakpoints();
        return S_OK;
    }
    CarriedCommands carried = CarriedCommandTarget();
    if (carried.target != nullptr)
        return carried.target->Exec(group, id, options, in, out);
    // Without an inner target, unhandled ids of the host group give OLECMDERR_E_NOTSUPPORTED and
    // every other group gives OLECMDERR_E_UNKNOWNGROUP.
    return hostGroup ? OLECMDERR_E_NOTSUPPORTED : OLECMDERR_E_UNKNOWNGROUP;
}

void CHostDebugServer::TellBreakpoints()
{
    CarriedCommands carried = CarriedCommandTarget();
    if (carried.target == nullptr)
        return;
    // Errors while building or sending the list are swallowed. MFC exceptions arrive as CException
    // pointers and must be freed with Delete.
    try {
        CVariantArray values;
        m_breakpoints.ChangedInputs(values);
        COleTarCmdCaller(carried.target, &CLSID_QelSymbol).Exec(HostBreakpointList::kCmdBreakpointsChanged, &values,
                                                               nullptr, 0);
    } catch (const _com_error &) {
    } catch (CException *e) {
        e->Delete();
    }
}

STDMETHODIMP CHostDebugServer::GetServerState(LONG *pState)
{
    if (pState == nullptr)
        return E_POINTER;
    *pState = m_serverState;
    return S_OK;
}

STDMETHODIMP CHostDebugServer::GetGuiServer(IUnknown **ppGuiServer)
{
    return HandOut(m_guiServer, ppGuiServer);
}

void CHostDebugServer::SetAddOns(const std::vector<IUnknown *> &addOns)
{
    std::vector<CComPtr<IOleCommandTarget>> targets;
    for (IUnknown *addOn : addOns) {
        // Add-ons without IOleCommandTarget are dropped, and the rest keep their order.
        CComQIPtr<IOleCommandTarget> target(addOn);
        if (target != nullptr)
            targets.push_back(target);
    }
    std::lock_guard<std::mutex> hold(m_addOnLock);
    // The earlier ones are released outside the lock, as `targets` goes.
    m_addOns.swap(targets);
}

STDMETHODIMP CHostDebugServer::GetWindowValues(IUnknown **ppWindowValues)
{
    return HandOut(m_windowValues, ppWindowValues);
}

STDMETHODIMP CHostDebugServer::GetErrorObject(IUnknown **ppErrorObject)
{
    return HandOut(m_errorObject, ppErrorObject);
}

STDMETHODIMP CHostDebugServer::GetNoMessageBoxes(LONG *pFlag)
{
    if (pFlag == nullptr)
        return E_POINTER;
    *pFlag = m_noMessageBoxes;
    return S_OK;
}

STDMETHODIMP CHostDebugServer::GetOwnerWindow(HWND *pWindow)
{
    if (pWindow == nullptr)
        return E_POINTER;
    *pWindow = m_ownerWindow;
    return S_OK;
}

STDMETHODIMP CHostDebugServer::TraceLine(LONG kind, LPCOLESTR source, LPCOLESTR line)
{
    // Only the line is required; kind and source are passed on as given, so source may be null.
    if (line == nullptr)
        return E_POINTER;
    m_reports->AddTraceLine(kind, source, line);
    return S_OK;
}

STDMETHODIMP CHostDebugServer::Register(IUnknown *registration, DWORD *pCookie)
{
    if (pCookie == nullptr)
        return E_POINTER;
    *pCookie = 0;
    if (registration == nullptr)
        return E_INVALIDARG;
    std::lock_guard<std::mutex> hold(m_registrationLock);
    // The cookie is the next value after the last one, skipping 0 and any cookie in use. For
    // example, after 0xFFFFFFFF the increment wraps to 0, which is skipped, so the cookie is 1.
    do
        ++m_lastCookie;
    while (m_lastCookie == 0 || m_registrations.count(m_lastCookie) != 0);
    m_registrations[m_lastCookie] = registration;
    *pCookie = m_lastCookie;
    return S_OK;
}

STDMETHODIMP CHostDebugServer::Unregister(DWORD cookie)
{
    CComPtr<IUnknown> registered; // released after the lock is left
    std::lock_guard<std::mutex> hold(m_registrationLock);
    auto found = m_registrations.find(cookie);
    // An unknown or already removed cookie gives E_INVALIDARG.
    if (found == m_registrations.end())
        return E_INVALIDARG;
    registered = found->second;
    m_registrations.erase(found);
    return S_OK;
}

STDMETHODIMP CHostDebugServer::GetLevel(DWORD *pLevel)
{
    if (pLevel == nullptr)
        return E_POINTER;
    *pLevel = m_reports->Level();
    return S_OK;
}

size_t CHostDebugServer::Registrations() const
{
    std::lock_guard<std::mutex> hold(m_registrationLock);
    return m_registrations.size();
}

HRESULT CreateDebugServer(const ControllerConfig &config, IUnknown **ppServer, std::shared_ptr<HostReports> reports)
{
    // If any creation fails, the later ones are not attempted, *ppServer stays null and that
    // HRESULT is returned; the cleanup below releases every object that was made.
    if (ppServer == nullptr)
        return E_POINTER;
    *ppServer = nullptr;
    CComObject<CHostControllerInfo> *controller = nullptr;
    CComObject<CHostTargetObject> *target = nullptr;
    CComObject<CHostWindowValues> *windowValues = nullptr;
    CComObject<CHostErrorReceiver> *receiver = nullptr;
    CComObject<CHostCfgProfile> *profile = nullptr;
    CComObject<CHostDebugServer> *server = nullptr;
    if (reports == nullptr)
        reports = std::make_shared<HostReports>();
    HRESULT hr = Create(&controller);
    if (SUCCEEDED(hr))
        hr = Create(&target);
    if (SUCCEEDED(hr))
        hr = Create(&windowValues);
    if (SUCCEEDED(hr))
        hr = Create(&receiver);
    if (SUCCEEDED(hr))
        hr = Create(&profile);
    if (SUCCEEDED(hr))
        hr = Create(&server);
    if (SUCCEEDED(hr)) {
        controller->Configure(config);
        // One link is shared by the controller and the server, and each side changes it only under
        // link->lock.
        auto link = std::make_shared<DebugServerLink>();
        controller->SetDebugServerLink(link);
        server->SetControllerLink(link);
        target->SetController(static_cast<IQelControllerInfo *>(controller));
        windowValues->SetTarget(target);
        server->SetWindowValues(static_cast<IQelWindowValues *>(windowValues));
        receiver->SetReports(reports);
        server->SetErrorObject(static_cast<IQelErrorReceiver *>(receiver));
        server->SetProfile(static_cast<IQelCfgProfile2 *>(profile));
        server->SetReports(reports);
        *ppServer = static_cast<IQelHostHolder *>(server);
        // Nulling server keeps the cleanup from releasing the reference handed out; the other five
        // objects drop their Create reference and are held only by whatever they were given to.
        server = nullptr; // the caller's reference now
    }
    // Each object of the chain is held by the one before it.
    if (server != nullptr)
        server->Release();
    if (profile != nullptr)
        profile->Release();
    if (receiver != nullptr)
        receiver->Release();
    if (windowValues != nullptr)
        windowValues->Release();
    if (target != nullptr)
        target->Release();
    if (controller != nullptr)
        controller->Release();
    return hr;
}

} // namespace QelHost
