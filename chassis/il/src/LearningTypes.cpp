/*
 * Supplies the learning defaults, with the same pace, burst and retry values for ARP and ND, and
 * compares counters as raw memory, so that a counter added later is compared without a change
 * here.
 */
#include "chassis/il/LearningTypes.h"

#include <cstring>
#include <type_traits>

namespace zel::chassis {

LearningConfig DefaultLearningConfig() noexcept {
    LearningConfig config;
    wire::ArpParams& arp = config.arp;
    arp.ratePps = 1000;
    arp.maxBurst = 16;
    arp.retryCount = 3;
    arp.retryTimeoutMsec = 1000;
    arp.replyReqs = true;
    wire::NdParams& nd = config.nd;
    nd.ratePps = 1000;
    nd.maxBurst = 16;
    nd.rsRetryCount = 3;
    nd.rsRetryTimeoutMsec = 1000;
    nd.nsRetryCount = 3;
    nd.nsRetryTimeoutMsec = 1000;
    nd.replyReqs = true;
    return config;
}

// Counters are plain 32-bit fields, so their bytes are their values.
static_assert(std::has_unique_object_representations_v<LearningCounters>);

bool operator==(const LearningCounters& a, const LearningCounters& b) noexcept {
    // Padding bytes could differ between equal counters; the assertion above rules them out.
    return std::memcmp(&a, &b, sizeof(LearningCounters)) == 0;
}

}  // namespace zel::chassis
