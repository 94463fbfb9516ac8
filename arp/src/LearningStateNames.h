// Learning state names that the IL's name table does not know, in a state notification the reader
// refused: they are rewritten as "FAILURE" and the notification read again, so that such an item ends
// (as failed) instead of staying pending for ever, and the whole notification is not lost to one name.
#pragma once

#include <wynrpc/Message.h>

#include <string>
#include <vector>

namespace zel::arp {

class CLearningStateNames {
public:
    // The state list members of a learning_1.StateNotification.
    static constexpr const char* STATE_LIST_NAMES[] = {"streamBlockLearningStateList", "ifLearningStateList"};

    // True when a state list of notification holds a name the table lacks: out is then notification with
    // each such name replaced by "FAILURE", and unknown gets the names replaced, in order. False (out
    // and unknown untouched) when every name is known or is not a text.
    static bool ReplaceUnknownStates(const wynrpc::Message& notification, wynrpc::Message& out,
                                     std::vector<std::string>& unknown);
};

}  // namespace zel::arp
