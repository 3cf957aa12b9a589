// The symbol server's COM classes, registered in-process from the test program's own
// module, aggregated by a host double as the host's debug-server object aggregates them.
#include "testing/enginetesting.h"
#include "testing/korvextestmodule.h"
#include "testing/symservertesting.h"

#include <korvexapp.h>
#include <qelsymbolclasses.h>
#include <progfilestrings.h>
#include <symdbstrings.h>
#include <symserverscripts.h>
#include <symserverstrings.h>
#include <tararchconverter.h>

#include <testing/buildpaths.h>
#include <testing/countedobject.h>
#include <testing/stgtesting.h>

#include <elfglobals.h>
#include <nameencoding.h>
#include <tagtransfer.h>

#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <vector>

namespace {

// The test program is a module of its own, with Korvex's strings and scripts.
const QEL_MODULE_RESOURCES &TestResources()
{
    // The four string tables are joined once into a static vector. resources points into its data,
    // so both are function statics that live as long as the program.
    static const std::vector<QEL_STRING_ENTRY> strings = [] {
        std::vector<QEL_STRING_ENTRY> all(g_SymserverStrings, g_SymserverStrings + g_SymserverStringCount);
        all.insert(all.end(), g_WindowsStrings, g_WindowsStrings + g_WindowsStringCount);
        all.insert(all.end(), g_SymdbStrings, g_SymdbStrings + g_SymdbStringCount);
        all.insert(all.end(), g_ProgfilesStrings, g_ProgfilesStrings + g_ProgfilesStringCount);
        return all;
    }();
    static const QEL_MODULE_RESOURCES resources = {strings.data(), strings.size(), g_SymserverResources,
                                                   g_SymserverResourceCount};
    return resources;
}

} // namespace

QEL_DEFINE_MODULE_RESOURCES(TestResources())

namespace {

using symsrvtest::CAggregatingHost;
using symsrvtest::CRecordingSink;
using symsrvtest::MakeHost;

// The module of the test program, with Korvex's object map, its classes registered in
// the process's class table for the time of one test.
class SymbolServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        module_.Register();
        // The host aggregates the main debugger's class. srv_ and symbol_ are queried from its
        // controlling unknown.
        host_ = MakeHost(CLSID_QelSymbol);
        ASSERT_NE(host_, nullptr);
        ASSERT_EQ(host_->QueryInterface(IID_IQelSymbSrv, reinterpret_cast<void **>(&srv_)), S_OK);
        ASSERT_EQ(host_->QueryInterface(IID_IQelSymbol, reinterpret_cast<void **>(&symbol_)), S_OK);
    }

    void TearDown() override
    {
        // The interface pointers are released before the host's own reference, so the host's
        // Release is the last, and Revoke finds nothing alive.
        srv_.Release();
        symbol_.Release();
        if (host_ != nullptr)
            host_->Release();
        // Every object of the module is gone with the host that held it.
        module_.Revoke();
    }

    IUnknown *HostUnknown() { return host_->GetUnknown(); }
    // Same two-step cast as the PCP tests. It holds only while srv_ points into a
    // CQelSymbolServer.
    CQelSymbolServer *Server() { return static_cast<CQelSymbolServer *>(static_cast<CFvSymbSrv *>(srv_.p)); }

    // The host's order: the owner, then the storage and the GUI server, then the settings.
    void InitAsHost()
    {
        ASSERT_EQ(srv_->Init(HostUnknown(), nullptr), S_OK);
        storage_.Attach(NewMemoryStorage());
        ASSERT_EQ(srv_->Init(storage_, &gui_), S_OK);
        ASSERT_EQ(srv_->RestoreSettings(), S_OK);
    }

    // value goes in with `in` and comes back reinterpreted as an integer. Flag codes answer 0 or
    // 1. SYF_GET_OWN_STORAGE answers a raw pointer that the tests compare but never release.
    // Partner codes answer an interface whose reference the caller releases.
    LONG_PTR Sync(tagSynchronizeFunction code, IUnknown *in = nullptr)
    {
        IUnknown *value = in;
        EXPECT_EQ(srv_->Synchronize(code, &value), S_OK);
        return reinterpret_cast<LONG_PTR>(value);
    }

    CKorvexTestModule module_;
    CComObject<CAggregatingHost> *host_ = nullptr;
    CComPtr<IQelSymbSrv> srv_;
    CComPtr<IQelSymbol> symbol_;
    CComPtr<IStorage> storage_;
    CountedObject gui_;
};

TEST_F(SymbolServer, AnswersForTheHostObjectThatAggregatesIt)
{
    CComPtr<IUnknown> identity;
    ASSERT_EQ(symbol_->QueryInterface(IID_IUnknown, reinterpret_cast<void **>(&identity)), S_OK);
    // Aggregated, the symbol interface gives the host's controlling unknown as its identity.
    EXPECT_EQ(identity.p, HostUnknown());
    CComPtr<IOleCommandTarget> hostCommands;
    // A host interface is answered through srv_: queries that the inner object does not know go to
    // the outer one.
    EXPECT_EQ(srv_->QueryInterface(IID_IOleCommandTarget, reinterpret_cast<void **>(&hostCommands)), S_OK);
    for (const IID *iid : {&IID_IQelSymbol2, &IID_IConnectionPointContainer, &IID_ISupportErrorInfo}) {
        CComPtr<IUnknown> itf;
        EXPECT_EQ(HostUnknown()->QueryInterface(*iid, reinterpret_cast<void **>(&itf)), S_OK);
    }
    // The free-threaded marshaler is aggregated, and marshals nothing in one process.
    void *marshal = nullptr;
    EXPECT_EQ(HostUnknown()->QueryInterface(IID_IMarshal, &marshal), E_NOINTERFACE);
    // Until the host's Init names its object, the owner is the controlling unknown.
    IUnknown *master = reinterpret_cast<IUnknown *>(Sync(SYF_GET_MASTER_DEBUGGER));
    // Before any Init, the master debugger is the controlling unknown. The answer carries a
    // reference, released at once.
    EXPECT_EQ(master, HostUnknown());
    master->Release();
}

TEST_F(SymbolServer, GivesItsVersionAndItsLastErrorOnce)
{
    CComBSTR version;
    ASSERT_EQ(srv_->GetVersion(&version), S_OK);
    EXPECT_EQ(std::u16string(version), u"Standard QEL Symbol Server");
    // A null out pointer is refused with E_FAIL.
    EXPECT_EQ(srv_->GetVersion(nullptr), E_FAIL);

    // Primed with a marker, so the check proves that nothing is written when no error is pending.
    BSTR text = reinterpret_cast<BSTR>(1);
    EXPECT_EQ(srv_->GetErrorInfo(&text), S_FALSE);
    EXPECT_EQ(text, reinterpret_cast<BSTR>(1));
    Server()->SetLastErrorText("No database");
    CComBSTR error;
    ASSERT_EQ(srv_->GetErrorInfo(&error), S_OK);
    // The stored text comes back with the server's prefix and a line break.
    EXPECT_EQ(std::u16string(error), u"StdQelSymbSrv:\nNo database");
    // Fetching clears the error, so the second fetch finds none.
    EXPECT_EQ(srv_->GetErrorInfo(&text), S_FALSE);
    EXPECT_EQ(srv_->GetErrorInfo(nullptr), E_FAIL);
}

