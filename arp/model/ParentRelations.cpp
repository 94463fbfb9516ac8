/*
 * Builds the parent relations shared by several classes, leaving ids, and for port children the
 * minimum, to the caller.
 */
#include "ParentRelations.h"

#include <core/CPort.h>
#include <framework/CProject.h>

namespace zel::arp {

RelationSpec ParentProjectRelation(framework::RelationId id) {
    return {id, "ParentProject", RelationSpec::Kind::ParentChild, "framework.Project", framework::CProject::CLASS_ID, 1, 1};
}

// The result link has no maximum: nullopt is later written as "unbounded". Its minimum stays 0
// whatever parentMinimum is.
std::vector<RelationSpec> PortChildRelations(framework::RelationId parentPort, framework::RelationId resultParentPort,
                                             std::uint32_t parentMinimum) {
    return {
        {parentPort, "ParentPort", RelationSpec::Kind::ParentChild, "core.Port", core::CPort::CLASS_ID, parentMinimum, 1},
        {resultParentPort, "ResultParentPort", RelationSpec::Kind::ResultChild, "core.Port", core::CPort::CLASS_ID, 0,
         std::nullopt},
    };
}

}  // namespace zel::arp
