/*
 * Drives the debug-server object's variable services through the interfaces that the watch and
 * locals windows use, and checks both their effects and what the services recorded. Each test
 * makes a fresh server in SetUp and reaches the concrete object for what no interface offers: the
 * call record, the refresh queue, the target to run and stop, and Animate to move the queue's
 * clock. Variables are scripted objects that keep each Refresh flag and take their value-notice
 * interface from the server as owner. Notices and stop messages are read back by draining a hidden
 * window's queue.
 */
#include "debugserver.h"
#include "hostvariableservices.h"

#include <hostcmdgroups.h>
#include <oletarcmdcaller.h>
#include <qelcommvariable.h>

#include <gtest/gtest.h>

namespace {

using QelHost::CHostDebugServer;
using QelHost::HostVariableCall;

// A variable object as the symbol server's is to the host: it refreshes itself and passes
// the value-notice query on to the inner object that its owner gave it.
class CScriptedVariable : public CComObjectRootEx<CComMultiThreadModel>, public IQelUniCommStub {
public:
    // A query for the value-notice interface is passed to m_inner, the object that the server
    // handed back in SetOwner, so that query reaches the server's object while the stub interface
    // is answered here.
    BEGIN_COM_MAP(CScriptedVariable)
        COM_INTERFACE_ENTRY(IQelUniCommStub)
        COM_INTERFACE_ENTRY_AGGREGATE(qel_uuidof<IQelValueNotices>(), m_inner)
    END_COM_MAP()

    STDMETHODIMP Refresh(LONG write) override
    {
        // Kept in call order so that tests can compare them with the updates they expect; the 1
        // returned is what the services record as the refresh answer.
        writes.push_back(write);
        return 1;
    }
    STDMETHODIMP Detach() override { return S_OK; }
    STDMETHODIMP SetOwner(IUnknown *owner) override
    {
        COleTarCmdCaller caller(owner, &CGID_QelHostCommands);
        // CComPtr's address-of expects an empty pointer, so the earlier inner object is released
        // first, and a second SetOwner replaces it.
        m_inner.Release();
        return caller.RequestCommVariable(7, nullptr, &m_inner);
    }

    std::vector<LONG> writes;

private:
    CComPtr<IUnknown> m_inner;
};

LRESULT CALLBACK QuietProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND NewWindow()
{
    // Registers the window class once per process, on first use; if that fails, every later call
    // gives null, which SetUp's assertion turns into a failed test.
    static const bool registered = [] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = QuietProc;
        windowClass.lpszClassName = "VariableServicesTest";
        return RegisterClassA(&windowClass) != 0;
    }();
    // A 1x1 popup without WS_VISIBLE is never shown, but messages can still be posted to it.
    return registered ? CreateWindowExA(0, "VariableServicesTest", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                        nullptr, nullptr)
                      : nullptr;
}

// The registered messages posted to `window`, as (message, lParam).
std::vector<std::pair<UINT, LPARAM>> Posted(HWND window)
{
    std::vector<std::pair<UINT, LPARAM>> messages;
    MSG msg;
    // 0xC000 to 0xFFFF is the range of RegisterWindowMessage messages, so only those are read;
    // PM_REMOVE drains them, so each call sees only what came after the previous one.
    while (PeekMessageA(&msg, window, 0xC000, 0xFFFF, PM_REMOVE))
        messages.emplace_back(msg.message, msg.lParam);
    return messages;
}

