// The loggers of the learning record, shared by the files that implement it.
#pragma once

#include "LogCall.h"

namespace zel::arp::port_record_log {

inline framework::BLLLogger* DevLogger() { return NamedLogger<"content.learning.PortIfCfgMgr">(); }
inline framework::BLLLogger* UserLogger() { return NamedLogger<"user.arpnd.PortIfCfgMgr">(); }

template <typename... Parts>
void Dev(const LogAt& at, const Parts&... parts) {
    Log(DevLogger(), at, parts...);
}

// The same line on the developer and the user logger.
template <typename... Parts>
void Both(const LogAt& at, const Parts&... parts) {
    Log(DevLogger(), at, parts...);
    Log(UserLogger(), at, parts...);
}

}  // namespace zel::arp::port_record_log
