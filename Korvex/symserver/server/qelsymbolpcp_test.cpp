// The PCP debugger's symbol server, standalone and bound to the main debugger's server,
// each carried by a host double as the host's debug-server objects carry them.
#include "testing/korvextestmodule.h"
#include "testing/symservertesting.h"

#include <testing/enginetesting.h>
#include <qelsymbolclasses.h>

#include <testing/countedobject.h>
#include <testing/stgtesting.h>

#include <tagtransfer.h>

#include <atomic>
#include <vector>

namespace {

using enginetest::WaitUntil;
using symsrvtest::CAggregatingHost;
using symsrvtest::CRecordingSink;
using symsrvtest::MakeHost;

// The HRESULT these tests expect whenever a request is not accepted: no engine or partner is there
// to run it, or the result asked for is still running, already fetched or of another kind.
const HRESULT kNotAccepted = static_cast<HRESULT>(0x80044001);

// One debugger: its host object with the symbol server inside, run through the host's
// initialisation order.
struct Debugger {
    // Raw pointer holding the one reference MakeHost hands back. srv and symbol are interfaces
    // queried from the same object and hold references of their own, so Release drops them before
    // this one.
    CComObject<CAggregatingHost> *host = nullptr;
    CComPtr<IQelSymbSrv> srv;
    CComPtr<IQelSymbol> symbol;
    CComPtr<IStorage> storage;
    // Passed as the GUI server in the second Init call, so a test can see whether the server still
    // holds it.
    CountedObject gui;

