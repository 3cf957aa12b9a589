/*
 * Tests how CSymProcRdySink connections end, using a test symbol server as the event source that
 * fires request-ready events. CHeldSink blocks its handler on a condition variable until Release,
 * so one thread can sit inside an event while another calls Unadvise. CCountingSink counts calls
 * and can unadvise itself or destroy another sink from inside its handler. The fixture makes one
 * server per test, and each sink unadvises in its own destructor before its members are destroyed.
 */
#include "testing/symbolservertesting.h"
#include "symprocrdysink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A sink whose handler holds each event until the test lets it go.
class CHeldSink : public CSymProcRdySink {
public:
    // The derived destructor runs while m_lock and m_changed still exist, so an event that is
    // still running can finish before they go.
    ~CHeldSink() override { Unadvise(); }
    void OnSymbolProcReadyState(int requestId) override
    {
        std::unique_lock<std::mutex> hold(m_lock);
        m_seen.push_back(requestId);
        m_inside = true;
        m_changed.notify_all();
        // The wait releases m_lock, so WaitInside, Release and Seen can run on other threads while
        // the handler stays blocked here until Release.
        m_changed.wait(hold, [this] { return m_released; });
    }
    bool WaitInside()
    {
        std::unique_lock<std::mutex> hold(m_lock);
        // The 10-second bound makes a missing event fail the test instead of hanging it; the call
        // returns false on timeout.
        return m_changed.wait_for(hold, std::chrono::seconds(10), [this] { return m_inside; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // m_released is never reset, so after this any later event passes straight through the
        // handler.
        m_released = true;
        m_changed.notify_all();
    }
    std::vector<int> Seen()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_seen;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<int> m_seen;
    bool m_inside = false;
    bool m_released = false;
};

class CCountingSink : public CSymProcRdySink {
public:
    ~CCountingSink() override { Unadvise(); }
    void OnSymbolProcReadyState(int) override
    {
        ++calls;
        if (leaveInHandler)
            Unadvise();
        // Destroying the victim runs its destructor, which unadvises it while the source is still
        // firing.
        victim.reset();
    }
    int calls = 0;
    bool leaveInHandler = false;
    std::unique_ptr<CCountingSink> victim; // destroyed by the handler
};

class SymProcRdySink : public ::testing::Test {
protected:
    void SetUp() override
    {
        CComObject<CTestSymbolServer> *object = nullptr;
        ASSERT_EQ(CComObject<CTestSymbolServer>::CreateInstance(&object), S_OK);
        // CreateInstance gives an object with no references; AddRef plus Attach leaves the CComPtr
        // owning exactly one, which it releases when the fixture goes.
        object->AddRef();
        server.Attach(object);
    }
    IUnknown *Source() { return static_cast<IQelSymbol *>(server.p); }

    CComPtr<CComObject<CTestSymbolServer>> server;
};

TEST_F(SymProcRdySink, UnadviseWaitsForTheEventInProgressOnAnotherThread)
{
    CHeldSink sink;
    ASSERT_TRUE(sink.Advise(Source()));
    std::thread firing([this] { server->FireRequestReady(5); });
    // From here the handler is blocked inside event 5 on the firing thread.
    ASSERT_TRUE(sink.WaitInside());
    std::atomic<bool> unadvised{false};
    std::thread leaving([&] {
        sink.Unadvise();
        unadvised = true;
    });
    // The pause gives an Unadvise that does not wait time to return; the check can catch such an
    // Unadvise but cannot prove that it waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(unadvised) << "the sink may not go while the event still runs in it";
    // Releasing the handler lets event 5 return, and only then may Unadvise finish.
    sink.Release();
    firing.join();
    leaving.join();
    EXPECT_TRUE(unadvised);
    EXPECT_FALSE(sink.IsAdvised());
    // Event 6 comes after the sink has left, so Seen still holds only 5.
    server->FireRequestReady(6);
    EXPECT_EQ(sink.Seen(), std::vector<int>{5});
}

TEST_F(SymProcRdySink, ASinkDestroyedWhileTheSourceStillHoldsItIsNotCalled)
{
    // The source has copied both sinks before it calls the first, which destroys the
    // second.
    CCountingSink first;
    // first is advised before second, and first's handler destroys second.
    first.victim = std::make_unique<CCountingSink>();
    CCountingSink *second = first.victim.get();
    ASSERT_TRUE(first.Advise(Source()));
    ASSERT_TRUE(second->Advise(Source()));
    EXPECT_EQ(server->FireRequestReady(1), S_OK);
    EXPECT_EQ(first.calls, 1);
    // The test passes if the firing returns without calling the destroyed second sink.
    EXPECT_EQ(first.victim, nullptr);
}

TEST_F(SymProcRdySink, AHandlerMayEndItsOwnConnection)
{
    CCountingSink sink;
    sink.leaveInHandler = true;
    ASSERT_TRUE(sink.Advise(Source()));
    // The handler unadvises the sink from inside its own event.
    server->FireRequestReady(1);
    EXPECT_FALSE(sink.IsAdvised());
    // Event 2 is not heard, so the count stays at 1.
    server->FireRequestReady(2);
    EXPECT_EQ(sink.calls, 1);
    // Advised anew, it hears again.
    sink.leaveInHandler = false;
    ASSERT_TRUE(sink.Advise(Source()));
    server->FireRequestReady(3);
    EXPECT_EQ(sink.calls, 2);
}

} // namespace
