/*
 * Finds the objects that carry results of a type, starting from a given object. GetDataModelPaths
 * supplies the class paths, GetResultParents finds the object's place on each, and Descend walks
 * the classes that remain.
 */
#include <core/CDefaultResultLocator.h>

#include <algorithm>
#include <cstddef>

namespace zel::core {
namespace {

using framework::CScriptable;
using framework::ScriptableVec;

void Descend(CScriptable& object, const DataModelPath& path, std::size_t next, ScriptableVec& parents) {
    if (next == path.size()) {
        // Several routes can lead to one carrier; it is listed once.
        if (std::find(parents.begin(), parents.end(), &object) == parents.end()) parents.push_back(&object);
        return;
    }
    ScriptableVec children;
    object.GetObjects(children, path[next]);
    for (CScriptable* child : children) Descend(*child, path, next + 1, parents);
}

}  // namespace

void CDefaultResultLocator::GetResultParents(CScriptable& object, const ResultType& type,
                                             ScriptableVec& parents) const {
    std::vector<DataModelPath> paths;
    GetDataModelPaths(type, paths);
    for (const auto& path : paths) {
        const auto onPath = [&](framework::ClassId id) { return object.IsTypeOf(id); };
        const auto at = std::find_if(path.begin(), path.end(), onPath);
        // On a path of three classes, an object matching the second (index 1) descends from index
        // 2. One matching the last is itself the carrier.
        if (at != path.end()) Descend(object, path, static_cast<std::size_t>(at - path.begin()) + 1, parents);
    }
}

void CDefaultResultLocator::GetDataModelPaths(const ResultType& type, std::vector<DataModelPath>& paths) const {
    paths.push_back({type.parentClassId});
}

}  // namespace zel::core