    // Succeeds only if the host was made and answered both interfaces. On failure, whatever was
    // obtained is left for Release to drop.
    bool Make(REFCLSID clsid)
    {
        host = MakeHost(clsid);
        return host != nullptr && SUCCEEDED(host->QueryInterface(IID_IQelSymbSrv, reinterpret_cast<void **>(&srv))) &&
               SUCCEEDED(host->QueryInterface(IID_IQelSymbol, reinterpret_cast<void **>(&symbol)));
    }
    // Runs the three steps in the host's order. The storage is made even when the first step
    // fails. Each later step is skipped once one fails, and the first failing HRESULT is returned.
    HRESULT Init()
    {
        HRESULT hr = srv->Init(host->GetUnknown(), nullptr);
        // Attach takes over the reference that NewMemoryStorage returns, so no extra AddRef is
        // made.
        storage.Attach(NewMemoryStorage());
        if (SUCCEEDED(hr))
            hr = srv->Init(storage, &gui);
        if (SUCCEEDED(hr))
            hr = srv->RestoreSettings();
        return hr;
    }
    // The host pointer is nulled, so a second call is harmless. TheMainDebuggerMayCleanUpFirst
    // releases main_ itself before TearDown releases it again.
    void Release()
    {
        srv.Release();
        symbol.Release();
        if (host != nullptr)
            host->Release();
        host = nullptr;
    }
    // Reaches the implementation through two static casts, which holds only while srv points into
    // a CQelSymbolServer. It gives null when no engine runs: for a bound PCP server, or after
    // Cleanup.
    CSymbolEngine *Engine()
    {
        return static_cast<CQelSymbolServer *>(static_cast<CFvSymbSrv *>(srv.p))->EngineHolder().GetEngine();
    }
    // The identity of the partner that Synchronize answers for `code` (null for none),
    // with every reference released at once: only identities are compared.
    IUnknown *Partner(tagSynchronizeFunction code)
    {
        CComPtr<IUnknown> partner;
        EXPECT_EQ(srv->Synchronize(code, &partner), S_OK);
        CComPtr<IUnknown> identity;
        // COM identity is compared on IUnknown pointers only, so the partner is queried for
        // IID_IUnknown before it is returned.
        if (partner != nullptr)
            partner->QueryInterface(IID_IUnknown, reinterpret_cast<void **>(&identity));
        return identity;
    }
};

// A heap array with one code section, set as a request's m_pResult by the handlers below.
// GetSections then packs it as a single ".pcptext" record.
CArray<SectionTag, SectionTag &> *MasterSections()
{
    auto *sections = new CArray<SectionTag, SectionTag &>;
    SectionTag code;
    code.Type = 1;
    code.AddressValue = 0xA0000000;
    code.Length = 0x200;
    code.Name = ".pcptext";
    sections->Add(code);
    return sections;
}

class PcpSymbolServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The classes must be registered before MakeHost can create a host. Revoke comes last in
        // TearDown, after both debuggers have let go.
        module_.Register();
        // Every test starts with the PCP debugger; main_ is made only by the tests that bind.
        ASSERT_TRUE(pcp_.Make(CLSID_QelSymbolPCP));
    }
    void TearDown() override
    {
        pcp_.Release();
        main_.Release();
        module_.Revoke();
    }

    // The main debugger, initialised, under the name by which the PCP debugger's host
    // knows it.
    void MakeMainDebugger()
    {
        ASSERT_TRUE(main_.Make(CLSID_QelSymbol));
        ASSERT_EQ(main_.Init(), S_OK);
        // The profile now names the main host "TriCore". SetPcpMaster must use the same name for
        // the PCP server's Init to find it; the test with "nobody" finds nothing.
        pcp_.host->Profile()->SetDebugServer(u"TriCore", main_.host->GetUnknown());
    }
    void BindPcpToMain()
    {
        MakeMainDebugger();
        // Set before pcp_.Init, since Init is the step that looks up and binds the master.
        pcp_.host->WindowValues()->SetPcpMaster(u"TriCore");
        ASSERT_EQ(pcp_.Init(), S_OK);
    }
    // The main debugger's queries of a program run once it holds one.
    void MainHoldsAProgram()
    {
        CSymbolEngine *engine = main_.Engine();
        // UndefineCodeSection submits code 2003, and this handler, run by the worker, raises the
        // engine's DatabaseLoaded flag. The request is then deleted, since only the flag is
        // wanted.
        engine->SetHandler(2003, [engine](CSymbolRequest &) { engine->DatabaseLoaded = 1; });
        int id = 0;
        CComBSTR none("none");
        ASSERT_EQ(main_.symbol->UndefineCodeSection(none, &id), S_OK);
        main_.symbol->DeleteRequest(id);
    }
    // The profile names the main debugger no more, so that nothing is held past the test.
    void ForgetMain() { pcp_.host->Profile()->SetDebugServer(u"TriCore", nullptr); }

    CKorvexTestModule module_;
    Debugger pcp_;
    Debugger main_;
};

TEST_F(PcpSymbolServer, StandaloneRunsItsOwnEngineAndIsItsOwnMaster)
{
    // Without a master name, Init brings up an engine of the PCP server's own.
    ASSERT_EQ(pcp_.Init(), S_OK);
    CSymbolEngine *engine = pcp_.Engine();
    ASSERT_NE(engine, nullptr);
    // Standalone, the server answers its own host both as the PCP standalone server and as the
    // master debugger.
    EXPECT_EQ(pcp_.Partner(SYF_GET_PCP_STANDALONE_DEBUG_SERVER), pcp_.host->GetUnknown());
    EXPECT_EQ(pcp_.Partner(SYF_GET_MASTER_DEBUGGER), pcp_.host->GetUnknown());

    // Code 0 is what Sections submits.
    engine->SetHandler(0, [](CSymbolRequest &request) { request.m_pResult = MasterSections(); });
    int id = 0;
    // An id of 0 on entry asks for a synchronous request, finished when Sections returns, so
    // GetSections can fetch it at once.
    ASSERT_EQ(pcp_.symbol->Sections(&id), S_OK);
    VARIANT names, values;
    VariantInit(&names);
    VariantInit(&values);
    ASSERT_EQ(pcp_.symbol->GetSections(id, &names, &values), S_OK);
    FreeTransferVariant(&names);
    FreeTransferVariant(&values);
    // Primed with 7, so the check below proves the count was written.
    LONG count = 7;
    CComPtr<IQelSymbol2> symbol2;
    ASSERT_EQ(pcp_.host->QueryInterface(IID_IQelSymbol2, reinterpret_cast<void **>(&symbol2)), S_OK);
    EXPECT_EQ(symbol2->GetProgramCount(&count), S_OK);
    EXPECT_EQ(count, 0);

    EXPECT_EQ(pcp_.srv->Cleanup(), S_OK);
    // The standalone registration, which held the owner, is dropped.
    EXPECT_EQ(pcp_.Partner(SYF_GET_PCP_STANDALONE_DEBUG_SERVER), nullptr);
}

