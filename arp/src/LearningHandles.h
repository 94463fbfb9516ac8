// One port's share of a learning command's handles: the interfaces and stream blocks to work on, each
// beside the value that the command's predicate recorded for it (normally its IL handle or IL stream
// index).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace zel::arp {

struct LearningHandles {
    std::vector<std::uint32_t> interfaceHandles;
    // Index-parallel to interfaceHandles.
    std::vector<std::uint32_t> ilInterfaceHandles;
    std::vector<std::uint32_t> streamBlockHandles;
    // Index-parallel to streamBlockHandles.
    std::vector<std::uint32_t> ilStreamIndexes;
};

// Port handle -> its handles, in ascending port order.
using PortLearningHandleMap = std::map<std::uint32_t, LearningHandles>;

}  // namespace zel::arp
