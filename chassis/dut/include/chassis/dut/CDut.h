// The simulated device under test: a set of neighbours, each an IPv4 or IPv6 address on a VLAN stack,
// answering the ARP requests and Neighbor Solicitations it receives as its script says.
//
// It models only address resolution and echo: requests for addresses it owns are answered with real
// reply frames, queued on the caller's clock (milliseconds passed in) until they fall due. It leaves out
// its own ARP cache, router advertisements and every other protocol; frames it cannot decode are counted
// and dropped. Not thread-safe: one port drives it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "chassis/dut/CNeighbourScript.h"
#include "chassis/dut/CNeighbourTraffic.h"
#include "chassis/dut/CPlaceIndex.h"
#include "chassis/frames/AnyIpAddress.h"
#include "chassis/frames/CFrame.h"
#include "chassis/frames/CStackNumbers.h"
#include "chassis/frames/VlanAddress.h"

namespace zel::chassis {

class CDut {
public:
    using Bytes = std::vector<std::uint8_t>;

    // Makes room for that many neighbours in all, so that setting them grows neither the neighbours nor
    // their index (the IPv6 addresses and the scripts set still grow as they come).
    void Reserve(std::size_t neighbours);
    // Adds or replaces the neighbour owning address behind the VLAN ids (outermost first).
    void SetNeighbour(const std::vector<std::uint16_t>& vlans, const AnyIpAddress& address, const CNeighbourScript& script);
    // The neighbour's script, to change it (the neighbour's alone from then on, and in the same place
    // while the device lives); std::out_of_range when no such neighbour was set.
    CNeighbourScript& Neighbour(const std::vector<std::uint16_t>& vlans, const AnyIpAddress& address);
    // A copy of the neighbour's script; std::out_of_range when no such neighbour was set.
    CNeighbourScript Script(const std::vector<std::uint16_t>& vlans, const AnyIpAddress& address) const;
    // What the neighbour saw so far; none when no neighbour owns the address behind those VLAN ids.
    std::optional<CNeighbourTraffic> Traffic(const std::vector<std::uint16_t>& vlans,
                                             const AnyIpAddress& address) const;

    // Takes one frame the chassis sent at nowMs and queues the answers it calls for.
    void Receive(std::span<const std::uint8_t> frame, std::uint64_t nowMs);
    // Queues, for nowMs, a frame announcing the neighbour: for IPv4 a gratuitous ARP request, or with
    // asReply an ARP reply to the broadcast address; for IPv6 an unsolicited advertisement to all nodes.
    void Announce(const std::vector<std::uint16_t>& vlans, const AnyIpAddress& address, std::uint64_t nowMs,
                  bool asReply = false);

    std::optional<std::uint64_t> NextDueMs() const;
    // The frames due at or before nowMs, in the order they fall due.
    std::vector<Bytes> TakeDue(std::uint64_t nowMs);

    std::uint32_t RequestsSeen() const noexcept { return m_requestsSeen; }
    std::uint32_t FramesRefused() const noexcept { return m_framesRefused; }

private:
    // A neighbour: its VLAN stack's number in m_vlanStacks, with whether its address is IPv6 in the top
    // bit; its IPv4 address's bytes, or its IPv6 address's place in m_ipv6Addresses; its MAC; its script's
    // place in m_scripts, with in the top bit whether the script is its own (MAC and all) rather than
    // shared; and the requests it saw and answered: 28 B.
    struct Entry {
        std::uint32_t stackAndFamily = 0;
        std::uint32_t address = 0;
        common::CMacAddress mac{};
        std::uint32_t script = 0;
        std::uint32_t requests = 0;
        std::uint32_t answers = 0;
    };
    static_assert(sizeof(Entry) <= 28, "a neighbour outgrew its 28 B");
    static constexpr std::uint32_t IPV6_BIT = 0x80000000u;
    static constexpr std::uint32_t OWN_SCRIPT_BIT = 0x80000000u;
    // The counts that only a script with a second MAC or a fault makes grow, kept for such neighbours alone.
    struct RareTraffic {
        std::uint32_t secondMacAnswers = 0;
        std::uint32_t faultyAdvertisements = 0;
        std::uint32_t faultyArpReplies = 0;
    };
    // A neighbour that answers a request: its place in m_neighbours and its script.
    struct Answerer {
        std::uint32_t place;
        CNeighbourScript script;
    };

