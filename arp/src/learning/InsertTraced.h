// The insert of the learning code's port maps: the routine's name traced on the developer logger, then
// the key's entry, made with the given value only when the key is missing, so the first value stays.
#pragma once

#include "LearningLog.h"

#include <framework/LogLevel.h>

#include <utility>

namespace zel::arp {

template <typename Map>
typename Map::iterator InsertTraced(Map& map, typename Map::key_type key, typename Map::mapped_type value,
                                    const char* routine) {
    LogLearning(NamedLogger<"content.learning.arp">(), framework::LOG_DEBUG, Through::Text, routine);
    return map.try_emplace(key, std::move(value)).first;
}

}  // namespace zel::arp
