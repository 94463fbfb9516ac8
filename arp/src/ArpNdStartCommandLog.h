// The loggers of the ARP/ND start command, which its internal wait command writes to as well.
#pragma once

#include "LogCall.h"

namespace zel::arp::start_command_log {

inline framework::BLLLogger* DevLogger() { return NamedLogger<"content.learning.ArpNdStartCommand">(); }
inline framework::BLLLogger* UserLogger() { return NamedLogger<"user.arpnd.ArpNdStartCommand">(); }

template <typename... Parts>
void Dev(const LogAt& at, const Parts&... parts) {
    Log(DevLogger(), at, parts...);
}

template <typename... Parts>
void User(const LogAt& at, const Parts&... parts) {
    Log(UserLogger(), at, parts...);
}

// The same line on the developer and then the user logger.
template <typename... Parts>
void Both(const LogAt& at, const Parts&... parts) {
    Log(DevLogger(), at, parts...);
    Log(UserLogger(), at, parts...);
}

}  // namespace zel::arp::start_command_log
