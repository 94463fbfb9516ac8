// Look-ups in the learning code's maps that hand out where the value is kept, not a copy, and leave the
// caller's out argument as it was when the key is missing.
#pragma once

namespace zel::arp {

template <typename Map, typename Out>
bool FindStored(Map& map, const typename Map::key_type& key, Out*& out) {
    const auto found = map.find(key);
    if (found == map.end()) return false;
    out = &found->second;
    return true;
}

}  // namespace zel::arp
