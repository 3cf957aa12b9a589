/*
 * Hosts a view server's control in place inside a popup window of its own. Embed registers the
 * window class once, creates the site and its window, and stores the site pointer in the window's
 * extra word. It then sets the client site, hands the control the debug-server object and
 * activates the control over the window. On WM_SIZE the window procedure reads that word to resize
 * the control. Remove, which FinalRelease also runs, shuts the control down, clears the word and
 * destroys the window. The site also acts as the control's in-place frame and records each command
 * sent to it.
 */
#include "hostcontrolsite.h"

#include <qelviewsrv.h>

namespace QelHost {

namespace {

const char kClassName[] = "QelHostViewWindow";

// The site lives in the window's one word, from Embed until Remove.
LRESULT CALLBACK ViewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SIZE) {
        // The word is zero while CreateWindowExA runs and after Remove clears it, so a WM_SIZE at
        // those times is just answered with 0.
        auto *site = reinterpret_cast<CHostControlSite *>(GetWindowLongPtrA(window, 0));
        CComQIPtr<IOleInPlaceObject> inPlace(site != nullptr ? site->Control() : nullptr);
        if (inPlace != nullptr) {
            // The new client size comes from lParam. For example, Resize(120, 90) gives the
            // rectangle 0,0,120,90, which is used as both position and clip.
            RECT rect{0, 0, LOWORD(lParam), HIWORD(lParam)};
            inPlace->SetObjectRects(&rect, &rect);
        }
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

bool RegisterViewWindowClass()
{
    // The function-local static registers the class once per process. A failed registration is
    // remembered, so every later Embed fails too.
    static const bool registered = [] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = ViewWindowProc;
        // One pointer-sized extra word holds the site.
        windowClass.cbWndExtra = sizeof(LONG_PTR);
        windowClass.lpszClassName = kClassName;
        return RegisterClassA(&windowClass) != 0;
    }();
    return registered;
}

HWND FindChildIn(HWND parent, const char *className)
{
    // The search is depth first: a child's own descendants are searched before its next sibling.
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        // A class name longer than 63 characters is cut short and so cannot match.
        char name[64] = "";
        GetClassNameA(child, name, sizeof name);
        if (lstrcmpiA(name, className) == 0)
            return child;
        if (HWND found = FindChildIn(child, className))
            return found;
    }
    return nullptr;
}

} // namespace

HRESULT CHostControlSite::Embed(IUnknown *control, IUnknown *debugServer, IStorage *storage, int width, int height,
                                CHostControlSite **site)
{
    *site = nullptr;
    CComQIPtr<IOleObject> object(control);
    if (object == nullptr)
        return E_NOINTERFACE;
    if (!RegisterViewWindowClass())
        return E_FAIL;
    CComObject<CHostControlSite> *made = nullptr;
    HRESULT hr = CComObject<CHostControlSite>::CreateInstance(&made);
    if (FAILED(hr))
        return hr;
    // This local reference keeps the new object alive. On each early return it is released, the
    // object is destroyed and FinalRelease runs Remove to undo whatever was set up.
    CComPtr<IOleClientSite> hold(made);
    made->m_window = CreateWindowExA(0, kClassName, "", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                                     nullptr, nullptr);
    if (made->m_window == nullptr)
        return E_FAIL;
    // From here on, WM_SIZE reaches this site; m_control is set just after, before any activation
    // or resize.
    SetWindowLongPtrA(made->m_window, 0, reinterpret_cast<LONG_PTR>(made));
    made->m_control = control;
    hr = object->SetClientSite(hold);
    // A control without the view-server interface is shown all the same; one that has it
    // gets the debug-server object, whose failing there leaves the control without data.
    if (CComQIPtr<IQelViewSrv> view = control)
        view->Init(debugServer, storage);
    // Activation follows only a successful SetClientSite, with the host window as the control's
    // parent window.
    if (SUCCEEDED(hr))
        hr = object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, hold, 0, made->m_window, nullptr);
    if (FAILED(hr)) {
        // Remove undoes the partial setup, and the site itself is freed when `hold` goes out of
        // scope.
        made->Remove();
        return hr;
    }
    *site = made;
    // This is the caller's reference; the one held by `hold` is dropped on return.
    made->AddRef();
    return S_OK;
}

void CHostControlSite::Remove()
{
    CComPtr<IUnknown> control;
    // Detaching first leaves the member null throughout shutdown, so a second Remove, such as the
    // one FinalRelease makes, has no control to shut down.
    control.Attach(m_control.Detach());
    if (control != nullptr) {
        // The shutdown order is Cleanup, then InPlaceDeactivate, then Close without saving. Last,
        // the client site is cleared so the control no longer holds this site.
        if (CComQIPtr<IQelViewSrv> view{control.p})
            view->Cleanup();
        if (CComQIPtr<IOleInPlaceObject> inPlace{control.p})
            inPlace->InPlaceDeactivate();
        if (CComQIPtr<IOleObject> object{control.p}) {
            object->Close(OLECLOSE_NOSAVE);
            object->SetClientSite(nullptr);
        }
    }
    if (m_window != nullptr) {
        // The word is cleared before destruction so that messages sent while the window goes find
        // no site.
        SetWindowLongPtrA(m_window, 0, 0);
        DestroyWindow(m_window);
        m_window = nullptr;
    }
}

void CHostControlSite::FinalRelease()
{
    Remove();
}

HRESULT CHostControlSite::StoreSettings()
{
    CComQIPtr<IQelViewSrv> view(m_control);
    return view != nullptr ? view->StoreSettings() : S_FALSE;
}

void CHostControlSite::Resize(int width, int height)
{
    if (m_window != nullptr)
        SetWindowPos(m_window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND CHostControlSite::FindChild(const char *className) const
{
    return m_window != nullptr ? FindChildIn(m_window, className) : nullptr;
}

STDMETHODIMP CHostControlSite::GetWindow(HWND *phwnd)
{
    if (phwnd == nullptr)
        return E_POINTER;
    *phwnd = m_window;
    // *phwnd is always written; after Remove it is null and the call returns E_FAIL.
    return m_window != nullptr ? S_OK : E_FAIL;
}

STDMETHODIMP CHostControlSite::GetWindowContext(IOleInPlaceFrame **ppFrame, IOleInPlaceUIWindow **ppDoc,
                                                LPRECT lprcPosRect, LPRECT lprcClipRect,
                                                LPOLEINPLACEFRAMEINFO lpFrameInfo)
{
    if (ppFrame == nullptr || ppDoc == nullptr || lprcPosRect == nullptr || lprcClipRect == nullptr)
        return E_POINTER;
    *ppFrame = this;
    AddRef();
    *ppDoc = nullptr;
    // Position and clip are both the whole client area of the host window.
    RECT client{};
    ::GetClientRect(m_window, &client);
    *lprcPosRect = client;
    *lprcClipRect = client;
    if (lpFrameInfo != nullptr) {
        lpFrameInfo->fMDIApp = FALSE;
        lpFrameInfo->hwndFrame = m_window;
        lpFrameInfo->haccel = nullptr;
        lpFrameInfo->cAccelEntries = 0;
    }
    return S_OK;
}

STDMETHODIMP CHostControlSite::Exec(const GUID *group, DWORD id, DWORD, VARIANT *, VARIANT *)
{
    // A null group is recorded as GUID_NULL. Options and arguments are ignored, and every command
    // succeeds.
    m_execs.push_back({group != nullptr ? *group : GUID_NULL, id});
    return S_OK;
}

} // namespace QelHost
