// The plain values the simulated learning service works on: what an interface stack tells it, what it
// is asked to learn, its parameters, and what it reports. The RPC binding turns messages into these and
// back; the engine itself never sees a message.
#pragma once

#include <cstdint>
#include <vector>

#include "chassis/frames/AnyIpAddress.h"
#include "chassis/frames/CVlanTag.h"
#include "common/CMacAddress.h"

namespace zel::chassis {

enum class LearningState : std::uint32_t {
    Idle = 0,
    LearningMac = 1,
    RetryingMac = 2,
    LearningGateway = 3,
    RetryingGateway = 4,
    Successful = 5,
    Failure = 6,
};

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

// What a stream block resolves: the source it sends from and its destinations, in order.
struct StreamBlockDefinition {
    InterfaceStack source;
    std::vector<AnyIpAddress> destinations;
};

struct ArpConfig {
    std::uint32_t ratePps = 1000;  // 0: no limit
    std::uint32_t maxBurst = 16;
    bool cyclicAddressExpansion = false;
    bool dupGatewayDetection = false;
    std::uint8_t retryCount = 3;
    std::uint32_t retryTimeoutMsec = 1000;
    bool replyReqs = true;
    bool replyAllReqsUniqueMac = false;
    std::uint16_t uniqueMacPattern = 0;
    bool allowGratuitousRequests = false;
    bool allowUnsolicitedReplies = false;
};

struct NdConfig {
    std::uint32_t ratePps = 1000;
    std::uint32_t maxBurst = 16;
    bool cyclicAddressExpansion = false;
    bool dupGatewayDetection = false;
    std::uint8_t rsRetryCount = 3;
    std::uint32_t rsRetryTimeoutMsec = 1000;
    std::uint8_t nsRetryCount = 3;
    std::uint32_t nsRetryTimeoutMsec = 1000;
    bool replyReqs = true;
    bool replyAllReqsUniqueMac = false;
    std::uint16_t uniqueMacPattern = 0;
    bool allowUnsolicitedReplies = false;
};

struct LearningConfig {
    ArpConfig arpConfig;
    NdConfig ndConfig;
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

// The port's counters, under their wire names.
struct LearningCounters {
    std::uint32_t txArpRequests = 0;
    std::uint32_t txArpReplies = 0;
    std::uint32_t rxArpRequests = 0;
    std::uint32_t rxArpGratuitousRequests = 0;
    std::uint32_t rxArpReplies = 0;
    std::uint32_t rxArpHeaderErrors = 0;
    std::uint32_t txNeighborSolicitations = 0;
    std::uint32_t txNeighborAdvertisements = 0;
    std::uint32_t rxNeighborSolicitations = 0;
    std::uint32_t rxNeighborAdvertisements = 0;
    std::uint32_t txRouterSolicitations = 0;
    std::uint32_t rxRouterAdvertisements = 0;
    std::uint32_t rxIpV6HopLimitErrors = 0;
    std::uint32_t rxIpV6PayloadLengthErrors = 0;
    std::uint32_t rxIcmpV6ChecksumErrors = 0;
    std::uint32_t rxIcmpV6CodeErrors = 0;
    std::uint32_t rxIcmpV6LengthErrors = 0;
    std::uint32_t rxNDSourceAddressErrors = 0;
    std::uint32_t rxNDDestAddressErrors = 0;
    std::uint32_t rxNDTargetAddressErrors = 0;
    std::uint32_t rxNDOptionErrors = 0;
    friend bool operator==(const LearningCounters&, const LearningCounters&) = default;
};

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
