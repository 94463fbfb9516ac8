// The loggers of the L2 learning start command, shared by its sources, and the text of its missing
// configuration.
#pragma once

#include "LogCall.h"

namespace zel::arp::l2_start_log {

inline constexpr LoggerName kDevLog{"content.learning.arp"};
inline constexpr LoggerName kUserLog{"user.command"};
inline constexpr LogTo<kDevLog> Dev;
inline constexpr LogTo<kUserLog> User;
inline constexpr LogToBoth<kDevLog, kUserLog> Both;

inline constexpr const char* kNoConfig = "L2 learning:Validate: l2LearningConfig object is NULL";

}  // namespace zel::arp::l2_start_log
