/*
 * Learns the MAC addresses of stream block destinations and interface gateways with ARP requests
 * and IPv6 neighbor solicitations, and answers such requests itself. Starting an item turns its
 * targets into probes, which wait in a queue per family for a limiter token, are sent with a
 * deadline, and end resolved by a received frame or failed after their retries. Two ordered
 * indexes, of unresolved and resolved probes, let a received address find its probes without a
 * scan. Time comes from the caller: Advance plays due events in order, and starts and received
 * frames call it first. Index order depends on source addresses, so the old source is kept, or the
 * entries removed, before a source changes.
 */
#include "chassis/il/CLearningEngine.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "chassis/frames/CFrameError.h"
#include "chassis/frames/CNdMessage.h"
#include "chassis/il/CHeldRefusal.h"
#include "chassis/il/CIlRequestError.h"
#include "chassis/il/DueTime.h"

namespace zel::chassis {
namespace {

using common::CIpAddress;
using common::CIpv6Address;
using common::CMacAddress;

const CMacAddress BROADCAST(CMacAddress::Bytes_t{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
constexpr std::uint8_t ICMPV6_ROUTER_ADVERTISEMENT = 134;

std::vector<std::uint16_t> VlanIds(const std::vector<CVlanTag>& tags) {
    std::vector<std::uint16_t> ids;
    ids.reserve(tags.size());
    for (const CVlanTag& tag : tags) {
        ids.push_back(tag.vlanId);
    }
    return ids;
}

// Treats both addresses as 48-bit big-endian numbers, so a carry moves into the next byte:
// 02:00:00:00:00:FF stepped once by 1 is 02:00:00:00:01:00. A sum beyond 48 bits loses its top
// bits and wraps to low addresses.
CMacAddress SteppedMac(const CMacAddress& mac, const CMacAddress& step, std::uint32_t times) {
    std::uint64_t value = 0;
    std::uint64_t increment = 0;
    for (std::size_t i = 0; i < CMacAddress::SIZE; ++i) {
        value = (value << 8) | mac.GetBytes()[i];
        increment = (increment << 8) | step.GetBytes()[i];
    }
    value += increment * times;
    CMacAddress::Bytes_t bytes{};
    for (std::size_t i = CMacAddress::SIZE; i-- > 0; value >>= 8) {
        bytes[i] = static_cast<std::uint8_t>(value & 0xFFu);
    }
    return CMacAddress(bytes);
}

// The low 32 bits of the address, behind the 16-bit pattern.
CMacAddress UniqueMac(std::uint16_t pattern, const AnyIpAddress& address) {
    const std::uint8_t* bytes = std::visit([](const auto& ip) { return ip.Data() + ip.Size() - 4; }, address);
    return CMacAddress(CMacAddress::Bytes_t{static_cast<std::uint8_t>(pattern >> 8),
                                            static_cast<std::uint8_t>(pattern & 0xFFu), bytes[0], bytes[1], bytes[2],
                                            bytes[3]});
}

bool IsFinished(LearningState state) {
    return state == LearningState::Successful || state == LearningState::Failure;
}

std::vector<std::uint8_t> Encoded(const CNdMessage& message) {
    std::vector<std::uint8_t> bytes;
    message.Serialize(bytes);
    return bytes;
}

std::uint16_t IdOf(const CVlanTag& tag) { return tag.vlanId; }
std::uint16_t IdOf(std::uint16_t id) { return id; }

// Two VLAN stacks by their ids, outermost first, as vectors of the ids order them.
template <typename A, typename B>
std::weak_ordering CompareIds(const std::vector<A>& a, const std::vector<B>& b) {
    return std::lexicographical_compare_three_way(
        a.begin(), a.end(), b.begin(), b.end(),
        [](const A& x, const B& y) { return std::weak_ordering(IdOf(x) <=> IdOf(y)); });
}

}  // namespace

std::weak_ordering CLearningEngine::CompareAddress(const Probe& probe, const VlanAddress& at) const {
    if (const std::weak_ordering byVlans = CompareIds(VlansOf(probe), at.vlans); byVlans != 0) return byVlans;
    return probe.target <=> at.address;
}

// Equal stack numbers settle it at once. Different numbers still need the ids compared, since a
// different number need not mean different ids.
std::weak_ordering CLearningEngine::CompareVlans(const Probe& a, const Probe& b) const {
    return a.vlanStack == b.vlanStack ? std::weak_ordering::equivalent : CompareIds(VlansOf(a), VlansOf(b));
}

CLearningEngine::SourceKey::Key CLearningEngine::SourceKey::Of(const CLearningEngine& engine, const IndexedProbe& ref,
                                                               const Probe&) {
    return engine.SourceAddress(ref.Item(), ref.Index());
}

std::uint32_t CLearningEngine::SourceKey::HashOf(const Key& source) noexcept {
    return HashedAddress::Folded(VlanAddressHash{}(VlanAddress{{}, source}));
}

std::uint32_t CLearningEngine::LearnedMacKey::HashOf(const Key& mac) noexcept {
    return HashedAddress::Folded(std::hash<CMacAddress>{}(mac));
}

// Orders entries by address hash, VLAN ids, target, key hash, key and finally the reference, which
// keeps apart probes that agree in all else. The hashes come first in their groups because they
// sit in the entry, while the rest is read through the engine. Whatever is read must not change
// while an entry is in the index, or it can no longer be found.
template <typename KeyOf>
bool CLearningEngine::WaitingLess<KeyOf>::operator()(const WaitingProbe& a, const WaitingProbe& b) const {
    if (a.hash != b.hash) return a.hash < b.hash;
    const Probe& x = engine->Indexed(a.ref);
    const Probe& y = engine->Indexed(b.ref);
    if (const std::weak_ordering byVlans = engine->CompareVlans(x, y); byVlans != 0) return byVlans < 0;
    if (x.target != y.target) return x.target < y.target;
    if (a.keyHash != b.keyHash) return a.keyHash < b.keyHash;
    const Key keyOfA = KeyOf::Of(*engine, a.ref, x);
    const Key keyOfB = KeyOf::Of(*engine, b.ref, y);
    if (keyOfA != keyOfB) return keyOfA < keyOfB;
    return a.ref < b.ref;
}

template <typename KeyOf>
std::weak_ordering CLearningEngine::WaitingLess<KeyOf>::Compare(const WaitingProbe& entry, const HashedAddress& at) const {
    if (entry.hash != at.hash) return entry.hash <=> at.hash;
    return engine->CompareAddress(engine->Indexed(entry.ref), at.at);
}

// Goes one level deeper than the lookup by address alone and narrows the range to one source or
// learned MAC. Its steps must follow the same sequence as operator(), or searches would miss
// entries.
template <typename KeyOf>
std::weak_ordering CLearningEngine::WaitingLess<KeyOf>::Compare(const WaitingProbe& entry, const Keyed& at) const {
    if (entry.hash != at.at.hash) return entry.hash <=> at.at.hash;
    const Probe& probe = engine->Indexed(entry.ref);
    if (const std::weak_ordering byAddress = engine->CompareAddress(probe, at.at.at); byAddress != 0) return byAddress;
    if (entry.keyHash != at.keyHash) return entry.keyHash <=> at.keyHash;
    return KeyOf::Of(*engine, entry.ref, probe) <=> at.key;
}

CLearningEngine::WaitingProbe CLearningEngine::IndexEntry(const Probe& probe, const IndexedProbe& ref,
                                                          std::uint32_t keyHash) const {
    return WaitingProbe{HashedAddress(VlanAddress{VlanIds(VlansOf(probe)), probe.target}).hash, keyHash, ref};
}

CLearningEngine::CLearningEngine(IFrameWire& wire, ILearningObserver& observer) : m_wire(wire), m_observer(observer) {
    SetLearningParams(DefaultLearningConfig(), 0);
}

std::vector<std::uint32_t> CLearningEngine::ConfigInterfaces(const std::vector<InterfaceStack>& stacks) {
    return m_interfaces.Add(stacks);
}

std::vector<std::uint32_t> CLearningEngine::ConfigInterfaces(const CInterfaceTable::StackReader& read) {
    return m_interfaces.AddAsRead(read);
}

void CLearningEngine::UpdateInterfaces(const std::vector<std::uint32_t>& handles,
                                       const std::vector<InterfaceStack>& stacks) {
    // The sources are read before the update and kept once it took, so that a refused update (its
    // own checks, in its own order) keeps nothing.
    std::vector<std::optional<NumberedStack>> before;
    before.reserve(handles.size());
    for (std::uint32_t handle : handles) {
        before.push_back(m_interfaces.Find(handle));
    }
    m_interfaces.Update(handles, stacks);
    for (std::size_t i = 0; i < handles.size(); ++i) {
        KeepSource(ItemKey{false, handles[i]}, *before[i]);
    }
}

void CLearningEngine::DeleteInterfaces(const std::vector<std::uint32_t>& handles) {
    // The items go first, while their sources still order the index they leave.
    m_interfaces.RequireKnown(handles);
    for (std::uint32_t handle : handles) {
        const ItemKey key{false, handle};
        if (Item* item = Find(key)) {
            // Must come before the item is cleared, as the index entries are rebuilt from its
            // probes. The cleared item has generation 0, so Find treats it as not started and a
            // handle listed twice does nothing the second time.
            Unindex(key, *item);
            *item = Item{};
            m_keptSources.erase(key);
            TellChanged(key);
        }
    }
    m_interfaces.Remove(handles);
}

void CLearningEngine::KeepSource(const ItemKey& key, const NumberedStack& source) {
    const Item* item = Find(key);
    if (item && !item->probes.empty()) {
        // An existing entry wins, because the first kept source is the one the probes were indexed
        // with. Further updates before a restart do not replace it.
        m_keptSources.try_emplace(key, source);
    }
}

// The kept source goes before the configured one, so the probes of a running or finished item stay
// tied to the source they started with after the configuration has changed.
NumberedStack CLearningEngine::SourceStack(const ItemKey& key) const {
    if (!m_keptSources.empty()) {
        if (const auto kept = m_keptSources.find(key); kept != m_keptSources.end()) return kept->second;
    }
    return key.isStreamBlock ? m_streamBlocks.at(key.id).source : m_interfaces.At(key.id);
}

// The probe at index n uses the source n steps from the base of its block, with address and MAC
// stepped together. Index 0 is the base itself and needs no stepping.
CLearningEngine::ProbeSource CLearningEngine::SourceOf(const ItemKey& key, std::uint32_t index) const {
    const NumberedStack stack = SourceStack(key);
    if (index == 0) {
        return ProbeSource{stack.address, stack.mac};
    }
    const BlockSteps& steps = m_interfaces.Steps(stack);
    return ProbeSource{Stepped(stack.address, steps.address, index), SteppedMac(stack.mac, steps.mac, index)};
}

AnyIpAddress CLearningEngine::SourceAddress(const ItemKey& key, std::uint32_t index) const {
    const NumberedStack stack = SourceStack(key);
    return index == 0 ? stack.address : Stepped(stack.address, m_interfaces.Steps(stack).address, index);
}

// Deadlines already set keep their times. The retry count is read when a deadline expires, so a
// new count also applies to probes under way.
void CLearningEngine::SetLearningParams(const LearningConfig& config, std::uint64_t nowMs) {
    m_config = config;
    m_arp.limiter.Configure(config.arp.ratePps, config.arp.maxBurst, nowMs);
    m_nd.limiter.Configure(config.nd.ratePps, config.nd.maxBurst, nowMs);
}

void CLearningEngine::DefineStreamBlock(std::uint32_t index, const StreamBlockDefinition& definition) {
    if (const auto defined = m_streamBlocks.find(index); defined != m_streamBlocks.end()) {
        // Runs before the definition is overwritten, as the old source still orders the index
        // entries of a started block.
        KeepSource(ItemKey{true, index}, defined->second.source);
    }
    m_streamBlocks[index] = NumberedStreamBlock{m_interfaces.Numbered(definition.source), definition.destinations};
}

std::vector<std::uint32_t> CLearningEngine::StartLearning(const std::vector<std::uint32_t>& streamBlocks,
                                                          const std::vector<LearningTarget>& interfaces,
                                                          bool reqAsyncNotification, std::uint32_t notifierId,
                                                          std::uint32_t intervalMs, std::uint64_t nowMs) {
    const StartReader read = [&](const TargetVisitor& visit) {
        for (const LearningTarget& target : interfaces) visit(target);
        return LearningStart{streamBlocks, reqAsyncNotification, notifierId, intervalMs};
    };
    return StartLearningAsRead(read, nowMs);
}

void CLearningEngine::CheckTarget(const LearningTarget& target) const {
    const std::uint32_t count = ExpansionCount(m_interfaces.At(target.ifHandle), target.target);
    if (count > MAX_EXPANDED_TARGETS) {
        throw CIlRequestError("interface " + std::to_string(target.ifHandle) + " expands to " +
                              std::to_string(count) + " gateways, more than " + std::to_string(MAX_EXPANDED_TARGETS));
    }
}

// Reads all targets without changing the engine. A refusal is raised only after the reader has
// returned, and the highest handle lets the caller size the interface items once.
CLearningEngine::CheckedStart CLearningEngine::Check(const StartReader& read) const {
    CheckedStart checked;
    CHeldRefusal refusal;
    checked.start = read([this, &checked, &refusal](const LearningTarget& target) {
        if (refusal.Passes([this, &target] { CheckTarget(target); })) {
            checked.count += 1;
            checked.highestHandle = std::max(checked.highestHandle, target.ifHandle);
        }
    });
    refusal.Raise();
    return checked;
}

// Runs the reader twice, first to check every target and then to start them, so it must give the
// same targets both times. A refusal comes before time advances or an item starts.
std::vector<std::uint32_t> CLearningEngine::StartLearningAsRead(const StartReader& read, std::uint64_t nowMs) {
    const CheckedStart checked = Check(read);
    const std::vector<std::uint32_t>& streamBlocks = checked.start.streamBlocks;
    Advance(nowMs);
    if (checked.count > 0) {
        // Room for every interface's item at once.
        Slot(ItemKey{false, checked.highestHandle});
    }
    std::vector<std::uint32_t> sizes;
    sizes.reserve(streamBlocks.size());
    for (std::uint32_t index : streamBlocks) {
        const auto found = m_streamBlocks.find(index);
        std::vector<Probe> probes;
        // An undefined stream block still starts, with no probes: its size is reported as 0 and
        // Refresh turns it into Failure.
        if (found != m_streamBlocks.end()) {
            probes = ProbesFor(found->second.source, found->second.destinations);
        }
        sizes.push_back(static_cast<std::uint32_t>(probes.size()));
        StartItem(ItemKey{true, index}, std::move(probes), nowMs);
    }
    std::vector<std::uint32_t> handles;
    handles.reserve(checked.count);
    read([this, &handles, nowMs](const LearningTarget& target) {
        const NumberedStack& stack = m_interfaces.At(target.ifHandle);
        StartItem(ItemKey{false, target.ifHandle}, ProbesFor(stack, ExpandedTargets(stack, target.target)), nowMs);
        handles.push_back(target.ifHandle);
    });
    const LearningStart& start = checked.start;
    if (start.reqAsyncNotification) {
        RequestStateNotification(start.notifierId, streamBlocks, handles, start.intervalMs, nowMs);
    }
    return sizes;
}

std::uint32_t CLearningEngine::ExpansionCount(const NumberedStack& stack, const AnyIpAddress& target) const {
    const bool cyclic = IsNd(target) ? m_config.nd.cyclicAddressExpansion
                                     : m_config.arp.cyclicAddressExpansion;
    return cyclic ? std::max<std::uint32_t>(stack.count, 1) : 1;
}

std::vector<AnyIpAddress> CLearningEngine::ExpandedTargets(const NumberedStack& stack,
                                                           const AnyIpAddress& target) const {
    const std::uint32_t count = ExpansionCount(stack, target);
    const AnyIpAddress& step = m_interfaces.Steps(stack).gateway;
    std::vector<AnyIpAddress> targets;
    targets.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        targets.push_back(Stepped(target, step, i));
    }
    return targets;
}

std::vector<CLearningEngine::Probe> CLearningEngine::ProbesFor(const NumberedStack& stack,
                                                               const std::vector<AnyIpAddress>& targets) const {
    std::vector<Probe> probes;
    probes.reserve(targets.size());
    for (const AnyIpAddress& target : targets) {
        Probe probe;
        // The VLAN stack is copied into the probe, so a later update of the interface does not
        // change the tags it is sent with or its place in the index.
        probe.vlanStack = stack.vlanStack;
        probe.target = target;
        probes.push_back(std::move(probe));
    }
    return probes;
}

void CLearningEngine::StartItem(const ItemKey& key, std::vector<Probe> probes, std::uint64_t nowMs) {
    Item& item = Slot(key);
    // The old probes leave the index while the kept source is still there, because their entries
    // are ordered by it.
    Unindex(key, item);
    m_keptSources.erase(key);
    item.isStreamBlock = key.isStreamBlock;
    // Queue entries and deadlines of the previous run are not searched for and removed. They carry
    // the old generation, and Resolve rejects them when they come up.
    item.generation += 1;
    item.duplicateSeen = false;
    item.probes = CSmallList<Probe>(std::move(probes));
    Index(key, item);
    for (std::uint32_t i = 0; i < item.probes.size(); ++i) {
        FamilyOf(item.probes[i].target).queue.push_back(QueuedProbe{IndexedProbe{key, i}, item.generation});
    }
    Refresh(key, item);
    // Refresh reports only a changed state, so the notifiers are told of a restart separately,
    // even when the item was learning before and still is.
    for (auto& [id, notifier] : m_stateNotifiers) notifier.Restarted(key.isStreamBlock, key.id);
    SendDue(m_arp, nowMs);
    SendDue(m_nd, nowMs);
}

void CLearningEngine::StopLearning(const std::vector<std::uint32_t>& streamBlocks,
                                   const std::vector<std::uint32_t>& interfaces) {
    const auto stop = [this](const ItemKey& key) {
        Item* item = Find(key);
        // Finished items keep their state and results. For the others the new generation voids
        // pending queue entries and deadlines, and they leave the index before their probes are
        // cleared.
        if (item && !IsFinished(item->state)) {
            Unindex(key, *item);
            item->generation += 1;
            item->probes.clear();
            m_keptSources.erase(key);
            item->state = LearningState::Idle;
            TellChanged(key);
        }
    };
    for (std::uint32_t index : streamBlocks) {
        stop(ItemKey{true, index});
    }
    for (std::uint32_t handle : interfaces) {
        stop(ItemKey{false, handle});
    }
}

LearningResults CLearningEngine::GetLearningResult(const std::vector<std::uint32_t>& streamBlocks,
                                                   const std::vector<std::uint32_t>& interfaces) const {
    m_interfaces.RequireKnown(interfaces);
    const auto resultOf = [this](const ItemKey& key) {
        ItemResult result{key.id, LearningState::Idle, {}, {}, {}};
        const Item* item = Find(key);
        if (!item) {
            return result;
        }
        result.state = item->state;
        for (std::uint32_t i = 0; i < item->probes.size(); ++i) {
            const Probe& probe = item->probes[i];
            // The source, target and MAC lists run in parallel, one entry for each probe. An
            // unresolved probe puts in a default MAC to keep the positions aligned.
            result.sourceAddresses.push_back(SourceAddress(key, i));
            result.targetAddresses.push_back(probe.target);
            result.learnedMacs.push_back(probe.state == ProbeState::Resolved ? probe.learnedMac : CMacAddress());
        }
        return result;
    };
    LearningResults results;
    for (std::uint32_t index : streamBlocks) {
        results.streamBlocks.push_back(resultOf(ItemKey{true, index}));
    }
    for (std::uint32_t handle : interfaces) {
        results.interfaces.push_back(resultOf(ItemKey{false, handle}));
    }
    return results;
}

void CLearningEngine::RequestStateNotification(std::uint32_t notifierId, const std::vector<std::uint32_t>& streamBlocks,
                                               const std::vector<std::uint32_t>& interfaces, std::uint32_t intervalMs,
                                               std::uint64_t nowMs) {
    auto [at, added] = m_stateNotifiers.try_emplace(notifierId, notifierId, intervalMs, nowMs);
    (void)added;
    at->second.Watch(streamBlocks, interfaces, intervalMs, nowMs);
}

std::vector<std::uint32_t> CLearningEngine::StateNotifierIds() const {
    std::vector<std::uint32_t> ids;
    ids.reserve(m_stateNotifiers.size());
    for (const auto& [id, notifier] : m_stateNotifiers) {
        ids.push_back(id);
    }
    return ids;
}

void CLearningEngine::DeleteStateNotifier(std::uint32_t notifierId) { m_stateNotifiers.erase(notifierId); }

void CLearningEngine::RequestStatsNotification(std::uint32_t notifierId, std::uint32_t intervalMs, std::uint64_t nowMs) {
    // An interval of 0 would leave the next tick where it is, and the loop in Advance would not
    // end.
    const std::uint32_t interval = std::max<std::uint32_t>(intervalMs, 1);
    m_statsNotifiers[notifierId] = StatsNotifier{interval, nowMs + interval};
}

void CLearningEngine::DeleteStatsNotifier(std::uint32_t notifierId) { m_statsNotifiers.erase(notifierId); }

ItemState CLearningEngine::CurrentState(bool isStreamBlock, std::uint32_t id) const {
    const Item* found = Find(ItemKey{isStreamBlock, id});
    if (!found) {
        return ItemState{id, LearningState::Idle, {}};
    }
    const Item& item = *found;
    const bool learned = item.state == LearningState::Successful && !item.probes.empty();
    return ItemState{id, item.state, learned ? item.probes.front().learnedMac : CMacAddress()};
}

const CLearningEngine::Item* CLearningEngine::Find(const ItemKey& key) const {
    if (key.isStreamBlock) {
        const auto found = m_streamBlockItems.find(key.id);
        return found == m_streamBlockItems.end() ? nullptr : &found->second;
    }
    // The items are indexed by handle, so starting handle 5 first also creates slots 0 to 4. Their
    // generation of 0 marks them as not started.
    const bool started = key.id < m_interfaceItems.size() && m_interfaceItems[key.id].generation > 0;
    return started ? &m_interfaceItems[key.id] : nullptr;
}

CLearningEngine::Item* CLearningEngine::Find(const ItemKey& key) {
    return const_cast<Item*>(std::as_const(*this).Find(key));
}

CLearningEngine::Item& CLearningEngine::Slot(const ItemKey& key) {
    if (key.isStreamBlock) {
        return m_streamBlockItems[key.id];
    }
    if (key.id >= m_interfaceItems.size()) {
        // Growing may move the items, so references to interface items taken earlier must not be
        // used afterwards.
        m_interfaceItems.resize(std::size_t{key.id} + 1);
    }
    return m_interfaceItems[key.id];
}

// Turns a reference from the queue or the deadlines back into its probe. Returns null if the item
// is gone, has been restarted or stopped since, or has no probe at that index.
CLearningEngine::Probe* CLearningEngine::Resolve(const ProbeRef& ref) {
    Item* item = Find(ref.item);
    if (!item || item->generation != ref.generation || ref.index >= item->probes.size()) {
        return nullptr;
    }
    return &item->probes[ref.index];
}

void CLearningEngine::Index(const ItemKey& key, const Item& item) {
    for (std::uint32_t i = 0; i < item.probes.size(); ++i) {
        m_unresolved.insert(IndexEntry(item.probes[i], IndexedProbe{key, i}, SourceKey::HashOf(SourceAddress(key, i))));
    }
}

// A probe's state tells which index holds it. Entries are rebuilt from the probe and its source,
// so this must run before either changes; a probe that MarkDuplicates already took out is simply
// not found.
void CLearningEngine::Unindex(const ItemKey& key, const Item& item) {
    for (std::uint32_t i = 0; i < item.probes.size(); ++i) {
        const Probe& probe = item.probes[i];
        const IndexedProbe ref{key, i};
        if (probe.state == ProbeState::Resolved) {
            m_resolved.erase(IndexEntry(probe, ref, LearnedMacKey::HashOf(probe.learnedMac)));
        } else {
            m_unresolved.erase(IndexEntry(probe, ref, SourceKey::HashOf(SourceAddress(key, i))));
        }
    }
}

void CLearningEngine::TellChanged(const ItemKey& key) {
    for (auto& [id, notifier] : m_stateNotifiers) notifier.Changed(key.isStreamBlock, key.id);
}

void CLearningEngine::Refresh(const ItemKey& key, Item& item) {
    const LearningState before = item.state;
    const auto has = [&item](ProbeState state) {
        return std::any_of(item.probes.begin(), item.probes.end(), [state](const Probe& p) { return p.state == state; });
    };
    const bool allResolved = !item.probes.empty() &&
                             std::all_of(item.probes.begin(), item.probes.end(),
                                         [](const Probe& p) { return p.state == ProbeState::Resolved; });
    const bool retrying = std::any_of(item.probes.begin(), item.probes.end(), [](const Probe& p) {
        return p.sends > 1 && p.state != ProbeState::Resolved;
    });
    // The first match wins: a duplicate, an empty item or one failed probe means Failure even if
    // other probes resolved. An item with one resolved probe and one still waiting after its
    // second send is retrying.
    if (item.duplicateSeen || item.probes.empty() || has(ProbeState::Failed)) {
        item.state = LearningState::Failure;
    } else if (allResolved) {
        item.state = LearningState::Successful;
    } else if (item.isStreamBlock) {
        item.state = retrying ? LearningState::RetryingMac : LearningState::LearningMac;
    } else {
        item.state = retrying ? LearningState::RetryingGateway : LearningState::LearningGateway;
    }
    if (item.state != before) {
        TellChanged(key);
    }
}

// Plays due events one by one at their own times, so a large jump does not merge them. If a probe
// times out at 1000 and its retry at 2000, Advance(2500) handles both: the second deadline is set
// during an earlier step and found by a later NextEventMs.
void CLearningEngine::Advance(std::uint64_t nowMs) {
    while (const auto next = NextEventMs()) {
        if (*next > nowMs) {
            break;
        }
        Step(*next);
    }
    m_nowMs = std::max(m_nowMs, nowMs);
}

std::optional<std::uint64_t> CLearningEngine::NextEventMs() const {
    std::optional<std::uint64_t> next;
    const auto consider = [&next](std::uint64_t at) { next = Earliest(next, at); };
    if (!m_deadlines.empty()) {
        consider(m_deadlines.begin()->first);
    }
    for (const Family* family : {&m_arp, &m_nd}) {
        // A limiter is asked only when probes wait in its queue. Otherwise it could keep reporting
        // a free token with nothing to spend it on, and Advance would not end.
        if (!family->queue.empty()) {
            consider(family->limiter.NextTokenMs(m_nowMs));
        }
    }
    for (const auto& [id, notifier] : m_stateNotifiers) {
        consider(notifier.NextTickMs());
    }
    for (const auto& [id, notifier] : m_statsNotifiers) {
        consider(notifier.nextTickMs);
    }
    return next;
}

void CLearningEngine::Step(std::uint64_t nowMs) {
    m_nowMs = std::max(m_nowMs, nowMs);
    // Timeouts come first so that probes put back in the queue can be sent in this same step.
    // Notifiers come last and report the states after both.
    ExpireDeadlines(m_nowMs);
    SendDue(m_arp, m_nowMs);
    SendDue(m_nd, m_nowMs);
    TickNotifiers(m_nowMs);
}

void CLearningEngine::SendDue(Family& family, std::uint64_t nowMs) {
    while (!family.queue.empty()) {
        const ProbeRef ref = family.queue.front().Ref();
        Probe* probe = Resolve(ref);
        // Stale or already resolved entries are dropped before a token is taken, so they do not
        // use up the send rate. Without a token, the entry stays at the front and keeps its turn.
        if (!probe || probe->state != ProbeState::Queued) {
            family.queue.pop_front();
            continue;
        }
        if (!family.limiter.TryTake(nowMs)) {
            return;
        }
        family.queue.pop_front();
        SendProbe(ref, *probe, nowMs);
    }
}

void CLearningEngine::SendProbe(const ProbeRef& ref, Probe& probe, std::uint64_t nowMs) {
    probe.state = ProbeState::Waiting;
    probe.sends += 1;
    // The deadline carries the number of this send. When it expires, a different number on the
    // probe shows that it belongs to an earlier attempt.
    m_deadlines.emplace(nowMs + RetryTimeoutMs(probe.target), ProbeRef{ref.item, ref.generation, ref.index, probe.sends});
    Refresh(ref.item, *Find(ref.item));
    const ProbeSource from = SourceOf(ref.item, ref.index);
    if (const auto* target = std::get_if<CIpAddress>(&probe.target)) {
        m_counters.txArpRequests += 1;
        // An IPv6 source has no address to offer in an ARP request, so a default address goes out
        // instead; the IPv6 branch does the same for an IPv4 source.
        const CIpAddress source = IsIpv6(from.address) ? CIpAddress() : std::get<CIpAddress>(from.address);
        Transmit(CFrame::Of(BROADCAST, from.mac, VlansOf(probe), CArpPacket::Request(from.mac, source, *target)), nowMs);
        return;
    }
    const CIpv6Address& target = std::get<CIpv6Address>(probe.target);
    const CIpv6Address source = IsIpv6(from.address) ? std::get<CIpv6Address>(from.address) : CIpv6Address();
    const CIpv6Address group = CNdMessage::SolicitedNodeAddress(target);
    m_counters.txNeighborSolicitations += 1;
    // The solicitation goes to the target's own multicast group and not to all nodes. Neighbor
    // Discovery receivers discard messages with a hop limit other than 255, so that value is
    // required.
    Transmit(CFrame::Of(CNdMessage::MulticastMac(group), from.mac, VlansOf(probe),
                        CIpv6Packet::Icmpv6(source, group, 255, Encoded(CNdMessage::Solicitation(target, from.mac)))),
             nowMs);
}

void CLearningEngine::ExpireDeadlines(std::uint64_t nowMs) {
    while (!m_deadlines.empty() && m_deadlines.begin()->first <= nowMs) {
        const ProbeRef ref = m_deadlines.begin()->second;
        m_deadlines.erase(m_deadlines.begin());
        Probe* probe = Resolve(ref);
        if (!probe || probe->state != ProbeState::Waiting || probe->sends != ref.sends) {
            continue;
        }
        // The count is of retries after the first send. With a count of 2, the deadlines of sends
        // 1 and 2 put the probe back and that of send 3 fails it, after three sends in all.
        const bool retriesLeft = probe->sends <= RetryCount(probe->target);
        probe->state = retriesLeft ? ProbeState::Queued : ProbeState::Failed;
        if (retriesLeft) {
            FamilyOf(probe->target).queue.push_back(QueuedProbe{IndexedProbe{ref.item, ref.index}, ref.generation});
        }
        Refresh(ref.item, *Find(ref.item));
    }
}

void CLearningEngine::TickNotifiers(std::uint64_t nowMs) {
    const CStateNotifier::StateLookup lookup = [this](bool isStreamBlock, std::uint32_t id) {
        return CurrentState(isStreamBlock, id);
    };
    for (auto& [id, notifier] : m_stateNotifiers) {
        if (notifier.NextTickMs() <= nowMs) {
            if (const auto notice = notifier.Tick(lookup)) {
                m_observer.OnStateNotification(*notice);
            }
        }
    }
    for (auto& [id, notifier] : m_statsNotifiers) {
        if (notifier.nextTickMs <= nowMs) {
            // The next tick is counted from the last planned one and not from the current time, so
            // the ticks do not drift. It moves before the observer is called.
            notifier.nextTickMs += notifier.intervalMs;
            m_observer.OnStatsNotification(StatsNotice{id, m_counters});
        }
    }
}

void CLearningEngine::Receive(std::span<const std::uint8_t> bytes, std::uint64_t nowMs) {
    // A deadline at or before this time expires before the frame is looked at, so a reply arriving
    // that late meets a probe already queued again, sent again or failed.
    Advance(nowMs);
    CFrame frame;
    try {
        frame = CFrame::Deserialize(bytes);
    } catch (const CFrameError& error) {
        OnUndecodable(bytes, error);
        return;
    }
    if (const CArpPacket* arp = frame.Arp()) {
        OnArp(frame, *arp, nowMs);
    } else if (const CIpv6Packet* ipv6 = frame.Ipv6()) {
        OnIpv6(frame, *ipv6, nowMs);
    }
}

void CLearningEngine::OnUndecodable(std::span<const std::uint8_t> bytes, const CFrameError& error) {
    std::uint16_t etherType = 0;
    // Reads the Ethernet header again on its own to find out which counter applies. Frames too
    // short even for that, and IPv6 errors for reasons other than length, are not counted.
    try {
        CByteReader in(bytes);
        etherType = CEthernetHeader::Deserialize(in).etherType;
    } catch (const CFrameError&) {
        return;
    }
    if (etherType == CEthernetHeader::ETHERTYPE_ARP) {
        m_counters.rxArpHeaderErrors += 1;
    } else if (etherType == CEthernetHeader::ETHERTYPE_IPV6 &&
               (error.Reason() == FrameErrorReason::PayloadLengthMismatch || error.Reason() == FrameErrorReason::Truncated)) {
        m_counters.rxIpV6PayloadLengthErrors += 1;
    }
}

void CLearningEngine::OnArp(const CFrame& frame, const CArpPacket& arp, std::uint64_t nowMs) {
    const std::vector<std::uint16_t> vlans = frame.ethernet.VlanIds();
    if (arp.IsReply()) {
        m_counters.rxArpReplies += 1;
        // Only a reply to a single host names the source it answers. Broadcast or zero target MACs
        // give no source, so such replies resolve probes only when unsolicited ones are allowed.
        const bool toOne = !arp.targetMac.IsBroadcast() && !arp.targetMac.IsZero();
        Learn(vlans, arp.senderIp, arp.senderMac, Heard::Reply, toOne ? std::optional<AnyIpAddress>(arp.targetIp) : std::nullopt);
        return;
    }
    if (!arp.IsRequest()) {
        m_counters.rxArpHeaderErrors += 1;
        return;
    }
    // Gratuitous requests announce the sender's own address, so they teach a MAC and are neither
    // answered nor counted as ordinary requests.
    if (arp.IsGratuitous()) {
        m_counters.rxArpGratuitousRequests += 1;
        Learn(vlans, arp.senderIp, arp.senderMac, Heard::Gratuitous, std::nullopt);
        return;
    }
    m_counters.rxArpRequests += 1;
    if (const auto mac = m_config.arp.replyReqs ? AnswerMac(vlans, arp.targetIp) : std::nullopt) {
        m_counters.txArpReplies += 1;
        Transmit(CFrame::Of(arp.senderMac, *mac, frame.ethernet.tags,
                            CArpPacket::Reply(*mac, arp.targetIp, arp.senderMac, arp.senderIp)),
                 nowMs);
    }
}

void CLearningEngine::OnIpv6(const CFrame& frame, const CIpv6Packet& packet, std::uint64_t nowMs) {
    const int type = packet.Icmpv6Type();
    if (!packet.IsIcmpv6() || (type != CNdMessage::TYPE_NS && type != CNdMessage::TYPE_NA)) {
        if (packet.IsIcmpv6() && type == ICMPV6_ROUTER_ADVERTISEMENT) {
            m_counters.rxRouterAdvertisements += 1;
        }
        return;
    }
    const std::vector<NdCheck> failed = CNdValidator::Validate(packet);
    if (!failed.empty()) {
        CountFailedChecks(failed);
        return;
    }
    const CNdMessage message = CNdMessage::Deserialize(packet.payload);
    const std::vector<std::uint16_t> vlans = frame.ethernet.VlanIds();
    if (message.type == CNdMessage::TYPE_NA) {
        m_counters.rxNeighborAdvertisements += 1;
        // An advertisement without a link-layer option falls back on the frame's source MAC. The
        // packet's destination counts as the answered source only if the solicited flag is set and
        // it is not multicast.
        const auto mac = message.LinkLayerAddress(CNdMessage::OPTION_TARGET_LINK_LAYER);
        const bool toOne = message.solicited && !packet.destination.IsMulticast();
        Learn(vlans, message.target, mac.value_or(frame.ethernet.source), Heard::Reply,
              toOne ? std::optional<AnyIpAddress>(packet.destination) : std::nullopt);
        return;
    }
    m_counters.rxNeighborSolicitations += 1;
    const auto mac = m_config.nd.replyReqs ? AnswerMac(vlans, message.target) : std::nullopt;
    // A zero source address leaves nowhere to send the answer, so none goes out, though the
    // solicitation has been counted.
    if (!mac || packet.source.IsZero()) {
        return;
    }
    m_counters.txNeighborAdvertisements += 1;
    Transmit(CFrame::Of(frame.ethernet.source, *mac, frame.ethernet.tags,
                        CIpv6Packet::Icmpv6(message.target, packet.source, 255,
                                            Encoded(CNdMessage::Advertisement(message.target, *mac, true)))),
             nowMs);
}

void CLearningEngine::CountFailedChecks(const std::vector<NdCheck>& failed) {
    for (NdCheck check : failed) {
        switch (check) {
        case NdCheck::HopLimit: m_counters.rxIpV6HopLimitErrors += 1; break;
        case NdCheck::Checksum: m_counters.rxIcmpV6ChecksumErrors += 1; break;
        case NdCheck::Code: m_counters.rxIcmpV6CodeErrors += 1; break;
        case NdCheck::SourceAddress: m_counters.rxNDSourceAddressErrors += 1; break;
        case NdCheck::Length: m_counters.rxIcmpV6LengthErrors += 1; break;
        case NdCheck::DestAddress: m_counters.rxNDDestAddressErrors += 1; break;
        case NdCheck::TargetAddress: m_counters.rxNDTargetAddressErrors += 1; break;
        case NdCheck::Option: m_counters.rxNDOptionErrors += 1; break;
        }
    }
}

void CLearningEngine::Learn(const std::vector<std::uint16_t>& vlans, const AnyIpAddress& address, const CMacAddress& mac,
                            Heard heard, const std::optional<AnyIpAddress>& answeredSource) {
    const HashedAddress at(VlanAddress{vlans, address});
    const bool allowed = heard == Heard::Gratuitous ? m_config.arp.allowGratuitousRequests
                                                    : AcceptsUnsolicited(address);
    // The duplicate check does not depend on allowed: a reply that may not resolve any probe can
    // still show a second MAC for an address already resolved.
    if (DuplicateDetection(address)) {
        MarkDuplicates(at, mac);
    }
    if (allowed) {
        ResolveAll(at, mac);
    } else if (answeredSource) {
        ResolveAnswered(at, *answeredSource, mac);
    }
}

void CLearningEngine::MarkDuplicates(const HashedAddress& at, const CMacAddress& mac) {
    // A marked item stays marked until it starts again: its probes need no second look.
    const auto mark = [this](auto from, auto to) {
        for (auto probe = from; probe != to; ++probe) {
            Item& item = *Find(probe->ref.Item());
            item.duplicateSeen = true;
            Refresh(probe->ref.Item(), item);
        }
        m_resolved.erase(from, to);
    };
    const auto [first, last] = m_resolved.equal_range(at);
    if (first == last) {
        return;
    }
    // The entries that learned this same MAC form a range inside the range for the address. Those
    // before and after it learned a different one: hearing B for an address marks the probes that
    // hold A and leaves those that hold B.
    const auto [sameFirst, sameLast] = m_resolved.equal_range(ResolvedIndex::key_compare::Keyed(at, mac));
    mark(sameLast, last);
    mark(first, sameFirst);
}

// Takes in queued and failed probes as well as waiting ones, so an accepted announcement can turn
// an item from Failure to Successful. Queue entries left behind are dropped by SendDue.
void CLearningEngine::ResolveAll(const HashedAddress& at, const CMacAddress& mac) {
    const auto [first, last] = m_unresolved.equal_range(at);
    for (auto probe = first; probe != last; ++probe) {
        Resolved(at, probe->ref, Indexed(probe->ref), mac);
    }
    m_unresolved.erase(first, last);
}

void CLearningEngine::ResolveAnswered(const HashedAddress& at, const AnyIpAddress& source, const CMacAddress& mac) {
    auto [answered, end] = m_unresolved.equal_range(UnresolvedIndex::key_compare::Keyed(at, source));
    while (answered != end) {
        Probe& probe = Indexed(answered->ref);
        // A probe that is not waiting has no request outstanding, so the reply is not taken as its
        // answer and the entry stays in the unresolved index.
        if (probe.state != ProbeState::Waiting) {
            ++answered;
            continue;
        }
        Resolved(at, answered->ref, probe, mac);
        answered = m_unresolved.erase(answered);
    }
}

void CLearningEngine::Resolved(const HashedAddress& at, const IndexedProbe& ref, Probe& probe, const CMacAddress& mac) {
    probe.state = ProbeState::Resolved;
    probe.learnedMac = mac;
    // The MAC is stored before the insert because the index reads keys back through the engine
    // when hashes are equal. Removing the probe from the unresolved index is left to the caller.
    m_resolved.insert(WaitingProbe{at.hash, LearnedMacKey::HashOf(mac), ref});
    Refresh(ref.Item(), *Find(ref.Item()));
}

std::optional<CMacAddress> CLearningEngine::AnswerMac(const std::vector<std::uint16_t>& vlans,
                                                      const AnyIpAddress& address) const {
    const bool unique = IsNd(address) ? m_config.nd.replyAllReqsUniqueMac : m_config.arp.replyAllReqsUniqueMac;
    // In this mode every address gets an answer, configured or not, and the VLANs are not looked
    // at.
    if (unique) {
        return UniqueMac(IsNd(address) ? m_config.nd.uniqueMacPattern : m_config.arp.uniqueMacPattern, address);
    }
    for (const auto& [handle, stack] : m_interfaces.All()) {
        // The whole list of ids must agree in order, so an untagged request matches only stacks
        // without VLANs.
        if (VlanIds(m_interfaces.Vlans(stack)) != vlans) {
            continue;
        }
        const BlockSteps& steps = m_interfaces.Steps(stack);
        // The addresses of the block are tried in turn, and the first match gives the MAC at the
        // same step. A count of 0 still tries the base address.
        for (std::uint32_t i = 0; i < std::max<std::uint32_t>(stack.count, 1); ++i) {
            if (Stepped(stack.address, steps.address, i) == address) {
                return SteppedMac(stack.mac, steps.mac, i);
            }
        }
    }
    return std::nullopt;
}

void CLearningEngine::Transmit(const CFrame& frame, std::uint64_t nowMs) { m_wire.Transmit(nowMs, frame.Serialize()); }

bool CLearningEngine::DuplicateDetection(const AnyIpAddress& target) const noexcept {
    return IsNd(target) ? m_config.nd.dupGatewayDetection : m_config.arp.dupGatewayDetection;
}

// Gratuitous ARP requests have a setting of their own, which Learn reads directly.
bool CLearningEngine::AcceptsUnsolicited(const AnyIpAddress& target) const noexcept {
    return IsNd(target) ? m_config.nd.allowUnsolicitedReplies : m_config.arp.allowUnsolicitedReplies;
}

std::uint32_t CLearningEngine::RetryCount(const AnyIpAddress& target) const noexcept {
    return IsNd(target) ? m_config.nd.nsRetryCount : m_config.arp.retryCount;
}

std::uint32_t CLearningEngine::RetryTimeoutMs(const AnyIpAddress& target) const noexcept {
    return IsNd(target) ? m_config.nd.nsRetryTimeoutMsec : m_config.arp.retryTimeoutMsec;
}

}  // namespace zel::chassis