TEST_F(SymbolServer, RunsTheHostsInitialisationOrderAndCleansUp)
{
    InitAsHost();
    EXPECT_NE(Server()->EngineHolder().GetEngine(), nullptr);
    // The own storage is the one given in the second Init.
    EXPECT_EQ(Sync(SYF_GET_OWN_STORAGE), reinterpret_cast<LONG_PTR>(storage_.p));
    IUnknown *master = reinterpret_cast<IUnknown *>(Sync(SYF_GET_MASTER_DEBUGGER));
    EXPECT_EQ(master, HostUnknown());
    master->Release();
    EXPECT_EQ(srv_->StoreSettings(), S_OK);

    ASSERT_EQ(srv_->Cleanup(), S_OK);
    // Cleanup ends the engine and drops the storage. It also drops the GUI server, which returns
    // to its own single reference.
    EXPECT_EQ(Server()->EngineHolder().GetEngine(), nullptr);
    EXPECT_EQ(Sync(SYF_GET_OWN_STORAGE), 0);
    EXPECT_EQ(gui_.References(), 1u);
}

TEST_F(SymbolServer, InitWithTwoNullsEndsTheEngineAndASecondInitReplacesIt)
{
    InitAsHost();
    CSymbolEngine *first = Server()->EngineHolder().GetEngine();
    ASSERT_NE(first, nullptr);
    CComPtr<IStorage> second;
    second.Attach(NewMemoryStorage());
    // A second Init with a new storage, while the engine runs, replaces the storage and leaves an
    // engine running.
    ASSERT_EQ(srv_->Init(second, &gui_), S_OK);
    EXPECT_NE(Server()->EngineHolder().GetEngine(), nullptr);
    EXPECT_EQ(Sync(SYF_GET_OWN_STORAGE), reinterpret_cast<LONG_PTR>(second.p));
    // Two nulls end the engine and start no other.
    ASSERT_EQ(srv_->Init(nullptr, nullptr), S_OK);
    EXPECT_EQ(Server()->EngineHolder().GetEngine(), nullptr);
    srv_->Cleanup();
}

TEST_F(SymbolServer, RefusesAStorageThatIsNone)
{
    ASSERT_EQ(srv_->Init(HostUnknown(), nullptr), S_OK);
    CountedObject notAStorage(false);
    // Init refuses the object with E_FAIL and keeps no storage.
    EXPECT_EQ(srv_->Init(&notAStorage, &gui_), E_FAIL);
    EXPECT_EQ(Sync(SYF_GET_OWN_STORAGE), 0);
    srv_->Cleanup();
    // After Cleanup the server holds no reference to the refused object.
    EXPECT_EQ(notAStorage.References(), 1u);
}

TEST_F(SymbolServer, ReadsTheVarEdSettingFromTheProfile)
{
    VARIANT off;
    off.vt = VT_BOOL;
    off.boolVal = VARIANT_FALSE;
    // Written before InitAsHost, so RestoreSettings reads it from the profile's System section.
    ASSERT_EQ(host_->Profile()->SetItem(u"System", u"VARED", off), S_OK);
    InitAsHost();
    EXPECT_EQ(Sync(SYF_GET_GLOBAL_VARED), 0);
    EXPECT_EQ(Sync(SYF_GET_VARED), 0);
    // The global flag is set through Synchronize itself, and the combined answer follows it.
    Sync(SYF_SET_GLOBAL_VARED, reinterpret_cast<IUnknown *>(1));
    EXPECT_EQ(Sync(SYF_GET_VARED), 1);
    srv_->Cleanup();
}

TEST_F(SymbolServer, TogglingLocalVarEdTwiceRestoresItAndTellsTheWindowsEachTime)
{
    InitAsHost();
    // With nothing in the profile, the combined flag starts at 1.
    EXPECT_EQ(Sync(SYF_GET_VARED), 1);
    Sync(SYF_TOGGLE_LOCAL_VARED);
    EXPECT_EQ(Sync(SYF_GET_VARED), 0);
    // Toggling the local flag leaves the global one as it was.
    EXPECT_EQ(Sync(SYF_GET_GLOBAL_VARED), 1);
    Sync(SYF_TOGGLE_LOCAL_VARED);
    EXPECT_EQ(Sync(SYF_GET_VARED), 1);
    // Each toggle sends the host two commands in the CLSID_QelSymbol group, 97 then 96, so two
    // toggles give four.
    std::vector<symsrvtest::Command> commands = host_->Commands();
    ASSERT_EQ(commands.size(), 4u);
    const DWORD expected[] = {97, 96, 97, 96};
    for (size_t i = 0; i < 4; i++) {
        EXPECT_EQ(commands[i].id, expected[i]);
        EXPECT_EQ(commands[i].group, CLSID_QelSymbol);
    }
    srv_->Cleanup();
}

TEST_F(SymbolServer, UnknownSynchronizeCodesChangeNothing)
{
    InitAsHost();
    // Codes the server does not handle still answer S_OK and leave the value as it came.
    for (int code : {6, 99, 200}) {
        IUnknown *value = reinterpret_cast<IUnknown *>(0x1234);
        EXPECT_EQ(srv_->Synchronize(static_cast<tagSynchronizeFunction>(code), &value), S_OK);
        EXPECT_EQ(value, reinterpret_cast<IUnknown *>(0x1234));
    }
    // A null value pointer is refused before any code is handled, and no command reaches the host.
    EXPECT_EQ(srv_->Synchronize(SYF_GET_VARED, nullptr), E_POINTER);
    EXPECT_TRUE(host_->Commands().empty());
    srv_->Cleanup();
}

TEST_F(SymbolServer, TwoServersBindEachOtherWithOneCallBack)
{
    // The second host carries the PCP class.
    CComObject<CAggregatingHost> *other = MakeHost(CLSID_QelSymbolPCP);
    ASSERT_NE(other, nullptr);
    CComPtr<IQelSymbSrv> otherSrv;
    ASSERT_EQ(other->QueryInterface(IID_IQelSymbSrv, reinterpret_cast<void **>(&otherSrv)), S_OK);
    ASSERT_EQ(srv_->Init(HostUnknown(), nullptr), S_OK);
    ASSERT_EQ(otherSrv->Init(other->GetUnknown(), nullptr), S_OK);

    IUnknown *partner = other->GetUnknown();
    // One PUT on this server is enough: it calls back into the partner, which then holds this host
    // too.
    ASSERT_EQ(srv_->Synchronize(SYF_PUT_FOREIGN_DEBUG_SERVER, &partner), S_OK);
    IUnknown *heldHere = reinterpret_cast<IUnknown *>(Sync(SYF_GET_FOREIGN_DEBUG_SERVER));
    IUnknown *heldThere = nullptr;
    otherSrv->Synchronize(SYF_GET_FOREIGN_DEBUG_SERVER, &heldThere);
    EXPECT_EQ(heldHere, other->GetUnknown());
    EXPECT_EQ(heldThere, HostUnknown());
    // Each GET handed out a reference, released here.
    heldHere->Release();
    heldThere->Release();
    // The PCP server is no master: its master debugger is the foreign one.
    IUnknown *master = nullptr;
    otherSrv->Synchronize(SYF_GET_MASTER_DEBUGGER, &master);
    EXPECT_EQ(master, HostUnknown());
    master->Release();

    // Putting null lets the partner go; the other side keeps its own until its Cleanup.
    Sync(SYF_PUT_FOREIGN_DEBUG_SERVER, nullptr);
    EXPECT_EQ(Sync(SYF_GET_FOREIGN_DEBUG_SERVER), 0);
    otherSrv->Cleanup();
    otherSrv.Release();
    other->Release();
}

