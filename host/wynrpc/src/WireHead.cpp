/*
 * Steps through the names and tables only to get past them, keeping neither, since the request
 * name and sequence number come after them and no offset says where.
 */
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
    const detail::Reader::BodyHead head = in.ReadBodyHead();
    return {head.requestName, head.seqNo};
}

}  // namespace wynrpc
