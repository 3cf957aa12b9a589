// A view server whose registry key names a class that can be made gets that control as
// its view, embedded in a host window: initialised, moved with its window, asked to store
// its settings before the views are kept and let go as the host lets a view go.
#include "hostframe.h"

#include <qelviewsrv.h>
#include <viewsrvregistry.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using QelHost::CHostControlSite;
using QelHost::CHostFrame;

// The class that the registry key below names and that SetUp registers a class factory for.
const CLSID CLSID_TestViewControl = {0x5A3B7C11, 0x1D2E, 0x4F30, {0x9A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0x60, 0x71}};
// The name of the view server's registry key, which is also the name SetUp registers with the
// frame.
const char kViewServer[] = "TestControlWin";
// The command cookie under which the frame registers the view server, then shows and closes its
// view.
constexpr DWORD kCookie = 7;

std::vector<std::string> g_calls; // what every test control was asked, in order

// An ATL control that logs the calls the host site makes on it. It then hands each call to the ATL
// base, so the control still activates, resizes and closes as usual.
class CTestViewControl : public CComObjectRootEx<CComSingleThreadModel>,
                         public CComCoClass<CTestViewControl, &CLSID_TestViewControl>,
                         public CComControl<CTestViewControl>,
                         public IOleObjectImpl<CTestViewControl>,
                         public IOleInPlaceObjectWindowlessImpl<CTestViewControl>,
                         public IQelViewSrv {
public:
    // Only the OLE interfaces the site queries, plus the view-server interface. The class object
    // is registered at run time, not in the registry.
    BEGIN_COM_MAP(CTestViewControl)
        COM_INTERFACE_ENTRY(IOleObject)
        COM_INTERFACE_ENTRY(IOleInPlaceObject)
        COM_INTERFACE_ENTRY2(IOleWindow, IOleInPlaceObject)
        COM_INTERFACE_ENTRY(IQelViewSrv)
    END_COM_MAP()
    BEGIN_MSG_MAP(CTestViewControl)
        CHAIN_MSG_MAP(CComControl<CTestViewControl>)
    END_MSG_MAP()
    DECLARE_NO_REGISTRY()

    HRESULT IOleInPlaceObject_SetObjectRects(LPCRECT prcPos, LPCRECT prcClip)
    {
        // Logs the new size; for example, Resize(120, 90) on the site gives "SetObjectRects
        // 120x90".
        g_calls.push_back("SetObjectRects " + std::to_string(prcPos->right - prcPos->left) + "x" +
                          std::to_string(prcPos->bottom - prcPos->top));
        return CComControlBase::IOleInPlaceObject_SetObjectRects(prcPos, prcClip);
    }
    HRESULT IOleInPlaceObject_InPlaceDeactivate()
    {
        g_calls.push_back("InPlaceDeactivate");
        return CComControlBase::IOleInPlaceObject_InPlaceDeactivate();
    }
    HRESULT IOleObject_Close(DWORD option)
    {
        g_calls.push_back("Close");
        return CComControlBase::IOleObject_Close(option);
    }

    // These answer without logging; only Init, Cleanup and StoreSettings add to the log.
    STDMETHODIMP GetTypeInfoCount(UINT *) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP GetVersion(BSTR *) override { return E_NOTIMPL; }
    STDMETHODIMP GetErrorInfo(BSTR *) override { return S_FALSE; }
    STDMETHODIMP Init(IUnknown *server, IUnknown *storage) override
    {
        // Logs whether a server and a storage were passed; the first test expects "Init none
        // storage".
        g_calls.push_back(std::string("Init ") + (server != nullptr ? "server" : "none") + " " +
                          (storage != nullptr ? "storage" : "none"));
        return S_OK;
    }
    STDMETHODIMP Cleanup() override
    {
        g_calls.push_back("Cleanup");
        return S_OK;
    }
    STDMETHODIMP GetTitle(BSTR *) override { return E_NOTIMPL; }
    STDMETHODIMP StoreSettings() override
    {
        g_calls.push_back("StoreSettings");
        return S_OK;
    }
    STDMETHODIMP GetDbgServer(IUnknown **) override { return E_NOTIMPL; }
    STDMETHODIMP HelpFunc(UINT) override { return E_NOTIMPL; }
};

class HostControlViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log is global, so each test starts from an empty one.
        g_calls.clear();
        ASSERT_EQ(QelUseRegistryFile(nullptr), ERROR_SUCCESS);
        HKEY key = nullptr;
        // Creates the view server's key under the view-server root; the default value set below
        // names the class to create.
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, (std::string(QEL_VIEWSERVER_KEY "\\") + kViewServer).c_str(), 0,
                                  nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const char clsid[] = "{5A3B7C11-1D2E-4F30-9A1B-2C3D4E5F6071}";
        // sizeof includes the terminating null, as REG_SZ data should.
        RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE *>(clsid), sizeof clsid);
        RegCloseKey(key);
        CComPtr<IClassFactory> factory;
        // Builds an ATL class factory by hand around the control's creator function, so creating
        // the class finds it once it is registered.
        ASSERT_EQ(CTestViewControl::_ClassFactoryCreatorClass::CreateInstance(
                      reinterpret_cast<void *>(&CTestViewControl::_CreatorClass::CreateInstance), IID_IClassFactory,
                      reinterpret_cast<void **>(&factory)),
                  S_OK);
        // REGCLS_MULTIPLEUSE lets each view be created from this one registration; the cookie is
        // revoked in TearDown.
        ASSERT_EQ(CoRegisterClassObject(CLSID_TestViewControl, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                        &classCookie),
                  S_OK);
        ASSERT_EQ(CComObject<CHostFrame>::CreateInstance(&frame), S_OK);
        // The counted holder keeps the frame alive, while the raw pointer reaches its test-only
        // methods.
        holdFrame = static_cast<IQelHostFrame *>(frame);
        // Registers the view server name under kCookie so that ShowView can find its key.
        ASSERT_EQ(frame->RegisterCommand(kCookie, 30, nullptr, nullptr, CComBSTR(kViewServer)), S_OK);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the frame goes first, then the class object.
        holdFrame.Release();
        CoRevokeClassObject(classCookie);
        QelUseRegistryFile(nullptr);
    }

    DWORD classCookie = 0;
    CComObject<CHostFrame> *frame = nullptr;
    CComPtr<IQelHostFrame> holdFrame;
};

