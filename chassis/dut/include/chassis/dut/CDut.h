// The simulated device under test: a set of neighbours, each an IPv4 or IPv6 address on a VLAN stack,
// answering the ARP requests and Neighbor Solicitations it receives as its script says.
//
// It models only address resolution and echo: requests for addresses it owns are answered with real
// reply frames, queued on the caller's clock (milliseconds passed in) until they fall due. It leaves out
// its own ARP cache, router advertisements and every other protocol; frames it cannot decode are counted
// and dropped. Not thread-safe: one port drives it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <span>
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

    // Adds or replaces the neighbour owning address behind the VLAN ids (outermost first).
    void SetNeighbour(const std::vector<std::uint16_t>& vlans, const AnyIpAddress& address, const CNeighbourScript& script);
    // std::out_of_range when no such neighbour was set.
    CNeighbourScript& Neighbour(const std::vector<std::uint16_t>& vlans, const AnyIpAddress& address);
    // What the neighbour saw so far; null when no neighbour owns the address behind those VLAN ids.
    const CNeighbourTraffic* Traffic(const std::vector<std::uint16_t>& vlans, const AnyIpAddress& address) const;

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
    using AddressBytes = std::array<std::uint8_t, common::CIpv6Address::SIZE>;
    // A neighbour: its VLAN stack's number in m_vlanStacks, with whether its address is IPv6 in the top
    // bit, and its address's bytes (an IPv4 address in the first four), what it does and what it saw:
    // 64 B, so that a block of the deque (512 B) holds eight, where it held seven of 68 B.
    struct Entry {
        std::uint32_t stackAndFamily = 0;
        AddressBytes address{};
        CNeighbourScript script;
        CNeighbourTraffic traffic;
    };
    static_assert(sizeof(Entry) <= 64, "a neighbour outgrew its 64 B");
    static constexpr std::uint32_t IPV6_BIT = 0x80000000u;

    static std::uint32_t StackAndFamily(std::uint32_t vlanStack, const AnyIpAddress& address) noexcept {
        return IsIpv6(address) ? vlanStack | IPV6_BIT : vlanStack;
    }
    static AddressBytes BytesOf(const AnyIpAddress& address) noexcept;
    static AnyIpAddress AddressOf(const Entry& neighbour) noexcept;
    static std::size_t HashOf(std::uint32_t vlanStack, const AnyIpAddress& address) noexcept;
    // The place in m_neighbours of the neighbour owning address behind the stack of that number.
    std::optional<std::uint32_t> PlaceOf(std::uint32_t vlanStack, const AnyIpAddress& address) const;
    // The neighbour owning address behind vlans; null for none.
    const Entry* Find(const std::vector<std::uint16_t>& vlans, const AnyIpAddress& address) const;
    Entry* Find(const std::vector<std::uint16_t>& vlans, const AnyIpAddress& address);

    void OnArpRequest(const CFrame& frame, const CArpPacket& arp, std::uint64_t nowMs);
    void OnEcho(const CFrame& frame, std::uint64_t nowMs);
    void OnSolicitation(const CFrame& frame, const CIpv6Packet& packet, std::uint64_t nowMs);
    // The neighbour owning the address if it answers this request (counts the request and the answer).
    Entry* Answering(const CFrame& frame, const AnyIpAddress& address);
    // Queues the neighbour's answer, and its second one when the script has a second MAC.
    template <typename MakeAnswer>
    void QueueAnswers(Entry& neighbour, std::uint64_t nowMs, const MakeAnswer& answer);
    void Queue(std::uint64_t dueMs, const CFrame& frame);
    void Queue(std::uint64_t dueMs, Bytes frame);
    static Bytes ArpReply(const CFrame& request, const CArpPacket& arp, const common::CMacAddress& mac, ArpFault fault);
    static CIpv6Packet Advertisement(const common::CIpv6Address& from, const common::CIpv6Address& to,
                                     const common::CMacAddress& mac, bool solicited, NdFault fault);

    CStackNumbers<std::vector<std::uint16_t>> m_vlanStacks;
    // In the order they were first set; a deque, so that a neighbour's script handed out stays put.
    std::deque<Entry> m_neighbours;
    CPlaceIndex m_places;  // m_neighbours' places by stack and address
    std::multimap<std::uint64_t, Bytes> m_outbox;
    std::uint32_t m_requestsSeen = 0;
    std::uint32_t m_framesRefused = 0;
};

}  // namespace zel::chassis
