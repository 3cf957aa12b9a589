// DDE instances: their table, the reading of their sockets, their hidden window and the
// events that it delivers to the callback.
#include "ddeinstance.h"

#include "messagequeue.h"
#include "processthreads.h"
#include "windowclass.h"
#include "windowcreate.h"
#include "windowmessages.h"
#include "windowstate.h"
#include "windowtimers.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qelwin::dde {

namespace {

// The tables and their lock are never destroyed: a program that ends without
// DdeUninitialize leaves threads with instances that still use them while the program's
// static objects go.

constexpr UINT kEventMessage = WM_USER + 1;
// Posted only to wake the GetMessageA in WaitOnOwnThread; the window procedure does nothing with
// it.
constexpr UINT kWakeMessage = WM_USER + 2;
// Apart from the timers of the waits, which count from 1.
constexpr UINT_PTR kStallTimer = ~static_cast<UINT_PTR>(0);
// The stall timer's period in milliseconds.
constexpr UINT kStallLook = 1000;
constexpr char kWindowClass[] = "QelDdeInstance";
// DdeInitializeA refuses any flag outside this mask with DMLERR_INVALIDPARAMETER.
constexpr DWORD kKnownFlags = APPCMD_CLIENTONLY | 0x003FF000 | 0x7F000000;

std::map<DWORD, std::shared_ptr<Instance>> &Instances()
{
    static auto *instances = new std::map<DWORD, std::shared_ptr<Instance>>;
    return *instances;
}

// Holds only conversations that have a handle, that is, connected ones; a Pending conversation is
// not in it.
std::map<uintptr_t, std::shared_ptr<Conversation>> &Conversations()
{
    static auto *conversations = new std::map<uintptr_t, std::shared_ptr<Conversation>>;
    return *conversations;
}

std::map<uintptr_t, std::vector<uint8_t>> &DataHandles()
{
    static auto *data = new std::map<uintptr_t, std::vector<uint8_t>>;
    return *data;
}

// The instance id travels as wParam, which InstanceWindowProc hands to DeliverNextEvent.
void Post(Instance &instance, UINT message)
{
    // A thread that has ended takes nothing; its instance is gone with it.
    PostMessageA(instance.window, message, instance.id, 0);
}

// Each event posts one kEventMessage, and each such message delivers one event. Ended events are
// not counted in eventsWaiting, so they never hold back reading.
void PushEvent(Instance &instance, Event event)
{
    if (event.kind != Event::Kind::Ended)
        ++event.conversation->eventsWaiting;
    instance.inbox.push_back(std::move(event));
    Post(instance, kEventMessage);
}

bool IsOver(const Conversation &conversation)
{
    return conversation.closedHere || conversation.state == Conversation::State::Ended;
}

// Whether the partner's next frame may be taken: fewer than kFramesAhead of its requests
// wait for the callback, and fewer than that of the replies for the partner.
bool MayTakeMore(const Conversation &conversation)
{
    return conversation.eventsWaiting < kFramesAhead && conversation.outbox.size() < kFramesAhead;
}

void OnSocket(DWORD id, const std::shared_ptr<Conversation> &conversation, short ready);

// With Lock() held: the queue watches the socket for what the conversation can do now.
void Rewatch(Instance &instance, const std::shared_ptr<Conversation> &conversation)
{
    Conversation &c = *conversation;
    if (IsOver(c))
        return;
    // For example, an empty outbox with fewer than kFramesAhead events waiting gives POLLIN only.
    // A full outbox gives POLLOUT only, so the partner's input waits in the kernel.
    const short events = static_cast<short>((MayTakeMore(c) ? POLLIN : 0) | (!c.outbox.empty() ? POLLOUT : 0));
    if (events == c.watched)
        return;
    // A changed set means watching anew with a new callback.
    if (c.watched != 0)
        Unwatch(instance, c.fd);
    c.watched = 0;
    // The callback keeps a shared_ptr to the conversation, so the object and its fd live while the
    // queue watches it.
    if (events != 0 && instance.queue->Watch(c.fd, events, [id = instance.id, conversation](short ready) {
            OnSocket(id, conversation, ready);
        }))
        c.watched = events;
}

// With Lock() held, on the instance's thread: the stall timer runs while replies fill
// the outbox of any conversation.
void KeepStallWatch(Instance &instance)
{
    bool full = false;
    for (const auto &conversation : instance.conversations)
        full = full || conversation->outbox.size() >= kFramesAhead;
    // SetTimer and KillTimer are called only when fullness changes, not on every flush.
    if (full == instance.stallTimer)
        return;
    if (full)
        SetTimer(instance.window, kStallTimer, kStallLook, nullptr);
    else
        KillTimer(instance.window, kStallTimer);
    instance.stallTimer = full;
}

// With Lock() held, on the instance's thread: the partner has ended, broke the rules,
// or stopped taking what is sent to it.
void EndFromPartner(Instance &instance, const std::shared_ptr<Conversation> &conversation)
{
    if (IsOver(*conversation))
        return;
    // The state is set first, so every later IsOver check on this conversation sees the end.
    conversation->state = Conversation::State::Ended;
    shutdown(conversation->fd, SHUT_RDWR);
    Unwatch(instance, conversation->fd);
    conversation->watched = 0;
    // No one will read the queued replies any more, so they are dropped, which also lets
    // KeepStallWatch stop the timer.
    conversation->outbox.clear();
    conversation->outboxSent = 0;
    // The end is queued as an event, so XTYP_DISCONNECT reaches the callback from the window
    // procedure.
    PushEvent(instance, Event{Event::Kind::Ended, conversation, Frame()});
    KeepStallWatch(instance);
}

// With Lock() held: false when the frame has no place on this conversation.
bool TakeFrame(Instance &instance, const std::shared_ptr<Conversation> &conversation, Frame frame)
{
    Conversation &c = *conversation;
    if (c.client) {
        // Only the first ConnectReply is taken. A second one returns false, and TakeFrames then
        // ends the conversation.
        if (frame.kind == FrameKind::ConnectReply && !c.answered) {
            c.answered = true;
            c.accepted = frame.accepted;
            Post(instance, kWakeMessage);
            return true;
        }
        if (frame.kind == FrameKind::ExecuteReply && c.state == Conversation::State::Connected) {
            // An answer that comes after its time-out has no one waiting for it.
            if (c.waiting.count(frame.transaction) != 0) {
                c.replies[frame.transaction] = frame.flags;
                Post(instance, kWakeMessage);
            }
            return true;
        }
        return false;
    }
    // A server conversation takes one Connect while Pending, and Execute frames only once
    // connected.
    if (frame.kind == FrameKind::Connect && c.state == Conversation::State::Pending && !c.connectRequested) {
        c.connectRequested = true;
        PushEvent(instance, Event{Event::Kind::ConnectRequest, conversation, std::move(frame)});
        return true;
    }
    if (frame.kind == FrameKind::Execute && c.state == Conversation::State::Connected) {
        PushEvent(instance, Event{Event::Kind::Execute, conversation, std::move(frame)});
        return true;
    }
    return false;
}

// With Lock() held, on the instance's thread: cuts the frames read so far, while the
// conversation may take more of them.
void TakeFrames(Instance &instance, const std::shared_ptr<Conversation> &conversation)
{
    // Stops when the limits are reached. Bytes already read stay in the reader until
    // DeliverNextEvent or Flush makes room and calls this again.
    while (!IsOver(*conversation) && MayTakeMore(*conversation)) {
        Frame frame;
        FrameReader::Status status = conversation->reader.Next(&frame);
        if (status == FrameReader::Status::NeedMore)
            return;
        if (status == FrameReader::Status::Malformed || !TakeFrame(instance, conversation, std::move(frame))) {
            EndFromPartner(instance, conversation);
            return;
        }
    }
}

// On the instance's thread: sends what the socket takes of the outbox now.
void Flush(Instance &instance, const std::shared_ptr<Conversation> &conversation)
{
    Conversation &c = *conversation;
    bool gone = false;
    while (!c.outbox.empty()) {
        const std::vector<uint8_t> &front = c.outbox.front();
        // MSG_NOSIGNAL turns a closed partner into an error return instead of a SIGPIPE signal.
        ssize_t sent = send(c.fd, front.data() + c.outboxSent, front.size() - c.outboxSent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // A return of 0 or any error other than EINTR and EAGAIN means the partner is gone.
        if (sent <= 0) {
            gone = true;
            break;
        }
        // Any progress resets the stall clock that EndStalledPartners checks.
        c.lastTaken = std::chrono::steady_clock::now();
        c.outboxSent += static_cast<size_t>(sent);
        if (c.outboxSent == front.size()) {
            c.outbox.pop_front();
            c.outboxSent = 0;
        }
    }
    // The sending above runs without the lock; it is taken only to update the shared state.
    std::lock_guard<std::mutex> hold(Lock());
    if (gone) {
        EndFromPartner(instance, conversation);
        return;
    }
    // Replies that went make room for the partner's next requests.
    TakeFrames(instance, conversation);
    Rewatch(instance, conversation);
    KeepStallWatch(instance);
}

void ReadFrom(Instance &instance, const std::shared_ptr<Conversation> &conversation)
{
    // One recv of at most 16 KiB per readiness report; more input makes the queue report again.
    uint8_t buffer[16384];
    ssize_t got = recv(conversation->fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    std::lock_guard<std::mutex> hold(Lock());
    if (IsOver(*conversation))
        return;
    // A return of 0 is the partner's orderly close.
    if (got <= 0) {
        EndFromPartner(instance, conversation);
        return;
    }
    conversation->reader.Append(buffer, static_cast<size_t>(got));
    TakeFrames(instance, conversation);
    Rewatch(instance, conversation);
}

void OnSocket(DWORD id, const std::shared_ptr<Conversation> &conversation, short ready)
{
    std::shared_ptr<Instance> instance;
    short watched = 0;
    {
        std::lock_guard<std::mutex> hold(Lock());
        instance = FindInstance(id);
        if (instance == nullptr || IsOver(*conversation))
            return;
        // Read under the lock, to know whether POLLIN was asked for when the queue reported.
        watched = conversation->watched;
    }
    if ((ready & POLLOUT) != 0)
        Flush(*instance, conversation);
    if ((watched & POLLIN) != 0 && (ready & (POLLIN | POLLHUP | POLLERR)) != 0) {
        ReadFrom(*instance, conversation);
    } else if ((ready & (POLLHUP | POLLERR)) != 0) {
        // Not to be read now, and gone: poll would report it again at once.
        std::lock_guard<std::mutex> hold(Lock());
        EndFromPartner(*instance, conversation);
    }
}

// On the instance's thread, from the stall timer.
void EndStalledPartners(DWORD id)
{
    std::lock_guard<std::mutex> hold(Lock());
    std::shared_ptr<Instance> instance = FindInstance(id);
    if (instance == nullptr)
        return;
    const auto now = std::chrono::steady_clock::now();
    for (const auto &conversation : std::vector<std::shared_ptr<Conversation>>(instance->conversations)) {
        // Ends a partner only when its outbox is full and the socket has taken nothing for
        // kStallTime.
        if (conversation->outbox.size() >= kFramesAhead && now - conversation->lastTaken >= kStallTime)
            EndFromPartner(*instance, conversation);
    }
    KeepStallWatch(*instance);
}

void Accept(DWORD id, const Service &service)
{
    // SOCK_CLOEXEC keeps the accepted socket out of child processes.
    int fd = accept4(service.listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    auto conversation = std::make_shared<Conversation>(fd);
    conversation->instance = id;
    std::lock_guard<std::mutex> hold(Lock());
    std::shared_ptr<Instance> instance = FindInstance(id);
    // A conversation that cannot be watched is not listed, so its destructor closes the fd when
    // this function returns.
    if (instance != nullptr && !instance->stopping && WatchConversation(*instance, conversation))
        instance->conversations.push_back(conversation);
}

void DeliverConnect(Instance &instance, const std::shared_ptr<Conversation> &conversation, const Frame &request)
{
    // The request is from this same instance when both the process id and the instance id match.
    bool same = request.processId == static_cast<uint32_t>(getpid()) && request.instance == instance.id;
    bool offered = false;
    HSZ topic = nullptr, service = nullptr;
    {
        std::lock_guard<std::mutex> hold(Lock());
        // The service must still be one this instance offers, since it may have been unregistered
        // after the socket accepted.
        for (const auto &own : instance.services)
            offered = offered || SameText(own->name, request.service);
        if (offered) {
            topic = UseString(instance.id, request.topic);
            service = UseString(instance.id, request.service);
        }
    }
    bool accepted = false;
    // The callback is asked only when the service is offered, both strings could be made, and
    // neither the CBF_FAIL_CONNECTIONS flag nor, for a self-connection, the
    // CBF_FAIL_SELFCONNECTIONS flag is set.
    if (offered && topic != nullptr && service != nullptr && (instance.flags & CBF_FAIL_CONNECTIONS) == 0 &&
        !(same && (instance.flags & CBF_FAIL_SELFCONNECTIONS) != 0)) {
        CONVCONTEXT context = request.context;
        // The callback gets a pointer to a local copy, or 0 when the client sent no context.
        ULONG_PTR contextArgument = request.hasContext ? reinterpret_cast<ULONG_PTR>(&context) : 0;
        accepted = instance.callback(XTYP_CONNECT, 0, nullptr, topic, service, nullptr, contextArgument, same) !=
                   nullptr;
    }
    HCONV handle = nullptr;
    {
        std::lock_guard<std::mutex> hold(Lock());
        // Checked again after the callback, which may have uninitialized the instance or seen the
        // conversation end.
        if (accepted && !instance.stopping && conversation->state == Conversation::State::Pending) {
            conversation->state = Conversation::State::Connected;
            conversation->service = request.service;
            conversation->topic = request.topic;
            conversation->sameInstance = same;
            handle = AddConversationHandle(conversation);
        }
    }
    Frame reply;
    reply.kind = FrameKind::ConnectReply;
    reply.accepted = handle != nullptr;
    // The client hears the answer before the confirm callback runs.
    Send(instance, conversation, reply);
    if (handle != nullptr && (instance.flags & CBF_SKIP_CONNECT_CONFIRMS) == 0)
        instance.callback(XTYP_CONNECT_CONFIRM, 0, handle, topic, service, nullptr, 0, same);
    std::lock_guard<std::mutex> hold(Lock());
    // A refused conversation is closed here, so no Ended event or disconnect callback follows.
    if (handle == nullptr)
        CloseHere(instance, conversation);
    if (topic != nullptr)
        DropString(instance.id, topic);
    if (service != nullptr)
        DropString(instance.id, service);
}

void DeliverExecute(Instance &instance, const std::shared_ptr<Conversation> &conversation, Frame &request)
{
    HCONV handle = nullptr;
    HSZ topic = nullptr;
    HDDEDATA data = nullptr;
    {
        std::lock_guard<std::mutex> hold(Lock());
        // An ended conversation gets no reply at all; its client learns of the end instead.
        if (conversation->state != Conversation::State::Connected || conversation->handle == nullptr)
            return;
        handle = conversation->handle;
        // With CBF_FAIL_EXECUTES no data is made, so the reply goes with flags 0.
        if ((instance.flags & CBF_FAIL_EXECUTES) == 0) {
            topic = UseString(instance.id, conversation->topic);
            data = AddData(std::move(request.data));
        }
    }
    Frame reply;
    reply.kind = FrameKind::ExecuteReply;
    reply.transaction = request.transaction;
    if (data != nullptr) {
        HDDEDATA answer = instance.callback(XTYP_EXECUTE, 0, handle, topic, nullptr, data, 0, 0);
        // Only the low 16 bits go back. For example, a callback returning DDE_FACK sends flags
        // 0x8000, which the client takes as processed.
        reply.flags = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(answer)) & 0xFFFF;
    }
    {
        std::lock_guard<std::mutex> hold(Lock());
        // The data handle is valid only during the callback.
        DropData(data);
        if (topic != nullptr)
            DropString(instance.id, topic);
    }
    Send(instance, conversation, reply);
}

void DeliverEnd(Instance &instance, const std::shared_ptr<Conversation> &conversation)
{
    HCONV handle = nullptr;
    {
        std::lock_guard<std::mutex> hold(Lock());
        // A conversation closed by this side gets no disconnect callback.
        if (!conversation->closedHere)
            handle = conversation->handle;
        auto &list = instance.conversations;
        list.erase(std::remove(list.begin(), list.end(), conversation), list.end());
    }
    // The handle is still valid in the callback, as the partner's last word.
    if (handle != nullptr && (instance.flags & CBF_SKIP_DISCONNECTS) == 0)
        instance.callback(XTYP_DISCONNECT, 0, handle, nullptr, nullptr, nullptr, 0, conversation->sameInstance);
    std::lock_guard<std::mutex> hold(Lock());
    // The handle is removed only after the callback, so the callback could still use it.
    RemoveConversationHandle(*conversation);
}

void DeliverNextEvent(DWORD id)
{
    std::shared_ptr<Instance> instance;
    Event event;
    {
        std::lock_guard<std::mutex> hold(Lock());
        instance = FindInstance(id);
        if (instance == nullptr || instance->inbox.empty())
            return;
        // Exactly one event per message, matching the one message PushEvent posted.
        event = std::move(instance->inbox.front());
        instance->inbox.pop_front();
        if (event.kind != Event::Kind::Ended)
            --event.conversation->eventsWaiting;
    }
    switch (event.kind) {
    case Event::Kind::ConnectRequest:
        DeliverConnect(*instance, event.conversation, event.frame);
        break;
    case Event::Kind::Execute:
        DeliverExecute(*instance, event.conversation, event.frame);
        break;
    case Event::Kind::Ended:
        DeliverEnd(*instance, event.conversation);
        // An ended conversation has no more frames to take, so this returns before TakeFrames.
        return;
    }
    // The request taken makes room for the partner's next.
    std::lock_guard<std::mutex> hold(Lock());
    TakeFrames(*instance, event.conversation);
    Rewatch(*instance, event.conversation);
}

LRESULT CALLBACK InstanceWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kEventMessage) {
        DeliverNextEvent(static_cast<DWORD>(wParam));
        return 0;
    }
    if (message == kWakeMessage)
        return 0;
    if (message == WM_TIMER && wParam == kStallTimer) {
        // The window's extra bytes hold the instance id that DdeInitializeA stored.
        EndStalledPartners(static_cast<DWORD>(GetWindowLongPtrA(window, 0)));
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

bool RegisterInstanceClass()
{
    // Registered once per process; a failure is remembered and returned on every later call.
    static const bool registered = [] {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = &InstanceWindowProc;
        windowClass.cbWndExtra = sizeof(LONG_PTR); // the instance's identifier
        windowClass.lpszClassName = kWindowClass;
        return RegisterClassA(&windowClass) != 0;
    }();
    return registered;
}

} // namespace

std::mutex &Lock()
{
    static auto *lock = new std::mutex;
    return *lock;
}

Conversation::~Conversation()
{
    // The fd closes only when the last shared_ptr goes, which may be a queue callback's copy.
    // CloseHere and EndFromPartner therefore use shutdown so the partner sees the end at once.
    close(fd);
}

Service::~Service()
{
    close(listener.fd);
}

std::shared_ptr<Instance> FindInstance(DWORD id)
{
    auto found = Instances().find(id);
    return found != Instances().end() ? found->second : nullptr;
}

std::shared_ptr<Conversation> FindConversation(HCONV handle)
{
    auto found = Conversations().find(reinterpret_cast<uintptr_t>(handle));
    return found != Conversations().end() ? found->second : nullptr;
}

HCONV AddConversationHandle(const std::shared_ptr<Conversation> &conversation)
{
    // Handle values start at 1 and are not reused within the process.
    static uintptr_t nextId = 1;
    uintptr_t id = nextId++;
    Conversations()[id] = conversation;
    conversation->handle = reinterpret_cast<HCONV>(id);
    return conversation->handle;
}

void RemoveConversationHandle(Conversation &conversation)
{
    if (conversation.handle != nullptr)
        Conversations().erase(reinterpret_cast<uintptr_t>(conversation.handle));
    conversation.handle = nullptr;
}

void CloseHere(Instance &instance, const std::shared_ptr<Conversation> &conversation)
{
    // closedHere and Ended make IsOver true, so EndFromPartner queues no Ended event for this
    // conversation.
    conversation->closedHere = true;
    conversation->state = Conversation::State::Ended;
    shutdown(conversation->fd, SHUT_RDWR);
    RemoveConversationHandle(*conversation);
    auto &list = instance.conversations;
    list.erase(std::remove(list.begin(), list.end(), conversation), list.end());
    Unwatch(instance, conversation->fd);
    conversation->watched = 0;
}

bool WatchConversation(Instance &instance, const std::shared_ptr<Conversation> &conversation)
{
    Rewatch(instance, conversation);
    // watched stays 0 when the conversation is already over or the queue refused the socket.
    return conversation->watched != 0;
}

bool WatchService(Instance &instance, const std::shared_ptr<Service> &service)
{
    // The callback keeps the Service alive while watched, so its listening fd stays open until the
    // queue lets go.
    return instance.queue->Watch(service->listener.fd, POLLIN,
                                 [id = instance.id, service](short) { Accept(id, *service); });
}

void Send(Instance &instance, const std::shared_ptr<Conversation> &conversation, const Frame &frame)
{
    {
        std::lock_guard<std::mutex> hold(Lock());
        if (IsOver(*conversation))
            return;
    }
    // When the outbox was empty, the stall clock starts from this first waiting frame.
    if (conversation->outbox.empty())
        conversation->lastTaken = std::chrono::steady_clock::now();
    conversation->outbox.push_back(EncodeFrame(frame));
    Flush(instance, conversation);
}

void Unwatch(Instance &instance, int fd)
{
    instance.queue->Unwatch(fd);
}

void SetError(DWORD id, UINT error)
{
    if (std::shared_ptr<Instance> instance = FindInstance(id))
        instance->lastError = error;
}

HDDEDATA AddData(std::vector<uint8_t> data)
{
    // Apart from the value 1, which a transaction answers for success.
    static uintptr_t nextId = 0x10000;
    // Data handle values start at 0x10000 and rise by one per handle.
    uintptr_t id = nextId++;
    DataHandles()[id] = std::move(data);
    return reinterpret_cast<HDDEDATA>(id);
}

void DropData(HDDEDATA data)
{
    DataHandles().erase(reinterpret_cast<uintptr_t>(data));
}

const std::vector<uint8_t> *FindData(HDDEDATA data)
{
    auto found = DataHandles().find(reinterpret_cast<uintptr_t>(data));
    return found != DataHandles().end() ? &found->second : nullptr;
}

bool WaitOnOwnThread(Instance &instance, DWORD milliseconds, const std::function<bool()> &done)
{
    using Clock = std::chrono::steady_clock;
    // For example, 30000 gives a deadline 30 s from now; GetMessageA can return earlier for any
    // other message.
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    // The timer only wakes the wait when nothing else comes.
    UINT_PTR timer = 0;
    {
        std::lock_guard<std::mutex> hold(Lock());
        // Each wait takes its own timer id, so a wait nested inside a callback does not kill the
        // outer wait's timer.
        timer = instance.nextWaitTimer++;
    }
    // At least 1 ms, so a zero wait still gets a timer message to wake it.
    SetTimer(instance.window, timer, std::max<DWORD>(milliseconds, 1), nullptr);
    bool finished = false;
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(Lock());
            if (done()) {
                finished = true;
                break;
            }
        }
        if (Clock::now() >= deadline)
            break;
        MSG message;
        BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got == 0) {
            // GetMessageA took a WM_QUIT; it is posted again so the thread's own loop still ends.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (got < 0)
            break;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    KillTimer(instance.window, timer);
    return finished;
}

size_t LiveDdeObjects()
{
    std::lock_guard<std::mutex> hold(Lock());
    // Counts everything still held across all instances: instances, conversation handles, strings
    // and data handles.
    return Instances().size() + Conversations().size() + LiveStrings() + DataHandles().size();
}

} // namespace qelwin::dde

