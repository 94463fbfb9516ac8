// What the chassis receive-path targets share: a device under test whose neighbours answer in every way
// a script can make them (each ARP and ND fault, a second MAC, a delay, losses, silence) on no VLAN, one
// and two, and the interface stacks a port learns for, on the same addresses.
#pragma once

#include <vector>

#include "chassis/dut/CDut.h"
#include "chassis/il/LearningTypes.h"

namespace zel::fuzz {

inline constexpr std::uint16_t FIXTURE_VLAN = 100;

// Built once; a target copies it per run so that every run starts from the same device.
const chassis::CDut& ScriptedDut();
// One device for the whole process, set back to ScriptedDut() by every call: assigning over it reuses its
// storage, where a fresh copy per run would allocate every neighbour again.
chassis::CDut& FreshDut();

// An IPv4 and an IPv6 interface block of two, behind FIXTURE_VLAN, gateways on the DUT's neighbours.
std::vector<chassis::InterfaceStack> FixtureStacks();
// What the stacks learn: one gateway of each family.
std::vector<chassis::AnyIpAddress> FixtureGateways();

}  // namespace zel::fuzz
