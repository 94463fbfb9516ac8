// The plain values the simulated learning service works on: what an interface stack tells it, what it
// is asked to learn, and what it reports; its parameters, states and counters are the wire's own
// structures. The RPC binding reads and writes the messages; the engine itself never sees one.
#pragma once

#include <cstdint>
#include <vector>

#include <ilwire/WireTypes.h>

#include "chassis/frames/AnyIpAddress.h"
#include "chassis/frames/CVlanTag.h"
#include "common/CMacAddress.h"

namespace zel::chassis {

namespace wire = ::chassis::il::wire;

// The learning service works on the wire's own parameters, states and counters.
using LearningState = wire::LearningState;
using LearningConfig = wire::LearningParams;

// What a port learns with before any SetLearningParams.
LearningConfig DefaultLearningConfig() noexcept;

// The layers of one emulated interface (block) that resolution needs. count > 1 is a block of
// interfaces whose addresses, MACs and gateways step from the first.
struct InterfaceStack {
    common::CMacAddress mac;
    common::CMacAddress macStep;
    std::vector<CVlanTag> vlans;  // outermost first
    AnyIpAddress address;
    AnyIpAddress addressStep;
    AnyIpAddress gatewayStep;
    std::uint32_t count = 1;
};

// One interface to learn for and the address it resolves.
struct LearningTarget {
    std::uint32_t ifHandle = 0;
    AnyIpAddress target;
};

// What a StartLearning asks for beside its interface targets.
struct LearningStart {
    std::vector<std::uint32_t> streamBlocks;
    bool reqAsyncNotification = false;
    std::uint32_t notifierId = 0;
    std::uint32_t intervalMs = 0;
};

// What a stream block resolves: the source it sends from and its destinations, in order.
struct StreamBlockDefinition {
    InterfaceStack source;
    std::vector<AnyIpAddress> destinations;
};

// One item of a state notification or result: a stream-block index or an IL interface handle.
struct ItemState {
    std::uint32_t id = 0;
    LearningState state = LearningState::Idle;
    common::CMacAddress learnedMac;
    friend bool operator==(const ItemState&, const ItemState&) = default;
};

struct StateNotice {
    std::uint32_t notifierId = 0;
    std::vector<ItemState> streamBlocks;
    std::vector<ItemState> interfaces;
};

// The port's counters, under their wire names: both halves in one.
struct LearningCounters : wire::ArpCounters, wire::NdCounters {};
bool operator==(const LearningCounters& a, const LearningCounters& b) noexcept;

struct StatsNotice {
    std::uint32_t notifierId = 0;
    LearningCounters counters;
};

// What was learned for one item: one entry per address of the item, index-parallel.
struct ItemResult {
    std::uint32_t id = 0;
    LearningState state = LearningState::Idle;
    std::vector<AnyIpAddress> sourceAddresses;
    std::vector<AnyIpAddress> targetAddresses;
    std::vector<common::CMacAddress> learnedMacs;
};

struct LearningResults {
    std::vector<ItemResult> streamBlocks;
    std::vector<ItemResult> interfaces;
};

}  // namespace zel::chassis
