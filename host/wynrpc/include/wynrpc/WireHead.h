// A request's name and sequence number read from the front of its encoded bytes (WireCodec.h), past the
// message's names and tables by their lengths: for a peer that answers requests by name and number alone
// and would otherwise decode whole interface lists it never reads. The names and tables are not checked.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace wynrpc {

struct WireHead {
    // Points into the bytes read.
    std::string_view request_name;
    std::uint32_t seq_no = 0;
};

// Raises Rv_wire_error for bytes that end before the head or are not a message of this wire version.
WireHead ReadWireHead(std::span<const std::uint8_t> bytes);

}  // namespace wynrpc
