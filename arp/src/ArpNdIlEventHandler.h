// The one object through which the learning engine and the ARP/ND commands send their learning_1
// interface, learning and state-notifier requests to the ports' IL, and through which the answers and
// the state notifications come back to their requesters.
//
// It hands out request ids (pending until answered, refused or released) and notifier ids, keeps per
// notifier the callbacks its client committed, and per port the one learning_1.StateNotification
// registration that all notifiers of the port share. Callbacks are pointers to delegates the client
// owns: a client releases its request ids and removes its notifiers before it goes away. No lock: all of
// it runs on the thread that waits in the RPC manager or yields to the task manager, and callbacks may
// call back into the handler.
#pragma once

#include "IdCounter.h"
#include "LearningResult.h"
#include "il/Learning1Messages.h"

#include <core/CRpcManager.h>
#include <core/IfSetupTypes.h>
#include <fastdelegate/FastDelegate.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace zel::core {
class Messenger;
}

namespace zel::arp {

class CArpNdIlEventHandler {
public:
    using HandleVec = std::vector<std::uint32_t>;
    // The stacks of a ConfigInterfaces or UpdateInterfaces request, built from their interfaces as it is encoded.
    using StackVec = DeferredStackList;
    using LearningResultVec = std::vector<LearningResult>;

    // (request id, IL handles of the configured interfaces; empty on failure)
    using ConfigInterfacesCallback = fastdelegate::FastDelegate<void(std::uint32_t, const HandleVec&)>;
    // (request id, ok)
    using StatusCallback = fastdelegate::FastDelegate<void(std::uint32_t, bool)>;
    // (notifier id, ok, stream-block sizes, always empty)
    using NotifierStartCallback =
        fastdelegate::FastDelegate<void(std::uint32_t, bool, const HandleVec&, const HandleVec&)>;
    // (request id, ok, stream indexes, their results, IL interface handles, their results)
    using LearningResultCallback = fastdelegate::FastDelegate<void(std::uint32_t, bool, const HandleVec&,
                                                                   const LearningResultVec&, const HandleVec&,
                                                                   const LearningResultVec&)>;
    // The six lists of one state notification: stream indexes, their states and learned MACs, IL
    // interface handles, their states and learned MACs; index-parallel within each kind.
    using StateCallback =
        fastdelegate::FastDelegate<void(const HandleList&, const LearningStateList&, const MacAddressList&,
                                        const HandleList&, const LearningStateList&, const MacAddressList&)>;
    using HandleListCallback = fastdelegate::FastDelegate<void(const HandleVec&)>;
    using AbortCallback = fastdelegate::FastDelegate<void()>;

    static constexpr std::uint32_t NOTIFICATION_INTERVAL_MSEC = 1000;

    // The user context of every state notification of a port; lives as long as the registration.
    struct RegistrationContext {
        std::uint32_t port = 0;
        std::int32_t registrationId = 0;
    };

    static CArpNdIlEventHandler& Instance();

    // The singleton is the one the engine uses; tests make their own.
    CArpNdIlEventHandler();
    ~CArpNdIlEventHandler();
    CArpNdIlEventHandler(const CArpNdIlEventHandler&) = delete;
    CArpNdIlEventHandler& operator=(const CArpNdIlEventHandler&) = delete;

    // ---- identifiers and notifiers
    // pendingRequestId: the request whose answer the new record waits for, as SetPendingRequest sets it.
    std::uint32_t AllocateNotifier(std::uint32_t port, std::uint32_t pendingRequestId = 0);
    std::uint32_t AllocateRequestId();
    void ReleaseRequestId(std::uint32_t requestId);
    void CommitNotifier(std::uint32_t notifier, StateCallback* onState, HandleListCallback* onDeleteInterfaces,
                        HandleListCallback* onDeleteStreamBlocks, AbortCallback* onAbort);
    // Frees the record and forgets the answer still outstanding to the request that made it
    // (StartArpNd or RequestStateNotification), so that answer reaches no callback; nothing is sent.
    void RemoveNotifier(std::uint32_t notifier);
    // Tells the IL (when committed), leaves the port's registration, frees the record.
    void DeleteNotifier(std::uint32_t notifier);
    // The abort callback, then DeleteNotifier.
    void ResetNotifier(std::uint32_t notifier);
    StateCallback* GetStateCallback(std::uint32_t notifier) const;
    void DeleteNotifierInterfaces(std::uint32_t notifier, const HandleVec& handles);
    void DeleteNotifierInterfaces(std::uint32_t notifier, std::uint32_t handle);
    void DeleteNotifierStreamBlocks(std::uint32_t notifier, const HandleVec& handles);
    void DeleteNotifierStreamBlocks(std::uint32_t notifier, std::uint32_t handle);