using namespace qelwin::dde;

UINT DdeInitializeA(LPDWORD instanceId, PFNCALLBACK callback, DWORD flags, DWORD reserved)
{
    // *instanceId must be 0 on entry; the new id is written back there on success.
    if (instanceId == nullptr || *instanceId != 0 || callback == nullptr || reserved != 0 ||
        (flags & ~kKnownFlags) != 0)
        return DMLERR_INVALIDPARAMETER;
    if (DdeFolder().empty() || !RegisterInstanceClass())
        return DMLERR_SYS_ERROR;
    auto instance = std::make_shared<Instance>();
    // The hidden window belongs to the calling thread, which becomes the only thread OwnInstance
    // accepts for this instance.
    instance->window = CreateWindowExA(0, kWindowClass, "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    if (instance->window == nullptr)
        return DMLERR_SYS_ERROR;
    instance->queue = qelwin::CurrentQueue();
    instance->thread = GetCurrentThreadId();
    instance->callback = callback;
    instance->flags = flags;
    {
        static DWORD nextId = 1;
        std::lock_guard<std::mutex> hold(Lock());
        // Instance ids start at 1, so 0 never names an instance.
        instance->id = nextId++;
        Instances()[instance->id] = instance;
    }
    // Stored for InstanceWindowProc, whose timer message carries no instance id.
    SetWindowLongPtrA(instance->window, 0, static_cast<LONG_PTR>(instance->id));
    *instanceId = instance->id;
    return DMLERR_NO_ERROR;
}

BOOL DdeUninitialize(DWORD id)
{
    std::shared_ptr<Instance> instance;
    {
        std::lock_guard<std::mutex> hold(Lock());
        instance = FindInstance(id);
        if (instance == nullptr)
            return FALSE;
        // Erased first, so messages and socket callbacks that still arrive find no instance.
        Instances().erase(id);
        instance->stopping = true;
        for (auto conversation : std::vector<std::shared_ptr<Conversation>>(instance->conversations))
            CloseHere(*instance, conversation);
        for (const auto &service : instance->services) {
            unlink(service->listener.path.c_str());
            Unwatch(*instance, service->listener.fd);
        }
        instance->services.clear();
        // Queued events are dropped undelivered; their conversations are already closed above.
        instance->inbox.clear();
        DropAllStrings(id);
    }
    // Destroyed outside the lock, since destroying the window can dispatch messages to
    // InstanceWindowProc, which takes the lock.
    DestroyWindow(instance->window);
    return TRUE;
}

UINT DdeGetLastError(DWORD id)
{
    std::lock_guard<std::mutex> hold(Lock());
    std::shared_ptr<Instance> instance = FindInstance(id);
    if (instance == nullptr)
        return DMLERR_DLL_NOT_INITIALIZED;
    UINT error = instance->lastError;
    // Reading the error clears it, so a second call returns DMLERR_NO_ERROR.
    instance->lastError = DMLERR_NO_ERROR;
    return error;
}
