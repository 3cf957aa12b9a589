/*
 * Tests posting, sending, retrieving and dispatching. Some windows belong to the test thread;
 * others come from WindowThread, which runs its own message loop. Recorder appends every message
 * from WM_USER up to a shared log under logLock and answers lParam + 1, so tests can check which
 * window handled a message and on which thread. The two partner message numbers are answered
 * without being logged. The fixture clears the log before each test; after each test it destroys
 * its windows and drains the thread's queue. QelPumpMessagesUntil takes a condition and, at times,
 * a limit, and its bool answer says whether the condition was met.
 */
#include "windowmessages.h"

#include "events.h"
#include "handles.h"
#include "lasterror.h"
#include "processthreads.h"
#include "testing/messagepump.h"
#include "waits.h"
#include "windowclass.h"
#include "windowcreate.h"
#include "windowinfo.h"
#include "windowtimers.h"

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Every message from WM_USER up that a recording window handles, with the thread that
// handled it. A recording window answers lParam + 1.
struct Received {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // The thread that ran the procedure. It tells the window's own thread apart from the thread
    // that posted or sent.
    DWORD thread;
};

// Guards `received`, which procedures on several threads append to while the test thread reads it.
std::mutex logLock;
std::vector<Received> received;

// Copies the matching entries under the lock, so callers can index the result while other threads
// keep appending.
std::vector<Received> ReceivedBy(HWND window)
{
    std::lock_guard<std::mutex> hold(logLock);
    std::vector<Received> found;
    for (const Received &entry : received) {
        if (entry.window == window)
            found.push_back(entry);
    }
    return found;
}

size_t CountReceivedBy(HWND window)
{
    std::lock_guard<std::mutex> hold(logLock);
    size_t count = 0;
    for (const Received &entry : received)
        count += entry.window == window ? 1 : 0;
    return count;
}

// What a window does with WM_USER + 20 (lParam: a window to send WM_USER + 21 to, while
// the other thread does the same) and what it answers to WM_USER + 21.
const UINT kSendToPartner = WM_USER + 20;
// partnersInside counts the handlers that have reached kSendToPartner. partnerAnswers holds each
// side's answer, indexed by the wParam (0 or 1) of its kSendToPartner message.
const UINT kPartnerQuestion = WM_USER + 21;
std::atomic<int> partnersInside{0};
std::atomic<LRESULT> partnerAnswers[2];

LRESULT CALLBACK Recorder(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kSendToPartner) {
        // Both threads are inside their handlers before either sends, so each send waits
        // while the other thread waits too.
        ++partnersInside;
        // Waits about 5000 ms at most for the other handler. A test that sets partnersInside to 1
        // beforehand lets the first handler to arrive pass at once.
        for (int i = 0; i < 5000 && partnersInside < 2; ++i)
            Sleep(1);
        // Asks the window named in lParam with an lParam of 20. The partner answers 20 * 2 = 40,
        // which is what the tests expect.
        partnerAnswers[wParam] = SendMessageA(reinterpret_cast<HWND>(lParam), kPartnerQuestion, 0, 20);
        return 0;
    }
    if (message == kPartnerQuestion)
        return lParam * 2;
    // For example, WM_USER + 3 with lParam 41 is logged and answered with 42.
    if (message >= WM_USER) {
        std::lock_guard<std::mutex> hold(logLock);
        received.push_back({window, message, wParam, lParam, GetCurrentThreadId()});
        return lParam + 1;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// A recording window whose destruction ends its thread's message loop.
LRESULT CALLBACK LoopRecorder(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The quit posted on destruction makes GetMessageA in this thread's loop answer 0 once no
    // posted message is left.
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return Recorder(window, message, wParam, lParam);
}

void RegisterClasses()
{
    // Registers both classes on the first call only; the answers of RegisterClassA are not
    // checked.
    static bool registered = [] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = Recorder;
        windowClass.lpszClassName = "QelMessagesTest";
        RegisterClassA(&windowClass);
        windowClass.lpfnWndProc = LoopRecorder;
        windowClass.lpszClassName = "QelMessagesLoopTest";
        RegisterClassA(&windowClass);
        return true;
    }();
    (void)registered;
}

