/*
 * Implements the view-server item. Its registration is read from HKEY_LOCAL_MACHINE, and its views
 * are opened, shown and closed by requests to the host frame under m_nViewServerId. An instance
 * enters m_instances only in OpenView, when the frame shows a view not yet listed, and leaves only
 * through RemoveInstance or the destructor. GetFrame looks up the frame interface afresh for each
 * request. CreateInstance reuses the view that already shows a file, or opens a new view and
 * records the file once the open command succeeds; with m_bNotify, the frame hears of each file a
 * listed view gains or loses.
 */
#include "viewsrvitemobj.h"

#include "qelhostframe.h"
#include "regkeyman.h"
#include "viewsrvregistry.h"

#include <new>

IMPLEMENT_DYNCREATE(CViewSrvItemObj, CObject)

namespace {

constexpr DWORD kNoViewServerId = 0xFFFFFFFF;

} // namespace

// The 10 is the CList block size; the open command defaults to id 1 in a NULL group.
CViewSrvItemObj::CViewSrvItemObj()
    : m_instances(10), m_clsid(GUID_NULL), m_nViewCat(0), m_nMultiInst(0), m_nViewServerId(kNoViewServerId),
      m_pOwner(nullptr), m_pSettings(nullptr), m_bNotify(FALSE), m_pCommandGroup(nullptr), m_nOpenCommandId(1)
{
}

// Only the instances are deleted; the views themselves are not asked to close here.
CViewSrvItemObj::~CViewSrvItemObj()
{
    while (!m_instances.IsEmpty())
        delete m_instances.RemoveHead();
}

BOOL CViewSrvItemObj::ReadRegistration(LPCSTR name, LPCSTR baseName)
{
    m_strName = name;
    m_strBaseName = baseName;
    // These are reset first, so a failing read leaves them 0 rather than values from an earlier
    // registration.
    m_nViewCat = 0;
    m_nMultiInst = 0;
    if (m_strName.IsEmpty())
        return FALSE;
    CRegKeyMan servers;
    // A nonzero return from CRegKeyMan counts as failure and ends the read with FALSE.
    if (servers.Open(HKEY_LOCAL_MACHINE, QEL_VIEWSERVER_KEY, FALSE) != 0)
        return FALSE;
    // The CLSID is looked up under baseName when one is given, so "Script" can take the CLSID of
    // "StdHTMLView". ViewCat and MultiInst are always read from name's own key.
    LPCSTR clsidKey = m_strBaseName.IsEmpty() ? static_cast<LPCSTR>(m_strName) : static_cast<LPCSTR>(m_strBaseName);
    if (servers.GetCLSID(clsidKey, nullptr, &m_clsid) != 0)
        return FALSE;
    CString path = QEL_VIEWSERVER_KEY "\\";
    path += m_strName;
    CRegKeyMan own;
    if (own.Open(HKEY_LOCAL_MACHINE, path, FALSE) != 0)
        return FALSE;
    DWORD viewCat = 0;
    // ViewCat is optional and stays 0 when missing; only MultiInst decides the result.
    if (own.QueryDWORD("ViewCat", &viewCat) == 0)
        m_nViewCat = viewCat;
    return own.QueryDWORD("MultiInst", &m_nMultiInst) == 0;
}

// The base item has no default file, so CreateInstance(NULL) only shows a view.
LPCSTR CViewSrvItemObj::GetDefaultSourceFile()
{
    return nullptr;
}

HRESULT CViewSrvItemObj::CreateInstance(LPCSTR sourceFile)
{
    CString file;
    CViewSrvInstObj *instance = nullptr;
    // With no file, a view is shown and no open command is sent.
    if (!PickSourceFile(sourceFile, file))
        return OpenView(&instance);
    // A file that is already shown, compared blind to case, brings its view forward instead of
    // opening again. The references ShowView hands back are released here.
    if (CViewSrvInstObj *showing = FindInstanceBySourceFile(file)) {
        IUnknown *view = showing->GetView();
        IStorage *storage = nullptr;
        HRESULT hr = ShowView(&view, &storage);
        if (SUCCEEDED(hr)) {
            if (view)
                view->Release();
            if (storage)
                storage->Release();
        }
        return hr;
    }
    return OpenViewOf(file);
}

BOOL CViewSrvItemObj::PickSourceFile(LPCSTR sourceFile, CString &file)
{
    // Copied: a default file lives in a buffer that later calls may fill anew.
    file = sourceFile && *sourceFile ? sourceFile : GetDefaultSourceFile();
    // A NULL or empty sourceFile with a NULL default leaves file empty, which gives FALSE.
    return !file.IsEmpty();
}

HRESULT CViewSrvItemObj::OpenViewOf(const CString &file)
{
    CViewSrvInstObj *instance = nullptr;
    HRESULT hr = OpenView(&instance);
    if (FAILED(hr))
        return hr;
    // The file reaches the view as a BSTR VARIANT converted from the narrow text.
    CComVariant argument(static_cast<LPCSTR>(file));
    hr = ExecOpenCommand(instance, argument);
    // The file is recorded only if the view accepted it; a view that refuses with E_ACCESSDENIED
    // keeps its earlier name.
    if (SUCCEEDED(hr))
        AssignSourceFile(instance, file);
    return hr;
}

