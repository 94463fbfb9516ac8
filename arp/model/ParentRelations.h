// The parent relations the plug-in's data and result classes share: a configuration's one project, and
// a port's child with the port's result link.
#pragma once

#include "ScriptableClassSpec.h"

#include <cstdint>
#include <vector>

namespace zel::arp {

// "ParentProject": exactly one per project.
RelationSpec ParentProjectRelation(framework::RelationId id);

// "ParentPort" (parentMinimum to 1 per port) and "ResultParentPort" (0 to unbounded), in that order.
std::vector<RelationSpec> PortChildRelations(framework::RelationId parentPort, framework::RelationId resultParentPort,
                                             std::uint32_t parentMinimum);

}  // namespace zel::arp
