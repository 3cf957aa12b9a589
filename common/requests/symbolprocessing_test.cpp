/*
 * Drives CSymbolProcessing against a test symbol server and a test debug host, one fixture per
 * test, to check each path a request can take. A request is issued and then delivered in one of
 * three ways: on the posted window notice, inside the registration call for a synchronous or
 * already-finished request, or through the ready event that the server fires on its worker thread.
 * The callbacks record what they saw in a Seen record, which travels as the pointer-sized context.
 * Most tests end by checking that the server holds no request, so nothing is left undelivered or
 * undeleted.
 */
#include "symbolprocessing.h"
#include "testing/symbolservertesting.h"

#include <testing/countedobject.h>
#include <testing/messagepump.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <utility>

namespace {

// What the callbacks saw.
struct Seen {
    // Counts deliveries only; error-callback calls go to errors, so a test can tell a failed fetch
    // from a delivery.
    int calls = 0;
    int lastId = 0;
    int errors = 0;
    std::thread::id thread;
    CFunctionTagArray functions;
    CSectionTagArray sections;
    ProgramLoadResult load;
    LocationTag location;
    // Stays -1 unless a raw callback unpacked its transfer arrays successfully, so a failed unpack
    // shows as -1 and not as 0 records.
    int rawEntries = -1;
    // When set, the callback detaches or destroys this client from inside its own delivery.
    CSymbolProcessing *detachInCallback = nullptr;
    CSymbolProcessing *deleteInCallback = nullptr;
};

// Reverses Context: the callback's DWORD_PTR is the address of the test's Seen record.
Seen &AsSeen(DWORD_PTR context)
{
    return *reinterpret_cast<Seen *>(context);
}

void OnFunctions(CFunctionTagArray *records, DWORD_PTR context)
{
    Seen &seen = AsSeen(context);
    ++seen.calls;
    seen.thread = std::this_thread::get_id();
    seen.functions.Copy(*records);
    if (seen.detachInCallback != nullptr)
        seen.detachInCallback->Detach();
    // The exchange clears the pointer before the delete, so only the first delivery destroys the
    // client; later calls delete nullptr, which does nothing.
    delete std::exchange(seen.deleteInCallback, nullptr);
}

void OnSectionsWithId(int id, CSectionTagArray *records, DWORD_PTR context)
{
    Seen &seen = AsSeen(context);
    ++seen.calls;
    seen.lastId = id;
    seen.sections.Copy(*records);
}

void OnLoad(int id, const ProgramLoadResult *result, DWORD_PTR context)
{
    Seen &seen = AsSeen(context);
    ++seen.calls;
    seen.lastId = id;
    seen.load = *result;
}

void OnLocation(LocationTag *location, DWORD_PTR context)
{
    Seen &seen = AsSeen(context);
    ++seen.calls;
    seen.location = *location;
}

void OnRawVariables(int id, VARIANT *names, VARIANT *numbers, DWORD_PTR context, int)
{
    Seen &seen = AsSeen(context);
    ++seen.calls;
    seen.lastId = id;
    CVariableTagArray records;
    // The raw callback unpacks the VARIANTs itself, as a caller of the raw style must; the SetUp
    // data has two variable records.
    if (SUCCEEDED(UnpackTagRecords(*names, *numbers, records)))
        seen.rawEntries = records.GetSize();
}

void OnRawLifetime(VARIANT *numbers, DWORD_PTR context)
{
    Seen &seen = AsSeen(context);
    ++seen.calls;
    CLifetimeTagArray records;
    if (SUCCEEDED(UnpackTagRecords(*numbers, records)))
        seen.rawEntries = records.GetSize();
}

void OnError(DWORD_PTR context)
{
    Seen &seen = AsSeen(context);
    ++seen.errors;
    // Lets a test destroy the client from the error callback of a failed fetch, the same way
    // OnFunctions does from a delivery.
    delete std::exchange(seen.deleteInCallback, nullptr);
}

DWORD_PTR Context(Seen &seen)
{
    return reinterpret_cast<DWORD_PTR>(&seen);
}

bool Called(const std::vector<std::string> &calls, const std::string &call)
{
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

class SymbolProcessingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The host's controller answers these values; the second register is mapped to 0xFFFFFFFF,
        // the address the client reports as unknown.
        QelHost::ControllerConfig config;
        config.wordSize = 32;
        config.coreRegisters = {"D0", "D1", "A0"};
        config.sfrAddresses["PSW"] = 0xFE04;
        config.sfrAddresses["_QUICK_HACK_ALL_"] = 0xFFFFFFFF;
        ASSERT_EQ(QelHost::CreateDebugServer(config, &host), S_OK);
        CComObject<CTestSymbolServer> *object = nullptr;
        ASSERT_EQ(CComObject<CTestSymbolServer>::CreateInstance(&object), S_OK);
        // CreateInstance returns the object with no reference; this AddRef gives it the one that
        // CComPtr::Attach then takes over without adding another.
        object->AddRef();
        server.Attach(object);
        // With the host set, the object offers both IQelSymbol and, through the host, the
        // controller information that Attach requires.
        server->SetHost(host);

        FunctionTag main;
        main.Name = "main";
        main.AddressValue = 0x8000;
        main.Length = 64;
        main.ReturnType = 3;
        main.Scope = -5;
        main.CallType = 2;
        // The fields are given values that are not the defaults, so the test can check that each
        // one survives the transfer and the unpacking.
        server->Answers().functions.Add(main);
        SectionTag text;
        text.Name = ".text";
        text.Type = 1;
        text.AddressValue = 0x8000;
        server->Answers().sections.Add(text);
        VariableTag counter;
        counter.Name = "counter";
        server->Answers().variables.Add(counter);
        // The same variable is added twice, so a variables answer carries two records.
        server->Answers().variables.Add(counter);
        LifetimeTag range;
        server->Answers().lifetimes.Add(range);
        server->Answers().location.EntryInFile = "main.c";
        server->Answers().location.SectionName = ".text";
    }

