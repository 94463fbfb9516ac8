// Why an interface's gateway was not resolved, from what the host shows of its port (offline, not a
// learning port, link down) and what the device under test saw of the gateway (never asked, never
// answered, answered with two MACs, a faulty advertisement or ARP reply, a late answer).
#pragma once

#include "arpnd/CHostProject.h"

#include <core/CPort.h>

#include <string>

namespace zel::arpnd {

class CInterfaceDiagnosis {
public:
    // Why the port takes no part in learning; empty when it does.
    static std::string SkipReason(const core::CPort& port);
    static std::string FailureReason(const CHostProject& project, const CHostProject::InterfaceEntry& entry);

private:
    // gateway: the entry's, as FailureReason read it.
    static std::string AnswerReason(const CHostProject& project, const CHostProject::InterfaceEntry& entry,
                                    const chassis::AnyIpAddress& gateway, const chassis::CNeighbourTraffic& seen);
};

}  // namespace zel::arpnd
