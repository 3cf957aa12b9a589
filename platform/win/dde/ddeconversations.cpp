// DDE services, conversations and execute transactions as a client starts them.
#include "ddeinstance.h"

#include "processthreads.h"

#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace qelwin::dde {

namespace {

// A server whose thread is busy (starting up, or in a long command) answers late, but
// one that never answers must not hold the client for ever.
constexpr DWORD kConnectWait = 30000;
// The timeout by which a DDEML caller asks for an asynchronous transaction. DdeClientTransaction
// refuses it because it only waits synchronously.
constexpr DWORD kTimeoutAsync = 0xFFFFFFFF;

// With Lock() held: the instance, when the calling thread is its own.
std::shared_ptr<Instance> OwnInstance(DWORD id)
{
    std::shared_ptr<Instance> instance = FindInstance(id);
    // A null result covers two cases: there is no instance with this id, or the instance belongs
    // to another thread. Only the second records DMLERR_DLL_USAGE, because in the first there is
    // no instance to record it on.
    if (instance != nullptr && instance->thread != GetCurrentThreadId()) {
        instance->lastError = DMLERR_DLL_USAGE;
        return nullptr;
    }
    return instance;
}

// Opens one socket of the service, sends the Connect request and waits for the ConnectReply. A
// handle is made only when the server accepted, the conversation is still Pending and the instance
// is not being uninitialized. Otherwise CloseHere undoes the listing and the watch.
HCONV TryService(const std::shared_ptr<Instance> &instance, const std::string &path, const Frame &request)
{
    int fd = ConnectToSocket(path);
    if (fd < 0)
        return nullptr;
    // Marked as a client before it is listed and watched, so that TakeFrame, run from the socket
    // callback, accepts only ConnectReply and ExecuteReply frames on it.
    auto conversation = std::make_shared<Conversation>(fd);
    conversation->instance = instance->id;
    conversation->client = true;
    conversation->service = request.service;
    conversation->topic = request.topic;
    bool watched = false;
    {
        std::lock_guard<std::mutex> hold(Lock());
        instance->conversations.push_back(conversation);
        watched = WatchConversation(*instance, conversation);
    }
    // A socket that could not be watched could never deliver the reply, so this goes straight to
    // the close below.
    if (watched) {
        Send(*instance, conversation, request);
        // The wait dispatches this thread's messages, so the socket callback runs here and records
        // the ConnectReply. The wait ends on that answer, on the partner's end, or after
        // kConnectWait milliseconds.
        WaitOnOwnThread(*instance, kConnectWait, [&] {
            return conversation->answered || conversation->state == Conversation::State::Ended;
        });
    }
    std::lock_guard<std::mutex> hold(Lock());
    // A refusal, a timeout, a socket that ended or an uninitialize begun during the wait all fall
    // through to CloseHere.
    if (conversation->answered && conversation->accepted && conversation->state == Conversation::State::Pending &&
        !instance->stopping) {
        conversation->state = Conversation::State::Connected;
        return AddConversationHandle(conversation);
    }
    CloseHere(*instance, conversation);
    return nullptr;
}

} // namespace

} // namespace qelwin::dde

using namespace qelwin::dde;