HWND MakeWindow(LPCSTR className = "QelMessagesTest")
{
    RegisterClasses();
    return CreateWindowExA(0, className, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
}

// A recording window on a thread of its own, which runs `beforeLoop` (if any) before its
// message loop, so a test can keep the thread from taking messages for a while.
class WindowThread {
public:
    // The constructor waits until the thread has stored its window and thread id, so Window and
    // ThreadId are filled in before the caller uses them. beforeLoop runs after that point, while
    // the caller may already be posting or sending.
    explicit WindowThread(std::function<void(HWND)> beforeLoop = nullptr)
        : thread_([this, beforeLoop] {
              window_ = MakeWindow("QelMessagesLoopTest");
              threadId_ = GetCurrentThreadId();
              ready_ = true;
              if (beforeLoop)
                  beforeLoop(window_);
              MSG message;
              // GetMessageA answers 0 for WM_QUIT and -1 for failure; either one ends the loop.
              while (GetMessageA(&message, nullptr, 0, 0) > 0)
                  DispatchMessageA(&message);
          })
    {
        while (!ready_)
            Sleep(1);
    }

    ~WindowThread()
    {
        // The default handling of WM_CLOSE destroys the window, and LoopRecorder's WM_DESTROY then
        // ends the loop, so join returns. When the window is already gone, this post is refused,
        // but the quit was posted at its destruction.
        PostMessageA(window_, WM_CLOSE, 0, 0);
        thread_.join();
    }

    HWND Window() const { return window_; }
    DWORD ThreadId() const { return threadId_; }

private:
    // The thread writes window_ and threadId_ before setting this flag, and the constructor polls
    // it, so the atomic orders those writes ahead of the reads.
    std::atomic<bool> ready_{false};
    HWND window_ = nullptr;
    DWORD threadId_ = 0;
    // Declared last: the thread starts only after ready_, window_ and threadId_ have been
    // initialised, because members are initialised in declaration order.
    std::thread thread_;
};

class WindowMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::lock_guard<std::mutex> hold(logLock);
        received.clear();
    }

    void TearDown() override
    {
        for (HWND window : windows_)
            DestroyWindow(window);
        // Nothing of this test is left for the next one.
        MSG message;
        // Drains without dispatching, so leftover posts (such as the 10000 of the quota test) or a
        // quit do not reach the next test.
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    HWND Window()
    {
        HWND window = MakeWindow();
        windows_.push_back(window);
        return window;
    }

private:
    std::vector<HWND> windows_;
};

TEST_F(WindowMessages, PostedMessagesArriveInOrder)
{
    HWND window = Window();
    for (WPARAM i = 0; i < 5; ++i)
        ASSERT_TRUE(PostMessageA(window, WM_USER + 1, i, 0));
    // Messages are logged only when they are dispatched, so nothing appears before the pump runs.
    EXPECT_EQ(CountReceivedBy(window), 0u) << "posting returns at once";
    ASSERT_TRUE(QelPumpMessagesUntil([&] { return CountReceivedBy(window) == 5; }));
    std::vector<Received> log = ReceivedBy(window);
    for (WPARAM i = 0; i < 5; ++i)
        EXPECT_EQ(log[i].wParam, i);
}

TEST_F(WindowMessages, MessagePostedFromAnotherThreadIsHandledOnTheWindowsThread)
{
    HWND window = Window();
    // The poster is joined before pumping, so the message is already queued. The thread check
    // shows that the handler ran on the window's thread, not on the poster's.
    std::thread([window] { PostMessageA(window, WM_USER + 2, 0, 0); }).join();
    ASSERT_TRUE(QelPumpMessagesUntil([&] { return CountReceivedBy(window) == 1; }));
    EXPECT_EQ(ReceivedBy(window)[0].thread, GetCurrentThreadId());
}

