/*
 * Tests of the DDE layer, checking conversations between a client instance and a server instance
 * on the same thread, on two threads, and with a peer program in another process. The server's
 * callback writes one line per transaction into the shared global log, and each test compares the
 * lines it expects. StartServer must run before StopServer, and both work on that one global
 * server. Each test's teardown checks that no DDE objects remain, that the count of open
 * descriptors returns to what it was at setup, and that no child process is left unreaped. The two
 * rogue tests also measure how much the server's thread holds and whether it blocks.
 */
#include "ddeml.h"
#include "windows.h"

#include "testing/buildpaths.h"
#include "testing/ddetesting.h"
#include "testing/messagepump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// What the server's callback saw, one line per transaction.
struct ServerLog {
    // The callback may append on the server's thread while the test thread reads through Lines or
    // Has, so every access takes this lock.
    std::mutex lock;
    std::vector<std::string> lines;
    // Set by StartServer; the callback compares incoming names against service and topic.
    DWORD instance = 0;
    HSZ service = nullptr;
    HSZ topic = nullptr;

    void Add(const std::string &line)
    {
        std::lock_guard<std::mutex> hold(lock);
        lines.push_back(line);
    }
    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> hold(lock);
        return lines;
    }
    bool Has(const std::string &line)
    {
        std::lock_guard<std::mutex> hold(lock);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

ServerLog g_server;
// Counts XTYP_DISCONNECT seen by any client; SetUp resets it to zero.
std::atomic<int> g_clientDisconnects{0};

// Writes each transaction as a line such as "connect ours context" or "execute hello 6". The
// connect line gains " context" when a CONVCONTEXT came along and " same" when data2 is nonzero,
// which is what the self-connect test expects.
HDDEDATA CALLBACK ServerCallback(UINT type, UINT, HCONV, HSZ string1, HSZ string2, HDDEDATA data, ULONG_PTR data1,
                                 ULONG_PTR data2)
{
    switch (type) {
    case XTYP_CONNECT: {
        // Only a connect naming both this topic and this service is accepted. The comparison of
        // string handles ignores case, so "TESTSERVICE" and "testtopic" also match.
        bool ours = DdeCmpStringHandles(string1, g_server.topic) == 0 &&
                    DdeCmpStringHandles(string2, g_server.service) == 0;
        g_server.Add(std::string("connect ") + (ours ? "ours" : "other") + (data1 != 0 ? " context" : "") +
                     (data2 != 0 ? " same" : ""));
        return ours ? reinterpret_cast<HDDEDATA>(1) : nullptr;
    }
    case XTYP_CONNECT_CONFIRM:
        g_server.Add("confirm");
        return nullptr;
    case XTYP_EXECUTE: {
        // Reading at most 599 bytes into a zeroed 600-byte buffer keeps the text terminated; the
        // 512-byte execute fits. The size logged is the full data size, terminator included:
        // "Debug -d main.c 29" has 18 characters, so 19 is logged.
        char text[600] = {};
        DWORD size = DdeGetData(data, nullptr, 0, 0);
        DdeGetData(data, reinterpret_cast<LPBYTE>(text), sizeof text - 1, 0);
        g_server.Add("execute " + std::string(text) + " " + std::to_string(size));
        // A null return leaves the execute unprocessed, so the client gets false and
        // DMLERR_NOTPROCESSED; DDE_FACK acknowledges it.
        return strcmp(text, "refuse") == 0 ? nullptr : reinterpret_cast<HDDEDATA>(DDE_FACK);
    }
    case XTYP_DISCONNECT:
        g_server.Add("disconnect");
        return nullptr;
    default:
        return nullptr;
    }
}

HDDEDATA CALLBACK ClientCallback(UINT type, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR)
{
    // The first test expects zero after the client's own DdeDisconnect, so only a disconnect the
    // partner starts shows up here.
    if (type == XTYP_DISCONNECT)
        ++g_clientDisconnects;
    return nullptr;
}

void StartServer(DWORD flags)
{
    // The log is cleared before each start, so every test sees only lines from its own server.
    g_server.lines.clear();
    g_server.instance = 0;
    ASSERT_EQ(DdeInitializeA(&g_server.instance, &ServerCallback, flags, 0), DMLERR_NO_ERROR);
    g_server.service = DdeCreateStringHandleA(g_server.instance, "TestService", CP_WINANSI);
    g_server.topic = DdeCreateStringHandleA(g_server.instance, "TestTopic", CP_WINANSI);
    // With DNS_FILTERON, a connect to an unregistered name such as "NoSuchService" leaves no line
    // in the log.
    ASSERT_NE(DdeNameService(g_server.instance, g_server.service, nullptr, DNS_REGISTER | DNS_FILTERON), nullptr);
}

void StopServer()
{
    // Unregisters the name before freeing the handle it names, then ends the instance.
    DdeNameService(g_server.instance, g_server.service, nullptr, DNS_UNREGISTER);
    DdeFreeStringHandle(g_server.instance, g_server.service);
    DdeFreeStringHandle(g_server.instance, g_server.topic);
    DdeUninitialize(g_server.instance);
}

// The server, on a thread of its own that runs its message loop.
class ServerThread {
public:
    ServerThread()
    {
        // The instance is made on this thread, whose message loop calls ServerCallback. The loop
        // runs until stop_ is set or 60000 ms pass.
        thread_ = std::thread([this] {
            StartServer(0);
            started_ = true;
            QelPumpMessagesUntil([this] { return stop_.load(); }, 60000);
            StopServer();
        });
        // Waits until the instance exists, so clients made right after construction can find the
        // service.
        while (!started_)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ServerThread()
    {
        // The loop sees stop_ and returns; StopServer then runs on the server's own thread before
        // join returns.
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> started_{false};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class Client {
public:
    // APPCMD_CLIENTONLY gives an instance that only starts conversations.
    Client() { EXPECT_EQ(DdeInitializeA(&instance_, &ClientCallback, APPCMD_CLIENTONLY, 0), DMLERR_NO_ERROR); }
    ~Client()
    {
        for (HSZ string : strings_)
            DdeFreeStringHandle(instance_, string);
        DdeUninitialize(instance_);
    }
    DWORD Id() const { return instance_; }
    HSZ String(const char *text)
    {
        // Each handle stays in strings_ until the destructor frees it, so every Connect adds two.
        strings_.push_back(DdeCreateStringHandleA(instance_, text, CP_WINANSI));
        return strings_.back();
    }
    HCONV Connect(const char *service, const char *topic, bool withContext = true)
    {
        // Passing this context makes data1 nonzero in the server's connect, which adds " context"
        // to the log line; withContext false leaves it out.
        CONVCONTEXT context = {sizeof(CONVCONTEXT), 0, 0, CP_WINANSI, 0, 0, {}};
        return DdeConnect(instance_, String(service), String(topic), withContext ? &context : nullptr);
    }
    static bool Execute(HCONV conversation, const std::string &text, DWORD timeout = 2000, DWORD *flags = nullptr)
    {
        DWORD result = 0;
        // Sends the text with its terminating NUL, so "hello" is 6 bytes. The call returns
        // non-null only when the partner acknowledged.
        HDDEDATA answer =
            DdeClientTransaction(reinterpret_cast<LPBYTE>(const_cast<char *>(text.c_str())),
                                 static_cast<DWORD>(text.size() + 1), conversation, nullptr, 0, XTYP_EXECUTE, timeout,
                                 &result);
        if (flags != nullptr)
            *flags = result;
        return answer != nullptr;
    }

private:
    DWORD instance_ = 0;
    std::vector<HSZ> strings_;
};

class DdeConversation : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The open descriptors counted here are what TearDown waits to see again.
        descriptors_ = QelOpenDescriptors();
        g_clientDisconnects = 0;
    }
    void TearDown() override
    {
        EXPECT_EQ(qelwin::dde::LiveDdeObjects(), 0u);
        // The threads' queues let go of their sockets once the instances are gone.
        EXPECT_TRUE(QelPumpMessagesUntil([this] { return QelOpenDescriptors() == descriptors_; }, 2000));
        EXPECT_EQ(QelUnreapedChildren(), "");
    }

    // The DDE peer program serving "PeerService", connected.
    HCONV StartPeer(Client &client, PROCESS_INFORMATION *process)
    {
        // The child reads its mode from this variable in the environment it inherits.
        setenv("QEL_DDEPEER_MODE", "serve", 1);
        STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
        EXPECT_TRUE(CreateProcessA(kQelDdePeerPath, nullptr, nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS,
                                   nullptr, nullptr, &startup, process));
        // Zero means the peer is idle and ready. The connect then names its service in another
        // case than the peer registered it.
        EXPECT_EQ(WaitForInputIdle(process->hProcess, 10000), 0u);
        return client.Connect("peerSERVICE", "PeerTopic");
    }
    // The peer program in a mode that breaks the rules (ddepeer.cpp), on the test's server.
    static void StartRogue(const char *mode, PROCESS_INFORMATION *process)
    {
        setenv("QEL_DDEPEER_MODE", mode, 1);
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        ASSERT_TRUE(CreateProcessA(kQelDdePeerPath, nullptr, nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr,
                                   nullptr, &startup, process));
    }
    static DWORD ExitCodeOf(PROCESS_INFORMATION &process)
    {
        EXPECT_EQ(WaitForSingleObject(process.hProcess, 10000), WAIT_OBJECT_0);
        // STILL_ACTIVE remains if GetExitCodeProcess fails. Both handles are closed, so the
        // process information must not be used again.
        DWORD exitCode = STILL_ACTIVE;
        GetExitCodeProcess(process.hProcess, &exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return exitCode;
    }

    // What the server's thread held and did while it ran its loop.
    struct ServerLoad {
        size_t mostFramesHeld = 0; // requests that wait for the callback and replies that wait to go
        int blockedCalls = 0;      // dispatched messages during which the thread slept
    };
    static size_t FramesHeld()
    {
        // Takes the layer's lock and counts the server's inbox plus the outbox of each of its
        // conversations.
        std::lock_guard<std::mutex> hold(qelwin::dde::Lock());
        std::shared_ptr<qelwin::dde::Instance> instance = qelwin::dde::FindInstance(g_server.instance);
        size_t held = instance->inbox.size();
        for (const auto &conversation : instance->conversations)
            held += conversation->outbox.size();
        return held;
    }
    // The times the calling thread has waited for something (a lock, a socket, a disk)
    // rather than being taken off its processor: a count that no load of the machine moves.
    static long WaitsOfThisThread()
    {
        rusage usage = {};
        getrusage(RUSAGE_THREAD, &usage);
        // ru_nvcsw counts voluntary context switches, the waits; being preempted by the scheduler
        // does not move it.
        return usage.ru_nvcsw;
    }
    // The server's message loop, as QelPumpMessagesUntil runs it for at most a minute,
    // measuring each message.
    template <typename Condition>
    static bool PumpMeasuring(Condition done, ServerLoad *load)
    {
        // A thread timer wakes GetMessageA every few milliseconds, so the condition and the
        // deadline are checked even with no traffic. Its ticks are neither dispatched nor
        // measured.
        UINT_PTR tick = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, nullptr);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool held = done();
        MSG message;
        while (!held && std::chrono::steady_clock::now() < deadline && GetMessageA(&message, nullptr, 0, 0) > 0) {
            if (!(message.message == WM_TIMER && message.hwnd == nullptr && message.wParam == tick)) {
                long waits = WaitsOfThisThread();
                DispatchMessageA(&message);
                // A dispatch counts as blocked when the thread's voluntary switches rose during
                // it.
                load->blockedCalls += WaitsOfThisThread() != waits ? 1 : 0;
            }
            // Sampled after every message, ticks included, keeping the highest count.
            load->mostFramesHeld = std::max(load->mostFramesHeld, FramesHeld());
            held = done();
        }
        KillTimer(nullptr, tick);
        return held;
    }

    static void EndPeer(PROCESS_INFORMATION &process)
    {
        EXPECT_EQ(WaitForSingleObject(process.hProcess, 10000), WAIT_OBJECT_0);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }

    QelPrivateDdeFolder folder_;
    int descriptors_ = 0;
};

} // namespace

TEST_F(DdeConversation, CarriesExecutesBetweenThreadsWithNamesBlindToCase)
{
    {
        ServerThread server;
        Client client;
        // No server has this name: null, with DMLERR_NO_CONV_ESTABLISHED as the last error.
        EXPECT_EQ(client.Connect("NoSuchService", "TestTopic"), nullptr);
        EXPECT_EQ(DdeGetLastError(client.Id()), static_cast<UINT>(DMLERR_NO_CONV_ESTABLISHED));
        // The service is registered but the topic differs, so the callback logs "connect other
        // context" and refuses.
        EXPECT_EQ(client.Connect("TestService", "OtherTopic"), nullptr);
        HCONV conversation = client.Connect("TESTSERVICE", "testtopic");
        ASSERT_NE(conversation, nullptr);

        // 511 'x' characters plus the NUL give 512 bytes, as logged.
        std::string long512(511, 'x');
        EXPECT_TRUE(Client::Execute(conversation, "Debug -d main.c 29"));
        EXPECT_TRUE(Client::Execute(conversation, long512));
        // Preset to 1 so the test can see the call write 0 for the refused execute.
        DWORD flags = 1;
        EXPECT_FALSE(Client::Execute(conversation, "refuse", 2000, &flags));
        EXPECT_EQ(flags, 0u);
        EXPECT_EQ(DdeGetLastError(client.Id()), static_cast<UINT>(DMLERR_NOTPROCESSED));
        EXPECT_TRUE(DdeDisconnect(conversation));
        // The handle is dead after the first disconnect: a second disconnect and a later execute
        // both fail.
        EXPECT_FALSE(DdeDisconnect(conversation));
        EXPECT_FALSE(Client::Execute(conversation, "after"));
        ASSERT_TRUE(QelPumpMessagesUntil([] { return g_server.Has("disconnect"); }));
        EXPECT_EQ(g_server.Lines(),
                  (std::vector<std::string>{"connect other context", "connect ours context", "confirm",
                                            "execute Debug -d main.c 29 19", "execute " + long512 + " 512",
                                            "execute refuse 7", "disconnect"}));
        EXPECT_EQ(g_clientDisconnects, 0);
    }
}

TEST_F(DdeConversation, AnswersAClientOnTheServersOwnThread)
{
    // The server lives on the test thread, so its callbacks run in the test's own pumping.
    // Connecting without a context gives "connect ours" with no suffix.
    StartServer(0);
    {
        Client client;
        HCONV conversation = client.Connect("testservice", "TestTopic", false);
        ASSERT_NE(conversation, nullptr);
        EXPECT_TRUE(Client::Execute(conversation, "same thread"));
        // The server's own instance talking to itself is told so.
        HSZ service = DdeCreateStringHandleA(g_server.instance, "TestService", CP_WINANSI);
        HCONV self = DdeConnect(g_server.instance, service, g_server.topic, nullptr);
        EXPECT_NE(self, nullptr);
        DdeDisconnect(self);
        DdeFreeStringHandle(g_server.instance, service);
    }
    // Seven lines are expected: the client's connect, confirm and execute, the self connect and
    // confirm, then one disconnect for each conversation.
    ASSERT_TRUE(QelPumpMessagesUntil([] { return g_server.Lines().size() >= 7; }));
    EXPECT_EQ(g_server.Lines(), (std::vector<std::string>{"connect ours", "confirm", "execute same thread 12",
                                                          "connect ours same", "confirm", "disconnect",
                                                          "disconnect"}));
    StopServer();

    // Refused before the callback is asked.
    StartServer(CBF_FAIL_SELFCONNECTIONS);
    HCONV self = DdeConnect(g_server.instance, g_server.service, g_server.topic, nullptr);
    EXPECT_EQ(self, nullptr);
    EXPECT_EQ(g_server.Lines(), std::vector<std::string>{});
    StopServer();
}

TEST_F(DdeConversation, ReachesAnotherProcessAndTimesOut)
{
    Client client;
    PROCESS_INFORMATION process = {};
    HCONV conversation = StartPeer(client, &process);
    ASSERT_NE(conversation, nullptr);
    EXPECT_TRUE(Client::Execute(conversation, "hello"));

    auto begin = std::chrono::steady_clock::now();
    // The peer sleeps 3000 ms but the timeout is 2000, so the call fails with
    // DMLERR_EXECACKTIMEOUT after roughly 1900 to 2900 ms.
    EXPECT_FALSE(Client::Execute(conversation, "sleep 3000", 2000));
    auto waited = std::chrono::steady_clock::now() - begin;
    EXPECT_EQ(DdeGetLastError(client.Id()), static_cast<UINT>(DMLERR_EXECACKTIMEOUT));
    EXPECT_GE(waited, std::chrono::milliseconds(1900));
    EXPECT_LT(waited, std::chrono::milliseconds(2900));

    // The late answer to the sleep is no answer to what comes next.
    EXPECT_TRUE(Client::Execute(conversation, "quit", 5000));
    EXPECT_TRUE(QelPumpMessagesUntil([] { return g_clientDisconnects == 1; }));
    EXPECT_FALSE(Client::Execute(conversation, "gone"));
    EndPeer(process);
}

TEST_F(DdeConversation, TellsTheClientWhenItsPeerIsKilled)
{
    Client client;
    PROCESS_INFORMATION process = {};
    HCONV conversation = StartPeer(client, &process);
    ASSERT_NE(conversation, nullptr);
    // The process id is used as a POSIX pid, so SIGKILL ends the peer without any disconnect of
    // its own.
    kill(static_cast<pid_t>(process.dwProcessId), SIGKILL);
    EXPECT_TRUE(QelPumpMessagesUntil([] { return g_clientDisconnects == 1; }));
    EXPECT_FALSE(Client::Execute(conversation, "gone"));
    EndPeer(process);
    // Its socket is left behind; the next look for the service clears it away.
    EXPECT_EQ(client.Connect("PeerService", "PeerTopic"), nullptr);
    EXPECT_TRUE(qelwin::dde::ServiceSockets("PeerService").empty());
}

TEST_F(DdeConversation, EndsAConversationWhoseFrameIsMalformed)
{
    StartServer(0);
    std::vector<std::string> sockets = qelwin::dde::ServiceSockets("testservice");
    ASSERT_EQ(sockets.size(), 1u);
    // Each byte sequence goes over a fresh connection to the service's socket.
    for (std::vector<uint8_t> bytes : {std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0x7F}, std::vector<uint8_t>{1, 0, 0, 0, 42},
                                       std::vector<uint8_t>{5, 0, 0, 0, 3, 1, 0, 0, 0}}) {
        int fd = qelwin::dde::ConnectToSocket(sockets[0]);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
        // The server hangs up.
        EXPECT_TRUE(QelPumpMessagesUntil([fd] {
            pollfd polled = {fd, POLLIN, 0};
            char byte;
            // Readable with a zero-byte recv means the server closed the connection.
            return poll(&polled, 1, 0) == 1 && recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
        }));
        close(fd);
    }
    // None of the frames reached the callback, so the log stays empty.
    EXPECT_EQ(g_server.Lines(), std::vector<std::string>{});
    StopServer();
}