// The frame is held with a reference through CComPtr; owner and settings are kept as plain
// pointers.
void CViewSrvItemObj::SetRegistration(DWORD viewServerId, IUnknown *frame, IUnknown *owner, CStorage *settings)
{
    m_nViewServerId = viewServerId;
    m_frame = frame;
    m_pOwner = owner;
    m_pSettings = settings;
}

// Returns to the unregistered id with no frame, which releases the frame reference.
void CViewSrvItemObj::ForgetRegistration()
{
    SetRegistration(kNoViewServerId, nullptr, nullptr, nullptr);
}

HRESULT CViewSrvItemObj::GetFrame(CComPtr<IQelHostFrame> &frame) const
{
    // Clearing first means a failure never leaves an earlier interface in `frame`; no frame, or
    // one without IQelHostFrame, gives E_NOINTERFACE.
    frame.Release();
    if (!m_frame || FAILED(m_frame->QueryInterface(IID_IQelHostFrame, reinterpret_cast<void **>(&frame))) || !frame)
        return E_NOINTERFACE;
    return S_OK;
}

HRESULT CViewSrvItemObj::CloseAll()
{
    // The frame may report a view closed while it is being asked, which takes the
    // instance out of the list; so the views are collected first.
    CArray<IUnknown *, IUnknown *> views;
    for (POSITION position = m_instances.GetHeadPosition(); position;)
        views.Add(m_instances.GetNext(position)->GetView());
    // FindInstance skips views already removed by a close the frame reported meanwhile. If the
    // frame reports none of two views closed, the list still holds two and the result is E_FAIL.
    for (int i = 0; i < views.GetSize(); ++i) {
        if (FindInstance(views[i]))
            CloseView(views[i]);
    }
    return m_instances.IsEmpty() ? S_OK : E_FAIL;
}

HRESULT CViewSrvItemObj::OpenView(CViewSrvInstObj **instance)
{
    if (instance)
        *instance = nullptr;
    IUnknown *view = nullptr;
    IStorage *storage = nullptr;
    // The view starts NULL, so a new view is asked for unless the item allows only one view at a
    // time.
    HRESULT hr = ShowView(&view, &storage);
    if (FAILED(hr))
        return hr;
    // A view already listed, such as the single view of a one-at-a-time server, gets no second
    // instance.
    CViewSrvInstObj *shown = view ? FindInstance(view) : nullptr;
    if (view && !shown) {
        // The new instance wraps the storage with a reference of its own. If making it throws, it
        // is dropped and shown stays NULL, so the call ends with E_FAIL.
        try {
            shown = new CViewSrvInstObj(view, "", storage);
            m_instances.AddTail(shown);
        } catch (CException *e) {
            e->Delete();
            delete shown;
            shown = nullptr;
        } catch (const std::bad_alloc &) {
            delete shown;
            shown = nullptr;
        }
        // An instance starts with the file read from its storage or none, and NotifyFrame ignores
        // an empty name.
        if (shown && m_bNotify)
            NotifyFrame(shown->GetSourceFile(), TRUE);
    }
    // Both of ShowView's references are released; the instance keeps the view without a reference.
    if (view)
        view->Release();
    if (storage)
        storage->Release();
    if (instance)
        *instance = shown;
    // A frame that shows nothing has not opened a view.
    return shown ? hr : E_FAIL;
}

HRESULT CViewSrvItemObj::ShowView(IUnknown **view, IStorage **storage)
{
    if (!view || !storage)
        return E_POINTER;
    // The input view is read and then both outputs are cleared, so they are NULL on any failure.
    IUnknown *wanted = *view;
    *view = nullptr;
    *storage = nullptr;
    CComPtr<IQelHostFrame> frame;
    HRESULT hr = GetFrame(frame);
    if (FAILED(hr))
        return hr;
    // With MultiInst 0, the first listed view is shown whatever was asked for, so one view serves
    // every file.
    if (m_nMultiInst == 0 && !m_instances.IsEmpty())
        wanted = m_instances.GetHead()->GetView();
    return frame->ShowView(m_nViewServerId, wanted, view, storage);
}

HRESULT CViewSrvItemObj::CloseView(IUnknown *view)
{
    CComPtr<IQelHostFrame> frame;
    HRESULT hr = GetFrame(frame);
    return FAILED(hr) ? hr : frame->CloseView(m_nViewServerId, view);
}

