// The registry of relation types described by the class builders.
//
// The object model reads it when it creates an object: every parent-child relation whose source is the
// new object's class (or an ancestor of it) and whose minimum is at least 1 yields that many default
// children of the destination class. Lives to the end of the process; not thread-safe.
#pragma once

#include <framework/BaseTypes.h>
#include <framework/MetaRelationInfo.h>

#include <deque>
#include <unordered_map>
#include <vector>

namespace zel::framework {

class CMetaClass;

class CRelationManager {
public:
    static CRelationManager& Instance();

    // Keeps a copy. A second relation under a registered id is ignored; a minimum that is unbounded or
    // above the maximum is refused with CZelRunTimeError.
    void AddRelation(const MetaRelationInfo& relation);

    const MetaRelationInfo* GetRelation(RelationId id) const;
    // The relations whose source is exactly classId, in registration order.
    const std::vector<const MetaRelationInfo*>& GetRelationsBySource(ClassId classId) const;
    // The parent-child relations with a minimum of at least 1 whose source is the class or one of its
    // ancestors, the farthest ancestor's first.
    const std::vector<const MetaRelationInfo*>& GetDefaultChildRelations(const CMetaClass& metaClass) const;

private:
    CRelationManager() = default;

    std::deque<MetaRelationInfo> m_relations;
    std::unordered_map<RelationId, const MetaRelationInfo*> m_byId;
    std::unordered_map<ClassId, std::vector<const MetaRelationInfo*>> m_bySource;
    // Per class, filled on first use and emptied whenever a relation is added.
    mutable std::unordered_map<const CMetaClass*, std::vector<const MetaRelationInfo*>> m_defaultChildren;
};

}  // namespace zel::framework
