// Name comparison of the object model: names of classes, properties and enumerators match without
// regard to case, as the scripting path gives them.
#pragma once

#include <algorithm>
#include <cctype>
#include <string_view>

namespace zel::framework {

inline bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace zel::framework
