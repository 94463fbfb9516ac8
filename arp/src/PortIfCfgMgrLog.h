// The loggers of the learning record, shared by the files that implement it.
#pragma once

#include "LogCall.h"

namespace zel::arp::port_record_log {

inline constexpr LoggerName kDevLog{"content.learning.PortIfCfgMgr"};
inline constexpr LoggerName kUserLog{"user.arpnd.PortIfCfgMgr"};
inline constexpr LogTo<kDevLog> Dev;
inline constexpr LogToBoth<kDevLog, kUserLog> Both;

}  // namespace zel::arp::port_record_log
