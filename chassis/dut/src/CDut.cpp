/*
 * Answers ARP requests, Neighbor Solicitations and echo requests on behalf of scripted neighbours,
 * each found by its VLAN stack and IP address. SetNeighbour appends a compact entry whose place in
 * m_neighbours never changes, and that place is what the index m_places and the map m_rareTraffic
 * refer to. Receive decodes a frame and picks a handler, Answering counts the request and decides
 * whether the script lets it be answered, and the answers wait in m_outbox until TakeDue collects
 * them. Time comes only from the caller, as milliseconds, so a late answer is just one with a
 * later due time.
 */
#include "chassis/dut/CDut.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "chassis/frames/CFrameError.h"
#include "chassis/frames/CNdMessage.h"
#include "common/ByteOrder.h"

namespace zel::chassis {
namespace {

using common::CIpv6Address;
using common::CMacAddress;

const CMacAddress BROADCAST(CMacAddress::Bytes_t{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
const CIpv6Address ALL_NODES(CIpv6Address::Bytes_t{0xFF, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01});

// Builds the packet again from its present payload, so that whatever Icmpv6 derives from the
// payload matches it after a cut.
CIpv6Packet Sealed(const CIpv6Packet& packet) {
    return CIpv6Packet::Icmpv6(packet.source, packet.destination, packet.hopLimit, packet.payload);
}

// Offsets in the ARP packet of the header fields a fault overwrites.
constexpr std::size_t ARP_HARDWARE_TYPE = 0;
constexpr std::size_t ARP_PROTOCOL_TYPE = 2;
constexpr std::size_t ARP_HARDWARE_LENGTH = 4;
constexpr std::size_t ARP_PROTOCOL_LENGTH = 5;
constexpr std::size_t ARP_CUT_LENGTH = 20;
constexpr std::uint16_t ARP_HARDWARE_IEEE802 = 6;
// Neither a request nor a reply.
constexpr std::uint16_t ARP_OPERATION_OTHER = 3;

// An IPv4 address other than address, in the same /24.
common::CIpAddress OtherThan(const common::CIpAddress& address) {
    common::CIpAddress::Bytes_t bytes = address.GetBytes();
    // A byte never equals its complement, so the result differs for every input: a last byte of 1
    // becomes 254.
    bytes.back() = static_cast<std::uint8_t>(~bytes.back());
    return common::CIpAddress(bytes);
}

std::vector<std::uint8_t> Encoded(const CNdMessage& message) {
    std::vector<std::uint8_t> bytes;
    message.Serialize(bytes);
    return bytes;
}

}  // namespace

// Hashes the address with an empty VLAN list and mixes the stack's number in by a wrapping
// multiplication. Lookups and IndexedHash both go through here and must agree, or an indexed
// neighbour would no longer be found.
std::size_t CDut::HashOf(std::uint32_t vlanStack, const AnyIpAddress& address) noexcept {
    constexpr std::size_t GOLDEN = 0x9E3779B97F4A7C15ull;
    return VlanAddressHash{}(VlanAddress{{}, address}) ^ (vlanStack * GOLDEN);
}

// Copies the four bytes in memory order, so the number depends on the host's byte order. It serves
// for equality and for AddressOf to copy back, not for ordering or arithmetic.
std::uint32_t CDut::Ipv4Bytes(const common::CIpAddress& address) noexcept {
    std::uint32_t bytes = 0;
    std::memcpy(&bytes, address.Data(), sizeof bytes);
    return bytes;
}

// An entry's address field has two meanings: with IPV6_BIT set it is an index into
// m_ipv6Addresses, otherwise it holds the four IPv4 bytes themselves.
AnyIpAddress CDut::AddressOf(const Entry& neighbour) const noexcept {
    if (neighbour.stackAndFamily & IPV6_BIT) {
        return m_ipv6Addresses[neighbour.address];
    }
    common::CIpAddress::Bytes_t bytes{};
    std::memcpy(bytes.data(), &neighbour.address, bytes.size());
    return common::CIpAddress(bytes);
}

bool CDut::Owns(const Entry& neighbour, std::uint32_t stackAndFamily, const AnyIpAddress& address) const noexcept {
    // This comparison must come first: it settles the family as well as the stack, so that below
    // an IPv4 number is never used as an index into m_ipv6Addresses. It relies on stackAndFamily
    // having been made from the same address.
    if (neighbour.stackAndFamily != stackAndFamily) {
        return false;
    }
    if (const auto* ipv4 = std::get_if<common::CIpAddress>(&address)) {
        return neighbour.address == Ipv4Bytes(*ipv4);
    }
    return m_ipv6Addresses[neighbour.address] == std::get<CIpv6Address>(address);
}

// Gives an entry's hash again when m_places lays out its slots. IPV6_BIT is masked off because
// HashOf is given the bare stack number when a neighbour is looked up.
std::size_t CDut::IndexedHash(std::uint32_t place) const noexcept {
    const Entry& indexed = m_neighbours[place];
    return HashOf(indexed.stackAndFamily & ~IPV6_BIT, AddressOf(indexed));
}

std::optional<std::uint32_t> CDut::PlaceOf(std::uint32_t vlanStack, const AnyIpAddress& address) const {
    const std::uint32_t stackAndFamily = StackAndFamily(vlanStack, address);
    // Probing can meet entries of other hashes, so Owns compares the full key.
    return m_places.Find(HashOf(vlanStack, address), [&](std::uint32_t place) {
        return Owns(m_neighbours[place], stackAndFamily, address);
    });
}

std::optional<std::uint32_t> CDut::Find(const std::vector<std::uint16_t>& vlans, const AnyIpAddress& address) const {
    // SetNeighbour numbers a stack before it stores a neighbour there, so a stack without a number
    // has none and the address need not be looked up.
    const std::optional<std::uint32_t> stack = m_vlanStacks.Find(vlans);
    return stack ? PlaceOf(*stack, address) : std::nullopt;
}

// For callers that cannot go on without the neighbour; Traffic and Answering use Find instead and
// treat an unknown one as an ordinary case.
std::uint32_t CDut::PlaceNamed(const std::vector<std::uint16_t>& vlans, const AnyIpAddress& address) const {
    const std::optional<std::uint32_t> place = Find(vlans, address);
    if (!place) {
        throw std::out_of_range("no neighbour " + ToString(address) + " on that VLAN stack");
    }
    return *place;
}

// The MAC is cleared before comparing, as it is kept in the entry, so neighbours that differ only
// in MAC share one script. Only the last shared script is compared: setting neighbours with
// scripts A, A, B, A stores three scripts, not two.
std::uint32_t CDut::Shared(const CNeighbourScript& script) {
    CNeighbourScript shared = script;
    shared.mac = {};
    if (!m_lastShared || m_scripts[*m_lastShared] != shared) {
        m_scripts.push_back(shared);
        m_lastShared = static_cast<std::uint32_t>(m_scripts.size() - 1);
    }
    return *m_lastShared;
}

CNeighbourScript CDut::ScriptOf(const Entry& neighbour) const {
    CNeighbourScript script = m_scripts[neighbour.script & ~OWN_SCRIPT_BIT];
    // A shared script has its MAC cleared, so the entry supplies it. A script of the neighbour's
    // own carries its MAC, which may have been changed through the reference Neighbour returned.
    if (!(neighbour.script & OWN_SCRIPT_BIT)) {
        script.mac = neighbour.mac;
    }
    return script;
}

// A script handed out stays the neighbour's and takes the new one, so that it is seen through the reference.
void CDut::Rescript(Entry& neighbour, const CNeighbourScript& script) {
    // The entry's mac may stay as it is here, since ScriptOf reads it only for a shared script.
    if (neighbour.script & OWN_SCRIPT_BIT) {
        m_scripts[neighbour.script & ~OWN_SCRIPT_BIT] = script;
        return;
    }
    // Shared reuses only the last script shared, so the neighbour keeps the one it has when the new one
    // differs only in the MAC. Both are set after Shared, so that a throw leaves the neighbour as it was.
    CNeighbourScript current = m_scripts[neighbour.script];
    current.mac = script.mac;
    const std::uint32_t shared = current == script ? neighbour.script : Shared(script);
    neighbour.mac = script.mac;
    neighbour.script = shared;
}

// The count is the total, not the number still to come. Reserving both the entries and the index
// spares a bulk set-up from copying entries and hashing them again as it grows.
void CDut::Reserve(std::size_t neighbours) {
    m_neighbours.reserve(neighbours);
    m_places.Reserve(neighbours, [this](std::uint32_t place) { return IndexedHash(place); });
}

void CDut::SetNeighbour(const std::vector<std::uint16_t>& vlans, const AnyIpAddress& address,
                        const CNeighbourScript& script) {
    const std::uint32_t vlanStack = m_vlanStacks.Number(vlans);
    if (const std::optional<std::uint32_t> place = PlaceOf(vlanStack, address)) {
        Entry& neighbour = m_neighbours[*place];
        Rescript(neighbour, script);
        // A neighbour set again keeps its place but starts counting from zero, which also restarts
        // the cycle of loseEveryNth.
        neighbour.requests = neighbour.answers = 0;
        m_rareTraffic.erase(*place);
        return;
    }
    Entry neighbour{StackAndFamily(vlanStack, address), 0, script.mac, Shared(script)};
    if (const auto* ipv4 = std::get_if<common::CIpAddress>(&address)) {
        neighbour.address = Ipv4Bytes(*ipv4);
    } else {
        // The size before the push is the index the new address gets.
        neighbour.address = static_cast<std::uint32_t>(m_ipv6Addresses.size());
        m_ipv6Addresses.push_back(std::get<CIpv6Address>(address));
    }
    m_neighbours.push_back(neighbour);
    // The entry must already be in m_neighbours, because Add calls IndexedHash for the new place
    // too.
    m_places.Add(static_cast<std::uint32_t>(m_neighbours.size() - 1),
                 [this](std::uint32_t place) { return IndexedHash(place); });
}

std::optional<CNeighbourTraffic> CDut::Traffic(const std::vector<std::uint16_t>& vlans,
                                               const AnyIpAddress& address) const {
    const std::optional<std::uint32_t> place = Find(vlans, address);
    if (!place) {
        return std::nullopt;
    }
    const Entry& neighbour = m_neighbours[*place];
    const auto rare = m_rareTraffic.find(*place);
    // Most counts of this kind stay zero, so a neighbour without a record in m_rareTraffic reads
    // as all zeros.
    const RareTraffic counts = rare == m_rareTraffic.end() ? RareTraffic{} : rare->second;
    return CNeighbourTraffic{neighbour.requests, neighbour.answers, counts.secondMacAnswers,
                             counts.faultyAdvertisements, counts.faultyArpReplies};
}

// The first call gives the neighbour a copy of its script, MAC included, so that a change through
// the reference does not reach the others that shared it. Later calls return that same copy. An
// unknown neighbour throws std::out_of_range.
CNeighbourScript& CDut::Neighbour(const std::vector<std::uint16_t>& vlans, const AnyIpAddress& address) {
    Entry& neighbour = m_neighbours[PlaceNamed(vlans, address)];
    if (!(neighbour.script & OWN_SCRIPT_BIT)) {
        m_scripts.push_back(ScriptOf(neighbour));
        neighbour.script = static_cast<std::uint32_t>(m_scripts.size() - 1) | OWN_SCRIPT_BIT;
    }
    return m_scripts[neighbour.script & ~OWN_SCRIPT_BIT];
}

CNeighbourScript CDut::Script(const std::vector<std::uint16_t>& vlans, const AnyIpAddress& address) const {
    return ScriptOf(m_neighbours[PlaceNamed(vlans, address)]);
}

void CDut::Receive(std::span<const std::uint8_t> bytes, std::uint64_t nowMs) {
    CFrame frame;
    try {
        frame = CFrame::Deserialize(bytes);
    } catch (const CFrameError&) {
        ++m_framesRefused;
        return;
    }
    // Solicitations are tested before the general IP case because they are IPv6 packets too. A
    // gratuitous ARP request announces an address rather than asking for one, so it gets no
    // answer.
    if (const CArpPacket* arp = frame.Arp(); arp && arp->IsRequest() && !arp->IsGratuitous()) {
        OnArpRequest(frame, *arp, nowMs);
    } else if (const CIpv6Packet* ipv6 = frame.Ipv6(); ipv6 && ipv6->Icmpv6Type() == CNdMessage::TYPE_NS) {
        OnSolicitation(frame, *ipv6, nowMs);
    } else if (frame.Ipv4() || frame.Ipv6()) {
        OnEcho(frame, nowMs);
    }
}

// Counts the request before deciding on it, so that a silent neighbour or a lost request still
// shows in Traffic. Returns nothing when no answer is due, otherwise the place and a copy of the
// script.
std::optional<CDut::Answerer> CDut::Answering(const CFrame& frame, const AnyIpAddress& address) {
    const std::optional<std::uint32_t> place = Find(frame.ethernet.VlanIds(), address);
    if (!place) {
        return std::nullopt;
    }
    Entry& neighbour = m_neighbours[*place];
    ++m_requestsSeen;
    const std::uint32_t requests = ++neighbour.requests;
    CNeighbourScript script = ScriptOf(neighbour);
    const std::uint32_t nth = script.loseEveryNth;
    // ARP, solicitations and echo share this count, which is 1 at the first request: with
    // loseEveryNth 3, requests 3, 6 and 9 are lost. Testing for 0 first avoids a division by zero.
    const bool lost = nth != 0 && requests % nth == 0;
    if (!script.answers || lost) {
        return std::nullopt;
    }
    ++neighbour.answers;
    return Answerer{*place, std::move(script)};
}

// Calls answer once per MAC, so that both answers carry the same fault. At nowMs 1000 with a delay
// of 50 the first is due at 1050 and the second, if scripted, at 1051. faultyCount names the
// counter to raise and is null when the script has no fault.
template <typename MakeAnswer>
void CDut::QueueAnswers(const Answerer& neighbour, std::uint32_t RareTraffic::*faultyCount, std::uint64_t nowMs,
                        const MakeAnswer& answer) {
    const CNeighbourScript& script = neighbour.script;
    Queue(nowMs + script.answerDelayMs, answer(script.mac));
    if (script.secondMac) {
        Queue(nowMs + script.answerDelayMs + 1, answer(*script.secondMac));
    }
    // Leaves before the lookup below, which would create a record for a neighbour with nothing to
    // count.
    if (!script.secondMac && !faultyCount) {
        return;
    }
    RareTraffic& rare = m_rareTraffic[neighbour.place];
    if (script.secondMac) {
        ++rare.secondMacAnswers;
    }
    if (faultyCount) {
        // Each copy sent is faulty, so a second MAC makes it two.
        rare.*faultyCount += script.secondMac ? 2 : 1;
    }
}

void CDut::OnArpRequest(const CFrame& frame, const CArpPacket& arp, std::uint64_t nowMs) {
    const std::optional<Answerer> neighbour = Answering(frame, arp.targetIp);
    if (!neighbour) {
        return;
    }
    const ArpFault fault = neighbour->script.arpFault;
    QueueAnswers(*neighbour, fault != ArpFault::None ? &RareTraffic::faultyArpReplies : nullptr, nowMs,
                 [&](const CMacAddress& mac) { return ArpReply(frame, arp, mac, fault); });
}

// The operation and the sender address are changed in the packet before it is serialized; the
// other faults are patched into the finished bytes.
CDut::Bytes CDut::ArpReply(const CFrame& request, const CArpPacket& arp, const CMacAddress& mac, ArpFault fault) {
    CArpPacket reply = CArpPacket::Reply(mac, arp.targetIp, arp.senderMac, arp.senderIp);
    if (fault == ArpFault::Operation) {
        reply.operation = ARP_OPERATION_OTHER;
    } else if (fault == ArpFault::SenderAddress) {
        reply.senderIp = OtherThan(arp.targetIp);
    }
    const CFrame frame = CFrame::Of(arp.senderMac, mac, request.ethernet.tags, reply);
    Bytes bytes = frame.Serialize();
    // The ARP packet starts where the Ethernet header ends. For an untagged frame that is byte 14,
    // so the hardware length is at byte 18 and the Length fault leaves 34 bytes.
    const std::size_t at = frame.ethernet.GetSerializedSize();
    switch (fault) {
    case ArpFault::Length: bytes.resize(at + ARP_CUT_LENGTH); break;
    case ArpFault::HardwareType:
        common::write_be(bytes.data() + at + ARP_HARDWARE_TYPE, std::uint16_t{ARP_HARDWARE_IEEE802});
        break;
    case ArpFault::ProtocolType:
        common::write_be(bytes.data() + at + ARP_PROTOCOL_TYPE, std::uint16_t{CEthernetHeader::ETHERTYPE_IPV6});
        break;
    case ArpFault::HardwareLength: bytes[at + ARP_HARDWARE_LENGTH] = 8; break;
    case ArpFault::ProtocolLength: bytes[at + ARP_PROTOCOL_LENGTH] = 16; break;
    default: break;
    }
    return bytes;
}

void CDut::OnSolicitation(const CFrame& frame, const CIpv6Packet& packet, std::uint64_t nowMs) {
    CNdMessage ns;
    try {
        // A solicitation that cannot be decoded is refused before Answering, so no neighbour's
        // request count changes.
        ns = CNdMessage::Deserialize(packet.payload);
    } catch (const CFrameError&) {
        ++m_framesRefused;
        return;
    }
    const std::optional<Answerer> neighbour = Answering(frame, ns.target);
    if (!neighbour) {
        return;
    }
    const NdFault fault = neighbour->script.ndFault;
    // A zero source means the requester has no address yet, as in duplicate address detection. The
    // advertisement then goes to all nodes, without the solicited flag.
    const CIpv6Address to = packet.source.IsZero() ? ALL_NODES : packet.source;
    QueueAnswers(*neighbour, fault != NdFault::None ? &RareTraffic::faultyAdvertisements : nullptr, nowMs,
                 [&](const CMacAddress& mac) {
                     return CFrame::Of(frame.ethernet.source, mac, frame.ethernet.tags,
                                       Advertisement(ns.target, to, mac, !packet.source.IsZero(), fault));
                 });
}

// Echo replies take the script's delay, loss and first MAC, but neither its second MAC nor its
// faults.
void CDut::OnEcho(const CFrame& frame, std::uint64_t nowMs) {
    if (const CIpv4Packet* ipv4 = frame.Ipv4()) {
        if (!ipv4->icmp.IsRequest()) {
            return;
        }
        if (const std::optional<Answerer> neighbour = Answering(frame, ipv4->destination)) {
            CIpv4Packet reply{ipv4->tos, ipv4->identification, 64, ipv4->destination, ipv4->source, ipv4->icmp.ReplyTo()};
            Queue(nowMs + neighbour->script.answerDelayMs,
                  CFrame::Of(frame.ethernet.source, neighbour->script.mac, frame.ethernet.tags, reply));
        }
        return;
    }
    // Receive calls this only for IPv4 or IPv6 frames, so with IPv4 handled above the pointer is
    // not null.
    const CIpv6Packet& ipv6 = *frame.Ipv6();
    if (ipv6.Icmpv6Type() != CIcmpEcho::V6_REQUEST) {
        return;
    }
    if (const std::optional<Answerer> neighbour = Answering(frame, ipv6.destination)) {
        CIcmpEcho request;
        try {
            request = CIcmpEcho::Deserialize(ipv6.payload);
        } catch (const CFrameError&) {
            ++m_framesRefused;
            return;
        }
        std::vector<std::uint8_t> bytes;
        request.ReplyTo().Serialize(bytes);
        Queue(nowMs + neighbour->script.answerDelayMs,
              CFrame::Of(frame.ethernet.source, neighbour->script.mac, frame.ethernet.tags,
                         CIpv6Packet::Icmpv6(ipv6.destination, ipv6.source, 64, std::move(bytes))));
    }
}

// Queues an unasked announcement, due at once: the script's delay, loss, silence and second MAC
// play no part, and Traffic does not count it. An IPv6 one carries the script's ndFault, while an
// IPv4 one ignores arpFault. asReply matters for IPv4 only.
void CDut::Announce(const std::vector<std::uint16_t>& vlans, const AnyIpAddress& address, std::uint64_t nowMs,
                    bool asReply) {
    const CNeighbourScript script = Script(vlans, address);
    std::vector<CVlanTag> tags;
    for (std::uint16_t id : vlans) {
        tags.push_back(CVlanTag{CVlanTag::TPID_8021Q, 0, false, id});
    }
    if (const auto* ipv4 = std::get_if<common::CIpAddress>(&address)) {
        // Either way the neighbour's own address is both sender and target.
        const CArpPacket arp = asReply ? CArpPacket::Reply(script.mac, *ipv4, BROADCAST, *ipv4)
                                       : CArpPacket::Gratuitous(script.mac, *ipv4);
        Queue(nowMs, CFrame::Of(BROADCAST, script.mac, tags, arp));
        return;
    }
    const CIpv6Address& ipv6 = std::get<CIpv6Address>(address);
    Queue(nowMs, CFrame::Of(CNdMessage::MulticastMac(ALL_NODES), script.mac, tags,
                            Advertisement(ipv6, ALL_NODES, script.mac, false, script.ndFault)));
}

// Applies a fault in one of two stages. What belongs to the message is changed before it is
// encoded and put in the packet; what would be overwritten by building the packet is changed
// afterwards.
CIpv6Packet CDut::Advertisement(const CIpv6Address& from, const CIpv6Address& to, const CMacAddress& mac,
                                bool solicited, NdFault fault) {
    CNdMessage na = CNdMessage::Advertisement(from, mac, solicited);
    CIpv6Address destination = to;
    switch (fault) {
    case NdFault::DestAddress:
        // Both are needed for this fault: a solicited advertisement must not go to a multicast
        // address.
        destination = ALL_NODES;
        na.solicited = true;
        break;
    case NdFault::TargetAddress: na.target = ALL_NODES; break;
    case NdFault::Option: na.options.front().lengthUnits = 0; break;
    case NdFault::Code: na.code = 1; break;
    default: break;
    }
    // Receivers drop Neighbor Discovery packets whose hop limit is not 255, so a router cannot
    // have forwarded them.
    CIpv6Packet packet = CIpv6Packet::Icmpv6(from, destination, 255, Encoded(na));
    switch (fault) {
    case NdFault::HopLimit: packet.hopLimit = 64; break;
    // Bytes 2 and 3 of an ICMPv6 message are its checksum; this flips the lowest bit.
    case NdFault::Checksum: packet.payload[3] ^= 0x01; break;
    case NdFault::Length:
        // An advertisement has at least 24 bytes, so 20 is too short. Sealing it again leaves the
        // length as the defect rather than a stale checksum.
        packet.payload.resize(20);
        packet = Sealed(packet);
        break;
    // Only the header's claim grows; the payload keeps its size.
    case NdFault::PayloadLength: packet.payloadLength = static_cast<std::uint16_t>(packet.payloadLength + 8); break;
    default: break;
    }
    return packet;
}

void CDut::Queue(std::uint64_t dueMs, const CFrame& frame) { Queue(dueMs, frame.Serialize()); }

// Keyed by due time, which lets NextDueMs and TakeDue read the earliest frame at the front.
void CDut::Queue(std::uint64_t dueMs, Bytes frame) { m_outbox.emplace(dueMs, std::move(frame)); }

std::optional<std::uint64_t> CDut::NextDueMs() const {
    if (m_outbox.empty()) {
        return std::nullopt;
    }
    return m_outbox.begin()->first;
}

// Removes and returns the frames due up to and including nowMs, earliest first. With frames due at
// 1050 and 1051, a call at 1050 returns the first and leaves the second queued.
std::vector<CDut::Bytes> CDut::TakeDue(std::uint64_t nowMs) {
    std::vector<Bytes> due;
    while (!m_outbox.empty() && m_outbox.begin()->first <= nowMs) {
        due.push_back(std::move(m_outbox.begin()->second));
        m_outbox.erase(m_outbox.begin());
    }
    return due;
}

}  // namespace zel::chassis
