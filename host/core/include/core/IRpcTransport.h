// The wire of one messenger (port): how the RPC manager's encoded requests reach the peer (the chassis
// port software). The peer hands what it sends back, answers and notifications alike, to
// CRpcManager::Receive with the messenger, in the order it sends them. In-process today; a socket to a
// separate chassis process would implement the same interface.
#pragma once

#include <cstdint>
#include <span>

namespace zel::core {

class IRpcTransport {
public:
    virtual ~IRpcTransport() = default;

    // One encoded request (wynrpc::Encode) leaves for the peer; false when the transport cannot take it.
    // The bytes last only as long as the call: the peer may answer from inside it.
    virtual bool Send(std::span<const std::uint8_t> request) = 0;
};

}  // namespace zel::core
