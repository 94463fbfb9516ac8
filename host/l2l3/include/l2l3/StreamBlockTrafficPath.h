// l2l3::StreamBlockTrafficPath: one (source endpoint, destination endpoint) pair a bound stream block
// sends between, by object handle.
#pragma once

#include <framework/BaseTypes.h>

namespace zel::l2l3 {

struct StreamBlockTrafficPath {
    framework::StcHandle src = 0;
    framework::StcHandle dst = 0;

    framework::StcHandle GetSrc() const { return src; }
    framework::StcHandle GetDst() const { return dst; }

    friend bool operator==(const StreamBlockTrafficPath&, const StreamBlockTrafficPath&) = default;
};

}  // namespace zel::l2l3