// Registers or unregisters this instance's service names. The non-null value 1 stands for success;
// null means failure, with lastError set.
HDDEDATA DdeNameService(DWORD id, HSZ service, HSZ reserved, UINT command)
{
    std::lock_guard<std::mutex> hold(Lock());
    std::shared_ptr<Instance> instance = OwnInstance(id);
    if (instance == nullptr)
        return nullptr;
    // A client-only instance may not offer services.
    if ((instance->flags & APPCMD_CLIENTONLY) != 0) {
        instance->lastError = DMLERR_DLL_USAGE;
        return nullptr;
    }
    std::string name;
    // named is false both for a null service and for a handle whose text StringText cannot give.
    bool named = service != nullptr && StringText(service, &name);
    // Refused: a non-null reserved, any bit beyond the four DNS_ flags, register together with
    // unregister, a non-null service without text for either, and a register without a name. An
    // unregister with a null service is allowed and takes every service.
    if (reserved != nullptr || (command & ~(DNS_REGISTER | DNS_UNREGISTER | DNS_FILTERON | DNS_FILTEROFF)) != 0 ||
        ((command & DNS_REGISTER) != 0 && (command & DNS_UNREGISTER) != 0) ||
        ((command & (DNS_REGISTER | DNS_UNREGISTER)) != 0 && service != nullptr && !named) ||
        ((command & DNS_REGISTER) != 0 && !named)) {
        instance->lastError = DMLERR_INVALIDPARAMETER;
        return nullptr;
    }
    if ((command & DNS_REGISTER) != 0) {
        Listener listener = ListenForService(name);
        if (listener.fd < 0) {
            instance->lastError = DMLERR_SYS_ERROR;
            return nullptr;
        }
        auto registered = std::make_shared<Service>(name, listener);
        // If the queue cannot watch the listener, its path is unlinked so no client finds a
        // service that nobody accepts on; the Service destructor closes the socket when registered
        // goes.
        if (!WatchService(*instance, registered)) {
            unlink(listener.path.c_str());
            instance->lastError = DMLERR_SYS_ERROR;
            return nullptr;
        }
        instance->services.push_back(registered);
    }
    if ((command & DNS_UNREGISTER) != 0) {
        auto &services = instance->services;
        // With a name, only services whose name SameText matches are removed; without one, every
        // service is. erase returns the next element, so the iterator stays valid.
        for (auto own = services.begin(); own != services.end();) {
            if (named && !SameText((*own)->name, name)) {
                ++own;
                continue;
            }
            // Unreachable at once; the socket closes when the thread's queue lets go of it.
            unlink((*own)->listener.path.c_str());
            Unwatch(*instance, (*own)->listener.fd);
            own = services.erase(own);
        }
    }
    return reinterpret_cast<HDDEDATA>(1);
}

// Tries each socket that ServiceSockets lists for the service name, in order, and returns the
// first conversation a server accepts.
HCONV DdeConnect(DWORD id, HSZ service, HSZ topic, PCONVCONTEXT context)
{
    std::shared_ptr<Instance> instance;
    Frame request;
    request.kind = FrameKind::Connect;
    {
        // The lock is released before connecting, because TryService waits for the reply and takes
        // the non-recursive Lock() itself.
        std::lock_guard<std::mutex> hold(Lock());
        instance = OwnInstance(id);
        if (instance == nullptr)
            return nullptr;
        if (!StringText(service, &request.service) || !StringText(topic, &request.topic)) {
            instance->lastError = DMLERR_INVALIDPARAMETER;
            return nullptr;
        }
    }
    // Process id and instance id let the server's DeliverConnect tell whether the request comes
    // from its own instance.
    request.processId = static_cast<uint32_t>(getpid());
    request.instance = id;
    if (context != nullptr) {
        request.hasContext = true;
        request.context = *context;
    }
    for (const std::string &path : ServiceSockets(request.service)) {
        if (HCONV conversation = TryService(instance, path, request))
            return conversation;
    }
    // No socket gave an accepting answer; this also covers a service with no sockets at all.
    std::lock_guard<std::mutex> hold(Lock());
    instance->lastError = DMLERR_NO_CONV_ESTABLISHED;
    return nullptr;
}

// Unlike the other calls, this does not check the calling thread. An unknown handle gives FALSE,
// including one already disconnected, since CloseHere removes the handle.
BOOL DdeDisconnect(HCONV handle)
{
    std::lock_guard<std::mutex> hold(Lock());
    std::shared_ptr<Conversation> conversation = FindConversation(handle);
    std::shared_ptr<Instance> instance = conversation != nullptr ? FindInstance(conversation->instance) : nullptr;
    if (instance == nullptr)
        return FALSE;
    // closedHere makes IsOver true, so EndFromPartner will not later queue an Ended event for this
    // conversation.
    CloseHere(*instance, conversation);
    return TRUE;
}

