/*
 * Builds one scripted device and the interface blocks that learn from it, on addresses that fit
 * together. Neighbours with a fault sit behind FIXTURE_VLAN from address 1 up, those with odd
 * timing from 0x20 up on the other two VLAN stacks, and the port's own interfaces start at 0x80.
 * ScriptedDut makes the device on its first call, and FreshDut copies it over a second one that a
 * run may change.
 */
#include "ChassisFixtures.h"

#include <cstdint>

#include "common/CIpAddress.h"
#include "common/CIpv6Address.h"
#include "common/CMacAddress.h"

namespace zel::fuzz {
namespace {

using chassis::AnyIpAddress;
using chassis::ArpFault;
using chassis::CNeighbourScript;
using chassis::NdFault;
using common::CIpAddress;
using common::CIpv6Address;
using common::CMacAddress;

// The first byte, 0x02, marks a locally administered unicast address, so only the last byte tells
// the fixture's stations apart.
CMacAddress Mac(std::uint8_t last) { return CMacAddress(CMacAddress::Bytes_t{0x02, 0x10, 0x92, 0x00, 0x01, last}); }

CNeighbourScript Answering(const CMacAddress& mac) {
    CNeighbourScript script;
    script.mac = mac;
    return script;
}

CIpAddress Ipv4(std::uint8_t last) { return CIpAddress(CIpAddress::Bytes_t{10, 0, 0, last}); }

CIpv6Address Ipv6(std::uint8_t last) {
    return CIpv6Address(CIpv6Address::Bytes_t{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, last});
}

// One neighbour per fault, from address 1 up, the plain one first.
void AddFaultyNeighbours(chassis::CDut& dut) {
    const ArpFault arpFaults[] = {ArpFault::None,         ArpFault::Length,         ArpFault::HardwareType,
                                  ArpFault::ProtocolType, ArpFault::HardwareLength, ArpFault::ProtocolLength,
                                  ArpFault::Operation,    ArpFault::SenderAddress};
    const NdFault ndFaults[] = {NdFault::None,          NdFault::HopLimit,    NdFault::Checksum,
                                NdFault::Code,          NdFault::Length,      NdFault::PayloadLength,
                                NdFault::DestAddress,   NdFault::TargetAddress, NdFault::Option};
    std::uint8_t last = 1;
    for (const ArpFault fault : arpFaults) {
        CNeighbourScript script = Answering(Mac(last));
        script.arpFault = fault;
        dut.SetNeighbour({FIXTURE_VLAN}, Ipv4(last++), script);
    }
    // Starting again at 1 gives the IPv6 neighbours the MACs of the IPv4 ones with the same last
    // byte.
    last = 1;
    for (const NdFault fault : ndFaults) {
        CNeighbourScript script = Answering(Mac(last));
        script.ndFault = fault;
        dut.SetNeighbour({FIXTURE_VLAN}, Ipv6(last++), script);
    }
}

// Neighbours that answer twice, late, now and then or never, untagged and behind two tags.
void AddOddNeighbours(chassis::CDut& dut) {
    CNeighbourScript twice = Answering(Mac(0x20));
    twice.secondMac = Mac(0x21);
    CNeighbourScript late = Answering(Mac(0x22));
    late.answerDelayMs = 1500;
    CNeighbourScript lossy = Answering(Mac(0x23));
    lossy.loseEveryNth = 2;
    CNeighbourScript silent = Answering(Mac(0x24));
    silent.answers = false;
    const std::vector<std::vector<std::uint16_t>> stacks{{}, {FIXTURE_VLAN, 200}};
    for (const auto& vlans : stacks) {
        std::uint8_t last = 0x20;
        for (const CNeighbourScript& script : {twice, late, lossy, silent}) {
            dut.SetNeighbour(vlans, Ipv4(last), script);
            // Only this second call advances the address, so both families share a script.
            // Addresses run from 0x20 to 0x23, but the first neighbour uses two MACs, so the late
            // one at 0x21 has the MAC ending in 0x22.
            dut.SetNeighbour(vlans, Ipv6(last++), script);
        }
    }
}

chassis::InterfaceStack Stack(const AnyIpAddress& address, const AnyIpAddress& step, std::uint8_t macLast) {
    chassis::InterfaceStack stack;
    stack.mac = Mac(macLast);
    stack.macStep = CMacAddress(CMacAddress::Bytes_t{0, 0, 0, 0, 0, 1});
    stack.vlans = {chassis::CVlanTag{chassis::CVlanTag::TPID_8021Q, 0, false, FIXTURE_VLAN}};
    stack.address = address;
    stack.addressStep = step;
    stack.gatewayStep = step;
    stack.count = 2;
    return stack;
}

}  // namespace

const chassis::CDut& ScriptedDut() {
    static const chassis::CDut dut = [] {
        chassis::CDut made;
        AddFaultyNeighbours(made);
        AddOddNeighbours(made);
        return made;
    }();
    return dut;
}

chassis::CDut& FreshDut() {
    static chassis::CDut dut;
    // Callers share one object: a reference kept from an earlier call sees its device set back
    // too.
    dut = ScriptedDut();
    return dut;
}

std::vector<chassis::InterfaceStack> FixtureStacks() {
    // The MACs start 0x10 apart, so the blocks of two, 0x80 to 0x81 and 0x90 to 0x91, do not
    // overlap.
    return {Stack(Ipv4(0x80), CIpAddress(CIpAddress::Bytes_t{0, 0, 0, 1}), 0x80),
            Stack(Ipv6(0x80), CIpv6Address(CIpv6Address::Bytes_t{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}), 0x90)};
}

// In the order of FixtureStacks, IPv4 first: callers pair the two lists by index.
std::vector<AnyIpAddress> FixtureGateways() { return {Ipv4(1), Ipv6(1)}; }

}  // namespace zel::fuzz
