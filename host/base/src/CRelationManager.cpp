/*
 * Stores the relations between classes, indexes them by id and by source class, and works out
 * which child relations a class has to fill by default. The indexes and the cached results point
 * into m_relations, so they rely on its elements staying where they are.
 */
#include <framework/CRelationManager.h>

#include <framework/CMetaClass.h>
#include <framework/CZelRunTimeError.h>

#include <utility>

#include "IdText.h"

namespace zel::framework {

CRelationManager& CRelationManager::Instance() {
    // Never destroyed, so it can still be asked while static objects are torn down at exit.
    static CRelationManager* const instance = new CRelationManager;
    return *instance;
}

void CRelationManager::AddRelation(const MetaRelationInfo& relation) {
    // UNBOUNDED makes no sense as a minimum. This check precedes the id look-up, so a bad range is
    // refused even under a known id.
    if (relation.minOccurs == MetaRelationInfo::UNBOUNDED || relation.minOccurs > relation.maxOccurs)
        throw CZelRunTimeError("Relation " + relation.name + " (" + IdText(relation.id) +
                               ") has a minimum of " + std::to_string(relation.minOccurs) + " and a maximum of " +
                               std::to_string(relation.maxOccurs));
    // The first relation of an id is kept; a later one is ignored without being compared.
    if (m_byId.count(relation.id)) return;
    // The new relation may touch the lineage of any cached class, so all cached lists go.
    // References returned earlier by GetDefaultChildRelations end here.
    m_defaultChildren.clear();
    const MetaRelationInfo& kept = m_relations.emplace_back(relation);
    m_byId.emplace(kept.id, &kept);
    m_bySource[kept.sourceClassId].push_back(&kept);
}

const MetaRelationInfo* CRelationManager::GetRelation(RelationId id) const {
    const auto found = m_byId.find(id);
    return found == m_byId.end() ? nullptr : found->second;
}

const std::vector<const MetaRelationInfo*>& CRelationManager::GetRelationsBySource(ClassId classId) const {
    // A shared empty list, so that a class without relations can be answered by reference too.
    static const std::vector<const MetaRelationInfo*> none;
    const auto found = m_bySource.find(classId);
    return found == m_bySource.end() ? none : found->second;
}

// Collects the parent and child relations with a minimum of at least 1, inherited ones included,
// and caches the list by the address of the class. A relation that allows 0 children is left out.
const std::vector<const MetaRelationInfo*>& CRelationManager::GetDefaultChildRelations(const CMetaClass& metaClass) const {
    const auto cached = m_defaultChildren.find(&metaClass);
    if (cached != m_defaultChildren.end()) return cached->second;
    std::vector<const CMetaClass*> lineage;
    // Gathered upwards and read backwards, so a base class's relations come first: for Project,
    // those of Scriptable precede its own.
    for (const CMetaClass* cls = &metaClass; cls; cls = cls->GetParent()) lineage.push_back(cls);
    std::vector<const MetaRelationInfo*> relations;
    for (auto cls = lineage.rbegin(); cls != lineage.rend(); ++cls)
        for (const MetaRelationInfo* relation : GetRelationsBySource((*cls)->GetClassId()))
            if (relation->kind == MetaRelationInfo::KIND_PARENT_CHILD && relation->minOccurs >= 1)
                relations.push_back(relation);
    return m_defaultChildren.emplace(&metaClass, std::move(relations)).first->second;
}

}  // namespace zel::framework