// Sends one execute string and waits for its ExecuteReply. It returns 1 when the partner set
// DDE_FACK and null otherwise; when a reply came, its flags go to *result.
HDDEDATA DdeClientTransaction(LPBYTE data, DWORD size, HCONV handle, HSZ item, UINT format, UINT type,
                              DWORD timeout, LPDWORD result)
{
    if (result != nullptr)
        *result = 0;
    std::shared_ptr<Conversation> conversation;
    std::shared_ptr<Instance> instance;
    Frame request;
    request.kind = FrameKind::Execute;
    {
        std::lock_guard<std::mutex> hold(Lock());
        conversation = FindConversation(handle);
        instance = conversation != nullptr ? OwnInstance(conversation->instance) : nullptr;
        if (instance == nullptr)
            return nullptr;
        // Only what this layer's callers do: execute strings, synchronously.
        if (!conversation->client || type != XTYP_EXECUTE || item != nullptr || format != 0 ||
            timeout == kTimeoutAsync || (data == nullptr && size != 0) || size > kMaxExecuteData) {
            // Sizes above kMaxExecuteData are refused here because the partner's DecodePayload
            // would find such a frame malformed and end the conversation.
            instance->lastError = DMLERR_INVALIDPARAMETER;
            return nullptr;
        }
        if (conversation->state != Conversation::State::Connected) {
            instance->lastError = DMLERR_NO_CONV_ESTABLISHED;
            return nullptr;
        }
        // The number goes into waiting before the frame is sent, so a reply read during the wait
        // is kept by TakeFrame. A reply whose number is not in waiting is dropped.
        request.transaction = conversation->nextTransaction++;
        conversation->waiting.insert(request.transaction);
    }
    // With data null and size 0 the range is empty, and an empty execute string is sent.
    request.data.assign(data, data + size);
    uint32_t transaction = request.transaction;
    // What the partner does not take at once goes as it takes it, while the wait
    // handles the thread's messages.
    Send(*instance, conversation, request);
    WaitOnOwnThread(*instance, timeout, [&] {
        return conversation->replies.count(transaction) != 0 || conversation->state != Conversation::State::Connected;
    });
    std::lock_guard<std::mutex> hold(Lock());
    // The number is removed from waiting whatever the outcome, so a reply that arrives after a
    // timeout is discarded by TakeFrame instead of piling up in replies.
    conversation->waiting.erase(transaction);
    auto reply = conversation->replies.find(transaction);
    if (reply == conversation->replies.end()) {
        // With no reply, a conversation that left Connected reports no conversation; one still
        // connected reports that the wait ran out.
        instance->lastError = conversation->state != Conversation::State::Connected ? DMLERR_NO_CONV_ESTABLISHED
                                                                                    : DMLERR_EXECACKTIMEOUT;
        return nullptr;
    }
    uint32_t flags = reply->second;
    conversation->replies.erase(reply);
    if (result != nullptr)
        *result = flags;
    // flags are the low 16 bits of the server callback's return. For example, a callback that
    // returns null, or an instance with CBF_FAIL_EXECUTES, gives flags 0, and the execute counts
    // as not processed.
    if ((flags & DDE_FACK) == 0) {
        instance->lastError = DMLERR_NOTPROCESSED;
        return nullptr;
    }
    return reinterpret_cast<HDDEDATA>(1);
}

// A null destination asks for the total size. Example: with 10 bytes, offset 6 and size 8, min(8,
// 4) = 4 bytes are copied; an offset of 10 or more copies nothing and returns 0.
DWORD DdeGetData(HDDEDATA handle, LPBYTE destination, DWORD size, DWORD offset)
{
    std::lock_guard<std::mutex> hold(Lock());
    const std::vector<uint8_t> *data = FindData(handle);
    if (data == nullptr)
        return 0;
    if (destination == nullptr)
        return static_cast<DWORD>(data->size());
    if (offset >= data->size())
        return 0;
    size_t copied = std::min<size_t>(size, data->size() - offset);
    memcpy(destination, data->data() + offset, copied);
    return static_cast<DWORD>(copied);
}
