// Ids in error texts, as the tag tables write them ("0x09002002").
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace zel::framework {

inline std::string IdText(std::uint32_t id) {
    char text[11];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(id));
    return text;
}

}  // namespace zel::framework
