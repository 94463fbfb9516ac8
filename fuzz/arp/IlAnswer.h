// One answer of the IL to a request of the plug-in, in the form the fuzzer's bytes give it: what kind
// of answer, and for a body or a notification the encoded message it comes from.
#pragma once

#include "RequestId.h"
#include "RunIds.h"

#include <core/Messenger.h>

#include <cstdint>
#include <span>

namespace zel::fuzz {

enum class AnswerKind : std::uint8_t {
    Empty,                   // a response without members
    Body,                    // a response with the members of the encoded message
    Fault,                   // a fault with the code given
    None,                    // no answer: the request times out
    BodyThenNotifications,   // a Body answer, then notifications: a count, and each its name and message
    Count
};

// The notifications the plug-in registers for, by index.
std::span<const char* const> NotificationNames();

// Sends bytes to the RPC manager as from the port's peer: decoded, given the name and number they must
// carry to reach where they are meant (and a notification the run's id at the position it names), and
// encoded again; bytes that do not decode go as they are.
void DeliverAnswer(core::Messenger& port, const RequestId& request, std::span<const std::uint8_t> bytes);
void DeliverNotification(core::Messenger& port, std::uint8_t nameIndex, std::span<const std::uint8_t> bytes,
                         const RunIds& ids);
void DeliverEmpty(core::Messenger& port, const RequestId& request);
void DeliverFault(core::Messenger& port, const RequestId& request, std::int32_t code);

}  // namespace zel::fuzz
