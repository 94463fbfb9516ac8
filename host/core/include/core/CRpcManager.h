// core::CRpcManager: the host's RPC manager, the plug-in's one way to the chassis port software (IL).
//
// Every outgoing message gets the next sequence number (written into the caller's header), is encoded
// with wynrpc::Encode at once (the caller's message is usually a local) and handed to the messenger's
// transport. What the peer sends back comes in through Receive, is decoded, queued in arrival order and
// delivered only inside a pump: CTaskManager::CtmYield, Wait, or, for its own answer alone,
// SendSyncMessage. So per messenger delivery is FIFO and an answer comes before any notification sent
// after it. A response delegate is called exactly once per sent request, with (type, message, context):
// type 1 an answer, any other a fault. A reply reaches only the request of its sequence number that went
// out on the messenger it came back on; a request that gets no reply within the reply time-out (on the
// host's clock) gets a fault with FAULT_CODE_NO_REPLY, so no context waits for ever. Notifications go,
// with type 0, to every registration of their name on their messenger, over a snapshot of the
// registrations, each checked again just before its call. Callbacks may send, wait, register,
// deregister or delete objects; an exception from one is logged on "host.rpc" and delivery goes on.
// Leaves out rate policies (NotificationRatePolicy is accepted and ignored), message priorities and any
// transport beyond the interface.
#pragma once

#include <core/CRpcFaultInjector.h>
#include <core/ErrorMsg.h>
#include <core/Messenger.h>
#include <fastdelegate/FastDelegate.h>
#include <framework/CTaskManager.h>
#include <framework/Delegate.h>
#include <framework/FifoVector.h>
#include <wynrpc/Message.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace zel::core {

class CRpcManager {
public:
    using ResponseHandler = fastdelegate::FastDelegate3<std::uint16_t, wynrpc::Message*, void*>;
    using ResponseDelegate = framework::Delegate<ResponseHandler>;
    using Status = std::int16_t;

    static constexpr Status STATUS_OK = 0;
    static constexpr Status STATUS_NOT_SENT = -1;
    static constexpr Status STATUS_NO_REPLY = -2;
    static constexpr Status STATUS_UNKNOWN_REGISTRATION = -3;
    static constexpr Status STATUS_REGISTRATION_REFUSED = -4;
    static constexpr std::int32_t FAULT_CODE_NO_REPLY = 1001;
    static constexpr std::uint64_t DEFAULT_REPLY_TIMEOUT_MS = 30000;

    class NotificationRatePolicy {
    public:
        static const NotificationRatePolicy& GetDefaultPolicy();
    };

    static CRpcManager& Instance();

    // 0 when sent. The delegate (copied; none for a request whose answer nobody reads) and the context
    // come back once with the answer or a fault.
    Status SendAsyncMessage(Messenger& messenger, wynrpc::Message& message, const ResponseDelegate* delegate,
                            void* context, int flags = 0);
    // The same for a request nobody reads again: its member groups are freed once it is encoded, before
    // the transport has its bytes; its name and header stay.
    Status SendAsyncMessage(Messenger& messenger, wynrpc::Message&& message, const ResponseDelegate* delegate,
                            void* context, int flags = 0);
    // Waits for this request's reply alone (running only the peer's own work meanwhile): 0 with the
    // answer, or the fault the peer sent, in response; negative when not sent or no reply came in time.
    Status SendSyncMessage(Messenger& messenger, wynrpc::Message& request, wynrpc::Message& response, int flags = 0);

    // 0 when registered; the registration id is then written to *registrationId (when not null).
    Status RegisterForNotification(Messenger& messenger, const std::string& notificationName,
                                   const ResponseDelegate& delegate, void* context, std::int32_t* registrationId);
    // The same after sending request, whose answer nobody reads; nothing stays registered when the
    // request cannot be sent.
    Status RegisterForNotification(Messenger& messenger, wynrpc::Message& request, const std::string& notificationName,
                                   const ResponseDelegate& delegate, void* context, std::int32_t* registrationId,
                                   const NotificationRatePolicy& policy);
    // 0 when the registration was there. May throw wynrpc::Rv_exception, as a failing RPC layer does.
    Status DeregisterForNotification(Messenger& messenger, std::int32_t registrationId);
    // Sends request (answer unread) and deregisters; the first failure is returned.
    Status DeregisterForNotification(Messenger& messenger, wynrpc::Message& request, std::int32_t registrationId);

    // Runs the host's pump until no asynchronous request is unanswered; errors gets one record per
    // fault delivered meanwhile (by this Wait, not by one nested in a callback).
    void Wait();
    void Wait(std::vector<ErrorMsg>& errors);

    // ---- the transport side
    // One message from the peer of messenger; undecodable bytes are logged and dropped, and so is a
    // reply whose sequence number names no unanswered request sent on this messenger.
    void Receive(Messenger& messenger, std::span<const std::uint8_t> bytes);
    // Drops messenger's registrations and queued messages. Its unanswered requests end with the time-out
    // fault under name: a messenger that goes forgets itself while it can still name itself (CPort does),
    // since Messenger's own destructor can only pass an empty name.
    void ForgetMessenger(const Messenger& messenger, const std::string& name);
    void ForgetMessenger(const Messenger& messenger) { ForgetMessenger(messenger, messenger.GetMessengerName()); }

    // ---- settings and what tests observe
    // CZelRunTimeError for 0: a reply must not be awaited for ever.
    void SetReplyTimeout(std::uint64_t milliseconds);
    std::uint64_t GetReplyTimeout() const { return m_replyTimeoutMs; }
    CRpcFaultInjector& GetFaultInjector() { return m_injector; }
    // Queues the held replies behind what has arrived, in the order they were held.
    void ReleaseHeldReplies();
    std::size_t GetOutstandingCount() const;
    // Unanswered asynchronous requests that carry a user context.
    std::size_t GetOutstandingContextCount() const;
    std::size_t GetRegistrationCount() const { return m_registrations.size(); }

private:
    // Whether an asynchronous request is unanswered.
    bool HasOutstanding() const;