TEST_F(WindowMessages, SendMessageOnTheSameThreadCallsTheProcedureDirectly)
{
    HWND window = Window();
    // Same thread: 41 + 1 comes back, and the log entry is already there without a pump.
    EXPECT_EQ(SendMessageA(window, WM_USER + 3, 0, 41), 42);
    EXPECT_EQ(CountReceivedBy(window), 1u);
}

TEST_F(WindowMessages, SendMessageToAnotherThreadWaitsForTheAnswer)
{
    WindowThread other;
    // 99 + 1 comes from the procedure running on the other thread.
    EXPECT_EQ(SendMessageA(other.Window(), WM_USER + 4, 0, 99), 100);
    std::vector<Received> log = ReceivedBy(other.Window());
    ASSERT_EQ(log.size(), 1u) << "handled before SendMessageA returned";
    EXPECT_EQ(log[0].thread, other.ThreadId());
}

// Each handler sends to the other window while its own thread is inside a handler. Both answers
// are 40 only if each waiting send still handles the question from the other side.
TEST_F(WindowMessages, ThreadsSendingToEachOtherDoNotWaitForEver)
{
    partnersInside = 0;
    partnerAnswers[0] = partnerAnswers[1] = 0;
    WindowThread first, second;
    PostMessageA(first.Window(), kSendToPartner, 0, reinterpret_cast<LPARAM>(second.Window()));
    PostMessageA(second.Window(), kSendToPartner, 1, reinterpret_cast<LPARAM>(first.Window()));
    // Polls for about 5000 ms at most; an answer of 0 means that side is not finished yet.
    for (int i = 0; i < 5000 && (partnerAnswers[0] == 0 || partnerAnswers[1] == 0); ++i)
        Sleep(1);
    EXPECT_EQ(partnerAnswers[0], 40);
    EXPECT_EQ(partnerAnswers[1], 40);
}

TEST_F(WindowMessages, ThreadWaitingForAnAnswerStillHandlesMessagesSentToIt)
{
    // The other thread's window answers by asking back a window of this thread.
    HWND mine = Window();
    // The other handler does not wait for a partner. Its question to `mine` must be handled while
    // this thread is still inside SendMessageA.
    partnersInside = 1; // only one handler takes part
    partnerAnswers[0] = 0;
    WindowThread other;
    SendMessageA(other.Window(), kSendToPartner, 0, reinterpret_cast<LPARAM>(mine));
    EXPECT_EQ(partnerAnswers[0], 40);
}

