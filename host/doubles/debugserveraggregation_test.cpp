/*
 * Tests that CHostDebugServer carries a symbol server by aggregating it. SetUp registers a class
 * object for CCarried, a small aggregatable server, so that CreateSymbolServer can make one
 * through COM. The tests check the carried server's identity and lifetime, how commands and
 * connection points are split between host and carried server, and how breakpoint changes reach
 * the carried server in batches from the message loop. The globals record what the carried server
 * saw; g_carried counts live instances and has to be 0 again at TearDown.
 */
#include "debugserver.h"

#include <hostcmdgroups.h>
#include <oletarcmdcaller.h>
#include <qelhostframe.h>
#include <qelsymbol.h>
#include <variantarray.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

// Its one method exposes the controlling unknown, which shows whether the carried server was
// aggregated.
interface IQelTestCarried : public IUnknown {
    STDMETHOD(Owner)(IUnknown **ppOwner) PURE;
};
QEL_DEFINE_IID(IQelTestCarried, 0x1A2B3C41, 0x0001, 0x0002, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x41);
DEFINE_GUID(CLSID_QelTestCarried, 0x1A2B3C42, 0x0001, 0x0002, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x42);
DEFINE_GUID(CLSID_Missing, 0x1A2B3C43, 0x0001, 0x0002, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x43);

namespace {

// Incremented by each CCarried constructor and decremented by each destructor.
int g_carried = 0;

// Ids of every command that reached a carried server, in order.
std::vector<DWORD> g_carriedCommands;

// The breakpoint lists that the carried server was told (its command 16), as "address
// enabled name" per breakpoint, and the threads they were told on.
std::vector<std::vector<std::string>> g_toldLists;
std::vector<DWORD> g_toldThreads;

// Layout of the list: element 0 holds the count, then each breakpoint takes three elements for
// address, enabled flag and name. For example [2, 256, 1, "a", 768, 1, "c"] becomes "256 1 a" and
// "768 1 c".
void NoteToldList(VARIANT *in)
{
    CVariantArray values(in, FALSE);
    std::vector<std::string> list;
    for (DWORD i = 0; i < values.GetUI4(0); ++i) {
        list.push_back(std::to_string(values.GetUI4(static_cast<int>(1 + 3 * i))) + " " +
                       std::to_string(values.GetUI4(static_cast<int>(2 + 3 * i))) + " " +
                       QelHost::AnsiText(values.GetBSTR(static_cast<int>(3 + 3 * i))));
    }
    g_toldLists.push_back(list);
    // The thread is noted so a test can check which thread the list was told on.
    g_toldThreads.push_back(GetCurrentThreadId());
}

// A symbol server in miniature: aggregatable, it answers an interface of its own and
// commands, and knows its controlling unknown.
class CCarried : public CComObjectRootEx<CComMultiThreadModel>,
                 public CComCoClass<CCarried, &CLSID_QelTestCarried>,
                 public IQelTestCarried,
                 public IOleCommandTarget,
                 public IConnectionPointContainerImpl<CCarried>,
                 public IConnectionPointImpl<CCarried, &DIID__SymProcEvents> {
public:
    CCarried() { g_carried++; }
    ~CCarried() { g_carried--; }
    // Interfaces outside this map are looked up through the outer object when CCarried is
    // aggregated.
    BEGIN_COM_MAP(CCarried)
        COM_INTERFACE_ENTRY(IQelTestCarried)
        COM_INTERFACE_ENTRY(IOleCommandTarget)
        COM_INTERFACE_ENTRY(IConnectionPointContainer)
    END_COM_MAP()
    BEGIN_CONNECTION_POINT_MAP(CCarried)
        CONNECTION_POINT_ENTRY(DIID__SymProcEvents)
    END_CONNECTION_POINT_MAP()
    DECLARE_GET_CONTROLLING_UNKNOWN()

    STDMETHODIMP Owner(IUnknown **ppOwner) override
    {
        *ppOwner = GetControllingUnknown();
        (*ppOwner)->AddRef();
        // GetControllingUnknown gives the outer object when aggregated; the AddRef is the caller's
        // reference.
        return S_OK;
    }

    // Every command is supported and enabled, and answers its own id.
    STDMETHODIMP QueryStatus(const GUID *, ULONG count, OLECMD *cmds, OLECMDTEXT *) override
    {
        for (ULONG i = 0; i < count; ++i)
            cmds[i].cmdf = OLECMDF_SUPPORTED | OLECMDF_ENABLED;
        return S_OK;
    }
    STDMETHODIMP Exec(const GUID *group, DWORD id, DWORD, VARIANT *in, VARIANT *out) override
    {
        g_carriedCommands.push_back(id);
        // Only command 16 of the symbol group with an input carries the breakpoint list.
        if (group != nullptr && IsEqualGUID(*group, CLSID_QelSymbol) && id == 16 && in != nullptr)
            NoteToldList(in);
        // The id answered in `out` lets a test see which command reached the carried server.
        if (out != nullptr) {
            out->vt = VT_UI4;
            out->ulVal = id;
        }
        return S_OK;
    }
};

class DebugServerAggregation : public ::testing::Test {
protected:
    void SetUp() override
    {
        IClassFactory *factory = nullptr;
        // The factory is built from CCarried's own creator classes, then registered so that
        // CoCreateInstance inside CreateSymbolServer finds it. REGCLS_MULTIPLEUSE is needed
        // because several tests create more than one instance.
        ASSERT_EQ(CCarried::_ClassFactoryCreatorClass::CreateInstance(
                      reinterpret_cast<void *>(&CCarried::_CreatorClass::CreateInstance), IID_IClassFactory,
                      reinterpret_cast<void **>(&factory)),
                  S_OK);
        ASSERT_EQ(CoRegisterClassObject(CLSID_QelTestCarried, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                        &cookie_),
                  S_OK);
        // COM keeps its own reference to the registered factory, so the test's reference can go.
        factory->Release();
        ASSERT_EQ(QelHost::CreateDebugServer(QelHost::ControllerConfig(), &debugServer_), S_OK);
        host_ = static_cast<QelHost::CHostDebugServer *>(static_cast<IQelHostHolder *>(debugServer_.p));
    }
    void TearDown() override
    {
        // The server goes before the class is revoked, and with it the carried server, which the
        // check on g_carried then confirms.
        debugServer_.Release();
        CoRevokeClassObject(cookie_);
        EXPECT_EQ(g_carried, 0);
    }