TEST_F(SymbolServer, HoldsAPartnerWithoutIQelSymbSrvWithoutCallingBack)
{
    CountedObject partner(false);
    IUnknown *value = &partner;
    ASSERT_EQ(srv_->Synchronize(SYF_PUT_FOREIGN_DEBUG_SERVER, &value), S_OK);
    // The server keeps one reference of its own: two, counting the object's own.
    EXPECT_EQ(partner.References(), 2u);
    srv_->Cleanup();
    EXPECT_EQ(partner.References(), 1u);

    IUnknown *pcp = &partner;
    // The PCP standalone slot holds its own reference, and a PUT of null releases it.
    ASSERT_EQ(srv_->Synchronize(SYF_PUT_PCP_STANDALONE_DEBUG_SERVER, &pcp), S_OK);
    IUnknown *got = reinterpret_cast<IUnknown *>(Sync(SYF_GET_PCP_STANDALONE_DEBUG_SERVER));
    EXPECT_EQ(got, &partner);
    got->Release();
    Sync(SYF_PUT_PCP_STANDALONE_DEBUG_SERVER, nullptr);
    EXPECT_EQ(partner.References(), 1u);
}

// A partner whose QueryInterface fails for another reason than a missing interface.
class CFailingPartner final : public IUnknown {
public:
    // Only IID_IUnknown is answered. Every other query fails with E_OUTOFMEMORY, not
    // E_NOINTERFACE, so the server's query for its own interface fails another way.
    STDMETHODIMP QueryInterface(REFIID riid, void **ppv) override
    {
        *ppv = nullptr;
        if (riid == IID_IUnknown) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        return E_OUTOFMEMORY;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
    // The count only goes down; the object lives on the test's stack and is never deleted.
    STDMETHODIMP_(ULONG) Release() override { return --references_; }
    ULONG references_ = 1;
};

TEST_F(SymbolServer, AnswersAFailedQueryOfANewPartnerInsteadOfRaisingIt)
{
    CFailingPartner partner;
    IUnknown *value = &partner;
    // The partner's failing query comes back as the PUT's result, yet the partner is kept, as the
    // GET below shows.
    EXPECT_EQ(srv_->Synchronize(SYF_PUT_FOREIGN_DEBUG_SERVER, &value), E_OUTOFMEMORY);
    IUnknown *held = reinterpret_cast<IUnknown *>(Sync(SYF_GET_FOREIGN_DEBUG_SERVER));
    EXPECT_EQ(held, &partner);
    held->Release();
    srv_->Cleanup();
    // Cleanup releases the kept partner, back to the object's own reference.
    EXPECT_EQ(partner.references_, 1u);
}

TEST_F(SymbolServer, LeavesControllerInformationToTheHost)
{
    // Primed with zero, null and empty, so the checks at the end prove that no refused call wrote
    // anything.
    LONG number = 0;
    ULONG unsignedNumber = 0;
    BSTR text = nullptr;
    VARIANT value;
    VariantInit(&value);
    EXPECT_EQ(symbol_->LoadSFRegisters(nullptr), E_NOTIMPL);
    EXPECT_EQ(symbol_->UnloadSFRegisters(), E_NOTIMPL);
    EXPECT_EQ(symbol_->ControllerName(&text), E_NOTIMPL);
    EXPECT_EQ(symbol_->ControllerDatabase(&text), E_NOTIMPL);
    EXPECT_EQ(symbol_->SFRegisters(&value), E_NOTIMPL);
    EXPECT_EQ(symbol_->SFRegister(nullptr, &value), E_NOTIMPL);
    EXPECT_EQ(symbol_->SFRegisterAddress(nullptr, &unsignedNumber), E_NOTIMPL);
    EXPECT_EQ(symbol_->SFRegisterName(0, 0, &text), E_NOTIMPL);
    EXPECT_EQ(symbol_->SFRegisterBit(0, 0, 0, &text), E_NOTIMPL);
    EXPECT_EQ(symbol_->CreateICRegisterList(&value), E_NOTIMPL);
    EXPECT_EQ(symbol_->WordSize(&number), E_NOTIMPL);
    EXPECT_EQ(symbol_->MaxAddressMask(&unsignedNumber), E_NOTIMPL);
    EXPECT_EQ(symbol_->CoreType(&number), E_NOTIMPL);
    EXPECT_EQ(symbol_->CoreRegisters(&value), E_NOTIMPL);
    EXPECT_EQ(symbol_->SFRBlocks(&value), E_NOTIMPL);
    EXPECT_EQ(symbol_->SFRsByBlock(nullptr, &value), E_NOTIMPL);
    EXPECT_EQ(symbol_->SFRegisterRR(0, &unsignedNumber, &unsignedNumber), E_NOTIMPL);
    EXPECT_EQ(symbol_->SystemStackBounds(&unsignedNumber, &unsignedNumber), E_NOTIMPL);
    EXPECT_EQ(symbol_->DefaultSystemPage(&number), E_NOTIMPL);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(value.vt, VT_EMPTY);
    EXPECT_EQ(number, 0);

    CComQIPtr<ISupportErrorInfo> support(symbol_);
    // Error info is supported for the controller-information interface and the server interface,
    // but not for IQelSymbol2.
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IQelControllerInfo), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IQelSymbSrv), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IQelSymbol2), S_FALSE);
}

TEST_F(SymbolServer, HandsOutNoProgramBeforeOneIsLoaded)
{
    CComQIPtr<IQelSymbol2> programs(symbol_);
    ASSERT_TRUE(programs != nullptr);
    // Primed with 9, so the checks show that each value was written, even on failure.
    LONG count = 9, id = 9;
    EXPECT_EQ(programs->GetProgramCount(&count), S_OK);
    EXPECT_EQ(count, 0);
    // Without a program, index 1 fails with E_FAIL and zeroes the id.
    EXPECT_EQ(programs->GetProgramId(1, &id), E_FAIL);
    EXPECT_EQ(id, 0);
    IUnknown *info = reinterpret_cast<IUnknown *>(1);
    // An unknown id fails as well and nulls the pointer.
    EXPECT_EQ(programs->GetProgramInfoById(0, &info), E_FAIL);
    EXPECT_EQ(info, nullptr);
}

