/*
 * Turns result subscriptions into ARP/ND counter objects on ports and keeps them filled from the
 * IL. Subscribing and unsubscribing only change m_subscriptions, m_handleCounts and
 * m_pendingUnsubscriptions; ProcessSubscription then links and announces the results and registers
 * the online ports. From there two delegates drive the code: the online delegate adds and drops
 * entries in m_portRegistrations, and the statistics delegate writes a notification's counters
 * into the port's results. m_portRegistrations is keyed by port handle, so processing the same
 * subscriptions again does not ask the IL for a second notifier.
 */
#include "LearningResultsHandlerImpl.h"

#include "LogCall.h"
#include "PortLookup.h"
#include "il/Learning1Messages.h"
#include "model/CArpNdResults.h"

#include <core/CSubscriptionInfoMap.h>
#include <framework/CProject.h>
#include <framework/CScriptableCreator.h>
#include <framework/LogLevel.h>
#include <framework/ResourceFormatter.h>
#include <wynrpc/Rv_exception.h>

#include <cstdint>

namespace zel::arp {
namespace {

using framework::CScriptable;
using framework::StcHandle;

constexpr std::uint32_t kStatsIntervalMsec = 1000;
constexpr std::uint64_t kErrorFormat = 0x09000002;
const std::string kStatsNotification = "learning_1.StatsNotification";
constexpr framework::RelationType kResultChild{0, framework::RESULT_CHILD};

// Every line of the handler goes through the "Error: {1}" format.
void Report(const LogAt& at, const char* text) {
    LogLine(NamedLogger<"content.learning.arp">(), at.level, at.file, at.line, [&](std::ostream& out) {
        framework::ResourceFormatter formatter(kErrorFormat);
        formatter << text;
        out << formatter;
    });
}

core::CRpcManager& Rpc() { return core::CRpcManager::Instance(); }

// The notification context carries the port's handle, never a pointer to it.
void* ContextOf(StcHandle port) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(port)); }
// Inverse of ContextOf. The round trip loses nothing as long as a StcHandle fits in a
// pointer-sized integer.
StcHandle PortOf(void* context) { return static_cast<StcHandle>(reinterpret_cast<std::uintptr_t>(context)); }

// Passes on the notification's values as they stand, without adding them to earlier ones: 5
// replies reported and then 8 are set as 5 and then 8, not 13.
void CopyCounters(CArpNdResults& results, const learning_1_bll::ArpStats_t& arp, const learning_1_bll::NdStats_t& nd) {
    results.SetTxArpReplyCount(arp.txArpReplies);
    results.SetTxArpRequestCount(arp.txArpRequests);
    results.SetRxArpReplyCount(arp.rxArpReplies);
    results.SetRxArpRequestCount(arp.rxArpRequests);
    results.SetRxGratuitousArpCount(arp.rxArpGratuitousRequests);
    results.SetTxNeighborSolicitationCount(nd.txNeighborSolicitations);
    results.SetTxNeighborAdvertisementCount(nd.txNeighborAdvertisements);
    results.SetRxNeighborSolicitationCount(nd.rxNeighborSolicitations);
    results.SetRxNeighborAdvertisementCount(nd.rxNeighborAdvertisements);
    results.SetRxIpV6HopLimitErrorCount(nd.rxIpV6HopLimitErrors);
    results.SetRxIpV6PayloadLengthErrorCount(nd.rxIpV6PayloadLengthErrors);
    results.SetRxIcmpV6ChecksumErrorCount(nd.rxIcmpV6ChecksumErrors);
    results.SetRxIcmpV6CodeErrorCount(nd.rxIcmpV6CodeErrors);
    results.SetRxIcmpV6LengthErrorCount(nd.rxIcmpV6LengthErrors);
    results.SetRxNdDestAddrErrorCount(nd.rxNDDestAddressErrors);
    results.SetRxNdTargetAddrErrorCount(nd.rxNDTargetAddressErrors);
    results.SetRxNdOptionErrorCount(nd.rxNDOptionErrors);
}

// The ports a subscribed handle stands for: a port itself, a project all its ports.
std::vector<core::CPort*> PortsNamedBy(StcHandle handle) {
    // A handle that finds nothing, finds an object marked deleted or names some other class gives
    // an empty list, so the caller's loop simply does nothing for it.
    CScriptable* object = framework::CHandleRegistry::Instance().Find(handle);
    if (!object || object->IsDeleted()) return {};
    if (auto* port = framework::ScriptableCast<core::CPort>(object)) return {port};
    std::vector<core::CPort*> ports;
    if (!object->IsTypeOf(framework::CProject::CLASS_ID)) return ports;
    framework::ScriptableVec children;
    // Only objects of the port class are asked for, which is what permits the static_cast below.
    object->GetObjects(children, core::CPort::CLASS_ID);
    for (CScriptable* child : children) ports.push_back(static_cast<core::CPort*>(child));
    return ports;
}

}  // namespace

