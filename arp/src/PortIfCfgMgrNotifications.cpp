// The learning record's port-wide state notifier, the distribution of its notifications to the data
// model and to the ARP/ND jobs, and the queries and notifier bookkeeping the learning database forwards.
#include "PortIfCfgMgr.h"

#include "LearningCommonUtils.h"
#include "LearningNiUtils.h"
#include "PortIfCfgMgrLog.h"

#include <core/CRpcManager.h>
#include <core/ErrorMsg.h>
#include <framework/CHandleRegistry.h>
#include <framework/LogLevel.h>
#include <framework/ScriptableCast.h>
#include <l2l3/CStreamBlock.h>

#include <algorithm>
#include <utility>

namespace zel::arp {
namespace {

using framework::LOG_DEBUG;
using framework::LOG_ERROR;
using framework::LOG_WARN;
using port_record_log::Both;
using port_record_log::Dev;

// Gateway resolve states written to interfaces.
constexpr std::uint8_t RESOLVED = 0;
// Written for both IDLE and FAILURE, as an interface's own state and as its gateway's.
constexpr std::uint8_t RESOLVE_FAILED = 2;
// Written to the interface while its MAC is learned or retried, and to the gateway while the
// gateway is being learned.
constexpr std::uint8_t IN_PROGRESS = 3;
// Written here as a gateway state only: a retried MAC is shown as IN_PROGRESS.
constexpr std::uint8_t RETRYING = 4;

// Gives the log calls an untyped address, so that nothing of the port itself is read to identify
// it.
const void* AsPointer(const core::CPort* port) { return port; }

// Appends and never clears, so the callers' lists keep what they already hold.
void AppendTo(std::vector<std::uint32_t>& to, const std::vector<std::uint32_t>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

// Room for n more, grown as push_back would grow it: a list appended to range by range is not copied
// at every range.
void MakeRoom(std::vector<std::uint32_t>& list, std::size_t n) {
    // Doubling keeps repeated small appends cheap: a full list of 100 asked for 1 more gets room
    // for max(101, 200) = 200, where a plain reserve could stop at 101 and copy again at the next
    // range.
    if (list.capacity() - list.size() < n) list.reserve(std::max(list.size() + n, 2 * list.capacity()));
}

// Copies the three lists that describe interfaces with an IL handle; entry i of each still belongs
// to the same interface as long as the targets were equally long before. The unconfigured
// interfaces and the IP layers are left out.
void AppendConfigured(const ILearningDb::InterfaceLists& lists, std::vector<std::uint32_t>& interfaces,
                      std::vector<std::uint32_t>& ilHandles, std::vector<std::uint32_t>& notifiers) {
    AppendTo(interfaces, lists.interfaces);
    AppendTo(ilHandles, lists.ilHandles);
    AppendTo(notifiers, lists.notifiers);
}

}  // namespace

// Each job's items of a notification, in the notification's order. Most notifications go to one job that
// follows every item of it: while every item so far has gone to that job alone, the items are counted,
// not copied, and that job is handed the notification's own lists. The first item that goes elsewhere,
// or not at all, makes the items counted the job's slice, and from then on every item is copied.
class CPortIfCfgMgr::Slices {
public:
    // The notification's lists, which outlive the distribution.
    Slices(const HandleList& streamIndexes, const LearningStateList& streamStates, const MacAddressList& streamMacs,
           const HandleList& ilHandles, const LearningStateList& interfaceStates, const MacAddressList& interfaceMacs)
        : m_streamIndexes(streamIndexes),
          m_streamStates(streamStates),
          m_streamMacs(streamMacs),
          m_ilHandles(ilHandles),
          m_interfaceStates(interfaceStates),
          m_interfaceMacs(interfaceMacs) {}

