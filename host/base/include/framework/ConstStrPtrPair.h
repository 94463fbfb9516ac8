// One (key, value) entry of a constant tag table; a table ends with {nullptr, nullptr}.
#pragma once

namespace zel::framework {

struct ConstStrPtrPair {
    const char* key;
    const char* value;
};

}  // namespace zel::framework