// Both delegates are bound to this object's address, so it has to stay where it is and outlive the
// registrations made with them; a copy would carry delegates that still call the original.
CLearningResultsHandlerImpl::CLearningResultsHandlerImpl()
    : m_statsDelegate(
          fastdelegate::MakeDelegate(this, &CLearningResultsHandlerImpl::LearningCounterNotificationHandler)),
      m_onlineDelegate(fastdelegate::MakeDelegate(this, &CLearningResultsHandlerImpl::OnOnlineModified)) {}

core::ResultType CLearningResultsHandlerImpl::GetResultType() const {
    return {core::CPort::CLASS_ID, CArpNdResults::CLASS_ID};
}

framework::ClassId CLearningResultsHandlerImpl::GetResultClassId() const { return CArpNdResults::CLASS_ID; }

void CLearningResultsHandlerImpl::HandleSubscribe(const core::ResultSubscription& subscription, std::uint32_t handle) {
    m_subscriptions[handle] = subscription;
    // Handles are counted because several subscriptions may name the same one, and
    // RegisterSubscribedPorts walks these counts rather than the subscriptions.
    for (StcHandle h : subscription.handles) m_handleCounts[h] += 1;
}

void CLearningResultsHandlerImpl::HandleUnsubscribe(std::uint32_t handle) {
    const auto stored = m_subscriptions.find(handle);
    // The subscription is copied before it is erased, since ShowResults still needs it to withdraw
    // the results. An unknown handle queues an empty subscription, for which the loop below has no
    // handles to visit.
    m_pendingUnsubscriptions.push_back(stored == m_subscriptions.end() ? core::ResultSubscription{} : stored->second);
    if (stored != m_subscriptions.end()) m_subscriptions.erase(stored);
    for (StcHandle h : m_pendingUnsubscriptions.back().handles) {
        const auto count = m_handleCounts.find(h);
        if (count == m_handleCounts.end()) continue;
        // The key goes with its last user: with two subscriptions on one port the count falls from
        // 2 to 1 and the port stays covered, and the second unsubscription erases it.
        if (count->second <= 1) m_handleCounts.erase(count);
        else count->second -= 1;
    }
}

void CLearningResultsHandlerImpl::ProcessSubscription() {
    ShowResults();
    RegisterSubscribedPorts();
}

void CLearningResultsHandlerImpl::ShowResults() {
    // These vectors hold pointers into m_subscriptions and m_pendingUnsubscriptions, so neither
    // container may change while they are in use.
    core::ResultSubVec current, removed;
    for (const auto& [handle, subscription] : m_subscriptions) current.push_back(&subscription);
    for (const auto& subscription : m_pendingUnsubscriptions) removed.push_back(&subscription);
    core::CSubscriptionInfoMap added(m_locator, current);
    const core::CSubscriptionInfoMap withdrawn(m_locator, removed);
    for (const auto& [object, subscription] : added) {
        const framework::ClassId resultClass = subscription->resultType.resultClassId;
        // An object that already has a result child is left alone. Otherwise results it already
        // owns, such as those made by CreateResultHandler, are reused and only get the missing
        // link; new ones are created when there are none.
        if (object->GetObject(resultClass, kResultChild)) continue;
        CScriptable* result = object->GetObject(resultClass);
        if (!result) result = framework::CScriptableCreator::Create(resultClass, object, true, true, 0);
        object->AddObject(*result, kResultChild);
    }
    added -= withdrawn;
    added.NotifyResult();
    added.AddAsyncNotifyResultListeners();
    withdrawn.NotifyDeleteResult();
    withdrawn.RemoveAsyncNotifyResultListeners();
    // Cleared last, because withdrawn was built from pointers to these elements. Clearing also
    // keeps the next round from withdrawing the same results again.
    m_pendingUnsubscriptions.clear();
}

void CLearningResultsHandlerImpl::RegisterSubscribedPorts() {
    // A port can turn up twice, once by its own handle and once through its project;
    // RegisterNotification returns early the second time.
    for (const auto& [handle, count] : m_handleCounts) {
        for (core::CPort* port : PortsNamedBy(handle)) {
            if (!port->GetOnline()) continue;
            port->RegisterPropertyChangeDelegate(core::CPort::PROP_ONLINE, m_onlineDelegate);
            RegisterNotification(*port);
        }
    }
}

