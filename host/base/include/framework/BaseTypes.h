// The plain identifier types of the object model.
#pragma once

#include <cstdint>

namespace zel::framework {

using ClassId = std::uint32_t;
using PropId = std::uint32_t;
using RelationId = std::uint32_t;
using StcHandle = std::uint32_t;

constexpr StcHandle NULL_STCHANDLE = 0;

// A relation as seen from one end: direction 0 goes from the relation's source (the parent, the device)
// to its destination, 1 the other way.
struct RelationType {
    std::uint32_t direction = 0;
    RelationId id = 0;

    friend bool operator==(const RelationType&, const RelationType&) = default;
};

constexpr RelationId PARENT_CHILD = 1;
// A carrier to the result objects the result framework shows for it.
constexpr RelationId RESULT_CHILD = 2;

}  // namespace zel::framework
