// Where the plug-in's ARP/ND counters sit in the data model: under each port of the project.
#pragma once

#include <core/CDefaultResultLocator.h>

#include <vector>

namespace zel::arp {

class CLearningResultLocator : public core::CDefaultResultLocator {
public:
    // Project then port, for ArpNdResults under ports; nothing for any other result type.
    void GetDataModelPaths(const core::ResultType& type, std::vector<core::DataModelPath>& paths) const override;
};

}  // namespace zel::arp
