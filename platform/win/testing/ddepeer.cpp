// A program on this layer for the tests of DDE and process start, chosen by
// QEL_DDEPEER_MODE: "serve" registers "PeerService" and answers every execute on
// "PeerTopic" with DDE_FACK, after "sleep MS" only once that time has passed, and ends on
// "quit"; "busy" waits without a message loop, so it is never idle, until a signal or the
// end of its parent ends it; any other mode ends at once.
//
// Two more play partners that break the rules, speaking the frames on the socket
// themselves, to "TestService"/"TestTopic": "flood" sends kFloodExecutes executes as fast
// as the socket takes them while it reads the answers, and ends with 0 once each has been
// acknowledged; "stall" sends executes and never reads an answer, and ends with 0 once
// the server has ended the conversation.
#include "ddeframes.h"
#include "ddeml.h"
#include "ddetransport.h"
#include "windows.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace qelwin::dde;

constexpr int kFloodExecutes = 4000;

HDDEDATA CALLBACK Serve(UINT type, UINT, HCONV, HSZ, HSZ, HDDEDATA data, ULONG_PTR, ULONG_PTR)
{
    if (type == XTYP_CONNECT)
        return reinterpret_cast<HDDEDATA>(1);
    if (type != XTYP_EXECUTE)
        return nullptr;
    char text[64] = {};
    DdeGetData(data, reinterpret_cast<LPBYTE>(text), sizeof text - 1, 0);
    if (strncmp(text, "sleep ", 6) == 0)
        usleep(static_cast<useconds_t>(atoi(text + 6)) * 1000);
    if (strcmp(text, "quit") == 0)
        PostQuitMessage(0);
    return reinterpret_cast<HDDEDATA>(DDE_FACK);
}

// A conversation with the test's server, its connect answered; -1 when there is none.
int ConnectToTestService()
{
    std::vector<std::string> sockets = ServiceSockets("TestService");
    int fd = sockets.empty() ? -1 : ConnectToSocket(sockets[0]);
    if (fd < 0)
        return -1;
    Frame request;
    request.kind = FrameKind::Connect;
    request.processId = static_cast<uint32_t>(getpid());
    request.service = "TestService";
    request.topic = "TestTopic";
    std::vector<uint8_t> bytes = EncodeFrame(request);
    FrameReader reader;
    Frame reply;
    if (send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size()))
        return -1;
    while (reader.Next(&reply) == FrameReader::Status::NeedMore) {
        uint8_t chunk[256];
        ssize_t got = recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0)
            return -1;
        reader.Append(chunk, static_cast<size_t>(got));
    }
    return reply.kind == FrameKind::ConnectReply && reply.accepted ? fd : -1;
}

std::vector<uint8_t> Execute(uint32_t transaction)
{
    Frame frame;
    frame.kind = FrameKind::Execute;
    frame.transaction = transaction;
    std::string text = "flood " + std::to_string(transaction);
    frame.data.assign(text.begin(), text.end() + 1);
    return EncodeFrame(frame);
}

int Flood()
{
    int fd = ConnectToTestService();
    if (fd < 0)
        return 2;
    std::vector<uint8_t> out;
    for (uint32_t t = 1; t <= kFloodExecutes; ++t) {
        std::vector<uint8_t> frame = Execute(t);
        out.insert(out.end(), frame.begin(), frame.end());
    }
    size_t sent = 0;
    int acknowledged = 0;
    FrameReader reader;
    while (acknowledged < kFloodExecutes) {
        pollfd polled = {fd, static_cast<short>(POLLIN | (sent < out.size() ? POLLOUT : 0)), 0};
        if (poll(&polled, 1, -1) < 0 && errno != EINTR)
            return 3;
        if ((polled.revents & POLLOUT) != 0) {
            ssize_t n = send(fd, out.data() + sent, out.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                return 4;
            sent += n > 0 ? static_cast<size_t>(n) : 0;
        }
        if ((polled.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            uint8_t chunk[16384];
            ssize_t got = recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR))
                return 5;
            reader.Append(chunk, got > 0 ? static_cast<size_t>(got) : 0);
            Frame reply;
            while (reader.Next(&reply) == FrameReader::Status::Complete) {
                if (reply.kind != FrameKind::ExecuteReply || (reply.flags & DDE_FACK) == 0)
                    return 6;
                ++acknowledged;
            }
        }
    }
    close(fd);
    return 0;
}

int Stall()
{
    int fd = ConnectToTestService();
    if (fd < 0)
        return 2;
    for (uint32_t t = 1;; ++t) {
        std::vector<uint8_t> frame = Execute(t);
        if (send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(frame.size()))
            return errno == EPIPE || errno == ECONNRESET ? 0 : 3;
    }
}

} // namespace

int main()
{
    const char *mode = getenv("QEL_DDEPEER_MODE");
    std::string chosen = mode != nullptr ? mode : "";
    // A partner that breaks the rules, or waits for a signal, never outlives its test.
    if (chosen == "busy" || chosen == "flood" || chosen == "stall")
        prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (chosen == "busy") {
        for (;;)
            pause();
    }
    if (chosen == "flood")
        return Flood();
    if (chosen == "stall") {
        alarm(120);
        return Stall();
    }
    if (chosen != "serve")
        return 0;
    DWORD instance = 0;
    if (DdeInitializeA(&instance, &Serve, 0, 0) != DMLERR_NO_ERROR)
        return 1;
    HSZ service = DdeCreateStringHandleA(instance, "PeerService", CP_WINANSI);
    DdeNameService(instance, service, nullptr, DNS_REGISTER);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0)
        DispatchMessageA(&message);
    DdeFreeStringHandle(instance, service);
    DdeUninitialize(instance);
    return 0;
}
