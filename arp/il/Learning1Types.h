// The plain values of the learning_1 messages: the address an interface resolves, the interfaces of a
// StartLearning request, a port's learning parameters, its ARP and ND counters, and what the IL learned.
#pragma once

#include <core/IfSetupTypes.h>

#include <wynrpc/Rv_enum.h>

#include <cstdint>
#include <vector>

namespace learning_1_bll {

inline constexpr std::uint32_t TARGET_IPV4 = 0;
inline constexpr std::uint32_t TARGET_IPV6 = 1;

// On the wire a union: "ipv4" (4 bytes) or "ipv6" (16 bytes). An IPv4 address uses the first 4 bytes.
struct targetAddress_t {
    std::uint32_t kind = TARGET_IPV4;
    std::uint8_t address[16] = {};
};

struct IfListEntry_t {
    std::uint32_t ifHandle = 0;
    targetAddress_t targetAddress;
};

struct ArpConfig_t {
    std::uint32_t ratePps = 0;
    std::uint32_t maxBurst = 0;
    bool cyclicAddressExpansion = false;
    bool dupGatewayDetection = false;
    std::uint8_t retryCount = 0;
    std::uint32_t retryTimeoutMsec = 0;
    bool replyReqs = false;
    bool replyAllReqsUniqueMac = false;
    std::uint16_t uniqueMacPattern = 0;
    bool allowGratuitousRequests = false;
    bool allowUnsolicitedReplies = false;
};

struct NdConfig_t {
    std::uint32_t ratePps = 0;
    std::uint32_t maxBurst = 0;
    bool cyclicAddressExpansion = false;
    bool dupGatewayDetection = false;
    std::uint8_t rsRetryCount = 0;
    std::uint32_t rsRetryTimeoutMsec = 0;
    std::uint8_t nsRetryCount = 0;
    std::uint32_t nsRetryTimeoutMsec = 0;
    bool replyReqs = false;
    bool replyAllReqsUniqueMac = false;
    std::uint16_t uniqueMacPattern = 0;
    bool allowUnsolicitedReplies = false;
};

struct LearningConfig_t {
    ArpConfig_t arpConfig;
    NdConfig_t ndConfig;
};

struct ArpStats_t {
    std::uint32_t txArpRequests = 0;
    std::uint32_t txArpReplies = 0;
    std::uint32_t rxArpRequests = 0;
    std::uint32_t rxArpGratuitousRequests = 0;
    std::uint32_t rxArpReplies = 0;
    std::uint32_t rxArpHeaderErrors = 0;
};

struct NdStats_t {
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
};

// What the IL learned for one stream block or interface, in the form of the wire.
struct LearningResult_t {
    std::vector<targetAddress_t> sourceAddressList;
    std::vector<targetAddress_t> targetAddressList;
    std::vector<ifSetup_1_bll::MacAddress_t> learnedMacList;
};

enum LearningState : std::int32_t {
    IDLE = 0,
    LEARNING_MAC = 1,
    RETRYING_MAC = 2,
    LEARNING_GATEWAY = 3,
    RETRYING_GATEWAY = 4,
    SUCCESSFUL = 5,
    FAILURE = 6,
};

// {LearningState value, name} in the IL's stored order, ended by {0, nullptr}.
extern const wynrpc::Rvs_enum_pair g_learningStateNames[];

}  // namespace learning_1_bll
