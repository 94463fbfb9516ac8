// The learning service of one simulated port: resolves the gateways of its interfaces and the
// destinations of its stream blocks with real ARP requests and Neighbor Solicitations, learns the MACs
// from the answers, answers requests for its own addresses, counts every frame, and reports states and
// counters to its notifiers.
//
// Design: one job per item (a stream block or an interface), made of one probe per address it resolves
// (several for a block with cyclic address expansion). Probes wait in one send queue per protocol behind
// a token bucket (rate, burst), then wait for an answer until their time-out, and are sent again while
// retries are left. Answers are matched to probes by VLAN stack and address, then by the source they
// answer, so an answer costs what it resolves, however many interfaces share a gateway. Every change of
// an item's state is told to the state notifiers as it happens. Time is passed in by the
// caller in milliseconds and only moves forward; Advance runs every event due up to then in time order.
// Not thread-safe; everything runs on the port's one thread.
//
// Left out: router solicitation (never sent), stream-block frames (a stream block is given by
// DefineStreamBlock), and everything of the port besides learning.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "chassis/dut/CNodePool.h"
#include "chassis/frames/CFrame.h"
#include "chassis/frames/CFrameError.h"
#include "chassis/frames/CNdValidator.h"
#include "chassis/frames/VlanAddress.h"
#include "chassis/il/CInterfaceTable.h"
#include "chassis/il/CRateLimiter.h"
#include "chassis/il/CSmallList.h"
#include "chassis/il/CStateNotifier.h"
#include "chassis/il/IFrameWire.h"
#include "chassis/il/ILearningObserver.h"
#include "chassis/il/LearningTypes.h"

namespace zel::chassis {

class CLearningEngine {
public:
    // The most gateways one interface block learns with cyclic address expansion: a StartLearning
    // asking for more is refused, before it allocates them.
    static constexpr std::uint32_t MAX_EXPANDED_TARGETS = 262'144;

    CLearningEngine(IFrameWire& wire, ILearningObserver& observer);
    // Its indexes find their probes through the engine.
    CLearningEngine(const CLearningEngine&) = delete;
    CLearningEngine& operator=(const CLearningEngine&) = delete;

    // Requests. Each takes effect at nowMs; CIlRequestError leaves everything unchanged.
    std::vector<std::uint32_t> ConfigInterfaces(const std::vector<InterfaceStack>& stacks);
    // Each stack configured as it is read (see CInterfaceTable::AddAsRead).
    std::vector<std::uint32_t> ConfigInterfaces(const CInterfaceTable::StackReader& read);
    void UpdateInterfaces(const std::vector<std::uint32_t>& handles, const std::vector<InterfaceStack>& stacks);
    void DeleteInterfaces(const std::vector<std::uint32_t>& handles);
    void SetLearningParams(const LearningConfig& config, std::uint64_t nowMs);
    void DefineStreamBlock(std::uint32_t index, const StreamBlockDefinition& definition);
    // Takes one interface target of a StartLearning being read.
    using TargetVisitor = std::function<void(const LearningTarget& target)>;
    // Reads a StartLearning, handing each interface target to its visitor as it is read: what it asks
    // beside them. The same each time it is called.
    using StartReader = std::function<LearningStart(const TargetVisitor& visit)>;

