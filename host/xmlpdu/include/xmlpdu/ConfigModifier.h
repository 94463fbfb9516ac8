// common::ConfigModifier: one modifier as frame text describes it: its type ("RangeModifier") and its
// fields as texts in text order (OffsetReference, Data, ...).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zel::common {

struct ConfigModifier {
    std::string type;
    std::vector<std::pair<std::string, std::string>> fields;

    friend bool operator==(const ConfigModifier&, const ConfigModifier&) = default;
};

using ConfigModifierSet = std::vector<ConfigModifier>;

}  // namespace zel::common