TEST_F(DdeConversation, RefusesAFolderThatOthersMayEnter)
{
    std::string folder = testing::TempDir() + "qeldde-open-XXXXXX";
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    // 0755 lets others enter the folder; DdeInitializeA then fails with DMLERR_SYS_ERROR, and
    // succeeds once the mode is 0700.
    chmod(folder.c_str(), 0755);
    setenv("QEL_DDE_DIR", folder.c_str(), 1);
    DWORD instance = 0;
    EXPECT_EQ(DdeInitializeA(&instance, &ClientCallback, 0, 0), static_cast<UINT>(DMLERR_SYS_ERROR));
    chmod(folder.c_str(), 0700);
    EXPECT_EQ(DdeInitializeA(&instance, &ClientCallback, 0, 0), static_cast<UINT>(DMLERR_NO_ERROR));
    DdeUninitialize(instance);
    unsetenv("QEL_DDE_DIR");
    rmdir(folder.c_str());
}

// A partner that sends far faster than the callback takes its requests is read no
// further ahead than a few frames: its own sends wait instead, and the server neither
// grows nor waits itself. Every request is still answered, in turn.
TEST_F(DdeConversation, APartnerThatFloodsIsReadOnlyAsFastAsTheCallbackTakesIt)
{
    StartServer(0);
    PROCESS_INFORMATION process = {};
    StartRogue("flood", &process);
    ServerLoad load;
    // Pumps until the rogue exits. Its exit code of 0 says it got every acknowledgement.
    EXPECT_TRUE(PumpMeasuring([&] { return WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; }, &load));
    EXPECT_EQ(ExitCodeOf(process), 0u) << "not every execute was acknowledged";
    EXPECT_TRUE(QelPumpMessagesUntil([] { return g_server.Has("disconnect"); }));
    const std::vector<std::string> lines = g_server.Lines();
    // 14 is the length of "execute flood "; all 4000 executes must be logged.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string &line) {
                  return line.compare(0, 14, "execute flood ") == 0;
              }),
              4000);
    // At most twice kFramesAhead frames are held at any sample, and no dispatch blocked.
    EXPECT_LE(load.mostFramesHeld, 2 * qelwin::dde::kFramesAhead);
    EXPECT_EQ(load.blockedCalls, 0);
    RecordProperty("most_frames_held", static_cast<int>(load.mostFramesHeld));
    StopServer();
}

// A partner that sends requests and never reads the acknowledgements gets no more of
// them than a few frames' worth, the server's thread never waits for it, and once it
// has taken nothing for a while with that many waiting it is ended as a partner that
// has gone.
TEST_F(DdeConversation, APartnerThatReadsNoAnswerIsEndedWithoutHoldingTheServer)
{
    StartServer(0);
    PROCESS_INFORMATION process = {};
    StartRogue("stall", &process);
    ServerLoad load;
    // Pumps until the server logs the disconnect that ends the stalled partner.
    EXPECT_TRUE(PumpMeasuring([] { return g_server.Has("disconnect"); }, &load));
    EXPECT_EQ(ExitCodeOf(process), 0u) << "the partner's conversation was not ended";
    EXPECT_LE(load.mostFramesHeld, 2 * qelwin::dde::kFramesAhead);
    EXPECT_EQ(load.blockedCalls, 0);
    RecordProperty("most_frames_held", static_cast<int>(load.mostFramesHeld));
    StopServer();
}