TEST_F(HostControlViews, TheControlLivesInAHostWindowFromItsInitToItsClose)
{
    CComPtr<IUnknown> view;
    CComPtr<IStorage> storage;
    ASSERT_EQ(frame->ShowView(kCookie, nullptr, &view, &storage), S_OK);
    // Because the class can be created, no double view is made and the control itself is the view.
    EXPECT_TRUE(frame->Views(kCookie).empty()) << "no double was made";
    std::vector<CHostControlSite *> sites = frame->ControlViews(kViewServer);
    ASSERT_EQ(sites.size(), 1u);
    CHostControlSite *site = sites[0];
    EXPECT_EQ(site->Control(), view.p);
    // Activation logs nothing itself; only Init has been recorded so far.
    EXPECT_EQ(g_calls, std::vector<std::string>{"Init none storage"});

    // The control window fills the host window, and follows it.
    CComQIPtr<IOleWindow> window(view);
    HWND control = nullptr;
    ASSERT_EQ(window->GetWindow(&control), S_OK);
    // In-place activation created the control's window as a child of the host window.
    EXPECT_EQ(GetParent(control), site->Window());
    site->Resize(120, 90);
    // Resize changes the host window's size, and its window procedure passes the new client size
    // on to SetObjectRects.
    EXPECT_EQ(g_calls.back(), "SetObjectRects 120x90");
    RECT client{};
    GetClientRect(control, &client);
    EXPECT_EQ(client.right, 120);
    EXPECT_EQ(client.bottom, 90);

    // What the control asks of its in-place frame is recorded there.
    CComQIPtr<IOleObject> object(view);
    CComPtr<IOleClientSite> clientSite;
    object->GetClientSite(&clientSite);
    CComQIPtr<IOleInPlaceSite> inPlaceSite(clientSite);
    ASSERT_NE(inPlaceSite, nullptr);
    CComPtr<IOleInPlaceFrame> inPlaceFrame;
    CComPtr<IOleInPlaceUIWindow> document;
    RECT position{}, clip{};
    OLEINPLACEFRAMEINFO info{};
    info.cb = sizeof info;
    ASSERT_EQ(inPlaceSite->GetWindowContext(&inPlaceFrame, &document, &position, &clip, &info), S_OK);
    // The window context reports the host client area, which is now 120 wide after the resize.
    EXPECT_EQ(position.right, 120);
    CComQIPtr<IOleCommandTarget> target(inPlaceFrame);
    ASSERT_NE(target, nullptr);
    // Exec through the frame's command target ends up in the site's record, not in the control's
    // log.
    EXPECT_EQ(target->Exec(nullptr, 40, 0, nullptr, nullptr), S_OK);
    ASSERT_EQ(site->Execs().size(), 1u);
    EXPECT_EQ(site->Execs()[0].id, 40u);
    EXPECT_TRUE(IsEqualGUID(site->Execs()[0].group, GUID_NULL));
    // Each reference to the site taken here is released before the view is closed.
    target.Release();
    inPlaceFrame.Release();
    inPlaceSite.Release();
    clientSite.Release();

    // Its settings are stored before the views are kept; it goes as a host lets a view go.
    CComPtr<IStorage> workspace;
    // A temporary compound file serves as the workspace storage.
    ASSERT_EQ(StgCreateDocfile(nullptr, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &workspace), S_OK);
    g_calls.clear();
    // Saving the views asks the control only to store its settings; nothing else is logged.
    EXPECT_EQ(frame->SaveViews(workspace), S_OK);
    EXPECT_EQ(g_calls, std::vector<std::string>{"StoreSettings"});
    g_calls.clear();
    HWND host = site->Window();
    // The test's own interface references to the control are dropped before CloseView so that
    // closing can tear the control down.
    window.Release();
    object.Release();
    ASSERT_EQ(frame->CloseView(kCookie, view), S_OK);
    // The site's shutdown order: Cleanup first, then deactivation, then Close.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Cleanup", "InPlaceDeactivate", "Close"}));
    // Deactivation destroyed the control's window, and Remove destroyed the host window.
    EXPECT_FALSE(IsWindow(control));
    EXPECT_FALSE(IsWindow(host));
    EXPECT_TRUE(frame->ControlViews(kViewServer).empty());
}

TEST_F(HostControlViews, AViewServerKeptAsADoubleGetsTheFactorysView)
{
    // KeepDouble makes the frame use its own view for this server even though the class could be
    // created.
    frame->KeepDouble(kViewServer);
    CComPtr<IUnknown> view;
    CComPtr<IStorage> storage;
    ASSERT_EQ(frame->ShowView(kCookie, nullptr, &view, &storage), S_OK);
    EXPECT_EQ(frame->Views(kCookie).size(), 1u);
    EXPECT_TRUE(frame->ControlViews(kViewServer).empty());
    // The control is never created, so nothing is logged.
    EXPECT_TRUE(g_calls.empty());
}

} // namespace
