// The loggers of the ARP/ND start command, which its internal wait command writes to as well.
#pragma once

#include "LogCall.h"

namespace zel::arp::start_command_log {

inline constexpr LoggerName kDevLog{"content.learning.ArpNdStartCommand"};
inline constexpr LoggerName kUserLog{"user.arpnd.ArpNdStartCommand"};
inline constexpr LogTo<kDevLog> Dev;
inline constexpr LogTo<kUserLog> User;
inline constexpr LogToBoth<kDevLog, kUserLog> Both;

}  // namespace zel::arp::start_command_log