    // The number of destinations of each stream block, in order (0 for one never defined).
    std::vector<std::uint32_t> StartLearning(const std::vector<std::uint32_t>& streamBlocks,
                                             const std::vector<LearningTarget>& interfaces, bool reqAsyncNotification,
                                             std::uint32_t notifierId, std::uint32_t intervalMs, std::uint64_t nowMs);
    // The same read twice, checked whole and then started as read, so that a long list of targets is
    // never held. A refusal of the engine waits until the request is read whole: one the reader throws
    // comes first.
    std::vector<std::uint32_t> StartLearningAsRead(const StartReader& read, std::uint64_t nowMs);
    // Items still learning go back to idle; finished ones keep their state and MAC.
    void StopLearning(const std::vector<std::uint32_t>& streamBlocks, const std::vector<std::uint32_t>& interfaces);
    LearningResults GetLearningResult(const std::vector<std::uint32_t>& streamBlocks,
                                      const std::vector<std::uint32_t>& interfaces) const;
    void RequestStateNotification(std::uint32_t notifierId, const std::vector<std::uint32_t>& streamBlocks,
                                  const std::vector<std::uint32_t>& interfaces, std::uint32_t intervalMs,
                                  std::uint64_t nowMs);
    void DeleteStateNotifier(std::uint32_t notifierId);
    void RequestStatsNotification(std::uint32_t notifierId, std::uint32_t intervalMs, std::uint64_t nowMs);
    void DeleteStatsNotifier(std::uint32_t notifierId);
    void ResetStats() noexcept { m_counters = LearningCounters{}; }

    // A frame from the wire at nowMs.
    void Receive(std::span<const std::uint8_t> frame, std::uint64_t nowMs);
    void Advance(std::uint64_t nowMs);
    std::optional<std::uint64_t> NextEventMs() const;

    const LearningCounters& Counters() const noexcept { return m_counters; }
    const LearningConfig& LearningParams() const noexcept { return m_config; }
    const CInterfaceTable& Interfaces() const noexcept { return m_interfaces; }
    // The ids of the state notifiers requested and not deleted, ascending.
    std::vector<std::uint32_t> StateNotifierIds() const;
    ItemState CurrentState(bool isStreamBlock, std::uint32_t id) const;

private:
    enum class ProbeState : std::uint8_t { Queued, Waiting, Resolved, Failed };
    // Where it sends from is its item's source stack stepped by its place among the item's probes (see
    // SourceOf), so that a probe keeps no copy of it: 32 B, where 56 with its source address and MAC.
    struct Probe {
        std::uint32_t vlanStack = 0;  // its number in the interface table's stacks
        AnyIpAddress target;
        std::uint16_t sends = 0;  // at most the retry count, eight bits on the wire, and one
        ProbeState state = ProbeState::Queued;
        common::CMacAddress learnedMac;
    };
    struct ProbeSource {
        AnyIpAddress address;
        common::CMacAddress mac;
    };
    struct ItemKey {
        bool isStreamBlock = false;
        std::uint32_t id = 0;
        friend auto operator<=>(const ItemKey&, const ItemKey&) = default;
    };
    // An item's state in a byte, where the wire's enumeration takes four: one item per interface.
    class ByteState {
    public:
        ByteState(LearningState state = LearningState::Idle) noexcept : m_value(static_cast<std::uint8_t>(state)) {}
        operator LearningState() const noexcept { return static_cast<LearningState>(m_value); }

    private:
        std::uint8_t m_value;
    };
    // The probes first, so that the members after them take the room after the list's tag: 40 B an
    // interface.
    struct Item {
        [[no_unique_address]] CSmallList<Probe> probes;  // one for an interface without cyclic address expansion
        ByteState state;
        bool isStreamBlock = false;  // stream blocks learn a MAC, interfaces a gateway
        bool duplicateSeen = false;
        std::uint32_t generation = 0;  // 0: never started, or deleted
    };
    static_assert(sizeof(Item) <= 40, "an interface's item outgrew its 40 B");
    struct ProbeRef {
        ItemKey item;
        std::uint32_t generation = 0;
        std::uint32_t index = 0;
        std::uint32_t sends = 0;  // the send a deadline belongs to
    };
    // An address on a VLAN stack with its hash: a search of an index compares integers, and the
    // addresses themselves only where the hashes are equal. The hash is folded to 32 bits, which keeps
    // an index's entries small.
    struct HashedAddress {
        explicit HashedAddress(VlanAddress address) : hash(Folded(VlanAddressHash{}(address))), at(std::move(address)) {}
        static std::uint32_t Folded(std::uint64_t hash) noexcept { return static_cast<std::uint32_t>(hash ^ (hash >> 32)); }
        std::uint32_t hash;
        VlanAddress at;
    };
    // A probe of an item's current generation, as an index holds it: an item leaves the indexes before
    // its generation changes, so that an entry needs neither the generation nor a send.
    class IndexedProbe {
    public:
        IndexedProbe(const ItemKey& item, std::uint32_t index) noexcept
            : m_id(item.id), m_indexAndKind(item.isStreamBlock ? index | STREAM_BLOCK_BIT : index) {}
        ItemKey Item() const noexcept { return ItemKey{(m_indexAndKind & STREAM_BLOCK_BIT) != 0, m_id}; }
        std::uint32_t Index() const noexcept { return m_indexAndKind & ~STREAM_BLOCK_BIT; }
        friend auto operator<=>(const IndexedProbe&, const IndexedProbe&) = default;

