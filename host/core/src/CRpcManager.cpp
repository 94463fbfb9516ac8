/*
 * Sends requests over messengers, matches replies to them by sequence number and calls the
 * delegates of replies and notifications. Transmit gives a request its number and its Pending
 * record before the bytes go out; Receive decodes what comes in, and Accept filters it into
 * m_inbound. Asynchronous replies and notifications leave that queue through DeliverFront, while
 * SendSyncMessage pulls its own reply out with TakeReply. One time-out task serves the
 * asynchronous requests, and SendSyncMessage keeps a deadline of its own.
 */
#include <core/CRpcManager.h>

#include <framework/BLLLoggerFactory.h>
#include <framework/CClock.h>
#include <framework/CZelRunTimeError.h>
#include <framework/LogLevel.h>
#include <wynrpc/Rv_exception.h>
#include <wynrpc/WireCodec.h>

#include <algorithm>
#include <exception>
#include <limits>
#include <utility>

namespace zel::core {
namespace {

void Log(int level, const std::string& text) {
    framework::BLLLogger* logger = framework::BLLLoggerFactory::GetInstance()->GetLogger("host.rpc");
    if (logger && logger->IsEnabledFor(level)) logger->Log(level, text, __FILE__, __LINE__);
}

// Makes a fault that can be settled like a reply from the peer; the sequence number is what ties
// it to its Pending record.
wynrpc::Message MakeFault(std::uint32_t seqNo, const std::string& requestName, std::int32_t code,
                          const std::string& text) {
    wynrpc::Message fault;
    fault.set_request_name(requestName);
    fault.get_header().set_seq_no(seqNo);
    fault.set_fault(code, text);
    return fault;
}

}  // namespace

const CRpcManager::NotificationRatePolicy& CRpcManager::NotificationRatePolicy::GetDefaultPolicy() {
    static const NotificationRatePolicy policy;
    return policy;
}

// The first member is kept outside the vector, so a delegate with a single member leaves m_more
// empty. An empty m_first means that there is nothing to call.
CRpcManager::Callees::Callees(const ResponseDelegate& delegate) {
    for (const ResponseHandler& member : delegate.Members()) {
        if (m_first.empty())
            m_first = member;
        else
            m_more.push_back(member);
    }
}

// The copy is the caller's own, which no callback can change, so its members are called without taking a
// snapshot of them first. An exception is logged and goes no further.
void CRpcManager::Callees::Call(wynrpc::Message& message, void* context) const {
    if (m_first.empty()) return;
    const auto call = [&](const ResponseHandler& member) {
        member(static_cast<std::uint16_t>(message.get_msg_type()), &message, context);
    };
    // One try spans all members, so when one throws, those after it are not called for this
    // message.
    try {
        call(m_first);
        for (const ResponseHandler& member : m_more) call(member);
    } catch (const std::exception& error) {
        Log(framework::LOG_ERROR, "A callback for " + message.get_request_name() + " failed: " + error.what());
    } catch (...) {
        Log(framework::LOG_ERROR, "A callback for " + message.get_request_name() + " failed");
    }
}

// The standing task is made once and posted again for each queued message; a run delivers at most
// one.
CRpcManager::CRpcManager()
    : m_delivery(framework::CTaskManager::Instance().AddStanding([this] { DeliverFront(); })) {}

CRpcManager& CRpcManager::Instance() {
    static CRpcManager instance;
    return instance;
}

// ---- sending

CRpcManager::Status CRpcManager::Transmit(Messenger& messenger, wynrpc::Message& message,
                                          const ResponseDelegate* delegate, void* context, bool sync, bool release) {
    // The number is used up even if the request is not sent, which leaves the gaps that AddPending
    // fills. It is written into the caller's message, where SendSyncMessage reads it back.
    const std::uint32_t seqNo = m_nextSeqNo++;
    message.get_header().set_seq_no(seqNo);
    const std::string& name = message.get_request_name();
    if (m_injector.TakeRefusal(name) || !messenger.GetTransport()) return STATUS_NOT_SENT;
    wynrpc::WireBuffer bytes;
    try {
        bytes = wynrpc::EncodeToBuffer(message);
    } catch (const wynrpc::Rv_exception& error) {
        Log(framework::LOG_ERROR, "Cannot encode " + name + ": " + error.what());
        return STATUS_NOT_SENT;
    }
    // The request's bytes now hold its groups; its name and header stay.
    if (release) message.clear_groups();
    // Registered before the transport sees the request: the peer may answer from inside Send.
    Pending& pending = AddPending(seqNo);
    // A recycled record still holds values of its previous request, so the fields are set anew
    // here. forgottenMessengerName can stay, since it is read only while messenger is null.
    pending.messenger = &messenger;
    pending.requestName.assign(name);
    pending.callees = delegate ? Callees(*delegate) : Callees();
    pending.context = context;
    pending.sync = sync;
    pending.timeOut.reset();
    // An injected fault replaces the send: the transport gets nothing, and the fault goes straight
    // into the queue, past the drop and hold rules in Accept.
    if (const auto fault = m_injector.TakeFault(name)) {
        Enqueue(messenger, MakeFault(seqNo, name, fault->code, fault->text));
    } else if (!messenger.GetTransport()->Send(bytes.bytes())) {
        // With its record gone the request can neither be answered nor time out, so the status
        // alone tells the caller of the failure.
        ErasePending(seqNo);
        return STATUS_NOT_SENT;
    }
    if (!sync) {
        // Looked up afresh instead of using the reference from above: the request may have been
        // answered while Send ran, and its record freed or reused.
        if (Pending* unanswered = FindPending(seqNo)) {
            const auto turn = framework::CTaskManager::Instance().TakeTurn(m_replyTimeoutMs);
            unanswered->timeOut = turn;
            // If request 1 went out with a time-out of 5000 ms and request 2 moments later with
            // 1000 ms, request 2 is due first. ArmEarliestTimeOut must then search all records
            // instead of stopping at the first one with a turn.
            if (turn < m_lastTurn) m_turnsOutOfOrder = true;
            m_lastTurn = turn;
            // Only a shorter time-out set meanwhile makes a later request due first.
            if (!m_timeOutTask || turn < m_timeOutTurn) ArmTimeOut(seqNo, turn);
        }
    }
    return STATUS_OK;
}

CRpcManager::Status CRpcManager::SendAsyncMessage(Messenger& messenger, wynrpc::Message& message,
                                                  const ResponseDelegate* delegate, void* context, int) {
    return Transmit(messenger, message, delegate, context, false);
}

// The message loses its groups once it is encoded, so a large request is not held twice. After a
// refusal or an encoding error, which come earlier, it is still whole.
CRpcManager::Status CRpcManager::SendAsyncMessage(Messenger& messenger, wynrpc::Message&& message,
                                                  const ResponseDelegate* delegate, void* context, int) {
    return Transmit(messenger, message, delegate, context, false, true);
}

// Runs other tasks while it waits. A fault from the peer also ends the wait with STATUS_OK, so the
// caller has to look at the type of the response; it is not added to the errors of a Wait.
CRpcManager::Status CRpcManager::SendSyncMessage(Messenger& messenger, wynrpc::Message& request,
                                                 wynrpc::Message& response, int) {
    const Status status = Transmit(messenger, request, nullptr, nullptr, true);
    if (status != STATUS_OK) return status;
    const std::uint32_t seqNo = request.get_header().get_seq_no();
    framework::CTaskManager& tasks = framework::CTaskManager::Instance();
    // Fixed before the loop, so the tasks run meanwhile do not extend the wait: at 10000 ms with a
    // time-out of 3000 ms it ends at 13000 ms.
    const std::uint64_t deadline = framework::CClock::NowMs() + m_replyTimeoutMs;
    // The queue is searched before each task is run. DeliverFront would otherwise settle the
    // request with its empty callees, and the reply would be lost to this call.
    while (!TakeReply(seqNo, response)) {
        if (!tasks.RunNextTask(deadline, true)) {
            // From here on a late reply finds no record and is dropped in Accept.
            ErasePending(seqNo);
            framework::CClock::Get().AdvanceTo(deadline);
            Log(framework::LOG_ERROR, "No reply to " + request.get_request_name() + " on " +
                                          messenger.GetMessengerName() + " within " + std::to_string(m_replyTimeoutMs) +
                                          " ms");
            return STATUS_NO_REPLY;
        }
    }
    return STATUS_OK;
}

// ---- notifications

std::int32_t CRpcManager::AddRegistration(Messenger& messenger, const std::string& name,
                                          const ResponseDelegate& delegate, void* context) {
    // Ids rise across all messengers and are not reused on deregistration; DeliverNotification
    // relies on this to tell older registrations from those made during its run.
    const std::int32_t id = m_nextRegistrationId++;
    // The messenger comes first in the key, so its registrations lie next to each other, in the
    // order of their ids.
    m_registrations.emplace(RegistrationKey{&messenger, id}, Registration{name, Callees(delegate), context});
    return id;
}

CRpcManager::Status CRpcManager::RegisterForNotification(Messenger& messenger, const std::string& notificationName,
                                                         const ResponseDelegate& delegate, void* context,
                                                         std::int32_t* registrationId) {
    // An injected failure comes before anything is stored, so there is nothing to undo and
    // registrationId is not written.
    if (m_injector.TakeRegistrationFailure(notificationName)) return STATUS_REGISTRATION_REFUSED;
    const std::int32_t id = AddRegistration(messenger, notificationName, delegate, context);
    if (registrationId) *registrationId = id;
    return STATUS_OK;
}

CRpcManager::Status CRpcManager::RegisterForNotification(Messenger& messenger, wynrpc::Message& request,
                                                         const std::string& notificationName,
                                                         const ResponseDelegate& delegate, void* context,
                                                         std::int32_t* registrationId, const NotificationRatePolicy&) {
    if (m_injector.TakeRegistrationFailure(notificationName)) return STATUS_REGISTRATION_REFUSED;
    // Registered first, so that a notification the peer sends at once finds its registration.
    const std::int32_t id = AddRegistration(messenger, notificationName, delegate, context);
    // Sent without a delegate: the peer's answer reaches no callback, but a fault in it is still
    // recorded for a running Wait.
    const Status status = SendAsyncMessage(messenger, request, nullptr, nullptr);
    if (status != STATUS_OK) {
        // A request that did not go out must leave no registration behind, since the caller gets
        // no id to remove it with.
        m_registrations.erase({&messenger, id});
        return status;
    }
    if (registrationId) *registrationId = id;
    return STATUS_OK;
}

CRpcManager::Status CRpcManager::DeregisterForNotification(Messenger& messenger, std::int32_t registrationId) {
    // The injected exception comes before the erase, so the registration is still in place when
    // the caller catches it.
    if (m_injector.TakeDeregistrationThrow())
        throw wynrpc::Rv_exception("Deregistration " + std::to_string(registrationId) + " failed in the RPC layer");
    return m_registrations.erase({&messenger, registrationId}) != 0 ? STATUS_OK : STATUS_UNKNOWN_REGISTRATION;
}

CRpcManager::Status CRpcManager::DeregisterForNotification(Messenger& messenger, wynrpc::Message& request,
                                                           std::int32_t registrationId) {
    const Status sent = SendAsyncMessage(messenger, request, nullptr, nullptr);
    // Done even when the send failed, so that no more notifications reach the delegate. The send's
    // status takes precedence over that of the local removal.
    const Status deregistered = DeregisterForNotification(messenger, registrationId);
    return sent != STATUS_OK ? sent : deregistered;
}

// ---- waiting

void CRpcManager::Wait() {
    // Collects into a list of its own; without one, the faults would land in the list of an
    // enclosing Wait.
    std::vector<ErrorMsg> ignored;
    Wait(ignored);
}

void CRpcManager::Wait(std::vector<ErrorMsg>& errors) {
    // Puts the enclosing Wait's list back on leaving, also by an exception. A callback run below
    // may itself call Wait, and m_faults would otherwise go on pointing at the inner call's list.
    struct Collect {
        std::vector<ErrorMsg>*& current;
        std::vector<ErrorMsg>* outer;
        ~Collect() { current = outer; }
    } collect{m_faults, std::exchange(m_faults, &errors)};
    framework::CTaskManager& tasks = framework::CTaskManager::Instance();
    // While a request is unanswered the time-out task waits at or before its turn, so this ends. Asking
    // only whether one is left keeps a wait on many requests linear: the first entry is nearly always one.
    while (HasOutstanding() && tasks.RunNextTask(std::numeric_limits<std::uint64_t>::max())) {
    }
}

// ---- receiving and delivering

// The decoded message goes on as it came out of the decoder, with no copy of it kept here.
void CRpcManager::Receive(Messenger& messenger, std::span<const std::uint8_t> bytes) {
    // Bytes that cannot be decoded cost only this message; a request they were meant to answer
    // stays pending until its time-out.
    try {
        Accept(messenger, wynrpc::Decode(bytes));
    } catch (const wynrpc::Rv_exception& error) {
        Log(framework::LOG_ERROR,
            "Dropped an undecodable message from " + messenger.GetMessengerName() + ": " + error.what());
    }
}

void CRpcManager::Accept(const Messenger& messenger, wynrpc::Message&& message) {
    if (message.get_msg_type() == wynrpc::MSG_TYPE_NOTIFICATION) {
        if (!m_injector.TakeNotificationDrop(message.get_request_name())) Enqueue(messenger, std::move(message));
        return;
    }
    // Matched before the rules are consulted, so a late or misdirected reply uses up no drop or
    // hold rule.
    const Pending* request = FindAwaitingRequest(messenger, message);
    if (!request) return;
    const std::string& requestName = request->requestName;
    // The record stays, so a request whose reply is dropped runs into its time-out. Drop goes
    // before hold: when both have a rule, only the drop is consumed.
    if (m_injector.TakeDrop(requestName)) return;
    if (m_injector.TakeHold(requestName)) {
        // Holding a reply does not stop the time-out of its request.
        m_held.emplace_back(messenger, std::move(message));
        return;
    }
    Enqueue(messenger, std::move(message));
}

// A reply belongs to the unanswered request of its sequence number that went out on the messenger it came
// from; any other is logged and dropped, so it reaches no one else's delegate.
const CRpcManager::Pending* CRpcManager::FindAwaitingRequest(const Messenger& messenger,
                                                             const wynrpc::Message& reply) const {
    const std::uint32_t seqNo = reply.get_header().get_seq_no();
    const auto dropped = [&](int level, const std::string& why) {
        Log(level, "Dropped a reply to " + reply.get_request_name() + " with sequence number " +
                       std::to_string(seqNo) + " from " + messenger.GetMessengerName() + ": " + why);
        return nullptr;
    };
    const Pending* pending = FindPending(seqNo);
    // Usually late: its time-out was logged already.
    if (!pending) return dropped(framework::LOG_INFO, "no request of that number is unanswered");
    // Sequence numbers are shared by all messengers, so the number alone does not prove the
    // origin. A request whose messenger was forgotten has a null pointer here and accepts no reply
    // either.
    if (pending->messenger != &messenger)
        return dropped(framework::LOG_WARN, "its request went out on " + MessengerNameOf(*pending));
    return pending;
}

void CRpcManager::Enqueue(const Messenger& messenger, wynrpc::Message&& message) {
    m_inbound.emplace_back(messenger, std::move(message));
    // Posted once per message, because DeliverFront takes one message per run.
    framework::CTaskManager::Instance().Post(m_delivery);
}

// Queues the held replies in the order of their arrival. They do not pass Accept again, so no rule
// is applied to them twice; one whose request has timed out meanwhile is discarded in
// DeliverReply.
void CRpcManager::ReleaseHeldReplies() {
    std::deque<Inbound> held = std::exchange(m_held, {});
    for (Inbound& inbound : held) Enqueue(*inbound.messenger, std::move(inbound.message));
}

bool CRpcManager::TakeReply(std::uint32_t seqNo, wynrpc::Message& response) {
    // Takes the reply from anywhere in the queue, ahead of messages that came before it.
    // Notifications are left out because their number may equal that of a request by chance.
    const auto reply = std::find_if(m_inbound.begin(), m_inbound.end(), [seqNo](const Inbound& inbound) {
        return inbound.message.get_msg_type() != wynrpc::MSG_TYPE_NOTIFICATION &&
               inbound.message.get_header().get_seq_no() == seqNo;
    });
    if (reply == m_inbound.end()) return false;
    response = std::move(reply->message);
    m_inbound.erase(reply);
    ErasePending(seqNo);
    return true;
}

void CRpcManager::DeliverFront() {
    // TakeReply and ForgetMessenger remove messages whose delivery was already posted, so a run
    // may find nothing left.
    if (m_inbound.empty()) return;
    // Moved out and popped before any callback, which may run further tasks and so come back here
    // or change the queue.
    Inbound inbound = std::move(m_inbound.front());
    m_inbound.pop_front();
    if (inbound.message.get_msg_type() == wynrpc::MSG_TYPE_NOTIFICATION)
        DeliverNotification(inbound.messenger, inbound.message);
    else
        DeliverReply(inbound.message);
}

void CRpcManager::DeliverReply(wynrpc::Message& reply) {
    const std::uint32_t seqNo = reply.get_header().get_seq_no();
    const Pending* pending = FindPending(seqNo);
    // The request may have timed out while its reply was queued or held.
    if (!pending) return;
    // Anything but a plain response counts as a fault. It is recorded before Settle, which gives
    // up the record that the entry is built from.
    if (reply.get_msg_type() != wynrpc::MSG_TYPE_RESPONSE) RecordFault(*pending, reply);
    Settle(seqNo, reply);
}

// The snapshot is of the registrations made before the delivery began: ids go up, so those below the next
// one. Each is looked up again after a call, which may have registered or deregistered.
void CRpcManager::DeliverNotification(const Messenger* messenger, wynrpc::Message& notification) {
    const std::int32_t madeBefore = m_nextRegistrationId;
    // The lowest possible id finds the messenger's first registration.
    auto entry = m_registrations.lower_bound({messenger, std::numeric_limits<std::int32_t>::min()});
    while (entry != m_registrations.end() && entry->first.first == messenger && entry->first.second < madeBefore) {
        if (entry->second.name != notification.get_request_name()) {
            ++entry;
            continue;
        }
        // The key is copied too, since the callback may erase the entry that the iterator stands
        // on.
        const RegistrationKey key = entry->first;
        // Copies: the callback may deregister itself.
        const Callees callees = entry->second.callees;
        callees.Call(notification, entry->second.context);
        // Works whether or not the key still exists. With ids 4, 5 and 7 and madeBefore at 8, a
        // callback of 4 that removes 5 and adds 8 leads on to 7, and then 8 ends the loop.
        entry = m_registrations.upper_bound(key);
    }
}

// At most one time-out task waits at a time. Cancelling it loses nothing, as each request keeps
// its turn in its record, where ArmEarliestTimeOut finds it.
void CRpcManager::ArmTimeOut(std::uint32_t seqNo, const framework::CTaskManager::Turn& turn) {
    framework::CTaskManager& tasks = framework::CTaskManager::Instance();
    if (m_timeOutTask) tasks.Cancel(m_timeOutTask);
    m_timeOutTask = tasks.Schedule(turn, [this] { OnTimeOutTask(); });
    m_timeOutSeqNo = seqNo;
    m_timeOutTurn = turn;
}

void CRpcManager::ArmEarliestTimeOut() {
    const Pending* earliest = nullptr;
    std::uint32_t earliestSeqNo = 0;
    for (std::uint32_t offset = 0; offset < m_recordBySeqNo.size(); ++offset) {
        const std::uint32_t record = m_recordBySeqNo[offset];
        // Synchronous requests, and those still inside Send, have no turn and are passed over.
        if (record == NO_RECORD || !m_records[record].timeOut) continue;
        if (!earliest || *m_records[record].timeOut < *earliest->timeOut) {
            earliest = &m_records[record];
            earliestSeqNo = m_firstSeqNo + offset;
        }
        // Turns rise with the numbers: a burst of time-outs re-arms in constant time each.
        if (!m_turnsOutOfOrder) break;
    }
    if (earliest) ArmTimeOut(earliestSeqNo, *earliest->timeOut);
}

// After a record went: the task waits on while a request is unanswered (at a turn early enough), and one
// is armed when none waits, as after its own run.
void CRpcManager::KeepTimeOutTask() {
    if (!m_timeOutTask) {
        ArmEarliestTimeOut();
    } else if (!HasOutstanding()) {
        // The id is zeroed along with the cancelling, since 0 stands for no waiting task.
        framework::CTaskManager::Instance().Cancel(std::exchange(m_timeOutTask, 0));
    }
    // With no task waiting, no record has a turn left, so the order can be relied on again.
    if (!m_timeOutTask) m_turnsOutOfOrder = false;
}

// The request waited for may have been answered since; when it is still unanswered its record goes, and the
// next task is armed, before its callees run.
void CRpcManager::OnTimeOutTask() {
    // This task is spent. Zeroing its id first lets the ErasePending inside Settle arm the next
    // one.
    m_timeOutTask = 0;
    // A reply does not move the task. If it waits for request 1 and that is answered while 2 is
    // not, it still runs at the turn of 1, finds no record and arms itself for 2.
    if (FindPending(m_timeOutSeqNo))
        TimeOut(m_timeOutSeqNo);
    else
        ArmEarliestTimeOut();
}

void CRpcManager::TimeOut(std::uint32_t seqNo) {
    const Pending* pending = FindPending(seqNo);
    if (!pending) return;
    wynrpc::Message fault =
        MakeFault(seqNo, pending->requestName, FAULT_CODE_NO_REPLY,
                  "No reply to " + pending->requestName + " within " + std::to_string(m_replyTimeoutMs) + " ms");
    Log(framework::LOG_ERROR, fault.get_fault_string() + " on " + MessengerNameOf(*pending));
    // Logged and recorded before Settle, since both read the record that it erases.
    RecordFault(*pending, fault);
    Settle(seqNo, fault);
}

// The record is done with before any callback runs: a callback may send, and so reuse it. Its callees are
// taken, not copied: the record goes.
void CRpcManager::Settle(std::uint32_t seqNo, wynrpc::Message& answer) {
    // The number must have a record; DeliverReply and TimeOut check this before they call.
    Pending& pending = *FindPending(seqNo);
    const Callees callees = std::move(pending.callees);
    void* const context = pending.context;
    ErasePending(seqNo);
    callees.Call(answer, context);
}

void CRpcManager::RecordFault(const Pending& pending, const wynrpc::Message& fault) {
    // A list exists only while a Wait is running; outside of one, a fault reaches just the
    // delegate of its request.
    if (!m_faults) return;
    m_faults->push_back({fault.get_header().get_seq_no(), MessengerNameOf(pending), fault.get_fault_code(),
                         fault.get_fault_string(), pending.requestName});
}

std::string CRpcManager::MessengerNameOf(const Pending& pending) {
    return pending.messenger ? pending.messenger->GetMessengerName() : pending.forgottenMessengerName;
}

// Removes the messenger's registrations, queued messages and held replies, so that none is used
// after it is gone. Its unanswered requests stay and still time out, so their delegates get an
// answer; they keep the name for the log and the errors.
void CRpcManager::ForgetMessenger(const Messenger& messenger, const std::string& name) {
    std::erase_if(m_registrations, [&messenger](const auto& entry) { return entry.first.first == &messenger; });
    const auto fromMessenger = [&messenger](const Inbound& inbound) { return inbound.messenger == &messenger; };
    std::erase_if(m_inbound, fromMessenger);
    std::erase_if(m_held, fromMessenger);
    for (const std::uint32_t record : m_recordBySeqNo) {
        if (record == NO_RECORD || m_records[record].messenger != &messenger) continue;
        m_records[record].messenger = nullptr;
        m_records[record].forgottenMessengerName = name;
    }
}

// ---- the unanswered requests

CRpcManager::Pending& CRpcManager::AddPending(std::uint32_t seqNo) {
    if (m_recordBySeqNo.empty()) m_firstSeqNo = seqNo;
    // Numbers of requests that never went out stay empty.
    while (static_cast<std::uint32_t>(seqNo - m_firstSeqNo) > m_recordBySeqNo.size()) m_recordBySeqNo.push_back(NO_RECORD);
    if (m_freeRecords.empty()) {
        m_freeRecords.push_back(static_cast<std::uint32_t>(m_records.size()));
        m_records.emplace_back();
    }
    const std::uint32_t record = m_freeRecords.back();
    m_freeRecords.pop_back();
    m_recordBySeqNo.push_back(record);
    return m_records[record];
}

const CRpcManager::Pending* CRpcManager::FindPending(std::uint32_t seqNo) const {
    // Unsigned on purpose: a number below the first one wraps to a huge offset and fails the size
    // check, as 9 does with a first number of 10. The same arithmetic holds when the numbers
    // themselves wrap past their maximum.
    const std::uint32_t offset = seqNo - m_firstSeqNo;
    if (offset >= m_recordBySeqNo.size() || m_recordBySeqNo[offset] == NO_RECORD) return nullptr;
    return &m_records[m_recordBySeqNo[offset]];
}

CRpcManager::Pending* CRpcManager::FindPending(std::uint32_t seqNo) {
    return const_cast<Pending*>(std::as_const(*this).FindPending(seqNo));
}

void CRpcManager::ErasePending(std::uint32_t seqNo) {
    const std::uint32_t offset = seqNo - m_firstSeqNo;
    if (offset >= m_recordBySeqNo.size() || m_recordBySeqNo[offset] == NO_RECORD) return;
    m_freeRecords.push_back(std::exchange(m_recordBySeqNo[offset], NO_RECORD));
    // Frees what the callbacks hold now, not when the record is next used.
    m_records[m_freeRecords.back()].callees = Callees();
    // Keeps the first entry an unanswered request. One answered in the middle stays as an empty
    // entry until those before it are gone.
    while (!m_recordBySeqNo.empty() && m_recordBySeqNo.front() == NO_RECORD) {
        m_recordBySeqNo.pop_front();
        ++m_firstSeqNo;
    }
    KeepTimeOutTask();
}

template <typename Test>
std::size_t CRpcManager::CountPending(Test test) const {
    std::size_t count = 0;
    for (const std::uint32_t record : m_recordBySeqNo)
        if (record != NO_RECORD && test(m_records[record])) ++count;
    return count;
}

// ---- settings and counters

void CRpcManager::SetReplyTimeout(std::uint64_t milliseconds) {
    if (milliseconds == 0) throw framework::CZelRunTimeError("The RPC reply time-out must be above 0 ms");
    // Applies to requests sent from now on; those already waiting keep the turn they were given.
    m_replyTimeoutMs = milliseconds;
}

// Synchronous requests do not count. A Wait called by a task that runs inside SendSyncMessage
// would otherwise wait for a request that only its suspended caller can finish.
bool CRpcManager::HasOutstanding() const {
    // The oldest unanswered request is nearly always asynchronous: a wait on many stays linear.
    for (const std::uint32_t record : m_recordBySeqNo)
        if (record != NO_RECORD && !m_records[record].sync) return true;
    return false;
}

std::size_t CRpcManager::GetOutstandingCount() const {
    return CountPending([](const Pending& pending) { return !pending.sync; });
}

// Counts requests sent with a non-null context, not distinct contexts.
std::size_t CRpcManager::GetOutstandingContextCount() const {
    return CountPending([](const Pending& pending) { return !pending.sync && pending.context; });
}

}  // namespace zel::core