    // The notification's interface (stream block) at item goes to the notifier's job.
    void AddInterface(std::size_t item, std::uint32_t notifier) {
        // Asked before the slice is looked up: a refusal may just have copied the items counted so
        // far into m_byNotifier, and this item has to come after them.
        if (TakesWhole(item, m_wholeInterfaces, notifier)) return;
        StateNotificationRecord& slice = m_byNotifier[notifier];
        // The one job that follows a port's interfaces mostly follows every one left: a first slice is
        // sized for them; others grow as they fill, so that many jobs take no more than they hold.
        if (slice.ilHandles.empty() && m_byNotifier.size() == 1) {
            // No underflow: ApplyInterfaceStates passes only items below the length of the
            // shortest list. With lists of 10 and a first copied item of 3, room is made for 7.
            const std::size_t left = std::min({m_ilHandles.size(), m_interfaceStates.size(), m_interfaceMacs.size()}) - item;
            slice.ilHandles.reserve(left);
            slice.interfaceStates.reserve(left);
            slice.interfaceMacs.reserve(left);
        }
        slice.ilHandles.push_back(m_ilHandles[item]);
        slice.interfaceStates.push_back(m_interfaceStates[item]);
        slice.interfaceMacs.push_back(m_interfaceMacs[item]);
    }
    // Counts or copies as AddInterface does, but with its own counter, since stream blocks are
    // numbered from 0 again. The job being counted is shared by both kinds, so a stream block for
    // another job also ends the counting of interfaces.
    void AddStreamBlock(std::size_t item, std::uint32_t notifier) {
        if (TakesWhole(item, m_wholeStreamBlocks, notifier)) return;
        StateNotificationRecord& slice = m_byNotifier[notifier];
        slice.streamIndexes.push_back(m_streamIndexes[item]);
        slice.streamStates.push_back(m_streamStates[item]);
        slice.streamMacs.push_back(m_streamMacs[item]);
    }

    // visit(notifier, the six lists of its job) for each job, in the order of the notifiers.
    template <typename Visit>
    void ForEach(Visit visit) {
        // Nothing was copied and every entry of all six lists was counted, so the job can be given
        // the notification's own lists. With m_whole at 0 this means that all the lists are empty,
        // and no job is visited.
        if (!m_copied && HoldsWhole()) {
            if (m_whole != 0)
                visit(m_whole, m_streamIndexes, m_streamStates, m_streamMacs, m_ilHandles, m_interfaceStates,
                      m_interfaceMacs);
            return;
        }
        // Reached without copies when the last items went to no job or the lists differ in length:
        // the job then gets only the items counted, not the whole lists.
        CopyWhole();
        for (const auto& [notifier, slice] : m_byNotifier)
            visit(notifier, slice.streamIndexes, slice.streamStates, slice.streamMacs, slice.ilHandles,
                  slice.interfaceStates, slice.interfaceMacs);
    }

private:
    // Counts the item for the one job while the items so far all went to it, in order.
    bool TakesWhole(std::size_t item, std::size_t& counted, std::uint32_t notifier) {
        // There is no way back to counting: once slices exist, an item that was only counted would
        // be missing from its job's slice.
        if (m_copied) return false;
        // The counter is also the next item expected. If job 5 gets items 0 and 1 and job 7 then
        // gets item 1 too, the notifier differs, items 0 and 1 are copied for job 5, and item 1 is
        // added to a slice for job 7. If item 1 goes to no job, item 2 meets a counter of 1 and
        // ends the counting as well.
        if ((m_whole == 0 || m_whole == notifier) && item == counted) {
            m_whole = notifier;
            ++counted;
            return true;
        }
        CopyWhole();
        return false;
    }
    // Each list is compared by itself: if one is longer than its companions, its surplus entries
    // have no partner and must not reach the job, so the original lists cannot be handed on.
    bool HoldsWhole() const {
        return m_wholeInterfaces == m_ilHandles.size() && m_wholeInterfaces == m_interfaceStates.size() &&
               m_wholeInterfaces == m_interfaceMacs.size() && m_wholeStreamBlocks == m_streamIndexes.size() &&
               m_wholeStreamBlocks == m_streamStates.size() && m_wholeStreamBlocks == m_streamMacs.size();
    }
    void CopyWhole() {
        // Both TakesWhole and ForEach come here, so a second call must not overwrite slices that
        // have grown since the first.
        if (m_copied) return;
        m_copied = true;
        // Nothing was counted yet: an entry made for notifier 0 would be visited as if it were a
        // job.
        if (m_whole == 0) return;
        StateNotificationRecord& slice = m_byNotifier[m_whole];
        // The counted items are the first ones of their lists, without gaps, so copying a prefix
        // of that length restores exactly what the job was given.
        const auto interfaces = static_cast<std::ptrdiff_t>(m_wholeInterfaces);
        slice.ilHandles.assign(m_ilHandles.begin(), m_ilHandles.begin() + interfaces);
        slice.interfaceStates.assign(m_interfaceStates.begin(), m_interfaceStates.begin() + interfaces);
        slice.interfaceMacs.assign(m_interfaceMacs.begin(), m_interfaceMacs.begin() + interfaces);
        const auto streamBlocks = static_cast<std::ptrdiff_t>(m_wholeStreamBlocks);
        slice.streamIndexes.assign(m_streamIndexes.begin(), m_streamIndexes.begin() + streamBlocks);
        slice.streamStates.assign(m_streamStates.begin(), m_streamStates.begin() + streamBlocks);
        slice.streamMacs.assign(m_streamMacs.begin(), m_streamMacs.begin() + streamBlocks);
    }