TEST_F(WindowMessages, DestroyedWindowGetsNothingAndItsHandleIsRefused)
{
    HWND window = MakeWindow();
    PostMessageA(window, WM_USER + 5, 0, 0);
    ASSERT_TRUE(DestroyWindow(window));
    // Pumps about 30 ms with a condition that never holds, so a queued message for the destroyed
    // window would have been dispatched by then.
    QelPumpMessagesUntil([] { return false; }, 30);
    EXPECT_EQ(CountReceivedBy(window), 0u);

    SetLastError(0);
    EXPECT_FALSE(PostMessageA(window, WM_USER + 5, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    SetLastError(0);
    EXPECT_EQ(SendMessageA(window, WM_USER + 5, 0, 1), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(CountReceivedBy(window), 0u);
}

TEST_F(WindowMessages, MessageSentToAWindowThatIsDestroyedFirstIsAnsweredZero)
{
    // A manual-reset event that starts unsignalled and holds the window's thread in beforeLoop.
    HANDLE letGo = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // The window's thread takes no message until it has destroyed its window.
    WindowThread other([letGo](HWND window) {
        WaitForSingleObject(letGo, INFINITE);
        DestroyWindow(window);
    });
    HWND window = other.Window();
    std::atomic<bool> answered{false};
    LRESULT answer = -1;
    std::thread sender([&] {
        answer = SendMessageA(window, WM_USER + 6, 0, 5);
        answered = true;
    });
    // For these 30 ms the window's thread is blocked before its loop, so nothing can answer the
    // sender.
    Sleep(30);
    EXPECT_FALSE(answered) << "the sender waits";
    SetEvent(letGo);
    sender.join();
    // The window was destroyed before its thread took any message, so the send answers 0 and the
    // log stays empty.
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(CountReceivedBy(window), 0u);
    CloseHandle(letGo);
}

TEST_F(WindowMessages, MessageSentToAThreadThatEndsIsAnsweredZero)
{
    RegisterClasses();
    HANDLE letGo = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<HWND> window{nullptr};
    std::thread owner([&] {
        window = MakeWindow();
        // This thread never runs a message loop, so only its ending can answer the waiting sender.
        WaitForSingleObject(letGo, INFINITE); // ends without taking a message
    });
    while (window == nullptr)
        Sleep(1);
    LRESULT answer = -1;
    std::thread sender([&] { answer = SendMessageA(window, WM_USER + 7, 0, 5); });
    Sleep(30);
    SetEvent(letGo);
    owner.join();
    sender.join();
    EXPECT_EQ(answer, 0);
    EXPECT_FALSE(IsWindow(window)) << "a thread's windows end with it";
    CloseHandle(letGo);
}

TEST_F(WindowMessages, PeekWithoutRemovingLeavesTheMessage)
{
    HWND window = Window();
    PostMessageA(window, WM_USER + 8, 1, 2);
    MSG message{};
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(message.hwnd, window);
    EXPECT_EQ(message.message, static_cast<UINT>(WM_USER + 8));
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.wParam, 1u);
    EXPECT_EQ(message.lParam, 2);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    SetLastError(0);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, 0x100));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
}

TEST_F(WindowMessages, FiltersSelectByWindowAndByNumber)
{
    HWND first = Window(), second = Window();
    PostMessageA(first, WM_USER + 9, 0, 0);
    PostMessageA(second, WM_USER + 10, 0, 0);
    PostMessageA(nullptr, WM_USER + 11, 0, 0); // a thread message
    MSG message{};
    // Filtering by `second` skips the older message queued for `first`.
    ASSERT_TRUE(PeekMessageA(&message, second, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_USER + 10));
    // The (HWND)-1 filter takes only the thread message, whose hwnd is null.
    ASSERT_TRUE(PeekMessageA(&message, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_USER + 11));
    EXPECT_EQ(message.hwnd, nullptr);
    // Both WM_USER + 10 and WM_USER + 11 have been taken already, so nothing in that range is
    // left.
    EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_USER + 10, WM_USER + 11, PM_REMOVE));
    ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_USER + 9, WM_USER + 9, PM_REMOVE));
    EXPECT_EQ(message.hwnd, first);
    // Recorder answers lParam + 1, that is 0 + 1.
    EXPECT_EQ(DispatchMessageA(&message), 1) << "the window's answer";
}

TEST_F(WindowMessages, FilterWindowOfAnotherThreadIsRefused)
{
    WindowThread other;
    MSG message{};
    SetLastError(0);
    // The peek below is refused before it writes, so `message` stays zeroed, and dispatching a
    // null hwnd answers 0.
    EXPECT_EQ(GetMessageA(&message, other.Window(), 0, 0), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(PeekMessageA(&message, other.Window(), 0, 0, PM_REMOVE));
    EXPECT_EQ(DispatchMessageA(&message), 0);
}

TEST_F(WindowMessages, QuitComesAfterThePostedMessagesWithItsCode)
{
    HWND window = Window();
    // The quit is asked for before the post, yet it comes after the posted message.
    PostQuitMessage(3);
    PostMessageA(window, WM_USER + 12, 0, 0);
    MSG message{};
    EXPECT_GT(GetMessageA(&message, nullptr, 0, 0), 0);
    EXPECT_EQ(message.message, static_cast<UINT>(WM_USER + 12));
    EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), 0);
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(message.wParam, 3u);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) << "taken once";
}