    // Hands the test object to the client as an IUnknown through its IQelSymbol base.
    IUnknown *Server() { return static_cast<IQelSymbol *>(server.p); }

    CComPtr<IUnknown> host;
    CComPtr<CComObject<CTestSymbolServer>> server;
};

TEST_F(SymbolProcessingTest, AttachNeedsTheSymbolServerAndTheControllerOnOneObject)
{
    CSymbolProcessing client;
    // The host offers the controller but not IQelSymbol, so both interfaces must be found on the
    // same object.
    EXPECT_FALSE(client.Attach(host)); // no IQelSymbol there
    server->SetHost(nullptr);
    EXPECT_FALSE(client.Attach(Server())); // no controller information
    server->SetHost(host);
    EXPECT_TRUE(client.Attach(Server()));
    // Binding again to the object the client already holds is accepted.
    EXPECT_TRUE(client.Attach(Server()));
    CComObject<CTestSymbolServer> *other = nullptr;
    ASSERT_EQ(CComObject<CTestSymbolServer>::CreateInstance(&other), S_OK);
    CComPtr<IQelSymbol> otherServer(other);
    other->SetHost(host);
    EXPECT_FALSE(client.Attach(otherServer)) << "a bound client takes only its own object";
    client.Detach();
    EXPECT_TRUE(client.Attach(otherServer)) << "a detached client may bind another object";
    EXPECT_EQ(client.GetSymbolInterface(), otherServer.p);
}

TEST_F(SymbolProcessingTest, WindowModeDeliversOnThePostedNoticeAndLeavesNothingInTheServer)
{
    CSymbolProcessing client(Server(), TRUE, FALSE);
    Seen seen;
    int id = client.RequestFunctions();
    ASSERT_NE(id, 0);
    EXPECT_EQ(client.GetLastError(), 0);
    EXPECT_TRUE(client.RegisterFunctionsCallback(id, OnFunctions, Context(seen)));
    EXPECT_EQ(seen.calls, 0) << "delivered only when the notice comes";
    // Pumps this thread's messages, because the posted notice reaches the client only through its
    // hidden request window.
    ASSERT_TRUE(QelPumpMessagesUntil([&] { return seen.calls == 1; }));
    ASSERT_EQ(seen.functions.GetSize(), 1);
    EXPECT_EQ(seen.functions[0].Name, "main");
    EXPECT_EQ(seen.functions[0].ReturnType, 3);
    EXPECT_EQ(seen.functions[0].Scope, -5);
    EXPECT_EQ(seen.functions[0].CallType, 2);
    EXPECT_EQ(seen.thread, std::this_thread::get_id());
    ASSERT_TRUE(server->WaitUntilIdle()); // the worker may still be on its way out of the post
    EXPECT_EQ(server->Outstanding(), 0u);
    // The requester was the client's window, not the event sentinel.
    auto calls = server->Calls();
    // Neither the event value -1 nor the synchronous value 0 was sent, so the request named the
    // client's own window.
    EXPECT_FALSE(Called(calls, "Functions() requester -1"));
    EXPECT_FALSE(Called(calls, "Functions() requester 0"));
}

