/*
 * Describes CSampleDerived to the framework at run time: its metaclass, its one extra property and
 * a store of default values that also takes in those of its ancestors. The first call of
 * GetMetaClassStatic builds all this into function statics and registers the metaclass. The
 * namespace-scope reference at the end makes that call during static initialisation, so the class
 * can be created by id or name although no code names it.
 */
#include "SampleDerived.h"

#include <framework/CMetaClassManager.h>
#include <framework/ArchetypeDataStore.h>
#include <framework/MetaClassInfo.h>
#include <framework/MetaPropertyInfo.h>
#include <framework/PropertyT.h>

#include <new>

namespace zel::test {

using namespace zel::framework;

namespace {

const ConstStrPtrPair kClassTags[] = {{"name", "SampleDerived"}, {"baseClass", "test.SampleConfig"},
                                      {"id", "0x7F003000"}, {nullptr, nullptr}};
const ConstStrPtrPair kExtraTags[] = {{"name", "Extra"}, {"default", "7"}, {"type", "u16"}, {"id", "0x7F003002"},
                                      {nullptr, nullptr}};

}  // namespace

CScriptable* CSampleDerived::Factory() { return new (std::nothrow) CSampleDerived; }

const CMetaClass& CSampleDerived::InitStaticMetaClass() {
    MetaClassInfo classInfo;
    classInfo.id = CLASS_ID;
    classInfo.name = "SampleDerived";
    classInfo.InitializeTagInfo(kClassTags);
    // Asking for the parent's metaclass builds it first if need be, so the initialisation order of
    // the source files does not matter.
    static CMetaClass metaClass(classInfo, &CSampleConfig::GetMetaClassStatic(), &Factory, &DestroySampleInstance);
    CMetaClassManager::Instance().Register(metaClass);

    MetaPropertyInfo info;
    info.id = PROP_EXTRA;
    info.name = "Extra";
    info.typeCode = MetaPropertyInfo::TYPE_U16;
    info.typeName = "u16";
    info.InitializeTagInfo(kExtraTags);
    static CMetaProperty extra;
    extra.SetMetaInfo(info);
    metaClass.AddProperty(extra);

    static ArchetypeDataStore archetype(metaClass);
    // FindProperty can deliver the property only because AddProperty has already run.
    archetype.AddProperty(new PropertyT<unsigned short>(7, metaClass.FindProperty(PROP_EXTRA)), false);
    // The walk starts at CSampleConfig and ends above the root; an ancestor without a store is
    // skipped.
    for (const CMetaClass* ancestor = metaClass.GetParent(); ancestor; ancestor = ancestor->GetParent())
        if (const ArchetypeDataStore* inherited = ancestor->GetArchetypeDataStore()) archetype.Merge(*inherited);
    metaClass.SetArchetypeDataStore(archetype);
    return metaClass;
}

const CMetaClass& CSampleDerived::GetMetaClassStatic() {
    static const CMetaClass& metaClass = InitStaticMetaClass();
    return metaClass;
}

const CMetaClass& CSampleDerived::GetMetaClass() const { return GetMetaClassStatic(); }

namespace {
const CMetaClass& kSampleDerivedClass = CSampleDerived::GetMetaClassStatic();
}  // namespace

}  // namespace zel::test