void CLearningResultsHandlerImpl::RegisterNotification(core::CPort& port) {
    const StcHandle handle = port.GetObjectHandle();
    if (m_portRegistrations.contains(handle)) return;
    // Makes sure the results exist from registration on, rather than from the first notification.
    CreateResultHandler(port);
    // Incremented before use, so ids start at 1 and a port that registers again gets a new one:
    // two ports take 1 and 2, and the first takes 3 after going offline and coming back.
    const std::uint32_t notifierId = ++m_notifierCounter;
    wynrpc::Message request;
    BuildRequestStatsNotificationRequest(request, notifierId, kStatsIntervalMsec);
    request.get_header().set_discard_eligible(true);
    std::int32_t registrationId = 0;
    const auto status = Rpc().RegisterForNotification(port, request, kStatsNotification, m_statsDelegate,
                                                      ContextOf(handle), &registrationId,
                                                      core::CRpcManager::NotificationRatePolicy::GetDefaultPolicy());
    if (status != 0) Report(framework::LOG_ERROR, "Could not send RequestArpCounters message");
    m_portRegistrations[handle] = {registrationId, notifierId};
}

void CLearningResultsHandlerImpl::UnRegisterForNotification(core::CPort& port) {
    const StcHandle handle = port.GetObjectHandle();
    const auto entry = m_portRegistrations.find(handle);
    if (entry == m_portRegistrations.end()) return;
    // Copied out, and erased by handle at the end, so that nothing here relies on the iterator
    // staying valid across the RPC calls.
    const PortStatsRegistration registration = entry->second;
    wynrpc::Message request, response;
    // Two ids are needed to undo a registration: the notifier id names the notifier in the message
    // to the port, the registration id names the delegate's entry in the RPC manager. The notifier
    // is deleted first, while the registration is still in place.
    BuildDeleteStatsNotifierRequest(request, registration.notifierId);
    Report(framework::LOG_DEBUG, "Sending Delete Stats Notifier");
    if (Rpc().SendSyncMessage(port, request, response, 0) < 0) {
        Report(framework::LOG_FATAL, "Delete Stats Notifier Command message error");
        return;
    }
    bool deregistered = false;
    try {
        deregistered = Rpc().DeregisterForNotification(port, registration.registrationId) == 0;
    } catch (const wynrpc::Rv_exception&) {
        // the RPC layer failed: the registration counts as not withdrawn, the entry goes all the same
    }
    if (!deregistered) Report(framework::LOG_ERROR, "Could not send RequestUnregisterArpCounters message");
    m_portRegistrations.erase(handle);
}

// The property id is ignored because the delegate is registered for PROP_ONLINE alone. The new
// state is read from the port itself.
void CLearningResultsHandlerImpl::OnOnlineModified(CScriptable* object, framework::PropId) {
    Report(framework::LOG_DEBUG, "Learning Results online property modifier handler");
    auto* port = framework::ScriptableCast<core::CPort>(object);
    if (!port) return;
    if (port->GetOnline()) RegisterNotification(*port);
    else UnRegisterForNotification(*port);
}

void CLearningResultsHandlerImpl::LearningCounterNotificationHandler(std::uint16_t, wynrpc::Message* message,
                                                                     void* context) {
    core::CPort* port = FindLivePort(PortOf(context));
    if (!port || !message) return;
    std::uint32_t notifierId = 0;
    // Zeroed first, so a field that ReadStatsNotification leaves untouched is passed on as 0 and
    // not as stack garbage.
    learning_1_bll::ArpStats_t arp{};
    learning_1_bll::NdStats_t nd{};
    ReadStatsNotification(*message, notifierId, arp, nd);
    CopyCounters(CreateResultHandler(*port), arp, nd);
}

// Returns the port's existing results or creates them under the port, so registration and
// notifications share one object. It does not add the result link; ShowResults does that.
CArpNdResults& CLearningResultsHandlerImpl::CreateResultHandler(core::CPort& port) {
    if (auto* results = framework::ScriptableCast<CArpNdResults>(port.GetObject(CArpNdResults::CLASS_ID)))
        return *results;
    return *framework::ScriptableCast<CArpNdResults>(
        framework::CScriptableCreator::Create(CArpNdResults::CLASS_ID, &port, true, true, 0));
}

}  // namespace zel::arp