    private:
        static constexpr std::uint32_t STREAM_BLOCK_BIT = 0x80000000u;
        std::uint32_t m_id;
        std::uint32_t m_indexAndKind;  // the probe's place, whether its item is a stream block in the top bit
    };
    // A live probe under the hash of the address it resolves on its VLAN stack and the hash of what finds
    // it among those of one address (the source it asks from while unresolved, the MAC it learned once
    // resolved). The address and that key themselves are read from the probe and its item, so that an
    // entry copies neither: 16 B, an index's node 48.
    struct WaitingProbe {
        std::uint32_t hash = 0;
        std::uint32_t keyHash = 0;
        IndexedProbe ref;
    };
    // What finds a probe among those of one address: the source it asks from while unresolved, the MAC
    // it learned once resolved.
    struct SourceKey {
        using Key = AnyIpAddress;
        static Key Of(const CLearningEngine& engine, const IndexedProbe& ref, const Probe& probe);
        static std::uint32_t HashOf(const Key& source) noexcept;
    };
    struct LearnedMacKey {
        using Key = common::CMacAddress;
        static Key Of(const CLearningEngine&, const IndexedProbe&, const Probe& probe) { return probe.learnedMac; }
        static std::uint32_t HashOf(const Key& mac) noexcept;
    };
    // Orders an index's entries by hash, address, the key's hash, key (KeyOf's) and reference, and finds
    // those of one address or of one address and key. Compares the probes of equal hashes only.
    template <typename KeyOf>
    struct WaitingLess {
        using is_transparent = void;
        using Key = typename KeyOf::Key;
        struct Keyed {
            Keyed(const HashedAddress& address, const Key& key) : at(address), key(key), keyHash(KeyOf::HashOf(key)) {}
            const HashedAddress& at;
            const Key& key;
            std::uint32_t keyHash;
        };
        const CLearningEngine* engine;
        bool operator()(const WaitingProbe& a, const WaitingProbe& b) const;
        bool operator()(const WaitingProbe& a, const HashedAddress& b) const { return Compare(a, b) < 0; }
        bool operator()(const HashedAddress& a, const WaitingProbe& b) const { return Compare(b, a) > 0; }
        bool operator()(const WaitingProbe& a, const Keyed& b) const { return Compare(a, b) < 0; }
        bool operator()(const Keyed& a, const WaitingProbe& b) const { return Compare(b, a) > 0; }
        std::weak_ordering Compare(const WaitingProbe& entry, const HashedAddress& at) const;
        std::weak_ordering Compare(const WaitingProbe& entry, const Keyed& at) const;
    };
    template <typename KeyOf>
    using WaitingProbes = std::set<WaitingProbe, WaitingLess<KeyOf>, CPooledAllocator<WaitingProbe>>;
    using UnresolvedIndex = WaitingProbes<SourceKey>;
    using ResolvedIndex = WaitingProbes<LearnedMacKey>;
    enum class Heard { Reply, Gratuitous };
    // A stream block's source numbered among the interface table's stacks once, as it is defined.
    struct NumberedStreamBlock {
        NumberedStack source;
        std::vector<AnyIpAddress> destinations;
    };
    struct StatsNotifier {
        std::uint32_t intervalMs = 1000;
        std::uint64_t nextTickMs = 0;
    };
    // A probe waiting in its family's send queue, where a start puts each of its probes: 12 B where a
    // ProbeRef takes 20.
    struct QueuedProbe {
        IndexedProbe probe;
        std::uint32_t generation = 0;
        ProbeRef Ref() const noexcept { return ProbeRef{probe.Item(), generation, probe.Index(), 0}; }
    };
    static_assert(sizeof(QueuedProbe) <= 12, "a queued probe outgrew its 12 B");
    struct Family {
        std::deque<QueuedProbe> queue;
        CRateLimiter limiter;
    };

