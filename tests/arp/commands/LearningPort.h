// One port of a command test, applied: what the test built on it (a device with an IPv4 and an IPv6
// interface and a stream block, each optional) and the learning outcomes its peer reports.
#pragma once

#include "arp/engine/LearningOutcomes.h"

#include "model/CArpNdReport.h"

#include <core/CEmulatedDevice.h>
#include <core/CIpv4If.h>
#include <core/CIpv6If.h>
#include <core/CPort.h>
#include <l2l3/CStreamBlock.h>

#include <cstdint>
#include <memory>

namespace zel::arp::test {

struct LearningPort {
    core::CPort* port = nullptr;
    core::CEmulatedDevice* device = nullptr;
    core::CIpv4If* ipv4 = nullptr;
    core::CIpv6If* ipv6 = nullptr;
    l2l3::CStreamBlock* block = nullptr;
    std::unique_ptr<LearningOutcomes> outcomes;

    std::uint32_t Handle() const { return port->GetObjectHandle(); }
    CArpNdReport& Report() const { return *dynamic_cast<CArpNdReport*>(port->GetObject(CArpNdReport::CLASS_ID)); }
};

}  // namespace zel::arp::test
