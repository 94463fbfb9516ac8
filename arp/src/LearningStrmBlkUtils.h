// The stream-block rules of ARP/ND learning: whether a stream block still needs ARP/ND, and how a
// result is recorded on it (its resolved flag and ARP alarm). The IL learns a stream block's gateway
// MAC itself; the business layer does not keep it.
#pragma once

#include <common/CMacAddress.h>

#include <cstdint>
#include <sstream>

namespace zel::l2l3 {
class CStreamBlock;
}

namespace zel::arp {

class CLearningStrmBlkUtils {
public:
    // True for a stream block that is not resolved yet; false for no stream block. Nothing is written
    // to reasons.
    static bool IsArpNdRequired(const l2l3::CStreamBlock* streamBlock, std::ostringstream& reasons);
    static bool IsArpNdRequired(std::uint32_t handle, std::ostringstream& reasons);
    // Resolved: the flag set and the alarm cleared; failed: the flag cleared and the alarm raised.
    static void UpdateSBState(std::uint32_t handle, bool resolved);

    // Hooks that callers may use; the stream-block side keeps nothing of them, and each succeeds.
    static bool AddStreamArpCacheEntry(std::uint32_t& streamIndex, std::uint32_t& ipAddress,
                                       std::uint32_t& gatewayAddress, const common::CMacAddress& mac);
    static bool IsStrmBlkArpNdCapable(std::uint32_t handle);
    static bool UpdateStreamBlockArpNdState(std::uint32_t handle, std::uint32_t state, bool resolved);
};

}  // namespace zel::arp
