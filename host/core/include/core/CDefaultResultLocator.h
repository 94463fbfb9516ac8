// The host's own result locator: follows the data-model paths down the parent-child children.
#pragma once

#include <core/CResultLocator.h>

#include <vector>

namespace zel::core {

// Follows the data-model paths down the parent-child children: an object of a class on a path yields
// the carriers under it along the rest of that path (a carrier yields itself), each carrier once.
class CDefaultResultLocator : public CResultLocator {
public:
    void GetResultParents(framework::CScriptable& object, const ResultType& type,
                          framework::ScriptableVec& parents) const override;
    // The carrier class alone.
    void GetDataModelPaths(const ResultType& type, std::vector<DataModelPath>& paths) const override;
};

}  // namespace zel::core
