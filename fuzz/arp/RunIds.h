// The ids the plug-in hands out in one run (its learning notifiers, the RPC manager's registrations a
// ping's notifications are sent to), in the order of the requests that carry them. The plug-in's counters
// go on from run to run in one process, so a notification in the input names its id by position in
// this list: the same input then does the same whatever ran before it.
#pragma once

#include "RequestId.h"

#include <wynrpc/Message.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zel::fuzz {

class RunIds {
public:
    // Keeps the id a request hands out, when it is one that does, and tells its position. Ids of different
    // counters may be equal, so every such request gets a position of its own.
    std::optional<std::uint32_t> Record(const RequestId& request, std::span<const std::uint8_t> requestBytes);
    // Puts the id at the position a notification's id member holds in its place; a position past the
    // run's ids stands for an id the plug-in never handed out (0). Other members stay as they are.
    void Resolve(wynrpc::Message& notification) const;

private:
    std::vector<std::uint32_t> m_ids;
};

}  // namespace zel::fuzz
