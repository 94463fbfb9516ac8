/*
 * Resolves a handle through the registry singleton, checking type and liveness on each call.
 */
#include "ResultDataSetOf.h"

#include <framework/CCommandErrorException.h>
#include <framework/CHandleRegistry.h>

#include <string>

namespace zel::core {

CResultDataSet& ResultDataSetOf(std::uint32_t handle) {
    auto* dataSet = dynamic_cast<CResultDataSet*>(framework::CHandleRegistry::Instance().Find(handle));
    // The cast also yields null for an object of another class.
    if (!dataSet || dataSet->IsDeleted())
        throw framework::CCommandErrorException("Invalid result data set handle ( " + std::to_string(handle) + " )");
    return *dataSet;
}

}  // namespace zel::core