    static std::uint32_t StackAndFamily(std::uint32_t vlanStack, const AnyIpAddress& address) noexcept {
        return IsIpv6(address) ? vlanStack | IPV6_BIT : vlanStack;
    }
    static std::uint32_t Ipv4Bytes(const common::CIpAddress& address) noexcept;
    AnyIpAddress AddressOf(const Entry& neighbour) const noexcept;
    bool Owns(const Entry& neighbour, std::uint32_t stackAndFamily, const AnyIpAddress& address) const noexcept;
    static std::size_t HashOf(std::uint32_t vlanStack, const AnyIpAddress& address) noexcept;
    // The hash of the neighbour at that place in m_neighbours.
    std::size_t IndexedHash(std::uint32_t place) const noexcept;
    // The place in m_neighbours of the neighbour owning address behind the stack of that number.
    std::optional<std::uint32_t> PlaceOf(std::uint32_t vlanStack, const AnyIpAddress& address) const;
    // The place of the neighbour owning address behind vlans; none for none.
    std::optional<std::uint32_t> Find(const std::vector<std::uint16_t>& vlans, const AnyIpAddress& address) const;
    // As Find, but std::out_of_range for none.
    std::uint32_t PlaceNamed(const std::vector<std::uint16_t>& vlans, const AnyIpAddress& address) const;
    // The place in m_scripts of a script shared by the neighbours set with it, its MAC left out.
    std::uint32_t Shared(const CNeighbourScript& script);
    CNeighbourScript ScriptOf(const Entry& neighbour) const;
    void Rescript(Entry& neighbour, const CNeighbourScript& script);

    void OnArpRequest(const CFrame& frame, const CArpPacket& arp, std::uint64_t nowMs);
    void OnEcho(const CFrame& frame, std::uint64_t nowMs);
    void OnSolicitation(const CFrame& frame, const CIpv6Packet& packet, std::uint64_t nowMs);
    // The neighbour owning the address if it answers this request (counts the request and the answer).
    std::optional<Answerer> Answering(const CFrame& frame, const AnyIpAddress& address);
    // Queues the neighbour's answer, and its second one when the script has a second MAC; faultyCount,
    // when given, counts them as answers with the script's fault.
    template <typename MakeAnswer>
    void QueueAnswers(const Answerer& neighbour, std::uint32_t RareTraffic::*faultyCount, std::uint64_t nowMs,
                      const MakeAnswer& answer);
    void Queue(std::uint64_t dueMs, const CFrame& frame);
    void Queue(std::uint64_t dueMs, Bytes frame);
    static Bytes ArpReply(const CFrame& request, const CArpPacket& arp, const common::CMacAddress& mac, ArpFault fault);
    static CIpv6Packet Advertisement(const common::CIpv6Address& from, const common::CIpv6Address& to,
                                     const common::CMacAddress& mac, bool solicited, NdFault fault);

    CStackNumbers<std::vector<std::uint16_t>> m_vlanStacks;
    // In the order they were first set.
    std::vector<Entry> m_neighbours;
    CPlaceIndex m_places;  // m_neighbours' places by stack and address
    std::vector<common::CIpv6Address> m_ipv6Addresses;
    // The scripts shared (the neighbours set one after another with the same script share one) and
    // those Neighbour handed out, each its neighbour's own; a deque, so that a script handed out stays put.
    std::deque<CNeighbourScript> m_scripts;
    std::optional<std::uint32_t> m_lastShared;
    std::unordered_map<std::uint32_t, RareTraffic> m_rareTraffic;  // by place in m_neighbours
    std::multimap<std::uint64_t, Bytes> m_outbox;
    std::uint32_t m_requestsSeen = 0;
    std::uint32_t m_framesRefused = 0;
};

}  // namespace zel::chassis
