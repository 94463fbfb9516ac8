// What a message looks like after the wire: encoded at send time and decoded by the other side.
#pragma once

#include <wynrpc/Message.h>
#include <wynrpc/Rv_printer.h>
#include <wynrpc/WireCodec.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace il_test {

inline wynrpc::Message OverTheWire(const wynrpc::Message& message) { return wynrpc::Decode(wynrpc::Encode(message)); }

// The bytes a request goes out as, some of its lists written straight to the wire, are those of the
// tree they decode to, and that tree prints as the request's own walk does.
inline void ExpectSentAsTheTreeItStandsFor(const wynrpc::Message& request) {
    const std::vector<std::uint8_t> bytes = wynrpc::Encode(request);
    const wynrpc::Message decoded = wynrpc::Decode(bytes);
    EXPECT_EQ(wynrpc::Encode(decoded), bytes);
    EXPECT_EQ(wynrpc::ToText(decoded), wynrpc::ToText(request));
}

}  // namespace il_test
