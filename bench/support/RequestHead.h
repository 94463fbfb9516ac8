// The name and sequence number of a request on the wire (WireCodec.h), as the null IL answers by them.
// The names and tables before the head are stepped over by their lengths and not checked: the null IL
// reads only what the plug-in's own encoder wrote, and a real IL's checks of a message are not the
// plug-in's cost. Bytes that end before the head, or that are not a message, raise std::runtime_error.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace zel::bench {

struct RequestHead {
    // Points into the bytes read.
    std::string_view name;
    std::uint32_t seqNo = 0;
};

RequestHead ReadRequestHead(std::span<const std::uint8_t> bytes);

}  // namespace zel::bench