    // A start read whole: what it asks beside its targets, how many targets it has and the highest
    // handle among them.
    struct CheckedStart {
        LearningStart start;
        std::size_t count = 0;
        std::uint32_t highestHandle = 0;
    };
    // CIlRequestError, once the request is read, for the first target the engine refuses (an unknown
    // interface, too many gateways).
    CheckedStart Check(const StartReader& read) const;
    void CheckTarget(const LearningTarget& target) const;
    void StartItem(const ItemKey& key, std::vector<Probe> probes, std::uint64_t nowMs);
    std::vector<Probe> ProbesFor(const NumberedStack& stack, const std::vector<AnyIpAddress>& targets) const;
    // How many gateways the interface learns: its block's count with cyclic address expansion, else one.
    std::uint32_t ExpansionCount(const NumberedStack& stack, const AnyIpAddress& target) const;
    std::vector<AnyIpAddress> ExpandedTargets(const NumberedStack& stack, const AnyIpAddress& target) const;
    const std::vector<CVlanTag>& VlansOf(const Probe& probe) const { return m_interfaces.Stacks()[probe.vlanStack]; }
    // The stack the item's probes send from: its interface's or its stream block's, or the one it started
    // with when an update or a new definition has changed that since.
    NumberedStack SourceStack(const ItemKey& key) const;
    ProbeSource SourceOf(const ItemKey& key, std::uint32_t index) const;
    AnyIpAddress SourceAddress(const ItemKey& key, std::uint32_t index) const;
    // Keeps the source of an item with probes as it is, before its interface or stream block changes.
    void KeepSource(const ItemKey& key, const NumberedStack& source);
    // A probe's VLAN stack and target against at's, as VlanAddress orders them.
    std::weak_ordering CompareAddress(const Probe& probe, const VlanAddress& at) const;
    // Two probes' VLAN stacks by their ids, as VlanAddress orders them.
    std::weak_ordering CompareVlans(const Probe& a, const Probe& b) const;
    Probe* Resolve(const ProbeRef& ref);
    // The probe of an indexed reference, which is always live.
    const Probe& Indexed(const IndexedProbe& ref) const { return Find(ref.Item())->probes[ref.Index()]; }
    Probe& Indexed(const IndexedProbe& ref) { return Find(ref.Item())->probes[ref.Index()]; }
    WaitingProbe IndexEntry(const Probe& probe, const IndexedProbe& ref, std::uint32_t keyHash) const;
    // The item started under key; null for none.
    const Item* Find(const ItemKey& key) const;
    Item* Find(const ItemKey& key);
    // The item's place, made when there is none.
    Item& Slot(const ItemKey& key);
    // Sets the item's state from its probes, telling the notifiers when it changed.
    void Refresh(const ItemKey& key, Item& item);
    void TellChanged(const ItemKey& key);
    void Index(const ItemKey& key, const Item& item);
    // Takes the item's probes out of the index (before they are replaced, stopped or deleted).
    void Unindex(const ItemKey& key, const Item& item);
    void MarkDuplicates(const HashedAddress& at, const common::CMacAddress& mac);
    void ResolveAll(const HashedAddress& at, const common::CMacAddress& mac);
    void ResolveAnswered(const HashedAddress& at, const AnyIpAddress& source, const common::CMacAddress& mac);
    void Resolved(const HashedAddress& at, const IndexedProbe& ref, Probe& probe, const common::CMacAddress& mac);