TEST_F(SymbolServer, KnowsTheProgramThatItHandedOut)
{
    CProgramInfo *info = nullptr;
    ASSERT_EQ(CreateProgramInfo(QEL_PROGRAM_ELF, &info), S_OK);
    info->m_nProgramId = 12;
    // The list keeps a reference of its own. Only after that may the test release its reference
    // and still find the object below.
    Server()->EngineHolder().KeepProgramInfo(info);
    info->Release();
    CComQIPtr<IQelSymbol2> programs(symbol_);
    LONG id = 0;
    EXPECT_EQ(programs->GetProgramId(0, &id), S_OK);
    EXPECT_EQ(id, 12);
    CComPtr<IUnknown> found;
    EXPECT_EQ(programs->GetProgramInfoById(12, &found), S_OK);
    // Compared as IProgramInfo, the interface the list hands out.
    EXPECT_EQ(found.p, static_cast<IProgramInfo *>(info));
    found.Release();
    srv_->Init(nullptr, nullptr); // empties the list, releasing the object
    LONG count = 9;
    programs->GetProgramCount(&count);
    EXPECT_EQ(count, 0);
}

TEST_F(SymbolServer, TellsAConverterWhenItsProgramKeepsFloatsWordSwapped)
{
    // -1 is given to both converters. Without a program, no word swap is reported.
    CTarArchConverter before(HostUnknown(), -1);
    EXPECT_FALSE(before.IsSwappedWordOrder()) << "no program loaded";

    CProgramInfo *info = nullptr;
    // A program of this format makes the converter report swapped word order.
    ASSERT_EQ(CreateProgramInfo(QEL_PROGRAM_TASKING_OUT, &info), S_OK);
    info->m_nProgramId = 1;
    Server()->EngineHolder().KeepProgramInfo(info);
    info->Release();
    CTarArchConverter converter(HostUnknown(), -1);
    ASSERT_TRUE(converter.IsSwappedWordOrder());
    // The two 16-bit halves trade places: 00 00 80 3F in target memory is 80 3F 00 00 on the host.
    const unsigned char inMemory[] = {0x00, 0x00, 0x80, 0x3F};
    const unsigned char onHost[] = {0x80, 0x3F, 0x00, 0x00};
    float target;
    std::memcpy(&target, inMemory, sizeof target);
    float host = converter.ConvertFloat(&target);
    EXPECT_EQ(std::memcmp(&host, onHost, sizeof host), 0);
    // Converting again swaps back, so the conversion is its own inverse.
    float back = converter.ConvertFloat(&host);
    EXPECT_EQ(std::memcmp(&back, inMemory, sizeof back), 0);
}

class SymbolServerEvents : public SymbolServer {
protected:
    void SetUp() override
    {
        SymbolServer::SetUp();
        ASSERT_EQ(CComObject<CRecordingSink>::CreateInstance(&sink_), S_OK);
        sink_->AddRef();
        // One sink is advised on both event interfaces, so it records what either fires.
        ASSERT_EQ(AtlAdvise(HostUnknown(), sink_->GetUnknown(), DIID__SymProcEvents, &cookie_), S_OK);
        ASSERT_EQ(AtlAdvise(HostUnknown(), sink_->GetUnknown(), DIID__SymProcEvents2, &cookie2_), S_OK);
    }
    void TearDown() override
    {
        // Unadvised before the sink's reference and the host go.
        EXPECT_EQ(AtlUnadvise(HostUnknown(), DIID__SymProcEvents, cookie_), S_OK);
        EXPECT_EQ(AtlUnadvise(HostUnknown(), DIID__SymProcEvents2, cookie2_), S_OK);
        sink_->Release();
        SymbolServer::TearDown();
    }

    CComObject<CRecordingSink> *sink_ = nullptr;
    DWORD cookie_ = 0;
    DWORD cookie2_ = 0;
};

TEST_F(SymbolServerEvents, FireToEveryAdvisedSink)
{
    // FireRequestReady arrives as dispid 1, with the request id as its only argument.
    EXPECT_EQ(symbol_->FireRequestReady(5), S_OK);
    // The first argument picks the event: 1 arrives as dispid 1, 0 as dispid 2. The other two
    // arguments travel as the event's arguments.
    EXPECT_EQ(symbol_->FirePatternWindowState(1, 0x100, 0x20), S_OK);
    EXPECT_EQ(symbol_->FirePatternWindowState(0, 0x200, 0x40), S_OK);
    std::vector<symsrvtest::Event> events = sink_->Events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].dispid, 1);
    EXPECT_EQ(events[0].args, std::vector<LONG>({5}));
    // Dispatch arguments run in reverse: the length stands first.
    EXPECT_EQ(events[1].dispid, 1);
    EXPECT_EQ(events[1].args, std::vector<LONG>({0x20, 0x100}));
    EXPECT_EQ(events[2].dispid, 2);
    EXPECT_EQ(events[2].args, std::vector<LONG>({0x40, 0x200}));
}

TEST_F(SymbolServerEvents, AFinishedEventRequestIsAnnouncedThroughTheOwner)
{
    InitAsHost();
    CSymbolEngine *engine = Server()->EngineHolder().GetEngine();
    engine->SetHandler(0, [](CSymbolRequest &) {});
    // Submitted straight to the engine as an event request. The sink hears of it only because the
    // engine announces finished requests through the server's owner.
    CSymbolRequest request(RequesterEvent);
    request.m_nCode = 0;
    int id = engine->Submit(request);
    ASSERT_NE(id, 0);
    // Polls for up to 1000 times 5 ms, since the event comes from the worker.
    for (int i = 0; i < 1000 && sink_->Events().empty(); i++)
        Sleep(5);
    std::vector<symsrvtest::Event> events = sink_->Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].args, std::vector<LONG>({id}));
    srv_->Cleanup();
}

// A sink that unadvises itself from inside the event: the server holds no lock then.
class CLeavingSink : public CRecordingSink {
public:
    STDMETHODIMP Invoke(DISPID dispid, REFIID riid, LCID lcid, WORD flags, DISPPARAMS *params, VARIANT *result,
                        EXCEPINFO *exception, UINT *argErr) override
    {
        // Leaving on the first event means this sink never hears the second.
        AtlUnadvise(m_source, DIID__SymProcEvents, m_cookie);
        return CRecordingSink::Invoke(dispid, riid, lcid, flags, params, result, exception, argErr);
    }
    // Not AddRef'd; the host outlives the sink.
    IUnknown *m_source = nullptr;
    DWORD m_cookie = 0;
};

TEST_F(SymbolServerEvents, ASinkMayUnadviseInsideTheEvent)
{
    CComObject<CLeavingSink> *leaving = nullptr;
    ASSERT_EQ(CComObject<CLeavingSink>::CreateInstance(&leaving), S_OK);
    leaving->AddRef();
    leaving->m_source = HostUnknown();
    ASSERT_EQ(AtlAdvise(HostUnknown(), leaving->GetUnknown(), DIID__SymProcEvents, &leaving->m_cookie), S_OK);
    symbol_->FireRequestReady(1);
    symbol_->FireRequestReady(2);
    EXPECT_EQ(leaving->Events().size(), 1u);
    EXPECT_EQ(sink_->Events().size(), 2u);
    leaving->Release();
}

