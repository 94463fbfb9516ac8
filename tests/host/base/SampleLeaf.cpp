/*
 * Describes CSampleLeaf to the framework and declares the relation that places leaves below a
 * CSampleConfig. As with the other sample classes, the first GetMetaClassStatic call builds and
 * registers everything, and the reference at the end of the file makes that call at start-up.
 */
#include "SampleLeaf.h"

#include "SampleConfig.h"

#include <framework/CMetaClassManager.h>
#include <framework/CRelationManager.h>
#include <framework/ArchetypeDataStore.h>
#include <framework/MetaClassInfo.h>
#include <framework/MetaRelationInfo.h>

#include <new>

namespace zel::test {

using namespace zel::framework;

namespace {

const ConstStrPtrPair kClassTags[] = {{"name", "SampleLeaf"}, {"baseClass", "framework.Scriptable"},
                                      {"id", "0x7F002000"}, {nullptr, nullptr}};

}  // namespace

CScriptable* CSampleLeaf::Factory() { return new (std::nothrow) CSampleLeaf; }

void CSampleLeaf::OnRelationModified(RelationType type, CScriptable& other, bool added) {
    // Stores the address of the other object, so an entry can be compared later but must not be
    // followed once that object is freed.
    m_relationChanges.push_back({type, &other, added});
}

const CMetaClass& CSampleLeaf::InitStaticMetaClass() {
    MetaClassInfo classInfo;
    classInfo.id = CLASS_ID;
    classInfo.name = "SampleLeaf";
    classInfo.InitializeTagInfo(kClassTags);
    static CMetaClass metaClass(classInfo, &CScriptable::GetMetaClassStatic(), &Factory, &DestroySampleInstance);
    CMetaClassManager::Instance().Register(metaClass);

    // The destination class declares the relation. It needs just the id constant of CSampleConfig,
    // not its metaclass. The minimum of 2 gives each config made with default children two leaves.
    MetaRelationInfo relation;
    relation.id = REL_PARENT_CONFIG;
    relation.sourceClassId = CSampleConfig::CLASS_ID;
    relation.destinationClassId = CLASS_ID;
    relation.minOccurs = 2;
    relation.name = "ParentConfig";
    relation.typeName = "ParentChild";
    CRelationManager::Instance().AddRelation(relation);

    static ArchetypeDataStore archetype(metaClass);
    // Relies on CScriptable having a store already.
    archetype.Merge(*CScriptable::GetMetaClassStatic().GetArchetypeDataStore());
    metaClass.SetArchetypeDataStore(archetype);
    return metaClass;
}

const CMetaClass& CSampleLeaf::GetMetaClassStatic() {
    static const CMetaClass& metaClass = InitStaticMetaClass();
    return metaClass;
}

const CMetaClass& CSampleLeaf::GetMetaClass() const { return GetMetaClassStatic(); }

namespace {
const CMetaClass& kSampleLeafClass = CSampleLeaf::GetMetaClassStatic();
}  // namespace

}  // namespace zel::test
