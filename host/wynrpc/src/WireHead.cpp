#include <wynrpc/WireHead.h>

#include "WireInput.h"

namespace wynrpc {

WireHead ReadWireHead(std::span<const std::uint8_t> bytes) {
    detail::Reader in(bytes);
    in.ReadMagicAndVersion();
    for (std::uint32_t names = in.ReadCount("name", 1); names > 0; --names) in.ReadText("name");
    for (std::uint32_t tables = in.ReadCount("table", 1); tables > 0; --tables) {
        for (std::uint32_t names = in.ReadCount("table name", 1); names > 0; --names) in.Read<std::uint32_t>("table name");
    }
    WireHead head;
    head.seq_no = in.ReadFixed<std::uint32_t>("header sequence number");
    in.ReadBool("header discard-eligible flag");
    in.Read<std::int32_t>("message type");
    head.request_name = in.ReadText("request name");
    return head;
}

}  // namespace wynrpc