    DWORD cookie_ = 0;
    CComPtr<IUnknown> debugServer_;
    QelHost::CHostDebugServer *host_ = nullptr;
};

TEST_F(DebugServerAggregation, TheCarriedServersInterfacesAreTheDebugServersOwn)
{
    void *none = nullptr;
    // Without a carried server, interfaces the host does not answer itself are not there.
    EXPECT_EQ(debugServer_->QueryInterface(IID_IQelTestCarried, &none), E_NOINTERFACE);
    ASSERT_EQ(host_->CreateSymbolServer(CLSID_QelTestCarried), S_OK);
    CComPtr<IQelTestCarried> carried;
    ASSERT_EQ(debugServer_->QueryInterface(IID_IQelTestCarried, reinterpret_cast<void **>(&carried)), S_OK);
    CComPtr<IUnknown> owner, identity;
    carried->Owner(&owner);
    carried->QueryInterface(IID_IUnknown, reinterpret_cast<void **>(&identity));
    // Both the controlling unknown and the IUnknown identity are the debug server's, so the two
    // objects are one to COM.
    EXPECT_EQ(owner.p, debugServer_.p);
    EXPECT_EQ(identity.p, debugServer_.p);
    // The holder interface stays the host's, reached from the carried server too.
    CComPtr<IQelHostHolder> holder;
    // The carried server passes this query to the outer object.
    EXPECT_EQ(carried->QueryInterface(IID_IQelHostHolder, reinterpret_cast<void **>(&holder)), S_OK);
}

TEST_F(DebugServerAggregation, TheCarriedServerGoesWhenReleasedOrWithTheDebugServer)
{
    ASSERT_EQ(host_->CreateSymbolServer(CLSID_QelTestCarried), S_OK);
    EXPECT_EQ(g_carried, 1);
    host_->ReleaseSymbolServer();
    EXPECT_EQ(g_carried, 0);
    ASSERT_EQ(host_->CreateSymbolServer(CLSID_QelTestCarried), S_OK);
    // Creating again replaces the carried server, and the former one is freed.
    ASSERT_EQ(host_->CreateSymbolServer(CLSID_QelTestCarried), S_OK);
    EXPECT_EQ(g_carried, 1);
    debugServer_.Release();
    EXPECT_EQ(g_carried, 0);
}

TEST_F(DebugServerAggregation, CommandsThatTheDebugServerDoesNotAnswerAreTheCarriedServers)
{
    CComQIPtr<IOleCommandTarget> commands(debugServer_.p);
    ASSERT_NE(commands, nullptr);
    OLECMD status = {7, 0};
    VARIANT out;
    VariantInit(&out);
    EXPECT_EQ(commands->QueryStatus(&CLSID_QelTestCarried, 1, &status, nullptr), OLECMDERR_E_UNKNOWNGROUP);
    EXPECT_EQ(commands->Exec(&CLSID_QelTestCarried, 2, 0, nullptr, &out), OLECMDERR_E_UNKNOWNGROUP);
    // With no input, command 200 lacks the leading 7, so it is not one the host answers itself;
    // without a carried server the host's group answers OLECMDERR_E_NOTSUPPORTED.
    EXPECT_EQ(commands->Exec(&CGID_QelHostCommands, 200, 0, nullptr, &out), OLECMDERR_E_NOTSUPPORTED);

    ASSERT_EQ(host_->CreateSymbolServer(CLSID_QelTestCarried), S_OK);
    g_carriedCommands.clear();
    EXPECT_EQ(commands->QueryStatus(&CLSID_QelTestCarried, 1, &status, nullptr), S_OK);
    EXPECT_EQ(status.cmdf, static_cast<DWORD>(OLECMDF_SUPPORTED | OLECMDF_ENABLED));
    EXPECT_EQ(commands->Exec(&CLSID_QelTestCarried, 2, 0, nullptr, &out), S_OK);
    EXPECT_EQ(out.ulVal, 2u);
    // The host's command group is shared: its commands other than the target-access one
    // are the carried server's too.
    EXPECT_EQ(commands->Exec(&CGID_QelHostCommands, 200, 0, nullptr, &out), S_OK);
    EXPECT_EQ(commands->Exec(&CGID_QelHostCommands, QEL_HOSTCMD_TARGET_ACCESS, 0, nullptr, &out), S_OK);
    EXPECT_EQ(out.vt, VT_UNKNOWN);
    VariantClear(&out);
    // The target-access command never reached the carried server.
    EXPECT_EQ(g_carriedCommands, (std::vector<DWORD>{2, 200}));
    // Five: each Exec since the server was made, failed ones included; neither QueryStatus call is
    // recorded.
    EXPECT_EQ(host_->Commands()->Commands().size(), 5u);
}

TEST_F(DebugServerAggregation, TheCarriedServersPointsStandBesideTheTargetsInTheContainer)
{
    CComQIPtr<IConnectionPointContainer> container(debugServer_.p);
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(host_->CreateSymbolServer(CLSID_QelTestCarried), S_OK);
    // The carried server's point is found beside the target's two.
    for (const IID *events : {&DIID__SymProcEvents, &DIID__TargetStateEvents, &DIID__QelTargetPatternEvents}) {
        CComPtr<IConnectionPoint> point;
        EXPECT_EQ(container->FindConnectionPoint(*events, &point), S_OK);
        IID iid = IID_NULL;
        ASSERT_NE(point, nullptr);
        point->GetConnectionInterface(&iid);
        EXPECT_TRUE(IsEqualGUID(iid, *events));
    }
    CComPtr<IConnectionPoint> none;
    // No point for an interface that neither the target nor the carried server offers.
    EXPECT_EQ(container->FindConnectionPoint(IID_IQelTestCarried, &none), CONNECT_E_NOCONNECTION);
    CComPtr<IEnumConnectionPoints> points;
    ASSERT_EQ(container->EnumConnectionPoints(&points), S_OK);
    IConnectionPoint *fetched[4] = {};
    ULONG count = 0;
    points->Next(4, fetched, &count);
    // The target's two points and the carried server's one.
    EXPECT_EQ(count, 3u);
    for (ULONG i = 0; i < count; ++i)
        fetched[i]->Release();
}

// A breakpoint command of the host's group: set 3, remove 2.
HRESULT SendBreakpoint(IUnknown *host, DWORD id, DWORD address, const char *name)
{
    // Element 2 holds the name and element 4 the address; the other elements are sent as fixed
    // values.
    CVariantArray in(6);
    in[0].SetValue(CComVariant(2u));
    in[1].SetValue(CComVariant(true));
    in[2].SetString(name);
    in[3].SetValue(CComVariant(static_cast<LONG>(1)));
    in[4].SetValue(CComVariant(static_cast<ULONG>(address)));
    in[5].SetValue(CComVariant(0u));
    return COleTarCmdCaller(host, &CGID_QelHostBreakpoints).Exec(id, &in, nullptr, 0);
}

// Handles messages until `done` or a few seconds have passed; whether it was done.
template <class Done>
bool PumpUntil(Done done, int ms = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The notice is told from this thread's message loop, so messages have to be dispatched while
    // waiting; the 1 ms sleep keeps the loop from spinning.
    while (!done() && std::chrono::steady_clock::now() < end) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Checked once more, so a deadline that is reached just as the work finishes still counts as
    // done.
    return done();
}

TEST_F(DebugServerAggregation, ABurstOfBreakpointChangesIsToldOnceFromTheLoopWithTheListAfterIt)
{
    ASSERT_EQ(host_->CreateSymbolServer(CLSID_QelTestCarried), S_OK);
    g_toldLists.clear();
    g_toldThreads.clear();
    // A tool sets three breakpoints, one from another thread, and takes one back.
    ASSERT_EQ(SendBreakpoint(debugServer_, 3, 0x100, "a"), S_OK);
    // A change from another thread has to join the same batch.
    std::thread([&] { EXPECT_EQ(SendBreakpoint(debugServer_, 3, 0x200, "b"), S_OK); }).join();
    ASSERT_EQ(SendBreakpoint(debugServer_, 3, 0x300, "c"), S_OK);
    ASSERT_EQ(SendBreakpoint(debugServer_, 2, 0x200, "b"), S_OK);
    EXPECT_EQ(host_->Breakpoints().size(), 2u) << "the host's own list changes at once";
    EXPECT_TRUE(g_toldLists.empty()) << "nothing is told on the caller's thread";

    // Wait for the first telling, then three quiet periods more to show that no second one
    // follows.
    ASSERT_TRUE(PumpUntil([] { return !g_toldLists.empty(); }));
    PumpUntil([] { return false; }, 3 * QelHost::BreakpointNotice::kQuietMs);
    ASSERT_EQ(g_toldLists.size(), 1u);
    // 0x100 is 256 and 0x300 is 768; "b" was taken back inside the burst, so it never shows.
    EXPECT_EQ(g_toldLists[0], (std::vector<std::string>{"256 1 a", "768 1 c"}));
    EXPECT_EQ(g_toldThreads[0], GetCurrentThreadId()) << "told by the loop of the host's thread";

    // A later change is told again; a command that changes nothing is not.
    ASSERT_EQ(SendBreakpoint(debugServer_, 2, 0x100, "a"), S_OK);
    // Removing an address that is not set changes nothing, so this command adds nothing to the
    // batch.
    ASSERT_EQ(SendBreakpoint(debugServer_, 2, 0x999, "none"), S_OK);
    ASSERT_TRUE(PumpUntil([] { return g_toldLists.size() == 2; }));
    EXPECT_EQ(g_toldLists[1], (std::vector<std::string>{"768 1 c"}));
    // On its own, a command that changes nothing leads to no telling.
    ASSERT_EQ(SendBreakpoint(debugServer_, 2, 0x999, "none"), S_OK);
    PumpUntil([] { return false; }, 3 * QelHost::BreakpointNotice::kQuietMs);
    EXPECT_EQ(g_toldLists.size(), 2u);
}

TEST_F(DebugServerAggregation, ADebugServerThatGoesWithAChangeUntoldTellsNothing)
{
    ASSERT_EQ(host_->CreateSymbolServer(CLSID_QelTestCarried), S_OK);
    g_toldLists.clear();
    ASSERT_EQ(SendBreakpoint(debugServer_, 3, 0x100, "a"), S_OK);
    // Let go on another thread, as the loop that would tell still runs here.
    std::thread([&] { debugServer_.Release(); }).join();
    // The carried server goes at once, before any telling.
    EXPECT_EQ(g_carried, 0);
    PumpUntil([] { return false; }, 3 * QelHost::BreakpointNotice::kQuietMs);
    EXPECT_TRUE(g_toldLists.empty());
}

TEST_F(DebugServerAggregation, AClassThatIsNotThereIsReported)
{
    QelUseRegistryFile(nullptr);
    // No class object is registered for CLSID_Missing, and CoCreateInstance's REGDB_E_CLASSNOTREG
    // comes back unchanged.
    EXPECT_EQ(host_->CreateSymbolServer(CLSID_Missing), REGDB_E_CLASSNOTREG);
}

} // namespace