    // A delegate's members as they were when copied, in its order. The first is kept in place: most
    // delegates have one, and then a copy allocates nothing.
    class Callees {
    public:
        Callees() = default;
        explicit Callees(const ResponseDelegate& delegate);
        void Call(wynrpc::Message& message, void* context) const;

    private:
        ResponseHandler m_first;
        std::vector<ResponseHandler> m_more;
    };

    // The messenger's name is read when a fault or a dropped reply names it, and kept here only once the
    // messenger is forgotten: most requests are answered and never need it.
    struct Pending {
        const Messenger* messenger = nullptr;
        std::string forgottenMessengerName;
        std::string requestName;
        Callees callees;
        void* context = nullptr;
        bool sync = false;
        // The turn of an asynchronous request's time-out, taken once its transport has it.
        std::optional<framework::CTaskManager::Turn> timeOut;
    };
    static constexpr std::uint32_t NO_RECORD = std::numeric_limits<std::uint32_t>::max();
    // A messenger's registrations lie together, in the order made.
    using RegistrationKey = std::pair<const Messenger*, std::int32_t>;
    struct RegistrationOrder {
        bool operator()(const RegistrationKey& a, const RegistrationKey& b) const {
            if (a.first != b.first) return std::less<const Messenger*>{}(a.first, b.first);
            return a.second < b.second;
        }
    };
    struct Registration {
        std::string name;
        Callees callees;
        void* context;
    };
    struct Inbound {
        Inbound(const Messenger& from, wynrpc::Message&& decoded) : messenger(&from), message(std::move(decoded)) {}
        const Messenger* messenger;
        wynrpc::Message message;
    };

    CRpcManager();

    // release: the request's member groups freed once it is encoded.
    Status Transmit(Messenger& messenger, wynrpc::Message& message, const ResponseDelegate* delegate, void* context,
                    bool sync, bool release = false);
    // The unanswered requests. Sequence numbers go up by one per request, so the records are found through
    // a window of numbers from the oldest unanswered one; a record is reused, its names' room with it,
    // once its request is answered.
    Pending& AddPending(std::uint32_t seqNo);
    Pending* FindPending(std::uint32_t seqNo);
    const Pending* FindPending(std::uint32_t seqNo) const;
    void ErasePending(std::uint32_t seqNo);
    template <typename Test>
    std::size_t CountPending(Test test) const;
    // The unanswered request a reply from messenger answers; null (the reply logged as dropped) when none.
    const Pending* FindAwaitingRequest(const Messenger& messenger, const wynrpc::Message& reply) const;
    // A message the peer sent, decoded: queued, held or dropped.
    void Accept(const Messenger& messenger, wynrpc::Message&& message);
    void Enqueue(const Messenger& messenger, wynrpc::Message&& message);
    bool TakeReply(std::uint32_t seqNo, wynrpc::Message& response);
    void DeliverFront();
    void DeliverReply(wynrpc::Message& reply);
    void DeliverNotification(const Messenger* messenger, wynrpc::Message& notification);
    // One task waits for the unanswered requests' time-outs, at the earliest of their turns or at an earlier
    // one whose request was answered since: an answer cancels nothing, and the task goes once no request
    // is unanswered.
    void ArmTimeOut(std::uint32_t seqNo, const framework::CTaskManager::Turn& turn);
    void ArmEarliestTimeOut();
    void KeepTimeOutTask();
    void OnTimeOutTask();
    void TimeOut(std::uint32_t seqNo);
    // Ends the unanswered request of seqNo, which must be one, with answer given to its callees.
    void Settle(std::uint32_t seqNo, wynrpc::Message& answer);
    void RecordFault(const Pending& pending, const wynrpc::Message& fault);
    static std::string MessengerNameOf(const Pending& pending);
    std::int32_t AddRegistration(Messenger& messenger, const std::string& name, const ResponseDelegate& delegate,
                                 void* context);

    std::vector<Pending> m_records;
    std::vector<std::uint32_t> m_freeRecords;
    // The record of each number from m_firstSeqNo on; NO_RECORD for one answered or never sent.
    framework::FifoVector<std::uint32_t> m_recordBySeqNo;
    std::uint32_t m_firstSeqNo = 0;
    // 0 while no time-out task waits; else the request and the turn it waits for.
    framework::CTaskManager::TaskId m_timeOutTask = 0;
    std::uint32_t m_timeOutSeqNo = 0;
    framework::CTaskManager::Turn m_timeOutTurn;
    // The turn of the request sent last, and whether one was sent due before a request sent earlier (a
    // time-out lowered meanwhile): until then the first unanswered request is the one due first.
    framework::CTaskManager::Turn m_lastTurn;
    bool m_turnsOutOfOrder = false;
    std::map<RegistrationKey, Registration, RegistrationOrder> m_registrations;
    std::deque<Inbound> m_inbound;
    // Posted once per queued message, to deliver the front one.
    framework::CTaskManager::StandingId m_delivery;
    std::deque<Inbound> m_held;
    std::uint32_t m_nextSeqNo = 1;
    std::int32_t m_nextRegistrationId = 1;
    std::uint64_t m_replyTimeoutMs = DEFAULT_REPLY_TIMEOUT_MS;
    std::vector<ErrorMsg>* m_faults = nullptr;
    CRpcFaultInjector m_injector;
};

}  // namespace zel::core