// A sink that lets go of the host's last reference inside the second ready event, as a
// host that drops its debug-server object from its event handler, without Cleanup, does.
class CReleasingSink : public CRecordingSink {
public:
    STDMETHODIMP Invoke(DISPID dispid, REFIID riid, LCID lcid, WORD flags, DISPPARAMS *params, VARIANT *result,
                        EXCEPINFO *exception, UINT *argErr) override
    {
        HRESULT hr = CRecordingSink::Invoke(dispid, riid, lcid, flags, params, result, exception, argErr);
        // Only on the second recorded event. m_host is cleared before Release, so the host is let
        // go once.
        if (Events().size() == 2 && m_host != nullptr) {
            IUnknown *host = m_host;
            m_host = nullptr;
            host->Release();
        }
        return hr;
    }
    IUnknown *m_host = nullptr;
};

// A result whose destruction waits at a gate.
class CGatedResult : public CObject {
public:
    explicit CGatedResult(enginetest::Gate &gate) : m_gate(gate) {}
    // Blocks in Enter until the gate opens, so the test can hold the engine while it frees this
    // result.
    ~CGatedResult() override { m_gate.Enter(); }

private:
    enginetest::Gate &m_gate;
};

TEST_F(SymbolServer, AHostLetGoInsideAReadyEventGoesWithItsEngineOnceTheEventIsOver)
{
    InitAsHost();
    enginetest::Gate running, freeing;
    // Opens both gates when the test leaves, even through a failed ASSERT, so no worker stays
    // blocked.
    struct OpenAtEnd {
        enginetest::Gate &a, &b;
        ~OpenAtEnd()
        {
            a.Open();
            b.Open();
        }
    } openAtEnd{running, freeing};
    std::atomic<int> runs{0};
    // The first run leaves a gated result that is never fetched. The second run waits at the
    // running gate, so the test can act while a request is still running.
    Server()->EngineHolder().GetEngine()->SetHandler(0, [&](CSymbolRequest &request) {
        if (runs++ == 0)
            request.m_pResult = new CGatedResult(freeing); // left unfetched
        else
            running.Enter();
    });
    CComObject<CReleasingSink> *sink = nullptr;
    ASSERT_EQ(CComObject<CReleasingSink>::CreateInstance(&sink), S_OK);
    sink->AddRef();
    DWORD cookie = 0;
    ASSERT_EQ(AtlAdvise(HostUnknown(), sink->GetUnknown(), DIID__SymProcEvents, &cookie), S_OK);
    int first = static_cast<int>(RequesterEvent), second = first;
    ASSERT_EQ(symbol_->Sections(&first), S_OK);
    ASSERT_EQ(symbol_->Sections(&second), S_OK);
    // Returns once the second handler waits at the gate; the first request has then finished and
    // its ready event has reached the sink.
    ASSERT_TRUE(running.WaitInside());
    // The sink holds the host's last reference, and the connection point the sink's.
    sink->m_host = host_;
    host_ = nullptr;
    srv_.Release();
    symbol_.Release();
    sink->Release();
    // The second request finishes, and its ready event is the sink's second, in which the host's
    // last reference goes.
    running.Open();
    // The worker frees what is left of its engine after the host and the server have
    // gone, and the module stays locked until it has.
    ASSERT_TRUE(freeing.WaitInside());
    // While the worker is inside the destructor of the unfetched result, the module still holds
    // one lock.
    EXPECT_EQ(module_.Module().GetLockCount(), 1);
    freeing.Open();
    // Once the result is freed, the count drops to 0.
    EXPECT_TRUE(enginetest::WaitUntil([&] { return module_.Module().GetLockCount() == 0; }));
}

// A reader during whose sections pass the host lets go of its debugger.
class CLettingGoReader : public CELFGlobals {
public:
    using CELFGlobals::CELFGlobals;
    int ReadSections(HWND window) override
    {
        // Runs before sections are read, in the middle of a load.
        letGo();
        return CELFGlobals::ReadSections(window);
    }
    // Set by the test before the load and cleared after it, so no other test sees it.
    static inline std::function<void()> letGo;
};

// A format check that takes any file name.
int TakesEveryFile(LPCSTR)
{
    return 1;
}

TEST_F(SymbolServer, AHostLetGoDuringALoadLivesUntilTheLoadIsOver)
{
    InitAsHost();
    // mkdtemp replaces the X's with a fresh folder name; the program copied there is removed at
    // the end.
    char folder[] = "/tmp/qelletgoXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string program = std::string(folder) + "/arm7-mixed.elf";
    std::filesystem::copy_file(std::string(kQelSourceDir) + "/testdata/elf/arm7-mixed.elf", program);
    // Put first in the list, so this format is the one tried for the copied file, and the load
    // builds a CLettingGoReader.
    Server()->EngineHolder().GetEngine()->ProgramFormats.insert(
        Server()->EngineHolder().GetEngine()->ProgramFormats.begin(),
        {QEL_PROGRAM_ELF, TakesEveryFile, [](CQelDatabase &database, DWORD id, IUnknown *host) -> CQelTargetFile * {
             return new CLettingGoReader(database, id, host);
         }});
    // The reader's download still reaches the host after the test let go of it.
    CLettingGoReader::letGo = [this] {
        srv_.Release();
        symbol_.Release();
        host_->Release();
        host_ = nullptr;
    };
    int request = static_cast<int>(RequesterEvent);
    // An event request, so LoadFile returns at once and the load runs on the worker.
    ASSERT_EQ(symbol_->LoadFile(CComBSTR(program.c_str()), 1, 0, &request), S_OK);
    // The lock count reaches 0 only once the load has ended and freed everything it kept.
    EXPECT_TRUE(enginetest::WaitUntil([&] { return module_.Module().GetLockCount() == 0; }));
    CLettingGoReader::letGo = nullptr;
    std::filesystem::remove_all(folder);
}

TEST_F(SymbolServer, AnswersLateBoundCallsFromItsDispatchTable)
{
    CComQIPtr<IDispatch> dispatch(symbol_);
    ASSERT_TRUE(dispatch != nullptr);
    OLECHAR name[] = u"FireRequestReady";
    LPOLESTR names[] = {name};
    DISPID id = 0;
    ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    // The dispatch table places FireRequestReady at id 66.
    EXPECT_EQ(id, 66);
    CComVariant version;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    // IQelSymbSrv answers its own members through its own IDispatch.
    IDispatch *srvDispatch = srv_;
    // Dispid 1 on the server interface returns the version text.
    ASSERT_EQ(srvDispatch->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &none, &version, nullptr, nullptr), S_OK);
    ASSERT_EQ(version.vt, VT_BSTR);
    EXPECT_EQ(std::u16string(version.bstrVal), u"Standard QEL Symbol Server");
    EXCEPINFO exception = {};
    CComVariant size;
    // Dispid 11 on the symbol interface fails with an exception whose scode is E_NOTIMPL.
    EXPECT_EQ(dispatch->Invoke(11, IID_NULL, 0, DISPATCH_METHOD, &none, &size, &exception, nullptr),
              DISP_E_EXCEPTION);
    EXPECT_EQ(exception.scode, E_NOTIMPL);
}

