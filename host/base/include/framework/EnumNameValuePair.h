// One entry of a constant enumeration table; a table ends with {nullptr, 0}.
#pragma once

#include <cstdint>

namespace zel::framework {

struct EnumNameValuePair {
    const char* name;
    std::uint64_t value;
};

}  // namespace zel::framework