TEST_F(PcpSymbolServer, BoundForwardsQueriesToTheMainDebuggersServer)
{
    BindPcpToMain();
    // Bound, the PCP server runs no engine; its queries go to the main server's engine.
    EXPECT_EQ(pcp_.Engine(), nullptr);
    EXPECT_EQ(pcp_.Partner(SYF_GET_MASTER_DEBUGGER), main_.host->GetUnknown());
    // The binding runs both ways: the main server holds the PCP host as its foreign server.
    EXPECT_EQ(main_.Partner(SYF_GET_FOREIGN_DEBUG_SERVER), pcp_.host->GetUnknown());

    std::atomic<int> sectionQueries{0};
    // Runs on the main engine, so a count of one after the PCP server's Sections shows that the
    // query went through the main server.
    main_.Engine()->SetHandler(0, [&sectionQueries](CSymbolRequest &request) {
        sectionQueries++;
        request.m_pResult = MasterSections();
    });
    int id = 0;
    ASSERT_EQ(pcp_.symbol->Sections(&id), S_OK);
    // The id belongs to the main server's request list. That is why the same id is fetched, and
    // refused, through main_ below.
    EXPECT_NE(id, 0);
    EXPECT_EQ(sectionQueries, 1);
    VARIANT names, values;
    VariantInit(&names);
    VariantInit(&values);
    ASSERT_EQ(pcp_.symbol->GetSections(id, &names, &values), S_OK);
    CArray<SectionTag, SectionTag &> received;
    EXPECT_EQ(UnpackTagRecords(names, values, received), S_OK);
    FreeTransferVariant(&names);
    FreeTransferVariant(&values);
    ASSERT_EQ(received.GetSize(), 1);
    EXPECT_EQ(received[0].Name, ".pcptext");
    // The request was the main server's: fetched once, through either debugger.
    EXPECT_EQ(main_.symbol->GetSections(id, &names, &values), kNotAccepted);

    // The programs are the main debugger's.
    CComPtr<IQelSymbol2> symbol2;
    ASSERT_EQ(pcp_.host->QueryInterface(IID_IQelSymbol2, reinterpret_cast<void **>(&symbol2)), S_OK);
    // Primed with 5, so the checks prove that both values were written.
    LONG count = 5, programId = 5;
    CComPtr<IUnknown> info;
    EXPECT_EQ(symbol2->GetProgramCount(&count), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(symbol2->GetProgramId(0, &programId), S_OK);
    EXPECT_EQ(programId, 0);
    // Even for an id with no program, the bound server answers S_OK with a null info.
    EXPECT_EQ(symbol2->GetProgramInfoById(1, &info), S_OK);
    EXPECT_EQ(info, nullptr);

    // PCP first, then main, then the profile's reference, so nothing holds the main host by
    // TearDown.
    EXPECT_EQ(pcp_.srv->Cleanup(), S_OK);
    EXPECT_EQ(main_.srv->Cleanup(), S_OK);
    ForgetMain();
}

TEST_F(PcpSymbolServer, BoundLoadsOnlyWhatTheMainDebuggerDoesNotHoldAndNeverUnloadsIt)
{
    BindPcpToMain();
    std::atomic<int> loads{0};
    // Counts every load that reaches the main engine.
    main_.Engine()->SetHandler(RequestCodeLoadFile, [&loads](CSymbolRequest &) { loads++; });
    CComBSTR file("pcp.elf");

    int id = 0;
    // The main debugger holds no program yet, so the load is forwarded: a real id comes back and
    // the handler runs once.
    ASSERT_EQ(pcp_.symbol->LoadFile(file, 3, 0, &id), S_OK);
    EXPECT_NE(id, 0);
    EXPECT_EQ(loads, 1);
    // Deleted through the main debugger, whose list holds the request.
    main_.symbol->DeleteRequest(id);

    MainHoldsAProgram();
    id = 0;
    // With a program held by the main debugger, LoadFile succeeds without submitting: the id stays
    // 0 and the count stays 1.
    EXPECT_EQ(pcp_.symbol->LoadFile(file, 3, 0, &id), S_OK);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(loads, 1);

    std::atomic<int> unloads{0};
    main_.Engine()->SetHandler(2001, [&unloads](CSymbolRequest &) { unloads++; });
    // Primed with 77 and handled on code 2001, which UnloadFile submits. An unchanged id and zero
    // runs show that the PCP server never unloads.
    id = 77;
    EXPECT_EQ(pcp_.symbol->UnloadFile(3, &id), S_OK);
    EXPECT_EQ(id, 77);
    EXPECT_EQ(unloads, 0);

    EXPECT_EQ(pcp_.srv->Cleanup(), S_OK);
    EXPECT_EQ(main_.srv->Cleanup(), S_OK);
    ForgetMain();
}

TEST_F(PcpSymbolServer, AnEventRequestOfThePcpReachesTheSinksOfBothDebuggers)
{
    BindPcpToMain();
    // Each sink gets its own reference, so it outlives AtlUnadvise until the Release calls at the
    // end.
    CComObject<CRecordingSink> *pcpSink = nullptr, *mainSink = nullptr;
    ASSERT_EQ(CComObject<CRecordingSink>::CreateInstance(&pcpSink), S_OK);
    pcpSink->AddRef();
    ASSERT_EQ(CComObject<CRecordingSink>::CreateInstance(&mainSink), S_OK);
    mainSink->AddRef();
    DWORD pcpCookie = 0, mainCookie = 0;
    ASSERT_EQ(AtlAdvise(pcp_.host->GetUnknown(), pcpSink->GetUnknown(), DIID__SymProcEvents, &pcpCookie), S_OK);
    ASSERT_EQ(AtlAdvise(main_.host->GetUnknown(), mainSink->GetUnknown(), DIID__SymProcEvents, &mainCookie), S_OK);

    main_.Engine()->SetHandler(0, [](CSymbolRequest &request) { request.m_pResult = MasterSections(); });
    // RequesterEvent as the id on entry asks for an event request: Sections returns at once and
    // overwrites id with the request's id.
    int id = static_cast<int>(RequesterEvent);
    ASSERT_EQ(pcp_.symbol->Sections(&id), S_OK);
    // The announcement comes from the worker thread, so the test polls instead of checking at
    // once.
    EXPECT_TRUE(WaitUntil([&] { return !pcpSink->Events().empty() && !mainSink->Events().empty(); }));
    for (CComObject<CRecordingSink> *sink : {pcpSink, mainSink}) {
        std::vector<symsrvtest::Event> events = sink->Events();
        ASSERT_EQ(events.size(), 1u);
        // Both sinks are told the same id, the one Sections wrote.
        EXPECT_EQ(events[0].args, std::vector<LONG>({id}));
    }
    VARIANT names, values;
    VariantInit(&names);
    VariantInit(&values);
    EXPECT_EQ(pcp_.symbol->GetSections(id, &names, &values), S_OK);
    FreeTransferVariant(&names);
    FreeTransferVariant(&values);

    // Unadvised before the sinks' own references are released, so no connection point is left
    // holding a sink.
    EXPECT_EQ(AtlUnadvise(pcp_.host->GetUnknown(), DIID__SymProcEvents, pcpCookie), S_OK);
    EXPECT_EQ(AtlUnadvise(main_.host->GetUnknown(), DIID__SymProcEvents, mainCookie), S_OK);
    pcpSink->Release();
    mainSink->Release();
    EXPECT_EQ(pcp_.srv->Cleanup(), S_OK);
    EXPECT_EQ(main_.srv->Cleanup(), S_OK);
    ForgetMain();
}

TEST_F(PcpSymbolServer, CleanupUnbindsAndLeavesTheMainDebuggerRunning)
{
    BindPcpToMain();
    EXPECT_EQ(pcp_.srv->Cleanup(), S_OK);
    // The PCP server's Cleanup drops the binding on both sides.
    EXPECT_EQ(main_.Partner(SYF_GET_FOREIGN_DEBUG_SERVER), nullptr);
    EXPECT_EQ(pcp_.Partner(SYF_GET_MASTER_DEBUGGER), nullptr);
    ASSERT_NE(main_.Engine(), nullptr);
    // A do-nothing handler is enough to show that the main server still accepts requests.
    main_.Engine()->SetHandler(0, [](CSymbolRequest &) {});
    int id = 0;
    EXPECT_EQ(main_.symbol->Sections(&id), S_OK);
    main_.symbol->DeleteRequest(id);
    // Unbound, the PCP server has nothing to ask.
    id = 0;
    EXPECT_EQ(pcp_.symbol->Sections(&id), kNotAccepted);
    EXPECT_EQ(main_.srv->Cleanup(), S_OK);
    ForgetMain();
}

TEST_F(PcpSymbolServer, TheMainDebuggerMayCleanUpFirst)
{
    BindPcpToMain();
    // Cleaned up first, the main server ends its engine while the PCP server is still bound. The
    // PCP server's queries are then refused, not forwarded.
    EXPECT_EQ(main_.srv->Cleanup(), S_OK);
    int id = 0;
    EXPECT_EQ(pcp_.symbol->Sections(&id), kNotAccepted);
    EXPECT_EQ(pcp_.srv->Cleanup(), S_OK);
    ForgetMain();
    // The main debugger's object goes first; the module's lock count in TearDown tells
    // that nothing of either is left.
    main_.Release();
}

TEST_F(PcpSymbolServer, BoundWithoutAMainDebuggerRefusesEveryQuery)
{
    // No server is registered under this name, so the lookup in Init finds nothing. Init still
    // succeeds, but without a partner or an engine.
    pcp_.host->WindowValues()->SetPcpMaster(u"nobody");
    ASSERT_EQ(pcp_.Init(), S_OK);
    EXPECT_EQ(pcp_.Engine(), nullptr);
    int id = 0;
    CComBSTR file("pcp.elf");
    EXPECT_EQ(pcp_.symbol->LoadFile(file, 1, 0, &id), kNotAccepted);
    EXPECT_EQ(pcp_.symbol->Sections(&id), kNotAccepted);
    EXPECT_EQ(pcp_.symbol->Functions(&id), kNotAccepted);
    LONG loaded = 1;
    // Primed with 1; the refusal does not report a program.
    EXPECT_EQ(pcp_.symbol->IsDatabase(&loaded), kNotAccepted);
    VARIANT names, values;
    VariantInit(&names);
    VariantInit(&values);
    // Id 1 was never handed out; the refusal comes before any lookup can matter.
    EXPECT_EQ(pcp_.symbol->GetSections(1, &names, &values), kNotAccepted);
    EXPECT_EQ(pcp_.srv->Cleanup(), S_OK);
}

} // namespace
