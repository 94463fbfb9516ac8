/*
 * Fills in a ParentChild relation between two classes and adds it to the relation manager.
 */
#include "DefaultChild.h"

#include <framework/CRelationManager.h>

namespace zel::l2l3 {

void AddDefaultChild(framework::RelationId id, framework::ClassId source, framework::ClassId destination) {
    framework::MetaRelationInfo relation;
    relation.id = id;
    relation.sourceClassId = source;
    relation.destinationClassId = destination;
    // Equal bounds of 1 make the child both mandatory and single.
    relation.minOccurs = 1;
    relation.maxOccurs = 1;
    relation.typeName = "ParentChild";
    framework::CRelationManager::Instance().AddRelation(relation);
}

}  // namespace zel::l2l3
