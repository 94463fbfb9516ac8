// Member names given by a caller and request names, each kept once for the life of the process, so that
// a struct holds a view of its members' names and a message its request name in place of a copy each.
// Names are the vocabulary of the messages (the writers' own literals and the replies that quote them),
// so the pool stays as small as that vocabulary; it is bounded all the same, as a caller may pass on
// names that came from a peer. A decoded struct does not use it: its names come with the message
// (Rv_owned_names).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wynrpc {

inline constexpr std::size_t MAX_POOLED_NAMES = 16384;

// Name's one copy in the pool, valid until the process ends; null for a name not pooled yet once the
// pool holds MAX_POOLED_NAMES.
const std::string* pooled_name(std::string_view name);

}  // namespace wynrpc
