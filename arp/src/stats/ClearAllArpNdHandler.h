// The plug-in's clear-results handler: has each online port among the cleared handles reset its IL
// counters. The shown counters follow with the port's next counter notification.
#pragma once

#include <framework/BaseTypes.h>

#include <vector>

namespace zel::arp {

class CClearAllArpNdHandler {
public:
    static void ClearAllArpNdResults(const std::vector<framework::StcHandle>& handles);

private:
    CClearAllArpNdHandler() = default;
    ~CClearAllArpNdHandler() = default;
};

}  // namespace zel::arp
