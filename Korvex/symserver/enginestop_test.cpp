// Shutting the engine down with requests queued, running and waiting.
#include "symbolengine.h"

#include "testing/enginetesting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using enginetest::CountedReader;
using enginetest::CountedResult;
using enginetest::EngineTest;
using enginetest::Gate;
using enginetest::RequesterWindow;
using enginetest::WaitUntil;

// Request codes that each test binds to its own handler with Handle and then passes to Submit.
const int kLoad = 2000;
const int kSections = 0;

class EngineStopTest : public EngineTest {};

TEST_F(EngineStopTest, DestroyingTheEngineRunsTheStopFirstAndDropsWhatIsQueued)
{
    // The gate holds the worker inside the kLoad handler, so the later requests can only queue
    // behind it.
    Gate gate;
    Handle(kLoad, [&](CSymbolRequest &request) {
        gate.Enter();
        request.m_pResult = new CountedResult;
    });
    // Counts runs of the kSections handler; the test expects none, because destruction drops what
    // is still queued.
    std::atomic<int> queuedRuns{0};
    Handle(kSections, [&](CSymbolRequest &request) {
        ++queuedRuns;
        request.m_pResult = new CountedResult;
    });
    RequesterWindow window;
    Submit(kLoad, window.Requester());
    // Only once the handler is inside are the next requests certain to be queued rather than
    // running.
    ASSERT_TRUE(gate.WaitInside());
    Submit(kSections, window.Requester());
    Submit(kSections, RequesterEvent);
    int syncId = -1;
    int syncStatus = StatusSuccess;
    // A synchronous Submit blocks until it gets an answer, so it runs on its own thread.
    std::thread caller([&] { syncId = Submit(kSections, RequesterSynchronous, 0, &syncStatus); });
    // Four requests: the running load request plus the three kSections ones, so the running
    // request still counts.
    ASSERT_TRUE(WaitUntil([&] { return CSymbolEngineTestPeer::QueuedCount(*m_engine) == 4; }));

    // A raw pointer is kept because the destroyer thread deletes the object while m_engine still
    // holds it.
    CSymbolEngine *engine = m_engine.get();
    // The destructor blocks until the gated handler returns, so it runs on another thread.
    std::thread destroyer([this] { delete m_engine.get(); });
    // The stop request goes to the head of the queue.
    ASSERT_TRUE(WaitUntil([&] { return CSymbolEngineTestPeer::QueuedCount(*engine) == 5; }));
    gate.Open();
    destroyer.join();
    // The object is already deleted, so the pointer is released without a second delete in
    // teardown.
    m_engine.release();
    // The synchronous caller must have been woken with a rejection and not left waiting.
    caller.join();
    EXPECT_EQ(queuedRuns, 0);
    EXPECT_EQ(syncId, 0);
    EXPECT_EQ(syncStatus, StatusNotAccepted);
    EXPECT_EQ(m_host->Downloads()->EngineStops(), 1u);
    // No counted result outlives the engine: the finished load result is freed along with the
    // dropped requests.
    EXPECT_EQ(CountedResult::live, 0);
}

TEST_F(EngineStopTest, AStoppedEngineTakesNoMoreRequests)
{
    // A synchronous request that succeeds proves the worker is running before Stop.
    EXPECT_NE(Submit(kSections, RequesterSynchronous), 0);
    m_engine->Stop();
    EXPECT_EQ(m_host->Downloads()->EngineStops(), 1u);
    int status = StatusSuccess;
    EXPECT_EQ(Submit(kSections, RequesterEvent, 0, &status), 0);
    EXPECT_EQ(status, StatusNotAccepted);
    // After Stop, a synchronous request returns at once with 0 instead of blocking on a worker
    // that is gone.
    EXPECT_EQ(Submit(kSections, RequesterSynchronous, 0, &status), 0);
    EXPECT_FALSE(CSymbolEngineTestPeer::IsWorkerRunning(*m_engine));
    m_engine->Stop(); // once is enough
    EXPECT_EQ(m_host->Downloads()->EngineStops(), 1u);
}

TEST_F(EngineStopTest, AnEngineThatNeverRanStopsWithoutTellingTheHost)
{
    // No request was ever submitted here, so destruction sends the host no stop notice.
    m_engine.reset();
    EXPECT_EQ(m_host->Downloads()->EngineStops(), 0u);
}

