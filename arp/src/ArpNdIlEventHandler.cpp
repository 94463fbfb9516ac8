/*
 * Sends learning requests to ports and routes the asynchronous answers and state notifications
 * back to callbacks. A request that expects an answer takes a pending id and a pooled context;
 * HandleResponse gets the context back, calls the callback only while the id is still pending,
 * then frees both. A notifier is a longer-lived record whose state callback is reached only after
 * CommitNotifier. m_ports holds one host registration per port, shared by its notifiers; the host
 * is given a pointer into that entry, so the registration must be withdrawn before the entry is
 * erased.
 */
#include "ArpNdIlEventHandler.h"

#include "ILearningDb.h"
#include "LearningNiUtils.h"
#include "LearningStateNames.h"
#include "LogCall.h"
#include "il/SharedMessageBodies.h"

#include <core/CPort.h>
#include <framework/CHandleRegistry.h>
#include <framework/CTaskManager.h>
#include <framework/LogLevel.h>
#include <framework/ScriptableCast.h>
#include <wynrpc/Rv_exception.h>

#include <algorithm>
#include <utility>

namespace zel::arp {
namespace {

using framework::LOG_DEBUG;
using framework::LOG_ERROR;
using framework::LOG_INFO;
using framework::LOG_WARN;
using HandleVec = CArpNdIlEventHandler::HandleVec;

constexpr LoggerName kDevLog{"content.learning.IlEventHandler"};
constexpr LoggerName kUserLog{"user.arpnd.IlEventHandler"};
constexpr LogTo<kDevLog> Dev;
// Only ResetPorts writes to this log here; the other messages go to Dev.
constexpr LogTo<kUserLog> User;

// The most items of a state notification whose lists are kept for the next one.
constexpr std::size_t kKeptStateItems = 4096;

// Ports are known by handle and looked up at each use, because a port can disappear between a
// request and its answer. The result can be null, and callers have to test it.
core::CPort* FindPort(std::uint32_t port) {
    return framework::ScriptableCast<core::CPort>(framework::CHandleRegistry::Instance().Find(port));
}

// A null message gives code 0 and an empty text, so "Received fault for Start ARP/ND: Code : "
// becomes "Received fault for Start ARP/ND: Code : 0 Msg : ".
std::string FaultText(const char* head, const wynrpc::Message* message) {
    std::ostringstream text;
    text << head << (message ? message->get_fault_code() : 0) << " Msg : "
         << (message ? message->get_fault_string() : std::string());
    return text.str();
}

// Each entry is read as far as its three lists reach; uneven is set when they differ.
CArpNdIlEventHandler::LearningResultVec ConvertResults(const LearningResultList& entries, bool& uneven) {
    CArpNdIlEventHandler::LearningResultVec results;
    results.reserve(entries.size());
    for (const learning_1_bll::LearningResult_t& entry : entries) {
        // With 3 sources, 3 targets and 2 MACs, count is 2: the third pair is dropped and uneven
        // is set. The flag is never cleared here, so one variable can gather the outcome of
        // several calls.
        const std::size_t count = std::min({entry.sourceAddressList.size(), entry.targetAddressList.size(),
                                            entry.learnedMacList.size()});
        if (std::max({entry.sourceAddressList.size(), entry.targetAddressList.size(), entry.learnedMacList.size()}) !=
            count)
            uneven = true;
        LearningResult& result = results.emplace_back();
        result.sourceAddresses.assign(entry.sourceAddressList.begin(), entry.sourceAddressList.begin() + count);
        result.targetAddresses.assign(entry.targetAddressList.begin(), entry.targetAddressList.begin() + count);
        for (std::size_t i = 0; i < count; ++i)
            result.learnedMacs.push_back(CLearningNiUtils::IlToBllMac(entry.learnedMacList[i]));
    }
    return results;
}

// Cuts three index-parallel lists to the length that all of them reach; false when they differed.
template <typename A, typename B, typename C>
bool CutToCommonLength(A& a, B& b, C& c) {
    // The smallest size is taken, so the resizes below only shrink and never invent elements:
    // sizes 5, 5 and 3 all become 3.
    const std::size_t count = std::min({a.size(), b.size(), c.size()});
    if (a.size() == count && b.size() == count && c.size() == count) return true;
    a.resize(count);
    b.resize(count);
    c.resize(count);
    return false;
}

}  // namespace

CArpNdIlEventHandler& CArpNdIlEventHandler::Instance() {
    // The response delegates are bound to this object's address, which a static keeps fixed while
    // answers are outstanding.
    static CArpNdIlEventHandler handler;
    return handler;
}

// Each delegate is bound once and its address goes along with each send of its kind. m_onStatus
// serves three requests: delete interfaces, update interfaces and stop.
CArpNdIlEventHandler::CArpNdIlEventHandler()
    : m_onConfigInterfaces(core::CRpcManager::ResponseHandler(this, &CArpNdIlEventHandler::OnArpNdConigInterfacesResponse)),
      m_onStart(core::CRpcManager::ResponseHandler(this, &CArpNdIlEventHandler::OnArpNdStartResponse)),
      m_onRequestStateNotification(
          core::CRpcManager::ResponseHandler(this, &CArpNdIlEventHandler::OnRequestStateNotification)),
      m_onStatus(core::CRpcManager::ResponseHandler(this, &CArpNdIlEventHandler::OnStatusMsgResponse)),
      m_onGetMac(core::CRpcManager::ResponseHandler(this, &CArpNdIlEventHandler::OnGetMacResponse)),
      m_onStateNotification(core::CRpcManager::ResponseHandler(this, &CArpNdIlEventHandler::OnArpNdStateNotification)) {}

// Discards the bookkeeping only: nothing is sent, withdrawn or called back.
CArpNdIlEventHandler::~CArpNdIlEventHandler() = default;

// ---- identifiers and notifiers

std::uint32_t CArpNdIlEventHandler::AllocateNotifier(std::uint32_t port, std::uint32_t pendingRequestId) {
    // The new record holds only the port and the request it waits for. Its callbacks and its
    // committed mark come later, from CommitNotifier. A pendingRequestId of 0 means that no answer
    // is awaited.
    const std::uint32_t notifier = m_notifierIds.Next(m_notifiers);
    // Ids are handed out in turn: a new one nearly always goes last, where the hint places it without a search.
    m_notifiers.emplace_hint(m_notifiers.end(), notifier,
                             NotifierRecord{.port = port, .pendingRequestId = pendingRequestId});
    return notifier;
}

std::uint32_t CArpNdIlEventHandler::AllocateRequestId() {
    // The id counts as pending from here until ReleaseRequestId. HandleResponse drops an answer
    // whose id is no longer pending, so the id must be entered before the request is sent.
    const std::uint32_t requestId = m_requestIds.Next(m_pendingRequests);
    m_pendingRequests.Insert(requestId);
    return requestId;
}

// Doubles as cancellation: once the id is gone, a late answer is logged and dropped without
// calling the requester's callback. The request itself is not withdrawn from the IL.
void CArpNdIlEventHandler::ReleaseRequestId(std::uint32_t requestId) { m_pendingRequests.Erase(requestId); }

void CArpNdIlEventHandler::CommitNotifier(std::uint32_t notifier, StateCallback* onState,
                                          HandleListCallback* onDeleteInterfaces,
                                          HandleListCallback* onDeleteStreamBlocks, AbortCallback* onAbort) {
    Dev(LOG_DEBUG, "Commit Notifier: ", notifier);
    // The notifier may have been deleted between its allocation and this call; then the callbacks
    // are not stored and only a warning tells of it. Otherwise the callbacks are kept as plain
    // pointers that are never freed here, so they must stay valid until the notifier is removed.
    // Each may be null, which its caller tests. A second commit overwrites the first.
    const auto found = m_notifiers.find(notifier);
    if (found == m_notifiers.end()) {
        Dev(LOG_WARN, "Attempt to commit already deleted notifier");
        return;
    }
    NotifierRecord& record = found->second;
    record.committed = true;
    record.onState = onState;
    record.onDeleteInterfaces = onDeleteInterfaces;
    record.onDeleteStreamBlocks = onDeleteStreamBlocks;
    record.onAbort = onAbort;
}

// Local bookkeeping only: the record goes and its pending request is cancelled, but the IL is not
// told, no abort callback runs, and the id stays in its port's list. DeleteNotifier is the full
// version.
void CArpNdIlEventHandler::RemoveNotifier(std::uint32_t notifier) {
    const auto found = m_notifiers.find(notifier);
    if (found != m_notifiers.end()) EraseNotifier(found);
}

void CArpNdIlEventHandler::EraseNotifier(NotifierMap::iterator found) {
    // The request id is read before the erase ends the record's life. Releasing it makes a start
    // answer that arrives later find nothing pending, so that no callback runs for a notifier
    // already gone.
    if (found->second.pendingRequestId != 0) ReleaseRequestId(found->second.pendingRequestId);
    m_notifiers.erase(found);
}

// Passing 0 clears the note once the answer is in. An unknown notifier is ignored, as it may have
// been removed while the request was on its way.
void CArpNdIlEventHandler::SetPendingRequest(std::uint32_t notifier, std::uint32_t requestId) {
    if (const auto found = m_notifiers.find(notifier); found != m_notifiers.end())
        found->second.pendingRequestId = requestId;
}

// Undoes a notifier in full: it tells the IL, takes the id out of the port's list, which withdraws
// the port's registration when it was the last, and erases the record. An unknown id does nothing,
// so a second call has no effect.
void CArpNdIlEventHandler::DeleteNotifier(std::uint32_t notifier) {
    const auto found = m_notifiers.find(notifier);
    if (found == m_notifiers.end()) return;
    // Copied out because the steps below need the port, and the last of them erases the record.
    const std::uint32_t port = found->second.port;
    // The IL gets a delete request only for a committed notifier; an uncommitted one is dropped on
    // this side alone.
    if (found->second.committed) DeleteStateNotifier(port, notifier);
    UnRegisterStateNotifier(port, notifier);
    RemoveNotifier(notifier);
}

void CArpNdIlEventHandler::ResetNotifier(std::uint32_t notifier) {
    const auto found = m_notifiers.find(notifier);
    if (found == m_notifiers.end()) return;
    // The owner is told while the record still exists. The callback may delete the notifier
    // itself, so the iterator must not be used after it; DeleteNotifier searches again by id and
    // does nothing if the record is gone.
    if (AbortCallback* onAbort = found->second.onAbort) (*onAbort)();
    DeleteNotifier(notifier);
}

// Null stands for two cases, an unknown notifier and one without a state callback;
// IsNotifierCommitted helps to tell them apart.
CArpNdIlEventHandler::StateCallback* CArpNdIlEventHandler::GetStateCallback(std::uint32_t notifier) const {
    const auto found = m_notifiers.find(notifier);
    return found == m_notifiers.end() ? nullptr : found->second.onState;
}

bool CArpNdIlEventHandler::IsNotifierCommitted(std::uint32_t notifier) const {
    const auto found = m_notifiers.find(notifier);
    return found != m_notifiers.end() && found->second.committed;
}

CArpNdIlEventHandler::HandleVec CArpNdIlEventHandler::GetPortNotifiers(std::uint32_t port) const {
    const auto found = m_ports.find(port);
    // Returned as a copy, so a caller can delete notifiers while walking through it, although
    // DeleteNotifier changes the port's own list.
    return found == m_ports.end() ? HandleVec{} : found->second.notifiers;
}

bool CArpNdIlEventHandler::IsPortNotifier(std::uint32_t port, std::uint32_t notifier) const {
    const auto found = m_ports.find(port);
    return found != m_ports.end() && std::find(found->second.notifiers.begin(), found->second.notifiers.end(),
                                               notifier) != found->second.notifiers.end();
}

// Shared by the interface and stream block deletions: the member pointer chooses which callback of
// the record is called. A missing notifier is logged, while a record whose callback is null is
// passed over silently.
void CArpNdIlEventHandler::CallDeleteCallback(std::uint32_t notifier, HandleListCallback* NotifierRecord::*member,
                                              const char* missingText, const HandleVec& handles) {
    const auto found = m_notifiers.find(notifier);
    if (found == m_notifiers.end()) {
        Dev(LOG_WARN, missingText);
        return;
    }
    if (HandleListCallback* callback = found->second.*member) (*callback)(handles);
}

void CArpNdIlEventHandler::DeleteNotifierInterfaces(std::uint32_t notifier, const HandleVec& handles) {
    CallDeleteCallback(notifier, &NotifierRecord::onDeleteInterfaces, "Attempt to delete interfaces on missing notifier",
                       handles);
}

void CArpNdIlEventHandler::DeleteNotifierInterfaces(std::uint32_t notifier, std::uint32_t handle) {
    DeleteNotifierInterfaces(notifier, HandleVec{handle});
}

void CArpNdIlEventHandler::DeleteNotifierStreamBlocks(std::uint32_t notifier, const HandleVec& handles) {
    CallDeleteCallback(notifier, &NotifierRecord::onDeleteStreamBlocks,
                       "Attempt to delete stream block on missing notifier", handles);
}

void CArpNdIlEventHandler::DeleteNotifierStreamBlocks(std::uint32_t notifier, std::uint32_t handle) {
    DeleteNotifierStreamBlocks(notifier, HandleVec{handle});
}

// ---- the per-port state notification registration

void CArpNdIlEventHandler::RegisterStateNotifier(std::uint32_t port, std::uint32_t notifier) {
    Dev(LOG_DEBUG, "Register State Notifier");
    // A port is registered with the host only once. Further notifiers just join its list, and a
    // notifier already in it is not added again, so a single removal always takes it out.
    if (const auto found = m_ports.find(port); found != m_ports.end()) {
        HandleVec& notifiers = found->second.notifiers;
        if (std::find(notifiers.begin(), notifiers.end(), notifier) != notifiers.end())
            Dev(LOG_WARN, "Notifier already exists in port list. Failed to add");
        else
            notifiers.push_back(notifier);
        Dev(LOG_DEBUG, "Register State Notifier: Done");
        return;
    }
    core::CPort* found = FindPort(port);
    if (!found) {
        Dev(LOG_WARN, "Bad port handle given to register state notification handler");
        return;
    }
    // The entry is made before the call to the host, because the host is given the address of the
    // context inside it and writes the registration id there. Entries of m_ports must therefore
    // stay where they are while registered. If the host refuses, the entry is erased again, and
    // the next notifier for this port tries anew.
    const auto registration = m_ports.emplace(port, PortRegistration{{port, 0}, {notifier}}).first;
    RegistrationContext& context = registration->second.context;
    if (core::CRpcManager::Instance().RegisterForNotification(*found, "learning_1.StateNotification",
                                                              m_onStateNotification, &context,
                                                              &context.registrationId) != 0) {
        m_ports.erase(registration);
        Dev(LOG_WARN, "Could not register for learning_1.StateNotification for port ", port);
        return;
    }
    Dev(LOG_DEBUG, "Registered for learning_1.StateNotification for port ", port);
    Dev(LOG_DEBUG, "Register State Notifier: Done");
}

// Never erases the entry itself. A false result means the host may still hold the context's
// address, and it is up to the caller whether the entry can go.
bool CArpNdIlEventHandler::WithdrawRegistration(std::uint32_t port, PortRegistration& registration) {
    core::CPort* found = FindPort(port);
    if (!found) {
        Dev(LOG_WARN, "Bad Port handle passed to UnRegister state notifier. ");
        return false;
    }
    try {
        core::CRpcManager::Instance().DeregisterForNotification(*found, registration.context.registrationId);
    } catch (const wynrpc::Rv_exception&) {
        Dev(LOG_WARN, "Got RPC exception while trying to unregister state notification");
        return false;
    }
    return true;
}

void CArpNdIlEventHandler::UnRegisterStateNotifier(std::uint32_t port, std::uint32_t notifier) {
    Dev(LOG_DEBUG, "UnRegister State Notifier");
    const auto found = m_ports.find(port);
    if (found != m_ports.end()) {
        std::erase(found->second.notifiers, notifier);
        // Notifier 0 stands for the whole port and withdraws whatever its list holds. Otherwise
        // the registration lasts as long as its list: with {4, 9}, removing 4 leaves {9} and the
        // registration, and removing 9 then withdraws it.
        if (notifier == 0 || found->second.notifiers.empty()) {
            // When the withdrawal fails, the entry stays with its context, even if its list is now
            // empty. A later RegisterStateNotifier for the port then finds it and joins the
            // existing registration.
            if (!WithdrawRegistration(port, found->second)) return;
            m_ports.erase(found);
            Dev(LOG_DEBUG, "Successfully un-registered for notification");
        }
    }
    Dev(LOG_DEBUG, "UnRegister State Notifier: Done");
}

void CArpNdIlEventHandler::ResetPorts(std::uint32_t port, bool quiet) {
    Dev(LOG_DEBUG, "Reset ", port);
    User(LOG_DEBUG, "Reset ", port);
    // The handles are gathered first, since the loop below erases entries from m_ports and would
    // upset an iteration over it. Port 0 selects all registered ports; a port that is not
    // registered selects none.
    HandleVec ports;
    for (const auto& [registered, registration] : m_ports)
        if (port == 0 || registered == port) ports.push_back(registered);
    for (std::uint32_t each : ports) {
        const auto found = m_ports.find(each);
        // An abort callback run for an earlier port can have removed this one meanwhile.
        if (found == m_ports.end()) continue;
        // Taken as a copy, because ResetNotifier reaches UnRegisterStateNotifier, which erases
        // from this list and may erase the whole entry.
        const HandleVec notifiers = found->second.notifiers;
        for (std::uint32_t notifier : notifiers) {
            // Quiet drops the records without calling their owners or telling the IL; otherwise
            // each owner's abort callback runs and committed notifiers are deleted on the IL too.
            if (quiet)
                RemoveNotifier(notifier);
            else
                ResetNotifier(notifier);
        }
        // The registration goes before its context, so that no later notification carries a freed one;
        // when it cannot be withdrawn it is kept, context and all. A port that is gone took its
        // registrations with its messenger.
        const auto remaining = m_ports.find(each);
        // After a reset that is not quiet, the last notifier's deletion has usually withdrawn the
        // registration and erased the entry already.
        if (remaining == m_ports.end()) continue;
        if (!FindPort(each) || WithdrawRegistration(each, remaining->second)) m_ports.erase(remaining);
    }
    Dev(LOG_DEBUG, "Reset operations on ", ports.size(), " ports completed.");
    User(LOG_DEBUG, "Reset operations on ", ports.size(), " ports completed.");
}

// ---- sending

bool CArpNdIlEventHandler::Send(core::Messenger& messenger, wynrpc::Message& message, const Delegate* delegate,
                                void* context) {
    // Handed over, the request keeps its name: the manager frees only its values, once it has encoded them
    // before it returns. So every request refers to its sender's lists, not to copies of them, or owns a
    // list moved in.
    const std::string& name = message.get_request_name();
    // A result of 0 means that the manager accepted the message, not that the port has answered.
    // The delegate and context may both be null, as DeleteStateNotifier passes them, when no
    // answer is to be handled.
    if (core::CRpcManager::Instance().SendAsyncMessage(messenger, std::move(message), delegate, context, 0) == 0)
        return true;
    Dev(LOG_WARN, "Could not send ", name, " message ", '\n');
    return false;
}

template <typename Callback>
std::uint32_t CArpNdIlEventHandler::SendRequest(core::Messenger& messenger, wynrpc::Message& message,
                                                const Delegate& delegate, Callback* callback) {
    // The id is both the mark of the pending request and the value given to the requester, who
    // gets it again in the callback. If the send fails it is released at once, so that a result of
    // 0 leaves nothing pending.
    const std::uint32_t requestId = AllocateRequestId();
    if (SendWith(messenger, message, delegate, RequestContext<Callback>{requestId, callback})) return requestId;
    ReleaseRequestId(requestId);
    return 0;
}

template <typename Context>
bool CArpNdIlEventHandler::SendWith(core::Messenger& messenger, wynrpc::Message& message, const Delegate& delegate,
                                    const Context& context) {
    // The context belongs to the outstanding request until HandleResponse puts it back in the
    // pool. After a failed send no answer will bring it back, so it is returned here.
    Context* held = PoolOf<Context>().Take(context);
    if (Send(messenger, message, &delegate, held)) return true;
    PoolOf<Context>().Give(held);
    return false;
}

template <typename Context>
Context* CArpNdIlEventHandler::ContextPool<Context>::Take(const Context& context) {
    // m_made owns the contexts and m_spare lists those free for reuse. Before a new one is made,
    // the spare list gets room for all of them at once: reservations go 1, 3, 7 as the contexts
    // made reach 0, 1 and 3, so taking a context back never needs a larger list. The address
    // returned travels with the request, so m_made must not move its elements when it grows.
    if (m_spare.empty()) {
        // Grown by doubling, as the contexts in flight are many at once when every port sends.
        if (m_spare.capacity() <= m_made.size()) m_spare.reserve(2 * m_made.size() + 1);
        return &m_made.emplace_back(context);
    }
    // The context returned last is reused first, and the assignment replaces all that its previous
    // request left in it.
    Context* taken = m_spare.back();
    m_spare.pop_back();
    *taken = context;
    return taken;
}

// The rule for this sender and the next four: a result of 0 means that nothing was sent and the
// callback will not be called. Otherwise the result is the request id that the callback receives,
// and passing it to ReleaseRequestId beforehand cancels the callback. The callback may be null.
std::uint32_t CArpNdIlEventHandler::ConfigInterfaces(std::uint32_t port, StackVec stacks,
                                                     ConfigInterfacesCallback* callback) {
    if (stacks.empty()) return 0;
    core::CPort* found = FindPort(port);
    if (!found) {
        Dev(LOG_INFO, "Bad port handle ( ", port, " ) passed to ConfigInterfaces");
        return 0;
    }
    wynrpc::Message message;
    // The request views the interfaces' handles and builds each stack as it is encoded.
    BuildLearningConfigInterfacesRequest(message, std::move(stacks));
    return SendRequest(*found, message, m_onConfigInterfaces, callback);
}

std::uint32_t CArpNdIlEventHandler::DeleteInterfaces(std::uint32_t port, const HandleVec& ilHandles,
                                                     StatusCallback* callback) {
    if (ilHandles.empty()) return 0;
    core::CPort* found = FindPort(port);
    if (!found) {
        Dev(LOG_INFO, "Bad port handle ( ", port, " ) passed to DeleteInterfaces");
        return 0;
    }
    wynrpc::Message message;
    BuildLearningDeleteInterfacesRequest(message, ilHandles, false);
    return SendRequest(*found, message, m_onStatus, callback);
}

std::uint32_t CArpNdIlEventHandler::UpdateInterfaces(std::uint32_t port, const HandleVec& ilHandles, StackVec stacks,
                                                     StatusCallback* callback) {
    // Handles and stacks must be equal in number: 3 handles with 2 stacks send nothing and return
    // 0, without a log line.
    if (stacks.empty() || ilHandles.size() != stacks.size()) return 0;
    core::CPort* found = FindPort(port);
    if (!found) {
        Dev(LOG_INFO, "Bad port handle ( ", port, " ) passed to UpdateInterfaces");
        return 0;
    }
    wynrpc::Message message;
    // The request views the IL handles and builds each stack as it is encoded.
    BuildLearningUpdateInterfacesRequest(message, ilHandles, std::move(stacks));
    return SendRequest(*found, message, m_onStatus, callback);
}

std::uint32_t CArpNdIlEventHandler::StopArpNd(std::uint32_t port, const HandleVec& ilHandles,
                                              const HandleVec& streamIndexes, StatusCallback* callback) {
    // Either list may be empty, for a request on interfaces or stream blocks alone; only when both
    // are empty is there nothing to send.
    if (ilHandles.empty() && streamIndexes.empty()) return 0;
    core::CPort* found = FindPort(port);
    if (!found) {
        Dev(LOG_WARN, "StopArpNd: Bad port handle");
        return 0;
    }
    wynrpc::Message message;
    // The builder takes the stream indexes before the IL handles, the reverse of this method's
    // parameters. Both are HandleVec, so swapped arguments would compile without complaint.
    BuildStopLearningRequest(message, streamIndexes, ilHandles, false);
    return SendRequest(*found, message, m_onStatus, callback);
}

std::uint32_t CArpNdIlEventHandler::UpdateArpCache(std::uint32_t port, const HandleVec& ilHandles,
                                                   const HandleVec& streamIndexes, LearningResultCallback* callback) {
    if (ilHandles.empty() && streamIndexes.empty()) return 0;
    core::CPort* found = FindPort(port);
    if (!found) {
        Dev(LOG_INFO, "Bad port handle ( ", port, " ) passed to UpdateArpCache");
        return 0;
    }
    wynrpc::Message message;
    // Here too the stream indexes come first, unlike in the parameter list. The answer goes to
    // OnGetMacResponse, which passes the learned addresses on.
    BuildGetLearningResultRequest(message, streamIndexes, ilHandles, false);
    return SendRequest(*found, message, m_onGetMac, callback);
}

std::uint32_t CArpNdIlEventHandler::StartArpNd(std::uint32_t port,
                                               std::vector<learning_1_bll::IfListEntry_t> interfaces,
                                               const HandleVec& interfaceHandles, const HandleVec& streamIndexes,
                                               NotifierStartCallback* callback) {
    if (interfaces.empty() && streamIndexes.empty()) return 0;
    // Each interface entry needs a handle for the database registration below, so unequal counts
    // are refused before an id is taken.
    if (interfaceHandles.size() != interfaces.size()) {
        Dev(LOG_WARN, "Number of interface in Start request is not the same as number of items in ifLearningParams");
        return 0;
    }
    core::CPort* found = FindPort(port);
    if (!found) {
        Dev(LOG_WARN, "Bad port handle ( ", port, " ) given to StartArpNd");
        return 0;
    }
    // In this order: the request's id is taken before the notifier's. The record notes the request from the
    // start: removing it releases the id, on every way out.
    const std::uint32_t requestId = AllocateRequestId();
    // The number of stream blocks travels in the context, because OnArpNdStartResponse needs it to
    // fill up an answer that names too few sizes.
    const NotifierRequestContext context{requestId, AllocateNotifier(port, requestId), callback, streamIndexes.size()};
    ILearningDb& db = ILearningDb::Current();
    if (!db.HasPort(port)) {
        Dev(LOG_WARN, "Port not present in Learning DB");
        // Releases the request id as well, since the record has noted it; no separate
        // ReleaseRequestId is needed on this path or on the failed send below.
        RemoveNotifier(context.notifier);
        return 0;
    }
    // Done before the send, so that the database knows the notifier by the time an answer can
    // arrive.
    db.RegisterStateNotification(port, context.notifier, streamIndexes, interfaceHandles);
    wynrpc::Message message;
    // The message owns the list: it goes as soon as the request is encoded.
    BuildStartLearningRequest(message, streamIndexes, std::move(interfaces), false, context.notifier,
                              NOTIFICATION_INTERVAL_MSEC, false);
    if (!SendWith(*found, message, m_onStart, context)) {
        // A failed send is undone in reverse: first the database registration, then the record
        // with its request id.
        db.UnRegisterStateNotification(port, context.notifier);
        RemoveNotifier(context.notifier);
        return 0;
    }
    // The caller gets the notifier, not the request id. State notifications for it are dropped
    // until the caller commits it, and it stays allocated until it is deleted, removed or reset.
    return context.notifier;
}

std::uint32_t CArpNdIlEventHandler::RequestStateNotification(std::uint32_t port, const HandleVec& ilHandles,
                                                             const HandleVec& streamIndexes, std::uint32_t notifier,
                                                             NotifierStartCallback* callback) {
    core::CPort* found = FindPort(port);
    if (!found) {
        Dev(LOG_WARN, "Bad port handle ( ", port, " ) given to RequestStateNotification");
        return 0;
    }
    const std::uint32_t requestId = AllocateRequestId();
    // A notifier of 0 asks for a new one; any other value continues with the caller's. The stream
    // count is 0, as the answer to this request carries no sizes to fill up.
    const NotifierRequestContext context{requestId, notifier != 0 ? notifier : AllocateNotifier(port), callback, 0};
    // The port's handler is registered ahead of the request, so that the first notification the
    // request brings already has somewhere to go.
    RegisterStateNotifier(port, context.notifier);
    wynrpc::Message message;
    BuildRequestStateNotificationRequest(message, streamIndexes, ilHandles, context.notifier,
                                         NOTIFICATION_INTERVAL_MSEC, false);
    if (!SendWith(*found, message, m_onRequestStateNotification, context)) {
        // Unlike in StartArpNd, the record has not noted the request yet, so deleting the notifier
        // would not release this id. The notifier is deleted also when the caller passed it in.
        ReleaseRequestId(context.requestId);
        DeleteNotifier(context.notifier);
        return 0;
    }
    // From here on, removing the notifier cancels the request too.
    SetPendingRequest(context.notifier, context.requestId);
    return context.notifier;
}

// Sent without a delegate or context: no answer is handled, and a failed send is only logged. For
// a port that no longer exists nothing is sent.
void CArpNdIlEventHandler::DeleteStateNotifier(std::uint32_t port, std::uint32_t notifier) {
    core::CPort* found = FindPort(port);
    if (!found) return;
    wynrpc::Message message;
    BuildDeleteStateNotifierRequest(message, notifier);
    Send(*found, message, nullptr, nullptr);
}

// ---- response routing

template <typename Context, typename OnAnswer, typename OnFault>
void CArpNdIlEventHandler::HandleResponse(const ResponseTexts& texts, wynrpc::Message* message, void* userContext,
                                          OnAnswer onAnswer, OnFault onFault) {
    Dev(LOG_DEBUG, texts.name);
    if (!userContext) {
        Dev(LOG_WARN, "Got NULL user context -- possible memory leak");
        return;
    }
    // This is the context that SendWith took from the pool. The cast is unchecked, so the Context
    // type named by a response handler must be the one its sender used.
    Context* const context = static_cast<Context*>(userContext);
    // Released and back in its pool on every way out, a throwing callback's too; the id is looked up again
    // at the end, since the callback may have released it itself.
    const struct Release {
        CArpNdIlEventHandler& handler;
        Context* context;
        std::uint32_t requestId;
        ~Release() {
            handler.ReleaseRequestId(requestId);
            handler.PoolOf<Context>().Give(context);
        }
    } release{*this, context, context->requestId};
    // A request cancelled in the meantime reaches neither function, though its context still goes
    // back to the pool. Of the others, only a message of the response type counts as an answer; a
    // null message or one of another type is handled as a fault.
    if (!IsRequestPending(context->requestId)) {
        Dev(LOG_INFO, texts.noPending);
    } else if (message && message->get_msg_type() == wynrpc::MSG_TYPE_RESPONSE) {
        onAnswer(*message, *context);
    } else {
        Dev(LOG_WARN, FaultText(texts.faultHead, message));
        onFault(*context);
    }
}

void CArpNdIlEventHandler::OnArpNdConigInterfacesResponse(std::uint16_t, wynrpc::Message* message, void* userContext) {
    using Context = RequestContext<ConfigInterfacesCallback>;
    static constexpr ResponseTexts texts{
        "OnArpNdConigInterfacesResponse", "Received config interfaces response with no pending callback. Dropping.",
        "Received fault for ConfigInterface: Code : "};
    HandleResponse<Context>(
        texts, message, userContext,
        [](const wynrpc::Message& answer, Context& context) {
            // The callback has no separate status: an empty handle list is how it learns of a
            // failure, whether the answer was a fault or could not be read.
            HandleVec ilHandles;
            try {
                ReadIlHandleList(answer, ilHandles);
            } catch (const wynrpc::Rv_exception& error) {
                // An answer that cannot be read configured nothing the requester can use.
                Dev(LOG_ERROR, "Error parsing ConfigInterfaces response from IL: ", error.what());
                // The read may have filled part of the list before it threw, and a partial list
                // would look like success.
                ilHandles.clear();
            }
            if (context.callback) (*context.callback)(context.requestId, ilHandles);
        },
        [](Context& context) {
            if (context.callback) (*context.callback)(context.requestId, HandleVec{});
        });
}

void CArpNdIlEventHandler::OnArpNdStartResponse(std::uint16_t, wynrpc::Message* message, void* userContext) {
    static constexpr ResponseTexts texts{"OnArpNdStartResponse",
                                         "Received start arp interfaces response with no pending callback. Dropping.",
                                         "Received fault for Start ARP/ND: Code : "};
    // The record's note of the request is cleared before the callback, which may remove the
    // notifier; HandleResponse releases the id itself afterwards. On a fault the notifier is not
    // deleted here, unlike in OnRequestStateNotification, so the callback's owner has to do it.
    const auto notify = [this](NotifierRequestContext& context, bool ok, const HandleVec& sizes) {
        SetPendingRequest(context.notifier, 0);
        if (context.callback) (*context.callback)(context.notifier, ok, sizes, HandleVec{});
    };
    HandleResponse<NotifierRequestContext>(
        texts, message, userContext,
        [&](const wynrpc::Message& answer, NotifierRequestContext& context) {
            HandleVec sizes;
            try {
                ReadStreamBlockSizes(answer, sizes);
            } catch (const wynrpc::Rv_exception&) {
                Dev(LOG_ERROR, "Error parsing response from IL.");
                Dev(LOG_ERROR, "This error is likely due to library build in-compatibility. Please check your build/installation");
                // A start whose answer cannot be read is reported as failed, with whatever sizes
                // were read before the error.
                notify(context, false, sizes);
                return;
            }
            Dev(LOG_DEBUG, "Processing response for msg type: ", answer.get_request_name());
            // A stream block the answer gives no size for counts as size 0.
            if (sizes.size() < context.streamCount) sizes.resize(context.streamCount, 0);
            // With 3 stream blocks started, an answer of {128, 64} is passed on as {128, 64, 0}. A
            // longer answer is not cut.
            notify(context, true, sizes);
        },
        [&](NotifierRequestContext& context) { notify(context, false, HandleVec{}); });
}

// Handles the answer to the request for notifications; the notifications themselves arrive in
// OnArpNdStateNotification.
void CArpNdIlEventHandler::OnRequestStateNotification(std::uint16_t, wynrpc::Message* message, void* userContext) {
    static constexpr ResponseTexts texts{
        "OnRequestStateNotification", "Received request state notification response with no pending callback. Dropping.",
        "Received fault for Request State Notification: Code : "};
    HandleResponse<NotifierRequestContext>(
        texts, message, userContext,
        [this](const wynrpc::Message& answer, NotifierRequestContext& context) {
            Dev(LOG_DEBUG, "Processing response for msg type: ", answer.get_request_name());
            SetPendingRequest(context.notifier, 0);
            if (context.callback) (*context.callback)(context.notifier, true, HandleVec{}, HandleVec{});
        },
        [this](NotifierRequestContext& context) {
            SetPendingRequest(context.notifier, 0);
            if (context.callback) (*context.callback)(context.notifier, false, HandleVec{}, HandleVec{});
            // Runs after the callback, so that the requester hears of the failure while its
            // notifier still exists. If the callback has deleted the notifier already, this does
            // nothing.
            DeleteNotifier(context.notifier);
        });
}

void CArpNdIlEventHandler::OnStatusMsgResponse(std::uint16_t, wynrpc::Message* message, void* userContext) {
    using Context = RequestContext<StatusCallback>;
    static constexpr ResponseTexts texts{
        "OnStatusMsgResponse",
        "Received delete/update interfaces or stop learning response with no pending callback. Dropping.",
        "Received fault for DeleteInterfaces/UpdateInterfaces/StopLearning: Code : "};
    HandleResponse<Context>(
        texts, message, userContext,
        [](const wynrpc::Message& answer, Context& context) {
            // The answer's contents are not read: for all three requests, a message of the
            // response type is itself the success.
            Dev(LOG_DEBUG, "Processing response for msg type: ", answer.get_request_name());
            if (context.callback) (*context.callback)(context.requestId, true);
        },
        [](Context& context) {
            if (context.callback) (*context.callback)(context.requestId, false);
        });
}

void CArpNdIlEventHandler::ReadGetMacAnswer(const wynrpc::Message& answer, RequestContext<LearningResultCallback>& context) {
    Dev(LOG_DEBUG, "Processing response for msg type: ", answer.get_request_name());
    HandleList streamIndexes, ilHandles;
    LearningStateList streamStates, ifStates;
    LearningResultList streamEntries, ifEntries;
    try {
        // The guard spans the read alone, which works on the message and local lists. It ends with
        // the try block, also when the read throws, so the callbacks below run after it is gone.
        const framework::CTaskManager::CCtmReverseLock unlocked(nullptr);
        ReadLearningResultResponse(answer, streamIndexes, streamStates, streamEntries, ilHandles, ifStates, ifEntries);
    } catch (const wynrpc::Rv_exception&) {
        Dev(LOG_ERROR, "Incompatible library detected due to parse error in GetLearningResult");
        // The indexes and handles read before the error go along with the failure, but without any
        // results.
        if (context.callback)
            (*context.callback)(context.requestId, false, streamIndexes, LearningResultVec{}, ilHandles,
                                LearningResultVec{});
        return;
    }
    // Without a callback the conversion below would be wasted, so it is skipped.
    if (!context.callback) return;
    bool uneven = !CutToCommonLength(streamIndexes, streamStates, streamEntries);
    // The cut stands left of the || so that it always runs; with uneven first, an uneven stream
    // part would leave the interface lists at their differing lengths.
    uneven = !CutToCommonLength(ilHandles, ifStates, ifEntries) || uneven;
    // The states read above take part only in the length check; the callback is given addresses
    // and MACs.
    const LearningResultVec streamResults = ConvertResults(streamEntries, uneven);
    const LearningResultVec ifResults = ConvertResults(ifEntries, uneven);
    if (uneven) Dev(LOG_WARN, "GetLearningResult answer holds lists of unequal length: read as far as all reach");
    (*context.callback)(context.requestId, true, streamIndexes, streamResults, ilHandles, ifResults);
}

void CArpNdIlEventHandler::OnGetMacResponse(std::uint16_t, wynrpc::Message* message, void* userContext) {
    using Context = RequestContext<LearningResultCallback>;
    static constexpr ResponseTexts texts{"OnGetMacResponse",
                                         "Received get learning result response with no pending callback. Dropping.",
                                         "Received fault for GetLearningResult: Code : "};
    HandleResponse<Context>(
        texts, message, userContext,
        [this](const wynrpc::Message& answer, Context& context) { ReadGetMacAnswer(answer, context); },
        [](Context& context) {
            if (context.callback)
                (*context.callback)(context.requestId, false, HandleVec{}, LearningResultVec{}, HandleVec{},
                                    LearningResultVec{});
        });
}

void CArpNdIlEventHandler::OnArpNdStateNotification(std::uint16_t, wynrpc::Message* message, void* userContext) {
    Dev(LOG_DEBUG, "OnArpNdStateNotification");
    // This context is the RegistrationContext inside the port's entry in m_ports, not a pooled
    // one. It serves each notification of the registration and must not be given back here.
    if (!userContext) {
        Dev(LOG_WARN, "OnArpNdStateNotification: NULL user context received -- possible memory leak");
        return;
    }
    // Plain parts, without a stream: the line comes with every notification.
    if (message) Dev(LOG_WARN, "State Notification msg type = ", std::to_string(message->get_msg_type()));
    if (!message || message->get_msg_type() != wynrpc::MSG_TYPE_NOTIFICATION) {
        Dev(LOG_WARN, "OnArpNdStateNotification: Fault received.");
        return;
    }
    // The port is taken from the registration, not from the message, so ForwardStateNotification
    // can check the notifier named in the message against the port it really came from.
    const std::uint32_t port = static_cast<const RegistrationContext*>(userContext)->port;
    // Notifications may still be on their way after a port has left the database or been deleted;
    // both are tested before the contents are read.
    if (!ILearningDb::Current().HasPort(port)) {
        Dev(LOG_WARN, "Received notification from port which is no longer present in Learning DB");
        return;
    }
    if (!FindPort(port)) {
        Dev(LOG_WARN, "Port point un-expectedly NULL here.");
        return;
    }
    ForwardStateNotification(port, *message);
}

std::size_t CArpNdIlEventHandler::StateLists::LargestCapacity() const {
    // Capacity is compared, not size, because a vector keeps its memory when its elements are
    // removed.
    return std::max({streamIndexes.capacity(), streamStates.capacity(), streamMacs.capacity(), ilHandles.capacity(),
                     ifStates.capacity(), ifMacs.capacity()});
}

void CArpNdIlEventHandler::ForwardStateNotification(std::uint32_t port, const wynrpc::Message& notification) {
    // A callback can lead to another notification being handled before it returns. The shared
    // lists are still in use then, so the inner call works on lists of its own. It returns before
    // the guard below is made, and so cannot clear the flag of the outer call.
    if (m_stateListsBusy) {
        StateLists own;
        ForwardStateNotification(port, notification, own);
        return;
    }
    // Free again on every way out, a throwing callback's too.
    const struct Release {
        CArpNdIlEventHandler& handler;
        ~Release() {
            handler.m_stateListsBusy = false;
            // One very large notification does not hold its memory for good: lists grown for 5000
            // items are replaced by empty ones, while a capacity of up to 4096 is kept and saves
            // the next notification the allocation.
            if (handler.m_stateLists.LargestCapacity() > kKeptStateItems) handler.m_stateLists = StateLists{};
        }
    } release{*this};
    m_stateListsBusy = true;
    ForwardStateNotification(port, notification, m_stateLists);
}

void CArpNdIlEventHandler::StateLists::Read(const wynrpc::Message& notification, std::uint32_t& notifier) {
    ReadStateNotification(notification, notifier, streamIndexes, streamStates, streamMacs, ilHandles, ifStates, ifMacs);
}

bool CArpNdIlEventHandler::ReadStateLists(const wynrpc::Message& notification, std::uint32_t& notifier,
                                          StateLists& lists) {
    try {
        // The message is first read as it stands, so a notification with known states only costs
        // no search and no copy.
        lists.Read(notification, notifier);
        return true;
    } catch (const wynrpc::Rv_exception&) {
        // Read again below, as it is or with its unknown state names replaced, to say why.
    }
    wynrpc::Message known;
    std::vector<std::string> unknown;
    // The result says which message to read next: the changed copy, or the original when nothing
    // was replaced. The names gathered serve the warnings only.
    const bool replaced = CLearningStateNames::ReplaceUnknownStates(notification, known, unknown);
    for (const std::string& name : unknown)
        Dev(LOG_WARN, "Unknown learning state \"", name, "\" in state notification, taken as FAILURE");
    try {
        lists.Read(replaced ? known : notification, notifier);
        return true;
    } catch (const wynrpc::Rv_exception& error) {
        Dev(LOG_WARN, "improper contents in state notification message. ", error.what());
        // A message that fails the second read too is dropped whole; the caller forwards none of
        // what the lists may hold by then.
        return false;
    }
}

void CArpNdIlEventHandler::ForwardStateNotification(std::uint32_t port, const wynrpc::Message& notification,
                                                    StateLists& lists) {
    // These names bind by position, so they must follow the order in which StateLists declares its
    // members; most neighbours differ in type, but a swap of the two state lists would compile.
    auto& [streamIndexes, streamStates, streamMacs, ilHandles, ifStates, ifMacs] = lists;
    std::uint32_t notifier = 0;
    if (!ReadStateLists(notification, notifier, lists)) return;
    // Lists of unequal length are forwarded only as far as every list of their kind reaches.
    const bool streamsEqual = CutToCommonLength(streamIndexes, streamStates, streamMacs);
    // Streams and interfaces are cut apart from each other: stream lists of 4, 4 and 3 become 3
    // each, while interface lists of 2 stay whole. Both results are stored before they are
    // combined, so the second cut is never skipped.
    const bool interfacesEqual = CutToCommonLength(ilHandles, ifStates, ifMacs);
    if (!streamsEqual || !interfacesEqual) Dev(LOG_WARN, "improper contents in state notification message.");
    // The notifier's id is part of the message, so it can be looked up only after the read. It may
    // have been removed while the notification was on its way.
    const auto found = m_notifiers.find(notifier);
    if (found == m_notifiers.end()) {
        Dev(LOG_WARN, "Received notification for notifier ", notifier, " that is no longer registered. Dropping");
        return;
    }
    const NotifierRecord& record = found->second;
    // A notifier hears only from its own port: another port's IL naming it speaks of other items.
    if (record.port != port) {
        Dev(LOG_WARN, "Received notification for notifier ", notifier, " of port ", record.port, " from port ", port,
            ". Dropping");
        return;
    }
    // Such a notification is dropped, not kept for later: CommitNotifier does not replay it.
    if (!record.committed) {
        Dev(LOG_INFO, "Received state notification from IL port ", record.port, " before notifier ( ", notifier, " ) was committed");
        return;
    }
    Dev(LOG_DEBUG, "Rx state notification from port ", record.port, " on notifier ", notifier);
    // The record must not be used after the call, since the callback may delete this notifier and
    // its record with it.
    if (StateCallback* onState = record.onState) {
        Dev(LOG_DEBUG, " Found Callback handler. Forwarding...");
        (*onState)(streamIndexes, streamStates, streamMacs, ilHandles, ifStates, ifMacs);
    }
}

}  // namespace zel::arp