    void Step(std::uint64_t nowMs);
    void SendDue(Family& family, std::uint64_t nowMs);
    void SendProbe(const ProbeRef& ref, Probe& probe, std::uint64_t nowMs);
    void ExpireDeadlines(std::uint64_t nowMs);
    void TickNotifiers(std::uint64_t nowMs);

    void OnArp(const CFrame& frame, const CArpPacket& arp, std::uint64_t nowMs);
    void OnIpv6(const CFrame& frame, const CIpv6Packet& packet, std::uint64_t nowMs);
    void OnUndecodable(std::span<const std::uint8_t> bytes, const CFrameError& error);
    void CountFailedChecks(const std::vector<NdCheck>& failed);
    // An answer for address heard on vlans. answeredSource is the source the answer went to (a solicited
    // answer): it resolves that source's probe; any other answer resolves a probe only when unsolicited
    // answers (or gratuitous requests) are accepted.
    void Learn(const std::vector<std::uint16_t>& vlans, const AnyIpAddress& address, const common::CMacAddress& mac,
               Heard heard, const std::optional<AnyIpAddress>& answeredSource);
    // The MAC this port answers a request for address with, if it answers.
    std::optional<common::CMacAddress> AnswerMac(const std::vector<std::uint16_t>& vlans, const AnyIpAddress& address) const;
    void Transmit(const CFrame& frame, std::uint64_t nowMs);

    bool IsNd(const AnyIpAddress& target) const noexcept { return IsIpv6(target); }
    bool DuplicateDetection(const AnyIpAddress& target) const noexcept;
    bool AcceptsUnsolicited(const AnyIpAddress& target) const noexcept;
    std::uint32_t RetryCount(const AnyIpAddress& target) const noexcept;
    std::uint32_t RetryTimeoutMs(const AnyIpAddress& target) const noexcept;
    Family& FamilyOf(const AnyIpAddress& target) noexcept { return IsNd(target) ? m_nd : m_arp; }

    IFrameWire& m_wire;
    ILearningObserver& m_observer;
    LearningConfig m_config;
    CInterfaceTable m_interfaces;
    std::map<std::uint32_t, NumberedStreamBlock> m_streamBlocks;
    // The sources of items whose interface or stream block changed while they had probes, until they
    // start again, stop or go.
    std::map<ItemKey, NumberedStack> m_keptSources;
    // An interface's item at its IL handle (dense from 1, never reused, checked before an item is
    // made); a stream block's by its index, which the request chooses.
    std::vector<Item> m_interfaceItems;
    std::map<std::uint32_t, Item> m_streamBlockItems;
    // One pool for both indexes' nodes, so that a probe resolved takes the node its wait gave back.
    CPooledAllocator<WaitingProbe> m_indexNodes;
    UnresolvedIndex m_unresolved{UnresolvedIndex::key_compare{this}, m_indexNodes};
    ResolvedIndex m_resolved{ResolvedIndex::key_compare{this}, m_indexNodes};
    std::multimap<std::uint64_t, ProbeRef> m_deadlines;
    Family m_arp;
    Family m_nd;
    std::map<std::uint32_t, CStateNotifier> m_stateNotifiers;
    std::map<std::uint32_t, StatsNotifier> m_statsNotifiers;
    LearningCounters m_counters;
    std::uint64_t m_nowMs = 0;
};

}  // namespace zel::chassis
