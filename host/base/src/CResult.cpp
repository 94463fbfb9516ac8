/*
 * Defines a scriptable class that adds no properties and makes its metaclass known while the
 * library is being loaded. The reference at the end forces the first call of GetMetaClassStatic,
 * which builds the metaclass, registers it and installs its archetype; later calls return the same
 * object.
 */
#include <framework/CResult.h>

#include <framework/CMetaClassManager.h>

#include "HostClassBuilder.h"

namespace zel::framework {
namespace {

constexpr ConstStrPtrPair kClassTags[] = {
    {"name", "Result"}, {"isReadOnly", "false"}, {"isInternal", "false"}, {"noSave", "false"},
    {"isSingleton", "false"}, {"canCreate", "true"}, {"baseClass", "framework.Scriptable"}, {"id", "0x00002000"},
    {nullptr, nullptr}};

}  // namespace

CScriptable* CResult::Create() { return new CResult; }

// Passing the base's metaclass as an argument builds and registers the base first, whichever
// source file is initialised earlier.
const CMetaClass& CResult::InitStaticMetaClass() {
    static CMetaClass metaClass(hostclass::ClassInfo(CLASS_ID, "Result", kClassTags), &CScriptable::GetMetaClassStatic(),
                                &Create, nullptr);
    CMetaClassManager::Instance().Register(metaClass);
    static ArchetypeDataStore archetype(metaClass);
    hostclass::InstallArchetype(metaClass, archetype);
    return metaClass;
}

const CMetaClass& CResult::GetMetaClassStatic() {
    static const CMetaClass& metaClass = InitStaticMetaClass();
    return metaClass;
}

const CMetaClass& CResult::GetMetaClass() const { return GetMetaClassStatic(); }

namespace {

// Host classes are known to the metaclass manager from the moment their library is loaded.
[[maybe_unused]] const CMetaClass& g_registeredCResult = CResult::GetMetaClassStatic();

}  // namespace

}  // namespace zel::framework
