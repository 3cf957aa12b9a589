// The EasyCODE link against the EasyCODE double, with the host's debug-server object
// recording the commands that the tool's events become and the link's trace lines.
#include "easycodecomm.h"

#include <debugserver.h>
#include <hostcmdgroups.h>
#include <hostecdebug.h>
#include <qelhostscript.h>

#include <testing/comallocbalance.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

typedef std::vector<std::string> Lines;

// A link that counts its deletion.
class CountedLink : public CEasyCodeComm {
public:
    // The counter lets a test see when the delete deferred by Destroy has happened.
    explicit CountedLink(int *deleted) : m_deleted(deleted) {}
    ~CountedLink() override { ++*m_deleted; }

private:
    int *m_deleted;
};

void PumpMessages()
{
    // Dispatches every message queued for the thread; a let-go link is deleted only here, as the
    // let-go test shows.
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
}

CComVariant I4(LONG value)
{
    // Builds an explicit VT_I4 variant for the line arguments of tool events.
    CComVariant v;
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

// Each test gets a fresh debug server from the host library, whose reports record the link's trace
// lines. It also gets an EasyCODE double that records every call it receives, and a link that is
// not yet connected.
class EasyCodeComm : public ComAllocBalance {
protected:
    void SetUp() override
    {
        ComAllocBalance::SetUp();
        reports_ = std::make_shared<QelHost::HostReports>();
        ASSERT_EQ(QelHost::CreateDebugServer(QelHost::ControllerConfig(), &host_, reports_), S_OK);
        reports_->SetLevel(10);
    }
    void TearDown() override
    {
        // The link goes first so its destructor can still tell the tool. The pump then lets any
        // deferred delete run before the double is switched off and the host released, and the
        // base TearDown runs last.
        link_.reset();
        tool_.OnCall(nullptr);
        PumpMessages();
        tool_.Off();
        tool_.TakeCalls();
        host_.Release();
        ComAllocBalance::TearDown();
    }
    QelHost::CHostDebugServer *Host() const
    {
        return static_cast<QelHost::CHostDebugServer *>(static_cast<IQelHostHolder *>(host_.p));
    }
    // Connected with EasyCODE there; its Init and slot 17 taken.
    void Connect()
    {
        // With true the double also offers the second interface; the test without that interface
        // passes false.
        ASSERT_EQ(tool_.On(true), S_OK);
        ASSERT_TRUE(link_->Connect("EasyCODE Debug Interface", host_, nullptr));
        ASSERT_EQ(Calls(), (Lines{"21 bstr:\"QEL Debugee\"", "17"}));
    }
    // The calls EasyCODE received since the last look: "[2:]SLOT VALUE...".
    Lines Calls()
    {
        Lines lines;
        for (const QelHost::EcDebugCall &call : tool_.TakeCalls())
            lines.push_back(QelHost::FormatEcDebugCall(call));
        return lines;
    }
    // The host's breakpoint-group commands since the last look: "ID VALUE...".
    Lines HostCommands()
    {
        Lines lines;
        std::vector<QelHost::HostCommand> commands = Host()->Commands()->Commands();
        // Only commands added since the last look are listed, and only those of the breakpoint
        // group; a command without input shows its id alone.
        for (size_t i = commandsSeen_; i < commands.size(); ++i) {
            if (!IsEqualGUID(commands[i].group, CGID_QelHostBreakpoints))
                continue;
            std::string line = std::to_string(commands[i].id);
            CVariantArray values(&commands[i].input, FALSE);
            for (int v = 0; commands[i].input.vt != VT_EMPTY && v < values.GetSize(); ++v)
                line += " " + QelHost::FormatValue(values[v].GetValue());
            lines.push_back(line);
        }
        commandsSeen_ = commands.size();
        return lines;
    }
    Lines Traces()
    {
        Lines lines;
        std::vector<QelHost::HostTraceLine> all = reports_->TraceLines();
        for (size_t i = tracesSeen_; i < all.size(); ++i) {
            const QelHost::HostTraceLine &line = all[i];
            // Every trace line must be an information line of the link's own diagnostics; the time
            // suffix is cut off so the text can be compared.
            EXPECT_EQ(line.kind, 2);
            EXPECT_EQ(line.source, "EasyCode Add-on");
            lines.push_back(line.text.substr(0, line.text.find(", Time:")));
        }
        tracesSeen_ = all.size();
        return lines;
    }
    HRESULT Fire(int iface, DISPID dispid, std::vector<CComVariant> args = {}, std::vector<CComVariant> *outs = nullptr)
    {
        // E_UNEXPECTED stays when the double did not deliver the event, which also fails the
        // EXPECT.
        HRESULT answer = E_UNEXPECTED;
        EXPECT_TRUE(tool_.Fire(iface, dispid, args, &answer, outs));
        return answer;
    }

    std::shared_ptr<QelHost::HostReports> reports_;
    CComPtr<IUnknown> host_;
    QelHost::EcDebugDouble tool_;
    std::unique_ptr<CEasyCodeComm> link_ = std::make_unique<CEasyCodeComm>();
    size_t commandsSeen_ = 0;
    size_t tracesSeen_ = 0;
};

TEST_F(EasyCodeComm, PositionsFollowTheStepEventsAndRunStatesTheirSlots)
{
    Connect();
    // 0xFEFEFEFE is what FirstCookie reads after Disconnect (see the disconnect test), so two
    // cookies that differ from it show both interfaces advised.
    EXPECT_EQ(link_->ToolSink().FirstCookie() != 0xFEFEFEFE && link_->ToolSink().SecondCookie() != 0xFEFEFEFE, true);
    EXPECT_TRUE(link_->ShowPosition(1, "main.c", 29));
    // A zero valid flag and a zero line are both refused without a call, so the step state set
    // next is still unused.
    EXPECT_FALSE(link_->ShowPosition(0, "main.c", 29));
    EXPECT_FALSE(link_->ShowPosition(1, "main.c", 0));
    EXPECT_EQ(Fire(1, 5), S_OK);
    EXPECT_TRUE(link_->ShowPosition(1, "main.c", 30));
    EXPECT_TRUE(link_->ShowPosition(1, "main.c", 31));
    EXPECT_EQ(Fire(1, 6), S_OK);
    EXPECT_TRUE(link_->ShowPosition(1, "util.c", 4));
    EXPECT_EQ(Fire(1, 7), S_OK);
    EXPECT_TRUE(link_->ShowPosition(1, "util.c", 5));
    // Slot 9 is the plain position; slots 12, 13 and 14 are the step-over, step-into and step-out
    // positions. Each step method is used only once after its event.
    EXPECT_EQ(Calls(), (Lines{"9 bstr:main.c i4:29", "12 bstr:main.c i4:30", "9 bstr:main.c i4:31",
                              "13 bstr:util.c i4:4", "14 bstr:util.c i4:5"}));
    EXPECT_EQ(HostCommands(), (Lines{"9", "10", "11"}));

    // The run mode: none yet, 1 once the link was asked whether it stands, 2 while the
    // program runs; event 8 of the second interface passes it on.
    EXPECT_EQ(link_->RunMode(), 0u);
    // Fired before IsConnected, event 8 passes mode 0; after IsConnected it passes 1, and after
    // SetRunState(3) it passes 2.
    EXPECT_EQ(Fire(2, 8), S_OK);
    EXPECT_TRUE(link_->IsConnected());
    EXPECT_EQ(Fire(2, 8), S_OK);
    EXPECT_TRUE(link_->SetRunState(3));
    EXPECT_EQ(Fire(2, 8), S_OK);
    EXPECT_TRUE(link_->SetRunState(0));
    EXPECT_EQ(Calls(), (Lines{"2:10 i4:0", "2:10 i4:1", "10", "2:10 i4:2", "17"}));
    // Event 7 shows the stored position, event 4 resets it after host command 12.
    EXPECT_EQ(Fire(2, 7), S_OK);
    EXPECT_EQ(Fire(2, 4), S_OK);
    EXPECT_EQ(Fire(2, 7), S_OK);
    EXPECT_EQ(Calls(), (Lines{"9 bstr:util.c i4:5", "9 bstr:\"\" i4:1", "9 bstr:\"\" i4:1"}));
    EXPECT_EQ(HostCommands(), (Lines{"12"}));
}

TEST_F(EasyCodeComm, EveryEventSendsItsHostCommandOrSlot)
{
    Connect();
    // Each case holds the event, its arguments, the answer the tool gets, and the host commands
    // and tool calls expected after it.
    struct Case {
        DISPID dispid;
        std::vector<CComVariant> args;
        HRESULT answer;
        Lines host, calls;
    } cases[] = {
        {8, {}, S_OK, {}, {"15"}},
        {9, {}, S_OK, {}, {"10"}},
        {10, {}, S_OK, {"7"}, {}},
        {11, {}, S_OK, {"801"}, {}},
        {12, {}, S_OK, {"801"}, {}},
        {16, {}, S_OK, {}, {}},
        {17, {CComVariant("Other")}, S_OK, {}, {"21 bstr:Other"}},
        {18, {}, S_OK, {"798 bool:false"}, {}},
        {20, {}, S_OK, {"5 u4:8 bool:1"}, {}},
        {22, {}, S_OK, {"5 u4:8 bool:false"}, {}},
        // Without a symbol server no lookup can be made, and no watch without a name.
        {1, {CComVariant("main.c"), I4(3)}, E_FAIL, {}, {}},
        {13, {CComVariant("")}, E_FAIL, {}, {}},
    };
    for (const Case &c : cases) {
        // Commands and calls are read after each case, so each case sees only its own.
        EXPECT_EQ(Fire(1, c.dispid, c.args), c.answer) << c.dispid;
        EXPECT_EQ(HostCommands(), c.host) << c.dispid;
        EXPECT_EQ(Calls(), c.calls) << c.dispid;
    }
    // Only event 16 writes a trace line.
    EXPECT_EQ(Traces(), Lines{"Function 'Go to selection' not implemented"});

    // The two questions of the second interface get no answer, and no garbage: the out
    // text comes back null and the number 0.
    std::vector<CComVariant> outs;
    // The link handles neither dispid 1 nor dispid 2 of the second interface, so both answer
    // E_FAIL.
    EXPECT_EQ(Fire(2, 1, {CComVariant("main.c"), I4(3), CComVariant("x"), I4(4)}), E_FAIL);
    EXPECT_EQ(Fire(2, 2, {CComVariant("main.c"), I4(3), CComVariant("garbage"), I4(77)}, &outs), E_FAIL);
    ASSERT_EQ(outs.size(), 2u);
    EXPECT_EQ(outs[0].vt, VT_BSTR);
    EXPECT_EQ(outs[0].bstrVal, nullptr);
    EXPECT_EQ(outs[1].lVal, 0);
}

// An event whose arguments the link's sink cannot take is refused before the link sees
// it, and the tool learns so: a refusal is no success.
TEST_F(EasyCodeComm, AnEventWithArgumentsTheSinkCannotTakeIsAnsweredWithTheRefusal)
{
    Connect();
    // No argument for event 13, a text where event 1 expects a line, and an extra argument for
    // event 6 of the second interface.
    EXPECT_EQ(Fire(1, 13), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(Fire(1, 1, {CComVariant("main.c"), CComVariant("not a line")}), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(Fire(2, 6, {CComVariant("main.c"), I4(1)}), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(HostCommands(), Lines{});
    EXPECT_EQ(Calls(), Lines{});
}

TEST_F(EasyCodeComm, StoredBreakpointsGoAgainByFileInAnyCaseAndStopAtTheFirstFailure)
{
    Connect();
    EXPECT_TRUE(link_->SetBreakpoint("main.c", 12, TRUE));
    EXPECT_TRUE(link_->SetBreakpoint("util.c", 5, FALSE));
    EXPECT_TRUE(link_->SetBreakpoint("MAIN.C", 30, TRUE));
    // A zero line is refused before storing, so no call is made and nothing is kept.
    EXPECT_FALSE(link_->SetBreakpoint("main.c", 0, TRUE));
    EXPECT_EQ(Calls(), (Lines{"26 bstr:main.c i4:12 i4:1 i4:1", "26 bstr:util.c i4:5 i4:0 i4:1",
                              "26 bstr:MAIN.C i4:30 i4:1 i4:1"}));
    // Main.C matches both main.c and MAIN.C, but not util.c.
    EXPECT_EQ(Fire(2, 6, {CComVariant("Main.C")}), S_OK);
    EXPECT_EQ(Calls(), (Lines{"26 bstr:main.c i4:12 i4:1 i4:1", "26 bstr:MAIN.C i4:30 i4:1 i4:1"}));
    EXPECT_EQ(Fire(2, 6, {CComVariant("other.c")}), E_FAIL);
    EXPECT_EQ(Fire(2, 5), S_OK);
    // One resend for each of the three stored breakpoints.
    EXPECT_EQ(Calls().size(), 3u);
    // With slot 26 failing, event 5 stops after its first resend.
    tool_.SetFailure(1, 26, E_FAIL);
    EXPECT_EQ(Fire(2, 5), E_FAIL);
    EXPECT_EQ(Calls(), Lines{"26 bstr:main.c i4:12 i4:1 i4:1"});
    // Refused by the tool, yet its call still appears in the record below.
    EXPECT_FALSE(link_->SetBreakpoint("main.c", 40, TRUE));
    // A file with none sends nothing.
    EXPECT_EQ(Fire(1, 19, {CComVariant("none.c")}), E_FAIL);
    EXPECT_EQ(HostCommands(), Lines{});
    // Clears all four stored breakpoints, so the last event 5 has nothing to send.
    EXPECT_TRUE(link_->RemoveAllBreakpoints());
    EXPECT_EQ(Calls(), (Lines{"26 bstr:main.c i4:40 i4:1 i4:1", "32 i4:1"}));
    EXPECT_EQ(Fire(2, 5), S_OK);
    EXPECT_EQ(Calls(), Lines{});
}

TEST_F(EasyCodeComm, WithoutEasyCodeOrItsSecondInterfaceTheLinkTracesWhyAndAnswersZero)
{
    // The double is not switched on yet, so no object can be created; the trace gives the HRESULT
    // of the creation.
    EXPECT_FALSE(link_->Connect("EasyCODE Debug Interface", host_, nullptr));
    EXPECT_FALSE(link_->IsConnected());
    EXPECT_EQ(Traces(), Lines{"CEcDebugClient():\nError creating EasyCODE Debug object:\nhResult = "
                              "m_ptrEcDebug.CoCreateInstance(CLSID_EcDebug);\nhResult==80040154"});

    // With false the object exists but lacks its second interface.
    ASSERT_EQ(tool_.On(false), S_OK);
    // Earlier lines are read and dropped, so the next check sees only the new link's lines.
    Traces();
    link_ = std::make_unique<CEasyCodeComm>();
    EXPECT_FALSE(link_->Connect("EasyCODE Debug Interface", host_, nullptr));
    EXPECT_FALSE(link_->ShowPosition(1, "main.c", 3));
    EXPECT_FALSE(link_->SetBreakpoint("main.c", 3, TRUE));
    EXPECT_FALSE(link_->SetRunState(0));
    EXPECT_FALSE(link_->ShowValue("x", CComVariant(1)));
    EXPECT_FALSE(link_->IsConnected());
    const char *unable = "The CEcDebugClient object could not be initialized correctly and is unable to work!";
    // The refused requests trace the same line, and no slot of the tool is called.
    EXPECT_EQ(Traces(), (Lines{"CEcDebugClient():\nError retrieving pointer to second debug interface IEcDebug2",
                               unable, unable, unable, unable, unable}));
    EXPECT_EQ(Calls(), Lines{});

    // Init refused: its HRESULT told, the link not made.
    ASSERT_EQ(tool_.On(true), S_OK);
    // Slot 21 is Init.
    tool_.SetFailure(1, 21, E_ACCESSDENIED);
    Traces();
    link_ = std::make_unique<CEasyCodeComm>();
    EXPECT_FALSE(link_->Connect("EasyCODE Debug Interface", host_, nullptr));
    EXPECT_EQ(Traces(), Lines{"Init():\nFehler bei hr = m_ptrEcDebug->Init(...);\nhr==80070005"});
}

TEST_F(EasyCodeComm, DisconnectEndsTheToolsEventsAndTheLinksEndTellsTheTool)
{
    Connect();
    // After Connect there is one sink on each interface.
    EXPECT_EQ(tool_.Sinks(1), 1);
    EXPECT_EQ(tool_.Sinks(2), 1);
    link_->Disconnect();
    EXPECT_EQ(tool_.Sinks(1), 0) << "no event may reach a link that has no host any more";
    EXPECT_EQ(tool_.Sinks(2), 0);
    // Once unadvised, the first cookie reads 0xFEFEFEFE again.
    EXPECT_EQ(link_->ToolSink().FirstCookie(), 0xFEFEFEFEu);
    link_.reset();
    // Only EndDebugging reaches the tool from the destructor, since the events were already
    // unadvised.
    EXPECT_EQ(Calls(), Lines{"15"});
}

TEST_F(EasyCodeComm, ALinkLetGoInsideTheToolsCallEndsTheToolAtOnceAndIsDeletedAfterTheEvent)
{
    // Each event, and the call of the tool in which the add-on lets the link go (the tool
    // pumps its messages while it is called, say, and the user switches the link off).
    struct Case {
        int iface;
        DISPID dispid;
        std::vector<CComVariant> args;
        std::string during;
    } cases[] = {
        {1, 9, {}, "10"},
        {1, 17, {CComVariant("Other")}, "21 bstr:Other"},
        {2, 4, {}, "9 bstr:\"\" i4:1"},
        {2, 5, {}, "26 bstr:main.c i4:12 i4:1 i4:1"},
        {2, 6, {CComVariant("MAIN.C")}, "26 bstr:main.c i4:12 i4:1 i4:1"},
        {2, 7, {}, "9 bstr:main.c i4:3"},
        {2, 8, {}, "2:10 i4:0"},
    };
    // Each case starts from a new counted link with a shown position and two breakpoints of one
    // file in different case. Events 5 and 6 therefore have a second resend, and that resend must
    // not happen.
    for (const Case &c : cases) {
        int deleted = 0;
        link_ = std::make_unique<CountedLink>(&deleted);
        Connect();
        ASSERT_TRUE(link_->ShowPosition(1, "main.c", 3));
        ASSERT_TRUE(link_->SetBreakpoint("main.c", 12, TRUE));
        ASSERT_TRUE(link_->SetBreakpoint("Main.c", 14, TRUE));
        Calls();
        bool letGo = false;
        // The hook lets the link go on the first call that matches the case, while that call is
        // still running.
        tool_.OnCall([&](const QelHost::EcDebugCall &call) {
            if (!letGo && QelHost::FormatEcDebugCall(call) == c.during) {
                letGo = true;
                // release() hands the link to Destroy, so the fixture no longer deletes it.
                link_.release()->Destroy();
            }
        });
        Fire(c.iface, c.dispid, c.args);
        tool_.OnCall(nullptr);
        ASSERT_TRUE(letGo) << c.dispid;
        // The tool hears that debugging ends, and nothing after it.
        EXPECT_EQ(Calls(), (Lines{c.during, "15"})) << c.iface << ":" << c.dispid;
        EXPECT_EQ(tool_.Sinks(1) + tool_.Sinks(2), 0) << c.dispid;
        EXPECT_EQ(deleted, 0) << "the tool's call into the sink has not returned yet";
        // The deferred delete runs once the queued messages are pumped.
        PumpMessages();
        EXPECT_EQ(deleted, 1) << c.dispid;
        EXPECT_EQ(Calls(), Lines{}) << c.dispid;
    }
}

TEST_F(EasyCodeComm, ADisconnectDuringAnEventLeavesTheLinkToConnectAgainAndTheOldToolUnheard)
{
    Connect();
    tool_.OnCall([&](const QelHost::EcDebugCall &call) {
        // The link disconnects inside the tool's ShowRunning call (slot 10), which event 9 made.
        if (call.slot == 10)
            link_->Disconnect();
    });
    EXPECT_EQ(Fire(1, 9), S_OK);
    tool_.OnCall(nullptr);
    EXPECT_EQ(tool_.Sinks(1) + tool_.Sinks(2), 0);
    EXPECT_EQ(Fire(1, 10), S_OK) << "no sink is left to answer";
    EXPECT_EQ(HostCommands(), Lines{});

    // A new link makes a new object of the tool, advised once; the old one stays unheard.
    link_->Connect("EasyCODE Debug Interface", host_, nullptr);
    // The "10" is the call made during event 9; after it come the new object's Init and its show
    // of the stopped state.
    EXPECT_EQ(Calls(), (Lines{"10", "21 bstr:\"QEL Debugee\"", "17"}));
    EXPECT_EQ(tool_.Sinks(1), 1);
    EXPECT_EQ(Fire(1, 10), S_OK);
    EXPECT_EQ(HostCommands(), Lines{"7"});

    // Events after the link is gone, from a tool that is still there, reach nothing.
    CComPtr<IEcDebug> stays = tool_.Newest();
    link_.reset();
    EXPECT_EQ(Calls(), Lines{"15"});
    // Each of these events is answered S_OK and reaches neither the host nor the tool.
    for (DISPID dispid : {5, 8, 10, 13})
        EXPECT_EQ(Fire(1, dispid, dispid == 13 ? std::vector<CComVariant>{CComVariant("x")} : std::vector<CComVariant>{}),
                  S_OK);
    EXPECT_EQ(Fire(2, 4), S_OK);
    EXPECT_EQ(Calls(), Lines{});
    EXPECT_EQ(HostCommands(), Lines{});
}

TEST_F(EasyCodeComm, AToolThatFailsEverySlotGetsEachCallOnceAndEveryAnswerIsAFailure)
{
    Connect();
    ASSERT_TRUE(link_->SetBreakpoint("main.c", 12, TRUE));
    Calls();
    // Every slot from 3 to 32 of the first interface fails, and so does slot 10 of the second.
    for (int slot = 3; slot <= 32; ++slot)
        tool_.SetFailure(1, slot, E_FAIL);
    tool_.SetFailure(2, 10, E_FAIL);
    EXPECT_FALSE(link_->SetBreakpoint("main.c", 13, TRUE));
    EXPECT_FALSE(link_->RemoveAllBreakpoints());
    EXPECT_FALSE(link_->SetRunState(0));
    EXPECT_FALSE(link_->SetRunState(1));
    EXPECT_FALSE(link_->ShowValue("x", CComVariant(1)));
    // SetRunState(0) calls slot 17, SetRunState(1) calls slot 10, and ShowValue calls slot 18.
    EXPECT_EQ(Calls(), (Lines{"26 bstr:main.c i4:13 i4:1 i4:1", "32 i4:1", "17", "10", "18 bstr:x i4:1"}));
    // RemoveAllBreakpoints above cleared the stored list even though the tool refused it. So this
    // is the only stored breakpoint that events 5 and 6 below resend.
    EXPECT_FALSE(link_->SetBreakpoint("main.c", 14, TRUE)) << "kept, though the tool refused it";
    Calls();
    struct Case {
        int iface;
        DISPID dispid;
        std::vector<CComVariant> args;
        Lines calls;
    } cases[] = {
        {1, 8, {}, {"15"}},
        {1, 9, {}, {"10"}},
        {1, 17, {CComVariant("Other")}, {"21 bstr:Other"}},
        {2, 5, {}, {"26 bstr:main.c i4:14 i4:1 i4:1"}},
        {2, 6, {CComVariant("main.c")}, {"26 bstr:main.c i4:14 i4:1 i4:1"}},
        {2, 7, {}, {"9 bstr:\"\" i4:1"}},
        {2, 8, {}, {"2:10 i4:2"}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Fire(c.iface, c.dispid, c.args), E_FAIL) << c.iface << ":" << c.dispid;
        EXPECT_EQ(Calls(), c.calls) << c.iface << ":" << c.dispid;
    }
    // Tool refusals are answers, not errors, so nothing is traced.
    EXPECT_EQ(Traces(), Lines{});
    // A link that cannot even start is not made.
    link_ = std::make_unique<CEasyCodeComm>();
    EXPECT_FALSE(link_->Connect("EasyCODE Debug Interface", host_, nullptr));
    // The "15" comes from the old link's destructor, which runs when the new link replaces it;
    // then Init fails.
    EXPECT_EQ(Calls(), (Lines{"15", "21 bstr:\"QEL Debugee\""}));
    EXPECT_EQ(Traces(), Lines{"Init():\nFehler bei hr = m_ptrEcDebug->Init(...);\nhr==80004005"});
}

} // namespace