TEST_F(EngineStopTest, StoppingWaitsForARequestThatTakesLongerThanASecond)
{
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    // The 1300 ms sleep lasts longer than a second, so Stop must wait for the handler and not give
    // up after a fixed second.
    Handle(kLoad, [&](CSymbolRequest &) {
        started = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1300));
        finished = true;
    });
    Submit(kLoad, RequesterEvent);
    ASSERT_TRUE(WaitUntil([&] { return started.load(); }));
    m_engine->Stop();
    // Nothing that the handler could still use has gone under it.
    EXPECT_TRUE(finished);
}

TEST_F(EngineStopTest, AWorkerThatEndsInsideAHandlerLeavesNobodyWaiting)
{
    Gate gate;
    Handle(kLoad, [&](CSymbolRequest &) {
        gate.Enter();
        // Ends the worker thread from inside the handler, so the handler never returns to the
        // engine.
        AfxEndThread(0);
    });
    int endingId = -1;
    int waitingId = -1;
    std::thread ending([&] { endingId = Submit(kLoad, RequesterSynchronous); });
    ASSERT_TRUE(gate.WaitInside());
    std::thread waiting([&] { waitingId = Submit(kSections, RequesterSynchronous); });
    // Two requests are queued: the one whose handler ends the thread, and the waiting synchronous
    // one.
    ASSERT_TRUE(WaitUntil([&] { return CSymbolEngineTestPeer::QueuedCount(*m_engine) == 2; }));
    gate.Open();
    ending.join();
    waiting.join();
    // Both synchronous callers get 0 once the worker is gone, and neither hangs.
    EXPECT_EQ(endingId, 0);
    EXPECT_EQ(waitingId, 0);
    int status = StatusSuccess;
    EXPECT_EQ(Submit(kSections, RequesterSynchronous, 0, &status), 0);
    EXPECT_EQ(status, StatusNotAccepted);
    m_engine.reset(); // does not wait for the stop request of a worker that is gone
    EXPECT_EQ(m_host->Downloads()->EngineStops(), 0u);
}

TEST_F(EngineStopTest, AnEngineDestroyedFromItsOwnHandlerIsFreedByItsWorkerOnceTheHandlerReturns)
{
    // As when a host lets its last reference go while a handler holds one.
    Gate gate;
    CSymbolEngine *engine = m_engine.get();
    Handle(kLoad, [&](CSymbolRequest &) {
        gate.Enter();
        // Counted objects are placed in the engine so the final live count shows whether the
        // worker freed them.
        engine->CurrentReader = new CountedReader;
        engine->GlobalsCache = new CountedResult;
        CSymbolEngine::Destroy(engine);
    });
    Handle(kSections, [](CSymbolRequest &request) { request.m_pResult = new CountedResult; });
    // This finished synchronous request stays in the queue, so the engine is freed with a result
    // still held.
    ASSERT_NE(Submit(kSections, RequesterSynchronous), 0); // finished, never fetched
    Submit(kLoad, RequesterEvent);
    ASSERT_TRUE(gate.WaitInside());
    int waitingId = -1;
    int waitingStatus = StatusSuccess;
    std::thread waiting([&] { waitingId = Submit(kSections, RequesterSynchronous, 0, &waitingStatus); });
    // Three requests: the finished unfetched one, the running load request and the waiting
    // synchronous one.
    ASSERT_TRUE(WaitUntil([&] { return CSymbolEngineTestPeer::QueuedCount(*engine) == 3; }));
    // Ownership passes to the engine itself, since the handler's Destroy call is what frees it.
    m_engine.release();
    gate.Open();
    waiting.join();
    EXPECT_EQ(waitingId, 0);
    EXPECT_EQ(waitingStatus, StatusNotAccepted);
    // The worker frees the engine only after the handler returns, so the test polls instead of
    // checking once.
    EXPECT_TRUE(WaitUntil([] { return CountedResult::live == 0; }));
    // The owner, which may be going when its last reference goes inside a handler, is not
    // asked any more.
    EXPECT_EQ(m_host->Downloads()->EngineStops(), 0u);
}

} // namespace
