// Where the carriers of a result type are: the data-model paths that lead to them, and, from any object
// on such a path, the carriers under it.
#pragma once

#include <core/ResultTypes.h>
#include <framework/CScriptable.h>

#include <vector>

namespace zel::core {

class CResultLocator {
public:
    virtual ~CResultLocator() = default;
    // Appends the carriers of results of type at or under object.
    virtual void GetResultParents(framework::CScriptable& object, const ResultType& type,
                                  framework::ScriptableVec& parents) const = 0;
    // Appends the paths from the project down to the carriers of type.
    virtual void GetDataModelPaths(const ResultType& type, std::vector<DataModelPath>& paths) const = 0;
};

}  // namespace zel::core