TEST_F(SymbolProcessingTest, SynchronousRequestIsDeliveredBeforeTheRegistrationReturns)
{
    CSymbolProcessing client(Server(), FALSE, FALSE);
    Seen seen;
    // Requester 0 makes the request synchronous; the test expects the id that comes back to have
    // its top bit set.
    int id = client.RequestSections(0);
    ASSERT_NE(id & 0x80000000, 0);
    EXPECT_TRUE(client.RegisterSectionsCallbackWithId(id, OnSectionsWithId, Context(seen)));
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.lastId, id);
    ASSERT_EQ(seen.sections.GetSize(), 1);
    EXPECT_EQ(seen.sections[0].Name, ".text");
    EXPECT_EQ(server->Outstanding(), 0u);
}

TEST_F(SymbolProcessingTest, EventModeHandsTheNoticeToTheClientsThreadAndKeepsAnEarlyOne)
{
    CSymbolProcessing client(Server(), FALSE, TRUE);
    Seen seen;
    int id = client.RequestFunctions();
    ASSERT_NE(id, 0);
    EXPECT_TRUE(Called(server->Calls(), "Functions() requester -1"));
    ASSERT_TRUE(server->WaitUntilIdle());
    // The event fired on the server's worker; its notice reaches this thread before the
    // callback is registered.
    QelPumpMessagesUntil([] { return false; }, 100);
    // The kept notice fetched nothing, so the result stays at the server until a callback is
    // registered.
    EXPECT_EQ(server->Outstanding(), 1u) << "the result waits for its callback";
    EXPECT_TRUE(client.RegisterFunctionsCallback(id, OnFunctions, Context(seen)));
    // The registration found the kept notice and delivered before it returned, on this thread and
    // not on the worker's.
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.thread, std::this_thread::get_id());
    EXPECT_NE(seen.thread, server->WorkerThread());
    EXPECT_EQ(server->Outstanding(), 0u);
}

TEST_F(SymbolProcessingTest, EventModeClientLeavesOtherClientsRequestsAlone)
{
    CSymbolProcessing mine(Server(), FALSE, TRUE);
    CSymbolProcessing other(Server(), FALSE, TRUE);
    Seen seen, otherSeen;
    // The other client's request advises its sink, so from here on both clients hear every ready
    // event, including the one for mine's request.
    EXPECT_NE(other.RequestSections(), 0); // advises the other client's sink
    ASSERT_TRUE(server->WaitUntilIdle());
    QelPumpMessagesUntil([] { return false; }, 50);
    int id = mine.RequestFunctions();
    ASSERT_TRUE(server->WaitUntilIdle());
    QelPumpMessagesUntil([] { return false; }, 100);
    // The other client deletes only its own unfetched sections request, so mine's functions result
    // is still there to deliver.
    other.Detach(); // deletes the other's own request only
    EXPECT_EQ(server->Outstanding(), 1u);
    EXPECT_TRUE(mine.RegisterFunctionsCallback(id, OnFunctions, Context(seen)));
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(server->Outstanding(), 0u);
}

TEST_F(SymbolProcessingTest, DetachDeletesEveryUndeliveredRequestAtTheServer)
{
    CSymbolProcessing client(Server(), TRUE, FALSE);
    Seen seen;
    // Holds the server's worker so that no request finishes: the three requests are one
    // unregistered, one registered and one synchronous that was never fetched.
    server->HoldWorker(true);
    int queued = client.RequestFunctions();
    int registered = client.RequestSections();
    client.RegisterSectionsCallbackWithId(registered, OnSectionsWithId, Context(seen));
    int synchronous = client.RequestSections(0);
    ASSERT_NE(queued, 0);
    ASSERT_NE(synchronous, 0);
    EXPECT_EQ(server->Outstanding(), 3u);
    // Detach deletes all three at the server, whatever state each one is in.
    client.Detach();
    EXPECT_EQ(server->Outstanding(), 0u);
    server->HoldWorker(false);
    // After the worker is released, the deleted registered request delivers nothing.
    EXPECT_EQ(seen.calls, 0);
    EXPECT_EQ(client.RequestFunctions(), 0) << "a detached client makes no request";
    EXPECT_EQ(client.GetLastError(), -1);
}

