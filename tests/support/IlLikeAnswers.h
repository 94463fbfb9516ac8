// Scripts a port's peer to answer the learning_1 interface and notifier requests as the IL would: IL
// handles for the interfaces a ConfigInterfaces configures, numbered on from a counter the caller owns
// (it must outlive the peer's answers), and empty answers to the other requests of an apply.
#pragma once

#include "support/ScriptedRpcPeer.h"

#include <cstdint>

namespace zel::testsupport {

void AnswerLikeTheIl(ScriptedRpcPeer& peer, std::uint32_t& nextIlHandle);

}  // namespace zel::testsupport