TEST_F(SymbolServer, PropertyPageOffersItsPageAsPartOfTheObject)
{
    CComPtr<IUnknown> object;
    // Created through the class table that module_ registered in SetUp.
    ASSERT_EQ(CoCreateInstance(CLSID_SymSrvPropertyPage, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void **>(&object)),
              S_OK);
    CComPtr<IPropertyPage> page;
    ASSERT_EQ(object->QueryInterface(IID_IPropertyPage, reinterpret_cast<void **>(&page)), S_OK);
    CComPtr<IUnknown> identity;
    ASSERT_EQ(page->QueryInterface(IID_IUnknown, reinterpret_cast<void **>(&identity)), S_OK);
    // Asked for IUnknown, the page answers the object that was created, so the page is part of
    // that object.
    EXPECT_EQ(identity, object);
    void *other = nullptr;
    EXPECT_EQ(page->QueryInterface(IID_IDispatch, &other), E_NOINTERFACE);
    PROPPAGEINFO info{};
    ASSERT_EQ(page->GetPageInfo(&info), S_OK);
    EXPECT_EQ(std::u16string(info.pszTitle), u"Symbol");
    // The caller owns the title and frees it with CoTaskMemFree.
    CoTaskMemFree(info.pszTitle);
}

TEST_F(SymbolServer, RegistersItsClassesWithTheirScripts)
{
    // Writes the classes' registry entries, including their ProgIDs.
    ASSERT_EQ(module_.Module().RegisterServer(TRUE), S_OK);
    CLSID clsid = GUID_NULL;
    EXPECT_EQ(CLSIDFromProgID(u"QEL.QelSymbol", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_QelSymbol);
    // Both a versionless and a versioned ProgID resolve.
    EXPECT_EQ(CLSIDFromProgID(u"QEL.QelSymbolPCP.1", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_QelSymbolPCP);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID\\{C56C0F9A-C437-40DC-AB43-685609B1ACF5}\\InprocServer32", 0,
                            KEY_READ, &key),
              ERROR_SUCCESS);
    char model[32] = {};
    DWORD size = sizeof model;
    EXPECT_EQ(RegQueryValueExA(key, "ThreadingModel", nullptr, nullptr, reinterpret_cast<BYTE *>(model), &size),
              ERROR_SUCCESS);
    // The in-process server entry of the class key named above gives Apartment as its threading
    // model.
    EXPECT_STREQ(model, "Apartment");
    RegCloseKey(key);
    ASSERT_EQ(module_.Module().UnregisterServer(), S_OK);
    // After UnregisterServer the ProgID no longer resolves.
    EXPECT_EQ(CLSIDFromProgID(u"QEL.QelSymbol", &clsid), CO_E_CLASSSTRING);
}

} // namespace

namespace {

// What a handler saw of the request that it ran.
struct SeenRequest {
    int code = 0;
    // Copies of Param1 to Param3 as the handler found them.
    CComVariant params[3];
};

class SymbolServerRequests : public SymbolServer {
protected:
    void SetUp() override
    {
        SymbolServer::SetUp();
        // Every test here runs with the host's initialisation done and the engine cached.
        InitAsHost();
        engine_ = Server()->EngineHolder().GetEngine();
        ASSERT_NE(engine_, nullptr);
    }
    void TearDown() override
    {
        // Cleanup ends the engine before the base TearDown releases the host.
        srv_->Cleanup();
        SymbolServer::TearDown();
    }

    // Handlers for every code given that record what they are asked.
    void Record(std::initializer_list<int> codes)
    {
        for (int code : codes)
            engine_->SetHandler(code, [this](CSymbolRequest &request) {
                std::lock_guard<std::mutex> hold(lock_);
                SeenRequest &seen = seen_[request.m_nCode];
                seen.code = request.m_nCode;
                seen.params[0] = request.Param1;
                seen.params[1] = request.Param2;
                seen.params[2] = request.Param3;
            });
    }
    SeenRequest Seen(int code)
    {
        std::lock_guard<std::mutex> hold(lock_);
        // operator[] inserts an empty record for a code that never ran, so such a code reads back
        // as code 0 with empty parameters.
        return seen_[code];
    }

    static CArray<SectionTag, SectionTag &> *TwoSections()
    {
        auto *sections = new CArray<SectionTag, SectionTag &>;
        SectionTag code;
        code.Type = 1;
        code.AddressValue = 0x8000;
        code.Length = 0x100;
        code.Name = ".text";
        SectionTag data;
        data.Type = 3;
        data.AddressValue = 0x20000000;
        data.Length = 0x40;
        data.Name = ".data";
        sections->Add(code);
        sections->Add(data);
        return sections;
    }

    // The queries of a program run only while one is loaded; the flag is the worker's.
    void PretendLoaded()
    {
        // UndefineCodeSection submits code 2003. With id 0 it is synchronous, so the flag is set
        // when the call returns.
        engine_->SetHandler(2003, [this](CSymbolRequest &) { engine_->DatabaseLoaded = 1; });
        int id = 0;
        CComBSTR none("none");
        ASSERT_EQ(symbol_->UndefineCodeSection(none, &id), S_OK);
        EXPECT_EQ(symbol_->DeleteRequest(id), S_OK);
    }