TEST_F(SymbolProcessingTest, ServerFailuresAreKeptAsTheLastError)
{
    CSymbolProcessing client(Server(), FALSE, FALSE);
    // The failed query's status is (0x80044001 & 0xFFFF) - 0x4000 = 0x4001 - 0x4000 = 1.
    server->FailNextQuery(0x80044001);
    EXPECT_EQ(client.RequestFunctions(), 0);
    EXPECT_EQ(client.GetLastError(), 1);
    EXPECT_NE(client.RequestFunctions(), 0);
    EXPECT_EQ(client.GetLastError(), 0) << "set after every call";
    EXPECT_FALSE(client.AddRequest(0, SymbolRequestTag())) << "id 0 registers nothing";
}

TEST_F(SymbolProcessingTest, MissingTextsAreSentAsPatterns)
{
    CSymbolProcessing client(Server(), FALSE, TRUE);
    // In event mode the calls return at once; the test reads only the argument texts the server
    // received.
    client.RequestGlobals(nullptr, nullptr);
    client.RequestStatics("x", nullptr);
    client.RequestVariableWithScope(nullptr);
    client.RequestLocalsInScope(1, 0x100, nullptr);
    client.RequestStartupLabels(1, nullptr, nullptr);
    client.RequestBreakpointAddresses("main.c 12", 1);
    auto calls = server->Calls();
    EXPECT_TRUE(Called(calls, "Globals(*,*) requester -1"));
    EXPECT_TRUE(Called(calls, "Statics(x,*) requester -1"));
    EXPECT_TRUE(Called(calls, "VariableWithScope(*) requester -1"));
    // The address 0x100 reaches the server as 256, after the address mode 1.
    EXPECT_TRUE(Called(calls, "LocalsInScope(1:256,*) requester -1"));
    // Texts that take no pattern go as empty strings when left out, not as "*".
    EXPECT_TRUE(Called(calls, "StartupLabels(1,,) requester -1"));
    EXPECT_TRUE(Called(calls, "BreakpointAddresses(1,main.c 12) requester -1"));
    // None of these requests was fetched, so Detach must delete all six at the server.
    client.Detach();
    EXPECT_EQ(server->Outstanding(), 0u);
}

TEST_F(SymbolProcessingTest, AnAnswererAnswersEachRequestByItsCodeAndArguments)
{
    // Answers by request code: 401 is the globals request, here with the null path sent as "*",
    // and 800 is the register map; every other code fails with status 6.
    server->SetAnswerer([](int code, const std::vector<std::string> &arguments, TestSymbolAnswers &answers) {
        if (code == 401 && arguments == std::vector<std::string>{"counter", "*"}) {
            VariableTag found;
            found.Name = "counter";
            found.AddressValue = 0x40000010;
            answers.variables.Add(found);
        } else if (code == 800) {
            for (LONG n = 0; n < 3; ++n) {
                RegisterMapTag entry;
                entry.Name.Format("R%d", n);
                entry.Number = n;
                answers.registerMap.Add(entry);
            }
        } else {
            answers.statusByCode[code] = 6;
        }
    });
    CSymbolProcessing client(Server(), FALSE, FALSE);
    CVariableTagArray variables;
    ASSERT_TRUE(client.GetVariables(client.RequestGlobals("counter", nullptr, 0), variables));
    ASSERT_EQ(variables.GetSize(), 1);
    EXPECT_EQ(variables[0].AddressValue, 0x40000010);
    // The name "other" matches no rule, so that request fails and the fetch answers FALSE.
    EXPECT_FALSE(client.GetVariables(client.RequestGlobals("other", nullptr, 0), variables));
    CRegisterMapTagArray registers;
    ASSERT_TRUE(client.GetRegisterMap(client.RequestRegisterMap(0), registers));
    ASSERT_EQ(registers.GetSize(), 3);
    EXPECT_EQ(registers[2].Name, "R2");
    EXPECT_EQ(registers[2].Number, 2);
    // A field the answerer never set comes back as -1.
    EXPECT_EQ(registers[2].RegisterIndex, -1);
    EXPECT_EQ(server->Outstanding(), 0u);
}

