/*
 * Reads only the wire head at the front of a request and copies the name into a string the result
 * owns.
 */
#include "RequestId.h"

#include <wynrpc/Rv_exception.h>
#include <wynrpc/WireHead.h>

#include <cstdlib>

namespace zel::fuzz {

RequestId ReadRequestId(std::span<const std::uint8_t> request)
{
    try {
        const wynrpc::WireHead head = wynrpc::ReadWireHead(request);
        return {std::string(head.request_name), head.seq_no};
    } catch (const wynrpc::Rv_wire_error&) {
        std::abort();
    }
}

}  // namespace zel::fuzz
