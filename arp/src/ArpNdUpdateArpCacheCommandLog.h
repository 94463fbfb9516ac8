// The loggers of the ARP cache update command: its developer and user lines share one logger name, so
// a line written to both appears twice.
#pragma once

#include "LogCall.h"

namespace zel::arp::update_arp_cache_log {

inline constexpr LoggerName kLog{"user.arpnd.ArpNdUpdateArpCacheCommand"};
inline constexpr LogTo<kLog> Dev;
inline constexpr LogTo<kLog> User;
inline constexpr LogToBoth<kLog, kLog> Both;

}  // namespace zel::arp::update_arp_cache_log
