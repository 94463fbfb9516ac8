// The host's RPC fault record: one per failed answer that the RPC manager's Wait reports.
#pragma once

#include <cstdint>
#include <string>

namespace zel::core {

struct ErrorMsg {
    std::uint32_t msgSeqNum = 0;  // sequence number of the faulted message
    std::string msgrString;       // the messenger (port) it was sent on
    std::int32_t faultCode = 0;
    std::string faultString;
    std::string faultDetail;  // further text of the fault; no caller reads it
};

}  // namespace zel::core