TEST_F(WindowMessages, PostedWmTimerCannotCallAnArbitraryProcedure)
{
    static std::atomic<int> calls{0};
    // `calls` is static, so the capture-less lambda can reach it and still convert to TIMERPROC.
    TIMERPROC procedure = [](HWND, UINT, UINT_PTR, DWORD) { ++calls; };
    HWND window = Window();
    // No timer was set for this window, so the timer check fails and the forged procedure is never
    // called.
    MSG forged{window, WM_TIMER, 1, reinterpret_cast<LPARAM>(procedure), 0, {0, 0}};
    EXPECT_EQ(DispatchMessageA(&forged), 0);
    EXPECT_EQ(calls, 0);
}

TEST_F(WindowMessages, FullQueueRefusesFurtherPostsAndLosesNothingBefore)
{
    HWND window = Window();
    int accepted = 0;
    // Stops at the first refusal. The 20000 bound only ends the loop if no quota applied.
    while (accepted < 20000 && PostMessageA(window, WM_USER + 13, static_cast<WPARAM>(accepted), 0))
        ++accepted;
    EXPECT_EQ(accepted, 10000);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA));
    MSG message{};
    int taken = 0;
    // Nothing is lost or reordered: the n-th message taken carries wParam n.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        EXPECT_EQ(message.wParam, static_cast<WPARAM>(taken));
        ++taken;
    }
    EXPECT_EQ(taken, 10000);
}

TEST_F(WindowMessages, ManyThreadsPostingToOneWindowLoseNothing)
{
    const int kThreads = 8;
    // 8 * 1000 = 8000 messages, under the 10000 quota even if none is taken yet.
    const int kEach = 1000; // all of them together stay within the queue's quota
    HWND window = Window();
    std::vector<std::thread> posters;
    std::atomic<int> refused{0};
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                if (!PostMessageA(window, WM_USER + 14, static_cast<WPARAM>(t), i))
                    ++refused;
            }
        });
    }
    // Pumps while the posters are still running and joins them afterwards.
    bool all = QelPumpMessagesUntil([&] { return CountReceivedBy(window) == kThreads * kEach; }, 30000);
    for (std::thread &poster : posters)
        poster.join();
    EXPECT_EQ(refused, 0);
    ASSERT_TRUE(all);
    // next[t] is the lParam expected next from thread t. Threads may interleave, but each thread's
    // own 0 to 999 must arrive in order.
    std::vector<LPARAM> next(kThreads, 0);
    for (const Received &entry : ReceivedBy(window)) {
        EXPECT_EQ(entry.lParam, next[entry.wParam]) << "in the order each thread posted";
        next[entry.wParam] = entry.lParam + 1;
    }
}

TEST_F(WindowMessages, ManyThreadsSendingToOneWindowGetTheirOwnAnswers)
{
    const int kThreads = 4;
    const int kEach = 200;
    HWND window = Window();
    std::atomic<int> wrong{0}, done{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t) {
        senders.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                // Unique per thread and step; for example thread 2, step 5 asks 20005 and expects
                // 20006.
                LPARAM question = t * 10000 + i;
                if (SendMessageA(window, WM_USER + 15, 0, question) != question + 1)
                    ++wrong;
            }
            ++done;
        });
    }
    // The window belongs to this thread, so the senders are answered only while this thread pumps.
    bool finished = QelPumpMessagesUntil([&] { return done == kThreads; }, 30000);
    if (!finished)
        DestroyWindow(window); // answers the senders that still wait
    for (std::thread &sender : senders)
        sender.join();
    EXPECT_TRUE(finished);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(CountReceivedBy(window), static_cast<size_t>(kThreads * kEach));
}

} // namespace