TEST_F(SymbolProcessingTest, FailedFetchDeliversNothingButCallsTheErrorCallback)
{
    CSymbolProcessing client(Server(), FALSE, FALSE);
    Seen seen;
    client.SetErrorCallback(OnError, Context(seen));
    // Makes every fetch for code 200, the functions group, fail with status 6.
    server->Answers().statusByCode[200] = 6;
    int id = client.RequestFunctions(0);
    client.RegisterFunctionsCallback(id, OnFunctions, Context(seen));
    EXPECT_EQ(seen.calls, 0);
    EXPECT_EQ(seen.errors, 1);
    EXPECT_EQ(client.GetLastError(), 6);
    EXPECT_EQ(server->Outstanding(), 0u);
    // The failed fetch consumed the request, so the client no longer counts it as open.
    client.Detach();
    // The failed fetch already removed the request at the server, so Detach has nothing of it left
    // to delete.
    EXPECT_FALSE(Called(server->Calls(), "DeleteRequest(" + std::to_string(id) + ")"));
}

TEST_F(SymbolProcessingTest, LoadResultCarriesPathIdAndStatusAndReleasesTheProgramInformation)
{
    CountedObject info;
    server->SetProgramInfo(&info);
    // Counted after the server took its reference, so the expected count at the end excludes it.
    ULONG before = info.References();
    CSymbolProcessing client(Server(), FALSE, FALSE);
    Seen seen;
    int id = client.LoadFile("/work/app.elf", 3, nullptr, 0);
    client.RegisterProgramInfoCallbackWithId(id, OnLoad, Context(seen));
    ASSERT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.load.Path, "/work/app.elf");
    EXPECT_EQ(seen.load.ProgramId, 3);
    EXPECT_EQ(seen.load.Status, 0);
    server->SetProgramInfo(nullptr);
    // The server's release is the only one the count shows, so the client kept no reference to the
    // program information after delivering.
    EXPECT_EQ(info.References(), before - 1) << "the client let the object go";

    // A status of 7 for the program-info code makes the next load fail.
    server->Answers().statusByCode[2000] = 7;
    id = client.LoadFile("/work/bad.bin", 4, nullptr, 0);
    client.RegisterProgramInfoCallbackWithId(id, OnLoad, Context(seen));
    ASSERT_EQ(seen.calls, 2) << "a failed load is delivered too";
    EXPECT_EQ(seen.load.Path, "/work/bad.bin");
    EXPECT_EQ(seen.load.ProgramId, 4);
    // The failure reaches the callback as kLoadFailed, while the server's own status 7 goes to
    // GetLastError.
    EXPECT_EQ(seen.load.Status, ProgramLoadResult::kLoadFailed);
    EXPECT_EQ(client.GetLastError(), 7);
}

TEST_F(SymbolProcessingTest, RawCallbacksGetTheTransferArrays)
{
    CSymbolProcessing client(Server(), FALSE, FALSE);
    Seen seen;
    int id = client.RequestVariablesInScope(1, 0x8000, "counter", 0);
    client.RegisterVariablesRawCallbackWithId(id, OnRawVariables, Context(seen));
    EXPECT_EQ(seen.lastId, id);
    EXPECT_EQ(seen.rawEntries, 2);
    // The lifetime raw style passes only the numbers array; SetUp gave it one record.
    id = client.RequestLifetime(7, 0);
    client.RegisterLifetimeRawCallback(id, OnRawLifetime, Context(seen));
    EXPECT_EQ(seen.calls, 2);
    EXPECT_EQ(seen.rawEntries, 1);
    EXPECT_EQ(server->Outstanding(), 0u);
}

TEST_F(SymbolProcessingTest, LocationArrivesAsOneRecord)
{
    CSymbolProcessing client(Server(), FALSE, FALSE);
    Seen seen;
    int id = client.RequestLocation(1, 0x8004, 0);
    client.RegisterLocationCallback(id, OnLocation, Context(seen));
    ASSERT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.location.EntryInFile, "main.c");
    EXPECT_EQ(seen.location.SectionName, ".text");
}