    CSymbolEngine *engine_ = nullptr;
    std::mutex lock_;
    std::map<int, SeenRequest> seen_;
};

CString Text(const CComVariant &value)
{
    // Anything but a BSTR yields a marker text that matches no expected name.
    return value.vt == VT_BSTR ? CString(value.bstrVal) : CString("<not a text>");
}

CString Encoded(LPCSTR name)
{
    CString encoded;
    // The expected form is made with the same EncodeNameString the server's callers rely on.
    EncodeNameString(name, encoded);
    return encoded;
}

TEST_F(SymbolServerRequests, SubmitEachQueryWithItsCodeAndItsParametersInOrder)
{
    PretendLoaded();
    LONG loaded = 0;
    EXPECT_EQ(symbol_->IsDatabase(&loaded), S_OK);
    EXPECT_EQ(loaded, 1);
    // Each code here is recorded as it runs.
    Record({2000, 2, 201, 401, 406, 409, 700, 701, 103});
    CComBSTR file("prog.elf"), star("*"), mainName("main"), scoped("file.c#main#i"), label("Start");
    int id = 0;
    EXPECT_EQ(symbol_->LoadFile(file, 7, 0x1234, &id), S_OK);
    // A synchronous request's id carries bit 31.
    EXPECT_NE(id & 0x80000000, 0);
    SeenRequest load = Seen(2000);
    EXPECT_EQ(Text(load.params[0]), "prog.elf");
    EXPECT_EQ(load.params[1].lVal, 0x1234); // the window before the program identifier
    // The program identifier travels as the third parameter.
    EXPECT_EQ(load.params[2].lVal, 7);

    id = 0;
    EXPECT_EQ(symbol_->SectionByAddress(1, 0x8000, &id), S_OK);
    // The first parameter arrives as a 4-byte integer, and the address as the second.
    EXPECT_EQ(Seen(2).params[0].vt, VT_I4);
    EXPECT_EQ(Seen(2).params[1].lVal, 0x8000);

    // Names compared with a stored NameString travel encoded; scoped names, data labels
    // and paths do not.
    id = 0;
    symbol_->FunctionByName(mainName, &id);
    EXPECT_EQ(Text(Seen(201).params[0]), Encoded("main"));
    id = 0;
    symbol_->Globals(star, star, &id);
    EXPECT_EQ(Text(Seen(401).params[0]), Encoded("*"));
    // In Globals only the first name is encoded; the second "*" travels as given.
    EXPECT_EQ(Text(Seen(401).params[1]), "*");
    id = 0;
    symbol_->VariableWithScope(scoped, &id);
    EXPECT_EQ(Text(Seen(406).params[0]), "file.c#main#i");
    id = 0;
    symbol_->VariablesInScope(1, 0x8010, mainName, &id);
    EXPECT_EQ(Seen(409).params[1].lVal, 0x8010);
    EXPECT_EQ(Text(Seen(409).params[2]), Encoded("main"));
    id = 0;
    symbol_->CodeLabel(label, &id);
    EXPECT_EQ(Text(Seen(700).params[0]), Encoded("Start"));
    id = 0;
    symbol_->DataLabel(label, &id);
    EXPECT_EQ(Text(Seen(701).params[0]), "Start");
    id = 0;
    symbol_->SourceFileLines(1, 0x8000, 12, &id);
    // The line count of 12 is the third parameter.
    EXPECT_EQ(Seen(103).params[2].lVal, 12);
}

TEST_F(SymbolServerRequests, AnEventRequestGivesItsIdAtOnceAndIsFetchedOnceFinished)
{
    std::mutex gate;
    // Locked before the request is submitted, so the handler blocks on the worker until the unlock
    // below.
    gate.lock();
    engine_->SetHandler(0, [&gate](CSymbolRequest &request) {
        std::lock_guard<std::mutex> wait(gate);
        request.m_pResult = TwoSections();
    });
    int id = static_cast<int>(RequesterEvent);
    ASSERT_EQ(symbol_->Sections(&id), S_OK);
    // An event request's id is positive, with bit 31 clear, unlike a synchronous request's id.
    EXPECT_GT(id, 0);
    // Still running: not packed and not taken away.
    VARIANT names, values;
    VariantInit(&names);
    VariantInit(&values);
    // Still running, the request is refused but kept, as the later successful fetch shows.
    EXPECT_EQ(symbol_->GetSections(id, &names, &values), static_cast<HRESULT>(0x80044001));
    gate.unlock();
    HRESULT hr = E_FAIL;
    // Polls for up to 1000 times 5 ms for the worker to finish.
    for (int i = 0; i < 1000; i++) {
        hr = symbol_->GetSections(id, &names, &values);
        if (hr != static_cast<HRESULT>(0x80044001))
            break;
        Sleep(5);
    }
    ASSERT_EQ(hr, S_OK);
    CArray<SectionTag, SectionTag &> received;
    EXPECT_EQ(UnpackTagRecords(names, values, received), S_OK);
    FreeTransferVariant(&names);
    FreeTransferVariant(&values);
    ASSERT_EQ(received.GetSize(), 2);
    EXPECT_EQ(received[0].Name, ".text");
    EXPECT_EQ(received[1].AddressValue, 0x20000000u);
    EXPECT_EQ(received[1].Length, 0x40u);
    // Fetched once only.
    EXPECT_EQ(symbol_->GetSections(id, &names, &values), static_cast<HRESULT>(0x80044001));
}

TEST_F(SymbolServerRequests, AGetMethodOfAnotherKindDeletesAFinishedRequestAndLeavesARunningOne)
{
    std::mutex gate;
    // Code 200 is what Functions submits. The gate is free the first time, so the synchronous call
    // finishes at once.
    engine_->SetHandler(200, [&gate](CSymbolRequest &request) {
        std::lock_guard<std::mutex> wait(gate);
        auto *functions = new CArray<FunctionTag, FunctionTag &>;
        FunctionTag main;
        main.Name = "main";
        main.AddressValue = 0x8100;
        functions->Add(main);
        request.m_pResult = functions;
    });
    PretendLoaded();
    VARIANT names, values;
    VariantInit(&names);
    VariantInit(&values);
    int finished = 0;
    ASSERT_EQ(symbol_->Functions(&finished), S_OK);
    // A finished request asked for through the getter of another kind is refused, names stay
    // empty, and the request is deleted: GetFunctions then finds nothing.
    EXPECT_EQ(symbol_->GetSections(finished, &names, &values), static_cast<HRESULT>(0x80044001));
    EXPECT_EQ(names.vt, VT_EMPTY);
    EXPECT_EQ(symbol_->GetFunctions(finished, &names, &values), static_cast<HRESULT>(0x80044001));

    // Locked now, so the second request is still running when GetSections asks. It is refused but
    // left in place.
    gate.lock();
    int running = static_cast<int>(RequesterEvent);
    ASSERT_EQ(symbol_->Functions(&running), S_OK);
    EXPECT_EQ(symbol_->GetSections(running, &names, &values), static_cast<HRESULT>(0x80044001));
    gate.unlock();
    HRESULT hr = E_FAIL;
    // Returns only S_OK once the request has finished.
    for (int i = 0; i < 1000 && (hr = symbol_->GetFunctions(running, &names, &values)) != S_OK; i++)
        Sleep(5);
    ASSERT_EQ(hr, S_OK);
    CArray<FunctionTag, FunctionTag &> received;
    EXPECT_EQ(UnpackTagRecords(names, values, received), S_OK);
    FreeTransferVariant(&names);
    FreeTransferVariant(&values);
    ASSERT_EQ(received.GetSize(), 1);
    EXPECT_EQ(received[0].Name, "main");
    EXPECT_EQ(received[0].AddressValue, 0x8100u);
}

TEST_F(SymbolServerRequests, AFailedRequestAnswersItsStatusAndGoes)
{
    // The handler throws. The failure is answered once with its own status HRESULT, then the
    // request is gone.
    engine_->SetHandler(0, [](CSymbolRequest &) { AfxThrowMemoryException(); });
    int id = 0;
    ASSERT_EQ(symbol_->Sections(&id), S_OK);
    VARIANT names, values;
    VariantInit(&names);
    VariantInit(&values);
    EXPECT_EQ(symbol_->GetSections(id, &names, &values), static_cast<HRESULT>(0x80044005));
    EXPECT_EQ(symbol_->GetSections(id, &names, &values), static_cast<HRESULT>(0x80044001));
    // SymbolStatusResult maps engine statuses to the HRESULTs a fetch answers; two of them are
    // checked here.
    EXPECT_EQ(SymbolStatusResult(StatusNoProgram), static_cast<HRESULT>(0x80044006));
    EXPECT_EQ(SymbolStatusResult(StatusOtherError), static_cast<HRESULT>(0x80043FFF));
    // A request with no result of its kind answers that nothing is there.
    engine_->SetHandler(0, [](CSymbolRequest &) {});
    id = 0;
    ASSERT_EQ(symbol_->Sections(&id), S_OK);
    EXPECT_EQ(symbol_->GetSections(id, &names, &values), static_cast<HRESULT>(0x80044001));
}

TEST_F(SymbolServerRequests, MissingOutPointersAreRefused)
{
    VARIANT values;
    VariantInit(&values);
    // Every missing out pointer is refused with E_POINTER before anything is submitted.
    EXPECT_EQ(symbol_->Sections(nullptr), E_POINTER);
    EXPECT_EQ(symbol_->GetSections(1, nullptr, &values), E_POINTER);
    EXPECT_EQ(symbol_->GetSourceLines(1, nullptr), E_POINTER);
    EXPECT_EQ(symbol_->GetState(1, nullptr), E_POINTER);
    EXPECT_EQ(symbol_->GetProgramInfo(1, nullptr), E_POINTER);
    EXPECT_EQ(symbol_->IsDatabase(nullptr), E_POINTER);
    EXPECT_EQ(symbol_->GetLocation(1, &values, nullptr), E_POINTER);
    int id = 0;
    EXPECT_EQ(symbol_->DefineCodeSection(nullptr, nullptr, &id), E_POINTER);
}

TEST_F(SymbolServerRequests, AnswerStateLocationAndWhetherAProgramIsLoaded)
{
    LONG loaded = 9;
    // Nothing is loaded, so IsDatabase reports 0.
    EXPECT_EQ(symbol_->IsDatabase(&loaded), S_OK);
    EXPECT_EQ(loaded, 0);

    // UnloadFile submits code 2001, and m_nResult is what GetState answers for the request.
    engine_->SetHandler(2001, [](CSymbolRequest &request) { request.m_nResult = 3; });
    int id = 0;
    ASSERT_EQ(symbol_->UnloadFile(4, &id), S_OK);
    LONG state = 0;
    EXPECT_EQ(symbol_->GetState(id, &state), S_OK);
    EXPECT_EQ(state, 3);

    // Code 4000 is what Location submits. The location set here is packed by GetLocation.
    engine_->SetHandler(4000, [](CSymbolRequest &request) {
        request.m_pLocation = new LocationTag;
        request.m_pLocation->Name = "main.c";
        request.m_pLocation->SourceLine = 42;
        request.m_pLocation->SectionName = ".text";
    });
    id = 0;
    ASSERT_EQ(symbol_->Location(1, 0x8000, &id), S_OK);
    VARIANT names, values;
    VariantInit(&names);
    VariantInit(&values);
    ASSERT_EQ(symbol_->GetLocation(id, &names, &values), S_OK);
    LocationTag location;
    EXPECT_EQ(UnpackTagRecords(names, values, location), S_OK);
    FreeTransferVariant(&names);
    FreeTransferVariant(&values);
    EXPECT_EQ(location.Name, "main.c");
    EXPECT_EQ(location.SourceLine, 42);
    EXPECT_EQ(location.SectionName, ".text");
}

TEST_F(SymbolServerRequests, HandsOutTheLoadedProgramWithAReferenceOfTheCallersOwn)
{
    engine_->SetHandler(2000, [](CSymbolRequest &request) {
        CProgramInfo *info = nullptr;
        if (SUCCEEDED(CreateProgramInfo(QEL_PROGRAM_ELF, &info))) {
            // The id comes from the third parameter. The request keeps its own reference, so the
            // local one is released.
            info->m_nProgramId = request.Param3.lVal;
            request.m_pProgramInfo = static_cast<IProgramInfo *>(info);
            info->Release();
        }
    });
    CComBSTR file("prog.elf");
    int id = 0;
    // Loaded with -5, the program is listed with id 5.
    ASSERT_EQ(symbol_->LoadFile(file, -5, 0, &id), S_OK);
    IUnknown *handed = nullptr;
    ASSERT_EQ(symbol_->GetProgramInfo(id, &handed), S_OK);
    ASSERT_NE(handed, nullptr);
    CComQIPtr<IQelSymbol2> programs(symbol_);
    LONG programId = 0;
    EXPECT_EQ(programs->GetProgramId(0, &programId), S_OK);
    EXPECT_EQ(programId, 5);
    IUnknown *again = nullptr;
    // Fetched once only: the second fetch is refused and the out pointer is nulled.
    EXPECT_EQ(symbol_->GetProgramInfo(id, &again), static_cast<HRESULT>(0x80044001));
    EXPECT_EQ(again, nullptr);
    // The list and the caller each let go of their own reference.
    handed->Release();

    // The smallest identifier has no positive twin and stays as it is.
    const LONG smallest = std::numeric_limits<LONG>::min();
    id = 0;
    // The negated value of LONG's minimum would overflow, and the id comes back unchanged.
    ASSERT_EQ(symbol_->LoadFile(file, smallest, 0, &id), S_OK);
    ASSERT_EQ(symbol_->GetProgramInfo(id, &handed), S_OK);
    EXPECT_EQ(programs->GetProgramId(0, &programId), S_OK);
    EXPECT_EQ(programId, smallest);
    handed->Release();
}

TEST_F(SymbolServer, WithoutAnEngineRequestsAreNotAccepted)
{
    int id = 0;
    // Without InitAsHost no engine runs: the request is refused and id stays 0.
    EXPECT_EQ(symbol_->Sections(&id), static_cast<HRESULT>(0x80044001));
    EXPECT_EQ(id, 0);
    LONG loaded = 9;
    // Refused as well, with loaded written as 0.
    EXPECT_EQ(symbol_->IsDatabase(&loaded), static_cast<HRESULT>(0x80044001));
    EXPECT_EQ(loaded, 0);
    // Deleting an id that no list holds still answers S_OK.
    EXPECT_EQ(symbol_->DeleteRequest(3), S_OK);
}

TEST_F(SymbolServer, ThePcpServerReportsErrorsOfItsTwoSymbolInterfacesOnly)
{
    CComObject<CAggregatingHost> *pcpHost = MakeHost(CLSID_QelSymbolPCP);
    ASSERT_NE(pcpHost, nullptr);
    CComPtr<ISupportErrorInfo> support;
    ASSERT_EQ(pcpHost->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void **>(&support)), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IQelSymbSrv), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IQelSymbol), S_OK);
    // Unlike the main server, which supports it, the PCP server reports no error info for the
    // controller-information interface.
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IQelControllerInfo), S_FALSE);
    support.Release();
    pcpHost->Release();
}

} // namespace
