// The loggers of the three ping commands: the developer and the user logger share one name, so a line
// for both is written twice to it.
#pragma once

#include "LogCall.h"

namespace zel::arp::ping_command_log {

inline constexpr LoggerName kPingLog{"content.learning.ping"};
inline constexpr LogToBoth<kPingLog, kPingLog> Both;

}  // namespace zel::arp::ping_command_log
