// What an answer needs of a request: its name and sequence number, read from the front of its encoded
// bytes without decoding the members (the plug-in's requests carry whole interface lists, and decoding
// them would cost the run more than the plug-in's own work on them).
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zel::fuzz {

struct RequestId {
    std::string name;
    std::uint32_t seqNo = 0;
};

// Aborts on bytes the RPC manager would not have encoded: the run's requests all come from it.
RequestId ReadRequestId(std::span<const std::uint8_t> request);

}  // namespace zel::fuzz
