// Member names given by a caller, each kept once for the life of the process, so that a struct holds a
// view of its members' names in place of a copy each. Names are the vocabulary of the messages (the
// writers' own literals): the pool stays as small as that vocabulary. A decoded struct does not use it:
// its names come with the message (Rv_owned_names).
#pragma once

#include <string_view>

namespace wynrpc {

// A view of name's one copy in the pool, valid until the process ends.
std::string_view intern_name(std::string_view name);

}  // namespace wynrpc
