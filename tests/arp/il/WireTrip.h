// What a message looks like after the wire: encoded at send time and decoded by the other side.
#pragma once

#include <wynrpc/Message.h>
#include <wynrpc/WireCodec.h>

namespace il_test {

inline wynrpc::Message OverTheWire(const wynrpc::Message& message) { return wynrpc::Decode(wynrpc::Encode(message)); }

}  // namespace il_test