    // ---- the per-port state notification registration
    void RegisterStateNotifier(std::uint32_t port, std::uint32_t notifier);
    // Notifier 0 withdraws the port's registration whatever notifiers remain.
    void UnRegisterStateNotifier(std::uint32_t port, std::uint32_t notifier);
    // Port 0: every registered port. quiet frees the port's notifiers without callbacks or requests.
    void ResetPorts(std::uint32_t port, bool quiet);

    // ---- senders: each returns its request id (StartArpNd and RequestStateNotification their notifier
    // id), 0 when nothing was sent
    std::uint32_t ConfigInterfaces(std::uint32_t port, StackVec stacks, ConfigInterfacesCallback* callback);
    std::uint32_t DeleteInterfaces(std::uint32_t port, const HandleVec& ilHandles, StatusCallback* callback);
    std::uint32_t UpdateInterfaces(std::uint32_t port, const HandleVec& ilHandles, StackVec stacks,
                                   StatusCallback* callback);
    std::uint32_t StartArpNd(std::uint32_t port, std::vector<learning_1_bll::IfListEntry_t> interfaces,
                             const HandleVec& interfaceHandles, const HandleVec& streamIndexes,
                             NotifierStartCallback* callback);
    std::uint32_t StopArpNd(std::uint32_t port, const HandleVec& ilHandles, const HandleVec& streamIndexes,
                            StatusCallback* callback);
    std::uint32_t UpdateArpCache(std::uint32_t port, const HandleVec& ilHandles, const HandleVec& streamIndexes,
                                 LearningResultCallback* callback);
    // Notifier 0 allocates a new one.
    std::uint32_t RequestStateNotification(std::uint32_t port, const HandleVec& ilHandles,
                                           const HandleVec& streamIndexes, std::uint32_t notifier,
                                           NotifierStartCallback* callback);
    void DeleteStateNotifier(std::uint32_t port, std::uint32_t notifier);

    // ---- what the RPC manager calls through the response delegates, with the request's user context
    // (the port's registration context for a state notification)
    void OnArpNdConigInterfacesResponse(std::uint16_t, wynrpc::Message* message, void* userContext);
    void OnArpNdStartResponse(std::uint16_t, wynrpc::Message* message, void* userContext);
    void OnRequestStateNotification(std::uint16_t, wynrpc::Message* message, void* userContext);
    void OnStatusMsgResponse(std::uint16_t, wynrpc::Message* message, void* userContext);
    void OnGetMacResponse(std::uint16_t, wynrpc::Message* message, void* userContext);
    void OnArpNdStateNotification(std::uint16_t, wynrpc::Message* message, void* userContext);

    // ---- what the bookkeeping holds
    bool IsRequestPending(std::uint32_t requestId) const { return m_pendingRequests.count(requestId) != 0; }
    bool HasNotifier(std::uint32_t notifier) const { return m_notifiers.count(notifier) != 0; }
    bool IsNotifierCommitted(std::uint32_t notifier) const;
    bool HasPortRegistration(std::uint32_t port) const { return m_ports.count(port) != 0; }
    // The notifiers that keep the port's registration, in registration order.
    HandleVec GetPortNotifiers(std::uint32_t port) const;
    bool IsPortNotifier(std::uint32_t port, std::uint32_t notifier) const;

private:
    struct NotifierRecord {
        std::uint32_t port = 0;
        bool committed = false;
        StateCallback* onState = nullptr;
        HandleListCallback* onDeleteInterfaces = nullptr;
        HandleListCallback* onDeleteStreamBlocks = nullptr;
        AbortCallback* onAbort = nullptr;
        // The StartArpNd or RequestStateNotification request whose answer is outstanding; 0 once answered.
        std::uint32_t pendingRequestId = 0;
    };
    // Held in the map's node, whose place does not move: the registration's context is its address.
    struct PortRegistration {
        RegistrationContext context;
        HandleVec notifiers;
    };
    template <typename Callback>
    struct RequestContext {
        std::uint32_t requestId = 0;
        Callback* callback = nullptr;
    };
    struct NotifierRequestContext {
        std::uint32_t requestId = 0;
        std::uint32_t notifier = 0;
        NotifierStartCallback* callback = nullptr;
        // The stream blocks asked for: an answer with fewer sizes counts each missing one as 0.
        std::size_t streamCount = 0;
    };
    using Delegate = core::CRpcManager::ResponseDelegate;

    // The contexts of requests in flight, of one type: each answered one is kept for the next request, so
    // that a request takes no block of the heap for its context once warm, and contexts are made in blocks
    // of many. The spare list has room for every context made, so that giving one back, from a destructor,
    // never allocates.
    template <typename Context>
    class ContextPool {
    public:
        Context* Take(const Context& context);
        void Give(Context* context) noexcept { m_spare.push_back(context); }

    private:
        // Every context made: a deque's elements keep their places as it grows.
        std::deque<Context> m_made;
        std::vector<Context*> m_spare;
    };
    template <typename Context>
    ContextPool<Context>& PoolOf() {
        return std::get<ContextPool<Context>>(m_contexts);
    }