    const HandleList& m_streamIndexes;
    const LearningStateList& m_streamStates;
    const MacAddressList& m_streamMacs;
    const HandleList& m_ilHandles;
    const LearningStateList& m_interfaceStates;
    const MacAddressList& m_interfaceMacs;
    // Stays empty while items are only counted; ForEach reads it only after CopyWhole.
    FlatHandleMap<StateNotificationRecord> m_byNotifier;
    // The job given every item so far (0 before the first), and how many of each kind it was given.
    std::uint32_t m_whole = 0;
    // Each counter is at once the length of the counted prefix and the index the next item must
    // have to extend it.
    std::size_t m_wholeInterfaces = 0;
    std::size_t m_wholeStreamBlocks = 0;
    // The items counted are in m_byNotifier.
    bool m_copied = false;
};

// ---- the port-wide notifier

void CPortIfCfgMgr::UpdateLearningNotifications() {
    // Replaces the port's registration with one that covers the record's present interfaces and
    // stream blocks. It runs in steps: wait for outstanding answers, withdraw the old
    // registration, request the new one. RequestStatusCallback completes it by committing the
    // notifier.
    const CallScope scope(*this);
    Dev(LOG_DEBUG, "Update Learning Notifications");
    // Delivers the answers to the interface requests just sent, so the IL handles below are committed.
    std::vector<core::ErrorMsg> errors;
    core::CRpcManager::Instance().Wait(errors);
    // Errors are logged but do not end the update: the registration goes on with the handles the
    // record has.
    if (!errors.empty()) Both(LOG_ERROR, "Encountered errors before registering state notifications");
    // Tested after the wait, because the answers it delivers may have changed the record.
    if (m_retired || !m_notificationsDirty) return;
    // Cleared ahead of the calls below, so that a change marked while they run is kept for the
    // next update.
    m_notificationsDirty = false;
    CArpNdIlEventHandler& handler = CArpNdIlEventHandler::Instance();
    if (m_portNotifierId != 0) {
        // The handler logs a failed withdrawal and keeps the registration; then nothing is requested.
        handler.UnRegisterStateNotifier(PortHandle(), 0);
        if (handler.HasPortRegistration(PortHandle())) return;
    }
    // Both lists are taken from the record only now, after the wait, so that IL handles committed
    // by it are included.
    HandleVec ilHandles;
    ilHandles.reserve(m_ifRecords.size());
    for (const auto& [interface, record] : m_ifRecords) ilHandles.push_back(record.ilHandle);
    // The keys of m_sbRecords are sent as the stream indexes; ApplyStreamBlockStates relies on
    // this when it looks up a notification's stream indexes in the same map.
    HandleVec streamIndexes;
    streamIndexes.reserve(m_sbRecords.size());
    for (const auto& [streamBlock, record] : m_sbRecords) streamIndexes.push_back(streamBlock);
    Dev(LOG_DEBUG, "m_reqCb = ", reinterpret_cast<std::uintptr_t>(&m_reqCb));
    // The id is kept at once, but the notifier counts for HasPortNotifier only when it has been
    // committed. An id of 0 means that the request was not made.
    m_portNotifierId = handler.RequestStateNotification(PortHandle(), ilHandles, streamIndexes, m_portNotifierId, &m_reqCb);
    if (m_portNotifierId == 0) {
        Both(LOG_ERROR, "Unable to Register State Notifications on port ", AsPointer(m_pPort));
        return;
    }
    Dev(LOG_DEBUG, "Update Learning Notifications: Done");
}

// Answers the request made by UpdateLearningNotifications. The arguments other than the outcome
// are ignored: the notifier concerned is the one in m_portNotifierId.
void CPortIfCfgMgr::RequestStatusCallback(std::uint32_t, bool ok, const HandleVec&, const HandleVec&) {
    const CallScope scope(*this);
    Dev(LOG_DEBUG, "RequestStatusCallback");
    if (ok && m_portNotifierId != 0) {
        Dev(LOG_DEBUG, "RequestStatusCallback: Request Notification on port ", AsPointer(m_pPort), " successful");
        Dev(LOG_DEBUG, "Commiting ntfr : ", m_portNotifierId);
        // The state callback is handed over only after the IL has accepted the request.
        CArpNdIlEventHandler::Instance().CommitNotifier(m_portNotifierId, &m_portStateCb, &m_noDeleteIfsCb,
                                                        &m_noDeleteSbsCb, &m_noAbortCb);
    } else {
        // With the id back at 0 the port counts as having no notifier, and the next update
        // requests one without trying to withdraw this one first.
        m_portNotifierId = 0;
    }
    Dev(LOG_DEBUG, "RequestStatusCallback: DONE");
}

// ---- distribution

void CPortIfCfgMgr::StateNotification(const HandleList& streamIndexes, const LearningStateList& streamStates,
                                      const MacAddressList& streamMacs, const HandleList& ilHandles,
                                      const LearningStateList& interfaceStates, const MacAddressList& interfaceMacs) {
    // Works in two passes: first the states are written to the data model while each item is
    // assigned to the jobs that follow it, then each job is called once with its own items. A job
    // therefore finds the data model already up to date when it is called.
    const CallScope scope(*this);
    Dev(LOG_DEBUG, "StateNotification: PortIfCfgMgr on ntfr ", m_portNotifierId, " on port ", AsPointer(m_pPort));
    // Numbers this distribution for as long as it runs, the calls to the jobs included, so that
    // WriteIfState can recognise a repeated write. The destructor puts the outer number back: if
    // distribution 4 is entered from within 3, the number is 3 again afterwards, and it returns to
    // 0 when the outermost one ends.
    const struct Distribution {
        std::uint32_t& current;
        const std::uint32_t outer;
        ~Distribution() { current = outer; }
    } distribution{m_distribution, std::exchange(m_distribution, NextDistribution())};
    Slices slices(streamIndexes, streamStates, streamMacs, ilHandles, interfaceStates, interfaceMacs);
    ApplyInterfaceStates(ilHandles, interfaceStates, interfaceMacs, slices);
    ApplyStreamBlockStates(streamIndexes, streamStates, streamMacs, slices);
    // The slices were grouped before any job is called: what the jobs change in the record does not
    // disturb the distribution.
    slices.ForEach([](std::uint32_t notifier, const auto&... lists) {
        // Looked up just before each call and not in advance, since a job called earlier may have
        // removed the callback of a later one; a job without a callback is passed over.
        CArpNdIlEventHandler::StateCallback* onState = CArpNdIlEventHandler::Instance().GetStateCallback(notifier);
        if (onState) (*onState)(lists...);
    });
    Dev(LOG_DEBUG, "StateNotification: PortIfCfgMgr: Done");
}

std::uint32_t CPortIfCfgMgr::NextDistribution() {
    // 0 is reserved for "no distribution is running", so a counter that wraps round to 0 steps on
    // to 1.
    if (++m_distributions == 0) ++m_distributions;
    return m_distributions;
}

// Writes each interface's new state and assigns the item to the interface's followers. Items are
// taken in ascending order, which Slices needs in order to count them instead of copying. The
// result is true in all cases.
bool CPortIfCfgMgr::ApplyInterfaceStates(const HandleList& ilHandles, const LearningStateList& states,
                                         const MacAddressList& macs, Slices& slices) {
    // Entries beyond the shortest list have no state or MAC to go with them.
    const std::size_t count = std::min({ilHandles.size(), states.size(), macs.size()});
    const common::CMacAddress& zero = CLearningNiUtils::m_zeroMac;
    for (std::size_t i = 0; i < count; ++i) {
        // An IL handle the record does not map is none of its interfaces: nothing to write or forward.
        const auto mapped = m_ilToIf.find(ilHandles[i]);
        if (mapped == m_ilToIf.end()) continue;
        // Copied out of the map, because the writes below may change the record and with it the
        // entry.
        const std::uint32_t interface = mapped->second;
        switch (states[i]) {
            // Not being resolved and having failed look the same in the data model: both the
            // interface and its gateway become RESOLVE_FAILED, and the zero MAC replaces any
            // earlier one.
            case learning_1_bll::IDLE:
            case learning_1_bll::FAILURE:
                UpdateIfAndGatewayState(interface, RESOLVE_FAILED, zero, RESOLVE_FAILED);
                break;
            // Only the interface's own state changes; the gateway's is left until the IL reports
            // on it.
            case learning_1_bll::LEARNING_MAC:
            case learning_1_bll::RETRYING_MAC:
                UpdateIfState(interface, IN_PROGRESS, zero);
                break;
            // The reverse case: only the gateway's state is written, and the interface keeps the
            // state and MAC it has.
            case learning_1_bll::LEARNING_GATEWAY:
                CLearningNiUtils::UpdateIfGatewayState(interface, IN_PROGRESS, zero);
                break;
            case learning_1_bll::RETRYING_GATEWAY:
                CLearningNiUtils::UpdateIfGatewayState(interface, RETRYING, zero);
                break;
            case learning_1_bll::SUCCESSFUL: {
                // The MAC arrives in the IL's form and is converted before it is written to the
                // data model. The jobs still receive the unconverted entry, since the slices take
                // it from the notification.
                const common::CMacAddress mac = CLearningNiUtils::IlToBllMac(macs[i]);
                Dev(LOG_DEBUG, "New MAC for interface is : ", mac);
                UpdateIfAndGatewayState(interface, RESOLVED, mac, RESOLVED);
                break;
            }
            // A state not listed writes nothing, but the item is still forwarded to the jobs
            // below.
            default:
                break;
        }
        // The index i is passed, not the values: Slices reads the handle, state and MAC at that
        // place of the notification's lists.
        GroupInterfaceStatesByNotifier(slices, interface, i);
    }
    return true;
}

// Sets the resolved flag and the ARP alarm of each stream block together, then assigns the item to
// its followers. Learning and retrying states leave flag and alarm as they are, so an alarm raised
// by a failure stays until a success clears it.
bool CPortIfCfgMgr::ApplyStreamBlockStates(const HandleList& streamIndexes, const LearningStateList& states,
                                           const MacAddressList& macs, Slices& slices) {
    // As for interfaces, the shortest list sets the limit: lists of 3, 3 and 2 entries give 2
    // items.
    const std::size_t count = std::min({streamIndexes.size(), states.size(), macs.size()});
    for (std::size_t i = 0; i < count; ++i) {
        // Only the record's own stream blocks: the IL of one port does not change another's.
        auto* streamBlock = m_sbRecords.count(streamIndexes[i]) == 0
                                ? nullptr
                                : framework::ScriptableCast<l2l3::CStreamBlock>(
                                      framework::CHandleRegistry::Instance().Find(streamIndexes[i]));
        if (streamBlock && states[i] == learning_1_bll::SUCCESSFUL) {
            streamBlock->SetIsArpResolved(true);
            streamBlock->ClearArpAlarm();
        } else if (streamBlock && (states[i] == learning_1_bll::IDLE || states[i] == learning_1_bll::FAILURE)) {
            streamBlock->SetIsArpResolved(false);
            streamBlock->RaiseArpAlarm();
        }
        // Done even when the object was not found in the registry: the jobs follow the record's
        // entry, not the object.
        GroupStreamBlockStatesByNotifier(slices, streamIndexes[i], i);
    }
    return true;
}

void CPortIfCfgMgr::GroupInterfaceStatesByNotifier(Slices& slices, std::uint32_t interface, std::size_t item) {
    // Found again: the data-model writes before it may have changed the record.
    const auto found = m_ifRecords.find(interface);
    if (found == m_ifRecords.end()) return;
    m_ifFollowers.ForEach(interface, found->second.firstFollower, [&](std::uint32_t notifier) {
        slices.AddInterface(item, notifier);
    });
}

// The stream index serves as the key of m_sbRecords, and the item is added once for each follower
// of that stream block.
void CPortIfCfgMgr::GroupStreamBlockStatesByNotifier(Slices& slices, std::uint32_t streamIndex, std::size_t item) {
    const auto found = m_sbRecords.find(streamIndex);
    if (found == m_sbRecords.end()) return;
    m_sbFollowers.ForEach(streamIndex, found->second.firstFollower,
                          [&](std::uint32_t notifier) { slices.AddStreamBlock(item, notifier); });
}

// True means that the record knows the interface, not that something was written: WriteIfState may
// have skipped a repeat.
bool CPortIfCfgMgr::UpdateIfState(std::uint32_t interface, std::uint8_t resolveState, const common::CMacAddress& mac) {
    const auto found = m_ifRecords.find(interface);
    if (found == m_ifRecords.end()) return false;
    WriteIfState(found->second, resolveState, mac);
    return true;
}

bool CPortIfCfgMgr::UpdateIfStateAndNotifier(std::uint32_t interface, std::uint8_t resolveState,
                                             const common::CMacAddress& mac, std::uint32_t notifier) {
    const auto found = m_ifRecords.find(interface);
    if (found == m_ifRecords.end()) return false;
    // Set before the write and whatever its outcome, so the new notifier is recorded even when
    // WriteIfState skips the state as a repeat.
    found->second.currentNotifier = notifier;
    WriteIfState(found->second, resolveState, mac);
    return true;
}

void CPortIfCfgMgr::UpdateIfStatesAndNotifier(const HandleVec& interfaces, std::uint8_t resolveState,
                                              const common::CMacAddress& mac, std::uint32_t notifier) {
    const CallScope scope(*this);
    for (std::uint32_t interface : interfaces) {
        // Checked before every interface, as a write may lead to the record being retired; the
        // remaining interfaces are then left alone.
        if (m_retired) return;
        UpdateIfStateAndNotifier(interface, resolveState, mac, notifier);
    }
}

void CPortIfCfgMgr::UpdateIfAndGatewayState(std::uint32_t interface, std::uint8_t resolveState,
                                            const common::CMacAddress& mac, std::uint8_t gatewayState) {
    // Tries to deliver the interface's state and its gateway's in one write. That works if the
    // interface is its own IP layer; otherwise the two go out separately. An interface the record
    // does not know still gets its gateway state.
    const auto found = m_ifRecords.find(interface);
    const bool known = found != m_ifRecords.end();
    // The IP layer is most often the interface itself: its gateway learning state goes with the outcome.
    const bool ownIpLayer = known && found->second.ipLayer == interface;
    // Interface 7 with IP layer 7 takes both states in one write. With IP layer 9, the resolve
    // state goes to 9 without a gateway state, and the gateway state follows separately to 7.
    const std::optional<std::uint8_t> withOutcome = ownIpLayer ? std::optional(gatewayState) : std::nullopt;
    const bool written = known && WriteIfState(found->second, resolveState, mac, withOutcome);
    // Also taken when WriteIfState skipped a repeat: its comparison leaves out the gateway state,
    // which may have changed since and so has to be written by itself.
    if (!written || !ownIpLayer)
        CLearningNiUtils::UpdateIfGatewayState(interface, gatewayState, CLearningNiUtils::m_zeroMac);
}

// Writes to the interface's IP layer unless the same state and MAC were already written in this
// distribution. False means skipped or not written, and tells UpdateIfAndGatewayState that the
// gateway state did not go along.
bool CPortIfCfgMgr::WriteIfState(InterfaceRecord& record, std::uint8_t resolveState, const common::CMacAddress& mac,
                                 std::optional<std::uint8_t> gatewayState) {
    auto& written = record.written;
    // When a job called from StateNotification repeats the state and MAC just written, the write
    // is dropped; a different MAC still goes through. Outside a distribution the number is 0 and
    // nothing is skipped, as the data model may have been changed in between.
    if (m_distribution != 0 && written.distribution == m_distribution && written.state == resolveState &&
        written.mac == mac)
        return false;
    const bool layerWritten = CLearningNiUtils::UpdateIpLayerState(record.ipLayer, resolveState, mac, gatewayState);
    written = {m_distribution, resolveState, mac};
    return layerWritten;
}

// ---- queries

bool CPortIfCfgMgr::HasPortNotifier() const {
    // An id alone is not enough: it is set when the request is sent, so until the commit the
    // answer is still false.
    if (m_portNotifierId == 0) return false;
    const CArpNdIlEventHandler& handler = CArpNdIlEventHandler::Instance();
    return handler.IsNotifierCommitted(m_portNotifierId) && handler.IsPortNotifier(PortHandle(), m_portNotifierId);
}

// Sorts the range into configured and unconfigured interfaces and appends them. The four
// configured lists grow together, as do the two unconfigured ones, so that one index describes one
// interface within each group.
void CPortIfCfgMgr::AppendInterfaces(FlatHandleLists::Range list, ILearningDb::InterfaceLists& lists) const {
    // Most interfaces have their IL handle: the configured lists are made room for once.
    for (HandleVec* configured : {&lists.interfaces, &lists.ilHandles, &lists.notifiers, &lists.ipLayers})
        MakeRoom(*configured, list.size());
    for (const auto& [device, interface] : list) {
        const auto found = m_ifRecords.find(interface);
        if (found == m_ifRecords.end()) continue;
        const InterfaceRecord& record = found->second;
        // An IL handle of 0 marks an interface that the IL has not yet confirmed; it has no handle
        // or notifier to report.
        if (record.ilHandle == 0) {
            lists.unconfigured.push_back(interface);
            lists.unconfiguredIpLayers.push_back(record.ipLayer);
            continue;
        }
        lists.interfaces.push_back(interface);
        lists.ilHandles.push_back(record.ilHandle);
        lists.notifiers.push_back(record.currentNotifier);
        lists.ipLayers.push_back(record.ipLayer);
    }
}

bool CPortIfCfgMgr::GetInterfacesOnPort(ILearningDb::InterfaceLists& lists) const {
    AppendInterfaces(m_deviceIfs.All(), lists);
    return true;
}

bool CPortIfCfgMgr::GetInterfacesOnDevice(std::uint32_t device, ILearningDb::InterfaceLists& lists) const {
    // An unknown device is reported as false with the lists untouched, whereas the query for the
    // whole port is always true.
    if (!m_deviceIfs.contains(device)) return false;
    AppendInterfaces(m_deviceIfs.ListOf(device), lists);
    return true;
}

void CPortIfCfgMgr::GetUnconfiguredInterfacesOnPort(HandleVec& interfaces) const {
    // Collected in lists of its own, so that only the unconfigured interfaces reach the caller.
    ILearningDb::InterfaceLists lists;
    GetInterfacesOnPort(lists);
    AppendTo(interfaces, lists.unconfigured);
}

// Gives only interfaces that have an IL handle; the others are found through
// GetUnconfiguredInterfacesOnPort.
bool CPortIfCfgMgr::GetAllInterfacesOnPort(HandleVec& interfaces, HandleVec& ilHandles, HandleVec& notifiers) const {
    ILearningDb::InterfaceLists lists;
    GetInterfacesOnPort(lists);
    AppendConfigured(lists, interfaces, ilHandles, notifiers);
    return true;
}

bool CPortIfCfgMgr::GetAllInterfacesOnDevice(std::uint32_t device, HandleVec& interfaces, HandleVec& ilHandles,
                                             HandleVec& notifiers) const {
    ILearningDb::InterfaceLists lists;
    // Returns before anything is appended, so the caller's lists stay as they were for an unknown
    // device.
    if (!GetInterfacesOnDevice(device, lists)) return false;
    AppendConfigured(lists, interfaces, ilHandles, notifiers);
    return true;
}

void CPortIfCfgMgr::AppendStreamBlocks(bool rawOnly, HandleVec& streamBlocks, HandleVec& streamIndexes,
                                       HandleVec& notifiers) const {
    for (const auto& [streamBlock, record] : m_sbRecords) {
        // With rawOnly set, bound stream blocks are left out of all three lists, which therefore
        // stay in step.
        if (rawOnly && CLearningCommonUtils::IsBoundStreamBlock(streamBlock)) continue;
        streamBlocks.push_back(streamBlock);
        streamIndexes.push_back(record.streamIndex);
        notifiers.push_back(record.currentNotifier);
    }
}

bool CPortIfCfgMgr::GetAllStreamBlocksOnPort(HandleVec& streamBlocks, HandleVec& streamIndexes,
                                             HandleVec& notifiers) const {
    AppendStreamBlocks(false, streamBlocks, streamIndexes, notifiers);
    return true;
}

bool CPortIfCfgMgr::GetAllRawStreamBlocksOnPort(HandleVec& streamBlocks, HandleVec& streamIndexes,
                                                HandleVec& notifiers) const {
    AppendStreamBlocks(true, streamBlocks, streamIndexes, notifiers);
    return true;
}

// The two outputs are set only when the stream block is found; on false they keep the caller's
// values.
bool CPortIfCfgMgr::GetStreamBlockOnPort(std::uint32_t streamBlock, std::uint32_t& streamIndex,
                                         std::uint32_t& notifier) const {
    Dev(LOG_DEBUG, "CPortIfCfgMgr::GetStreamBlockOnPort");
    const auto found = m_sbRecords.find(streamBlock);
    if (found == m_sbRecords.end()) {
        Dev(LOG_WARN, "CPortIfCfgMgr::Not Found");
        return false;
    }
    Dev(LOG_DEBUG, "CPortIfCfgMgr::Found");
    streamIndex = found->second.streamIndex;
    notifier = found->second.currentNotifier;
    return true;
}

// Changes the record only. UpdateIfStateAndNotifier is the one that also writes a state to the
// data model.
bool CPortIfCfgMgr::UpdateInterfaceNotifier(std::uint32_t interface, std::uint32_t notifier) {
    const auto found = m_ifRecords.find(interface);
    if (found == m_ifRecords.end()) return false;
    found->second.currentNotifier = notifier;
    return true;
}

bool CPortIfCfgMgr::UpdateStreamBlockNotifier(std::uint32_t streamBlock, std::uint32_t notifier) {
    const auto found = m_sbRecords.find(streamBlock);
    if (found == m_sbRecords.end()) return false;
    found->second.currentNotifier = notifier;
    return true;
}

bool CPortIfCfgMgr::IsArpInProgressOnSb(std::uint32_t streamBlock) const {
    const auto found = m_sbRecords.find(streamBlock);
    // The current notifier stands for the running job: nonzero means in progress, and a stream
    // block the record does not know counts as idle.
    return found != m_sbRecords.end() && found->second.currentNotifier != 0;
}

// ---- notifier bookkeeping

void CPortIfCfgMgr::RegisterStateNotification(std::uint32_t notifier, const HandleVec& streamBlocks,
                                              const HandleVec& interfaces) {
    // Followers are separate from currentNotifier: they decide who receives state notifications,
    // and one item may have several. Handles that are not in the record are passed over, and a
    // notifier registered twice is entered once, so it does not get an item twice.
    for (std::uint32_t streamBlock : streamBlocks) {
        const auto found = m_sbRecords.find(streamBlock);
        if (found != m_sbRecords.end()) m_sbFollowers.AddOnce(streamBlock, found->second.firstFollower, notifier);
    }
    for (std::uint32_t interface : interfaces) {
        const auto found = m_ifRecords.find(interface);
        if (found != m_ifRecords.end()) m_ifFollowers.AddOnce(interface, found->second.firstFollower, notifier);
    }
}

// Goes through every record, because nothing leads from a notifier to the items it follows. The
// currentNotifier fields are not changed here; the Update...Notifier methods do that.
void CPortIfCfgMgr::UnRegisterStateNotification(std::uint32_t notifier) {
    for (auto& [streamBlock, record] : m_sbRecords)
        m_sbFollowers.RemoveFirst(streamBlock, record.firstFollower, notifier);
    for (auto& [interface, record] : m_ifRecords) m_ifFollowers.RemoveFirst(interface, record.firstFollower, notifier);
}

}  // namespace zel::arp