HRESULT CViewSrvItemObj::GetActiveView(IUnknown **view, CString &sourceFile)
{
    // The name is emptied first, so an active view that is not listed, or no active view, leaves
    // it empty.
    sourceFile.Empty();
    if (!view)
        return E_POINTER;
    *view = nullptr;
    CComPtr<IQelHostFrame> frame;
    HRESULT hr = GetFrame(frame);
    if (FAILED(hr))
        return hr;
    hr = frame->GetActiveView(m_nViewServerId, view);
    if (SUCCEEDED(hr) && *view) {
        if (CViewSrvInstObj *instance = FindInstance(*view))
            sourceFile = instance->GetSourceFile();
    }
    return hr;
}

BOOL CViewSrvItemObj::ActivateView(IUnknown *view)
{
    if (!view || !FindInstance(view))
        return FALSE;
    IStorage *storage = nullptr;
    // ShowView's output overwrites the local view with a referenced pointer, which is released
    // below.
    HRESULT hr = ShowView(&view, &storage);
    if (FAILED(hr))
        return FALSE;
    if (view)
        view->Release();
    if (storage)
        storage->Release();
    return TRUE;
}

BOOL CViewSrvItemObj::ActivateBySourceFile(LPCSTR name)
{
    // An unknown file gives a NULL view, which ActivateView refuses.
    return ActivateView(FindViewBySourceFile(name));
}

HRESULT CViewSrvItemObj::RemoveInstance(IUnknown *view)
{
    // The instance pointer is looked up by value; an unknown view gives a NULL instance, which no
    // list position matches.
    POSITION position = view ? m_instances.Find(FindInstance(view)) : nullptr;
    if (!position)
        return E_INVALIDARG;
    CViewSrvInstObj *instance = m_instances.GetAt(position);
    // The instance is unlinked first and deleted last, because its file name is still read for the
    // notice.
    m_instances.RemoveAt(position);
    if (m_bNotify)
        NotifyFrame(instance->GetSourceFile(), FALSE);
    delete instance;
    return S_OK;
}

BOOL CViewSrvItemObj::SetSourceFileOf(IUnknown *view, LPCSTR name)
{
    CViewSrvInstObj *instance = view ? FindInstance(view) : nullptr;
    if (!instance)
        return FALSE;
    AssignSourceFile(instance, name);
    return TRUE;
}

void CViewSrvItemObj::AssignSourceFile(CViewSrvInstObj *instance, LPCSTR name)
{
    // The old name is copied because SetSourceFile overwrites the string that GetSourceFile refers
    // to.
    CString old = instance->GetSourceFile();
    instance->SetSourceFile(name);
    // Only a real change is announced, the old file as removed and the new one as added;
    // NotifyFrame skips whichever of them is empty.
    if (m_bNotify && old != instance->GetSourceFile()) {
        NotifyFrame(old, FALSE);
        NotifyFrame(instance->GetSourceFile(), TRUE);
    }
}

void CViewSrvItemObj::NotifyFrame(LPCSTR sourceFile, BOOL added)
{
    CComPtr<IQelHostFrame> frame;
    if (!sourceFile || !*sourceFile || FAILED(GetFrame(frame)))
        return;
    // If the BSTR cannot be made, nothing is sent.
    CComBSTR file(sourceFile);
    if (file)
        frame->NotifySourceFile(file, added);
}

HRESULT CViewSrvItemObj::ExecOpenCommand(CViewSrvInstObj *instance, const VARIANT &argument)
{
    try {
        // One argument, so by the command convention the view receives the value itself rather
        // than a list; no output is asked for.
        CVariantArray in(1);
        in[0].SetValue(argument);
        return instance->ExecCommand(m_pCommandGroup, m_nOpenCommandId, &in, nullptr);
    } catch (const _com_error &e) {
        return e.Error();
    } catch (CException *e) {
        e->Delete();
        return E_OUTOFMEMORY;
    }
}

CViewSrvInstObj *CViewSrvItemObj::FindInstance(IUnknown *view) const
{
    // The stored pointer is compared as given, with no QueryInterface for IUnknown.
    for (POSITION position = m_instances.GetHeadPosition(); position;) {
        CViewSrvInstObj *instance = m_instances.GetNext(position);
        if (instance->GetView() == view)
            return instance;
    }
    return nullptr;
}

CViewSrvInstObj *CViewSrvItemObj::FindInstanceBySourceFile(LPCSTR name) const
{
    if (!name || !*name)
        return nullptr;
    for (POSITION position = m_instances.GetHeadPosition(); position;) {
        CViewSrvInstObj *instance = m_instances.GetNext(position);
        // CompareNoCase, so "/SRC/Main.C" finds "/src/main.c"; the first match in list order wins.
        if (instance->GetSourceFile().CompareNoCase(name) == 0)
            return instance;
    }
    return nullptr;
}

IUnknown *CViewSrvItemObj::FindViewBySourceFile(LPCSTR name) const
{
    CViewSrvInstObj *instance = FindInstanceBySourceFile(name);
    return instance ? instance->GetView() : nullptr;
}

IUnknown *CViewSrvItemObj::GetFirstView() const
{
    return m_instances.IsEmpty() ? nullptr : m_instances.GetHead()->GetView();
}
