/*
 * Tells the host which path leads to the ARP/ND results.
 */
#include "LearningResultLocator.h"

#include "model/CArpNdResults.h"

#include <core/CPort.h>
#include <framework/CProject.h>

namespace zel::arp {

void CLearningResultLocator::GetDataModelPaths(const core::ResultType& type,
                                               std::vector<core::DataModelPath>& paths) const {
    // Both classes must match; the path is appended, so entries already in the list stay.
    if (type.parentClassId == core::CPort::CLASS_ID && type.resultClassId == CArpNdResults::CLASS_ID)
        paths.push_back({framework::CProject::CLASS_ID, core::CPort::CLASS_ID});
}

}  // namespace zel::arp
