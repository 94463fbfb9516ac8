// The plain values of the host's results framework: which results (a result type), for which objects
// (a subscription), and where in the object tree their carriers sit (a data-model path).
#pragma once

#include <framework/BaseTypes.h>

#include <cstdint>
#include <vector>

namespace zel::core {

// The class of the objects that carry the results, then the result class.
struct ResultType {
    framework::ClassId parentClassId = 0;
    framework::ClassId resultClassId = 0;

    friend bool operator==(const ResultType&, const ResultType&) = default;
};

// One subscription of a result type for a list of objects; a container (the project) stands for the
// carriers under it. The result module numbers each subscription it takes.
struct ResultSubscription {
    ResultType resultType;
    std::vector<framework::StcHandle> handles;
    std::uint32_t subscriptionHandle = 0;
};

using ResultSubVec = std::vector<const ResultSubscription*>;

// A one-off request for results, outside any subscription.
struct ResultSpec {
    ResultType resultType;
    std::vector<framework::StcHandle> handles;
};

// Class ids from the project down to the class that carries the results.
using DataModelPath = std::vector<framework::ClassId>;

}  // namespace zel::core