TEST_F(SymbolProcessingTest, ACallbackMayDetachTheClientAndTheClientBindsAgain)
{
    // The window is created at once, so both requests are answered through posted notices.
    CSymbolProcessing client(Server(), TRUE, FALSE);
    Seen seen;
    seen.detachInCallback = &client;
    int id = client.RequestFunctions();
    int other = client.RequestSections();
    client.RegisterFunctionsCallback(id, OnFunctions, Context(seen));
    ASSERT_NE(other, 0);
    ASSERT_TRUE(QelPumpMessagesUntil([&] { return seen.calls == 1; }));
    // Detach inside the callback unbound the client, and it also deleted the still-pending
    // sections request at the server.
    EXPECT_EQ(client.GetSymbolInterface(), nullptr);
    ASSERT_TRUE(server->WaitUntilIdle());
    EXPECT_EQ(server->Outstanding(), 0u);
    seen.detachInCallback = nullptr;
    // A client detached from within a delivery can bind again and deliver as before.
    EXPECT_TRUE(client.Attach(Server()));
    id = client.RequestFunctions();
    client.RegisterFunctionsCallback(id, OnFunctions, Context(seen));
    ASSERT_TRUE(QelPumpMessagesUntil([&] { return seen.calls == 2; }));
}

TEST_F(SymbolProcessingTest, ACallbackMayDestroyTheClientThatDeliversToIt)
{
    Seen seen;
    // From the request window's notice.
    seen.deleteInCallback = new CSymbolProcessing(Server(), TRUE, FALSE);
    seen.deleteInCallback->SetErrorCallback(OnError, Context(seen));
    int id = seen.deleteInCallback->RequestFunctions();
    seen.deleteInCallback->RegisterFunctionsCallback(id, OnFunctions, Context(seen));
    ASSERT_TRUE(QelPumpMessagesUntil([&] { return seen.calls == 1; }));
    // Before the registration returns.
    CSymbolProcessing *client = seen.deleteInCallback = new CSymbolProcessing(Server(), FALSE, FALSE);
    client->RegisterFunctionsCallback(client->RequestFunctions(0), OnFunctions, Context(seen));
    EXPECT_EQ(seen.calls, 2);
    // From the error callback of a failed fetch, in event mode.
    server->Answers().statusByCode[200] = 6;
    client = seen.deleteInCallback = new CSymbolProcessing(Server(), FALSE, TRUE);
    client->SetErrorCallback(OnError, Context(seen));
    client->RegisterFunctionsCallback(client->RequestFunctions(), OnFunctions, Context(seen));
    ASSERT_TRUE(QelPumpMessagesUntil([&] { return seen.errors == 1; }));
    // Cleared by OnError's exchange, which shows that the error callback did the delete.
    EXPECT_EQ(seen.deleteInCallback, nullptr);
    ASSERT_TRUE(server->WaitUntilIdle());
    EXPECT_EQ(server->Outstanding(), 0u);
}

TEST_F(SymbolProcessingTest, ControllerQuestionsGoToTheHostsControllerInformation)
{
    CSymbolProcessing client(Server(), FALSE, FALSE);
    LONG bits = 0;
    EXPECT_TRUE(client.GetWordSize(&bits));
    EXPECT_EQ(bits, 32);
    CStringArray registers;
    ASSERT_TRUE(client.GetCoreRegisters(registers));
    ASSERT_EQ(registers.GetSize(), 3);
    EXPECT_EQ(registers[2], "A0");
    ULONG address = 0;
    EXPECT_TRUE(client.GetSFRegisterAddress("PSW", &address));
    EXPECT_EQ(address, 0xFE04u);
    EXPECT_FALSE(client.GetSFRegisterAddress("_QUICK_HACK_ALL_", &address));
    EXPECT_EQ(address, 0xFFFFFFFFu);
    EXPECT_TRUE(client.IsDatabase());
    // With the database flag cleared, the server reports that no program database is loaded.
    server->m_database = 0;
    EXPECT_FALSE(client.IsDatabase());
    CSymbolProcessing detached;
    EXPECT_FALSE(detached.GetWordSize(&bits));
    address = 0;
    EXPECT_FALSE(detached.GetSFRegisterAddress("PSW", &address));
    // Even an unbound client writes the unknown-address value before it answers FALSE.
    EXPECT_EQ(address, 0xFFFFFFFFu);
}

} // namespace