struct VariableServicesTest : ::testing::Test {
    void SetUp() override
    {
        ASSERT_EQ(QelHost::CreateDebugServer(QelHost::ControllerConfig(), &server), S_OK);
        // CreateDebugServer gives an IUnknown; the two casts reach the concrete object through its
        // IQelHostHolder base, for the accessors that the tests need.
        host = static_cast<CHostDebugServer *>(static_cast<IQelHostHolder *>(server.p));
        window = NewWindow();
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override { DestroyWindow(window); }

    CComObject<CScriptedVariable> *NewVariable(CComPtr<IUnknown> &hold)
    {
        CComObject<CScriptedVariable> *variable = nullptr;
        EXPECT_EQ(CComObject<CScriptedVariable>::CreateInstance(&variable), S_OK);
        // CreateInstance leaves the count at zero; `hold` takes the first reference and keeps the
        // object alive while the returned raw pointer is used to read its writes.
        hold = variable->GetUnknown();
        EXPECT_EQ(variable->SetOwner(server), S_OK);
        return variable;
    }

    CComPtr<IUnknown> server;
    CHostDebugServer *host = nullptr;
    HWND window = nullptr;
};

LONG WindowNumber(HWND window)
{
    // The interfaces take a window as a LONG; Windows window handles have only 32 significant
    // bits, so the truncation keeps the handle.
    return static_cast<LONG>(reinterpret_cast<LONG_PTR>(window));
}

TEST_F(VariableServicesTest, AnUpdateRefreshesTheObjectAndPostsItsNoticeWithItsIdentity)
{
    CComPtr<IUnknown> hold, quietHold;
    CComObject<CScriptedVariable> *variable = NewVariable(hold);
    CComObject<CScriptedVariable> *quiet = NewVariable(quietHold);
    // The window is set through the variable object, as a tree sets it.
    CComQIPtr<IQelValueNotices> notices(hold);
    ASSERT_NE(notices, nullptr);
    ASSERT_EQ(notices->SetNotifyWindow(WindowNumber(window), 0xC123), S_OK);

    CComQIPtr<IQelVariableUpdate> update(server);
    ASSERT_NE(update, nullptr);
    EXPECT_EQ(update->Update(hold, 0, 1), S_OK);
    EXPECT_EQ(update->Update(quietHold, 1, 0), S_OK); // no window: refreshed, no notice
    EXPECT_EQ(variable->writes, std::vector<LONG>{1});
    EXPECT_EQ(quiet->writes, std::vector<LONG>{0});
    // The notice's lParam is the object's IUnknown pointer, the same value that the record keeps
    // as `object`.
    const LPARAM identity = reinterpret_cast<LPARAM>(hold.p);
    EXPECT_EQ(Posted(window), (std::vector<std::pair<UINT, LPARAM>>{{0xC123, identity}}));

    // An object that cannot be refreshed is refused, and recorded as asked.
    EXPECT_EQ(update->Update(nullptr, 0, 0), E_POINTER);
    EXPECT_EQ(update->Withdraw(hold), S_OK);
    std::vector<HostVariableCall> calls = host->VariableServices()->Calls();
    // Four records: two updates, the refused null update with refreshed -1 because no Refresh ran,
    // and the withdrawal.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].object, static_cast<uintptr_t>(identity));
    EXPECT_EQ(calls[0].write, 1);
    EXPECT_EQ(calls[0].refreshed, 1);
    EXPECT_TRUE(calls[0].notified);
    EXPECT_EQ(calls[1].deferred, 1);
    EXPECT_FALSE(calls[1].notified);
    EXPECT_EQ(calls[2].refreshed, -1);
    EXPECT_EQ(calls[3].kind, HostVariableCall::Withdraw);

    // Window 0 ends the notices.
    ASSERT_EQ(notices->SetNotifyWindow(0, 0xC123), S_OK);
    // Still refreshed, but with window 0 no notice is posted.
    EXPECT_EQ(update->Update(hold, 0, 0), S_OK);
    EXPECT_TRUE(Posted(window).empty());
}

TEST_F(VariableServicesTest, EveryRegisteredWindowHearsOfEachStopAndTheStateFollowsTheTarget)
{
    HWND second = NewWindow();
    CComQIPtr<IQelRefreshWindows> windows(server);
    CComQIPtr<IQelTargetState> state(server);
    ASSERT_NE(windows, nullptr);
    ASSERT_NE(state, nullptr);
    ULONG now = 0;
    ASSERT_EQ(state->GetTargetState(&now), S_OK);
    EXPECT_EQ(now, static_cast<ULONG>(QEL_TARGET_NONE)) << "the target stands nowhere yet";

    EXPECT_EQ(windows->Register(WindowNumber(window), 0xC200), S_OK);
    EXPECT_EQ(windows->Register(WindowNumber(second), 0xC300), S_OK);
    EXPECT_EQ(windows->Register(WindowNumber(second), 0xC301), S_OK) << "the message replaced";
    EXPECT_EQ(windows->Register(0x7FFF0000, 0xC400), E_INVALIDARG) << "no such window";
    // Running posts nothing; a stop reaches each registered window with that window's own message
    // and lParam 0.
    host->Target()->Run();
    ASSERT_EQ(state->GetTargetState(&now), S_OK);
    EXPECT_EQ(now, static_cast<ULONG>(QEL_TARGET_RUNNING));
    EXPECT_TRUE(Posted(window).empty()) << "running is no stop";
    host->Target()->Stop(0x68);
    ASSERT_EQ(state->GetTargetState(&now), S_OK);
    EXPECT_EQ(now, static_cast<ULONG>(QEL_TARGET_STOPPED));
    EXPECT_EQ(Posted(window), (std::vector<std::pair<UINT, LPARAM>>{{0xC200, 0}}));
    // `second` gets 0xC301, the message from its later Register, so registering again replaces the
    // message instead of adding a second.
    EXPECT_EQ(Posted(second), (std::vector<std::pair<UINT, LPARAM>>{{0xC301, 0}}));

    EXPECT_EQ(windows->Unregister(WindowNumber(second)), S_OK);
    // A second Unregister finds nothing and answers S_FALSE, not an error.
    EXPECT_EQ(windows->Unregister(WindowNumber(second)), S_FALSE);
    host->Target()->Stop(0x6C);
    // Only the window that is still registered hears of the second stop.
    EXPECT_EQ(Posted(window).size(), 1u);
    EXPECT_TRUE(Posted(second).empty());
    DestroyWindow(second);
}

TEST_F(VariableServicesTest, QueueEntriesAreCountedEnumeratedByKindAndEndWithTheirLastReference)
{
    CComQIPtr<IQelRefreshQueue> queue(server);
    CComQIPtr<IQelRefreshQueueState> available(server);
    ASSERT_NE(queue, nullptr);
    BOOL on = FALSE;
    ASSERT_EQ(available->IsQueueAvailable(&on), S_OK);
    EXPECT_TRUE(on);

    LONG first = 0, other = 0, second = 0;
    // An entry of kind (4, 3) sits between the two of kind (4, 2), so the enumeration below must
    // skip it.
    ASSERT_EQ(queue->CreateEntry(4, 2, &first), S_OK);
    ASSERT_EQ(queue->CreateEntry(4, 3, &other), S_OK);
    ASSERT_EQ(queue->CreateEntry(4, 2, &second), S_OK);
    EXPECT_NE(first, 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(queue->SetPeriod(first, QEL_PERIOD_RUNNING, 25), S_OK);
    EXPECT_EQ(queue->SetPeriod(first, QEL_PERIOD_HOLDED, 100), S_OK);
    EXPECT_EQ(queue->SetPeriod(first, 4, 100), E_INVALIDARG);
    EXPECT_EQ(queue->SetPeriod(first, QEL_PERIOD_HOLDED, -1), E_INVALIDARG);
    LONG period = 0;
    ASSERT_EQ(queue->GetPeriod(first, QEL_PERIOD_RUNNING, &period), S_OK);
    EXPECT_EQ(period, 25);
    ASSERT_EQ(queue->GetPeriod(second, QEL_PERIOD_HOLDED, &period), S_OK);
    EXPECT_EQ(period, 0) << "a new entry refreshes nothing";

    // Of kind (4, 2) only, each with a reference for the caller.
    LONG found = 0;
    ASSERT_EQ(queue->NextEntry(4, 2, 0, &found), S_OK);
    EXPECT_EQ(found, first);
    // Passing the previous handle as `after` moves on; after `second` no (4, 2) entry is left, so
    // the answer is S_FALSE with 0.
    ASSERT_EQ(queue->NextEntry(4, 2, found, &found), S_OK);
    EXPECT_EQ(found, second);
    EXPECT_EQ(queue->NextEntry(4, 2, found, &found), S_FALSE);
    EXPECT_EQ(found, 0);
    QelHost::HostRefreshQueue &record = host->VariableServices()->Queue();
    // Two references: one from CreateEntry and one that NextEntry gave the caller; the release
    // brings `first` back to one.
    EXPECT_EQ(record.References(first), 2);
    EXPECT_EQ(queue->ReleaseEntry(first), S_OK);

    // The last release ends the entry and lets its objects go.
    CComPtr<IUnknown> hold;
    NewVariable(hold);
    EXPECT_EQ(queue->Attach(first, hold, 7), S_OK);
    EXPECT_EQ(queue->Attach(first, hold, 8), S_OK) << "attached once, with the newer parameter";
    ASSERT_EQ(record.Attachments(first).size(), 1u);
    EXPECT_EQ(record.Attachments(first)[0].parameter, 8);
    // The AddRef and its Release leave one reference, so the entry and its attachment stay until
    // the next release.
    EXPECT_EQ(queue->AddRefEntry(first), S_OK);
    EXPECT_EQ(queue->ReleaseEntry(first), S_OK);
    EXPECT_EQ(record.Attachments(first).size(), 1u);
    EXPECT_EQ(queue->ReleaseEntry(first), S_OK);
    EXPECT_EQ(record.References(first), 0);
    // At count 0 the handle is unknown: release, attach and period reads all give E_INVALIDARG.
    EXPECT_EQ(queue->ReleaseEntry(first), E_INVALIDARG);
    EXPECT_EQ(queue->Attach(first, hold, 0), E_INVALIDARG);
    EXPECT_EQ(queue->GetPeriod(first, QEL_PERIOD_RUNNING, &period), E_INVALIDARG);
    // `other` and `second` remain, both still referenced.
    EXPECT_EQ(record.EntryCount(), 2u);
    LONG fresh = 0;
    ASSERT_EQ(queue->CreateEntry(4, 2, &fresh), S_OK);
    EXPECT_NE(fresh, first) << "a handle is not used again";
}

TEST_F(VariableServicesTest, AnimateUpdatesEachAttachedObjectAtThePeriodOfTheTargetsState)
{
    CComQIPtr<IQelRefreshQueue> queue(server);
    CComPtr<IUnknown> fastHold, slowHold, gone;
    CComObject<CScriptedVariable> *fast = NewVariable(fastHold);
    CComObject<CScriptedVariable> *slow = NewVariable(slowHold);
    CComObject<CScriptedVariable> *withdrawn = NewVariable(gone);
    LONG shared = 0, holdedOnly = 0;
    // `shared` has 50 ms running and 200 ms holded; `holdedOnly` has only 30 ms holded, so its
    // running period stays 0.
    ASSERT_EQ(queue->CreateEntry(4, 2, &shared), S_OK);
    ASSERT_EQ(queue->SetPeriod(shared, QEL_PERIOD_RUNNING, 50), S_OK);
    ASSERT_EQ(queue->SetPeriod(shared, QEL_PERIOD_HOLDED, 200), S_OK);
    ASSERT_EQ(queue->CreateEntry(4, 2, &holdedOnly), S_OK);
    ASSERT_EQ(queue->SetPeriod(holdedOnly, QEL_PERIOD_HOLDED, 30), S_OK);
    ASSERT_EQ(queue->Attach(shared, fastHold, 0), S_OK);
    ASSERT_EQ(queue->Attach(shared, gone, 0), S_OK);
    ASSERT_EQ(queue->Attach(holdedOnly, slowHold, 0), S_OK);
    CComQIPtr<IQelVariableUpdate> update(server);
    ASSERT_EQ(update->Withdraw(gone), S_OK); // a withdrawn object is refreshed no more

    host->Target()->Run();
    // Running for 220 ms, `shared` falls due at each multiple of 50 up to 220.
    host->VariableServices()->Animate(220);
    EXPECT_EQ(fast->writes.size(), 4u) << "at 50, 100, 150 and 200 ms";
    EXPECT_TRUE(slow->writes.empty()) << "it has no running period";
    EXPECT_TRUE(withdrawn->writes.empty());

    host->Target()->Stop(0x68);
    // The clock goes from 220 to 410 while stopped: `fast` falls due again at 400, one more
    // update, and `slow` at 240, 270, 300, 330, 360 and 390, six in all.
    host->VariableServices()->Animate(190);
    EXPECT_EQ(fast->writes.size(), 5u) << "the holded period, 200 ms after the last at 200";
    EXPECT_EQ(slow->writes.size(), 6u) << "every 30 ms of 410";
    EXPECT_EQ(fast->writes, std::vector<LONG>(5, 0)) << "updates read";
    EXPECT_EQ(host->VariableServices()->Queue().Clock(), 410u);
    ASSERT_EQ(queue->Detach(shared, fastHold), S_OK);
    // The attachment is gone after the first Detach, so the second is refused.
    EXPECT_EQ(queue->Detach(shared, fastHold), E_INVALIDARG);
}

TEST_F(VariableServicesTest, TheMemoryAccessObjectAnswersTheTargetsAccessWhileRunning)
{
    CComQIPtr<IQelMemoryAccess> holder(server);
    ASSERT_NE(holder, nullptr);
    CComPtr<IQelMemoryAccessObject> access;
    ASSERT_EQ(holder->GetMemoryAccess(&access), S_OK);
    // Each running-access mode of the target, paired with the values expected for properties 289
    // and 278.
    const std::pair<QelHost::RunningAccess, std::pair<LONG, LONG>> cases[] = {
        {QelHost::RunningAccess::Fast, {1, 1}},
        {QelHost::RunningAccess::Slow, {0, 1}},
        {QelHost::RunningAccess::None, {0, 0}}};
    for (const auto &[mode, expected] : cases) {
        host->Target()->SetRunningAccess(mode);
        LONG fast = -1, slow = -1;
        ASSERT_EQ(access->GetProperty(1, 289, &fast), S_OK);
        ASSERT_EQ(access->GetProperty(1, 278, &slow), S_OK);
        EXPECT_EQ(std::make_pair(fast, slow), expected);
    }
    LONG value = 0;
    // Only kind 1 with ids 289 and 278 are answered; a null output pointer gives E_POINTER.
    EXPECT_EQ(access->GetProperty(2, 289, &value), E_INVALIDARG);
    EXPECT_EQ(access->GetProperty(1, 300, &value), E_INVALIDARG);
    EXPECT_EQ(access->GetProperty(1, 289, nullptr), E_POINTER);
}

} // namespace