    // The texts of one response handler.
    struct ResponseTexts {
        const char* name;
        const char* noPending;
        const char* faultHead;
    };
    template <typename Context, typename OnAnswer, typename OnFault>
    void HandleResponse(const ResponseTexts& texts, wynrpc::Message* message, void* userContext, OnAnswer onAnswer,
                        OnFault onFault);
    void ReadGetMacAnswer(const wynrpc::Message& message, RequestContext<LearningResultCallback>& context);
    // The six lists of one state notification, as ReadStateNotification gives them.
    struct StateLists {
        HandleList streamIndexes;
        LearningStateList streamStates;
        MacAddressList streamMacs;
        HandleList ilHandles;
        LearningStateList ifStates;
        MacAddressList ifMacs;
        // The most items any of the lists has room for: each is sized from its own count on the wire.
        std::size_t LargestCapacity() const;
        // Rv_exception when the notification cannot be read as it is.
        void Read(const wynrpc::Message& notification, std::uint32_t& notifier);
    };
    // A notification read as it came, nearly always with no state name the table lacks: only one the
    // reader refuses is checked for such names and read again with them taken as FAILURE, each named in
    // the log. False (logged) when even that cannot be read.
    static bool ReadStateLists(const wynrpc::Message& notification, std::uint32_t& notifier, StateLists& lists);
    // A notification that came in through port's registration, read into the kept lists when they are
    // free, else into lists of its own (one forwarded from a callback of another).
    void ForwardStateNotification(std::uint32_t port, const wynrpc::Message& notification);
    void ForwardStateNotification(std::uint32_t port, const wynrpc::Message& notification, StateLists& lists);

    // ---- sending
    template <typename Callback>
    std::uint32_t SendRequest(core::Messenger& messenger, wynrpc::Message& message, const Delegate& delegate,
                              Callback* callback);
    bool Send(core::Messenger& messenger, wynrpc::Message& message, const Delegate* delegate, void* context);
    // Sends with a copy of context from its pool as the request's; false (the copy back in the pool) when
    // not sent.
    template <typename Context>
    bool SendWith(core::Messenger& messenger, wynrpc::Message& message, const Delegate& delegate,
                  const Context& context);
    // Withdraws the port's registration; false (the registration kept) when that cannot be done.
    bool WithdrawRegistration(std::uint32_t port, PortRegistration& registration);
    void CallDeleteCallback(std::uint32_t notifier, HandleListCallback* NotifierRecord::*member,
                            const char* missingText, const HandleVec& handles);

    Delegate m_onConfigInterfaces;
    Delegate m_onStart;
    Delegate m_onRequestStateNotification;
    Delegate m_onStatus;
    Delegate m_onGetMac;
    Delegate m_onStateNotification;

    using NotifierMap = std::map<std::uint32_t, NotifierRecord>;
    void EraseNotifier(NotifierMap::iterator found);
    void SetPendingRequest(std::uint32_t notifier, std::uint32_t requestId);

    // The ids of the unanswered requests, ascending. Ids are handed out in turn, so a new one nearly always
    // goes at the end: a vector keeps them without a node each, and an id past the last is neither searched
    // for nor placed by a search. count is what CIdCounter asks.
    class RequestIds {
    public:
        std::size_t count(std::uint32_t id) const {
            return !IsPastLast(id) && std::binary_search(m_ids.begin(), m_ids.end(), id);
        }
        void Insert(std::uint32_t id) {
            if (IsPastLast(id))
                m_ids.push_back(id);
            else
                m_ids.insert(std::upper_bound(m_ids.begin(), m_ids.end(), id), id);
        }
        void Erase(std::uint32_t id) {
            const auto at = std::lower_bound(m_ids.begin(), m_ids.end(), id);
            if (at != m_ids.end() && *at == id) m_ids.erase(at);
        }

    private:
        bool IsPastLast(std::uint32_t id) const { return m_ids.empty() || id > m_ids.back(); }

        std::vector<std::uint32_t> m_ids;
    };

    std::tuple<ContextPool<RequestContext<ConfigInterfacesCallback>>, ContextPool<RequestContext<StatusCallback>>,
               ContextPool<RequestContext<LearningResultCallback>>, ContextPool<NotifierRequestContext>>
        m_contexts;
    NotifierMap m_notifiers;
    // Kept from one notification to the next, so that a port's notification is read without a heap block
    // once warm; lists grown past a few thousand items are freed after use.
    StateLists m_stateLists;
    bool m_stateListsBusy = false;
    RequestIds m_pendingRequests;
    std::map<std::uint32_t, PortRegistration> m_ports;
    CIdCounter m_notifierIds{1};
    CIdCounter m_requestIds{0};
};

}  // namespace zel::arp
