/*
 * Describes a scriptable class with two single 32-bit properties, both 0 by default, and one
 * 32-bit collection, and builds its metaclass as the library loads.
 */
#include <core/CResultQuery.h>

#include <framework/HostClass.h>

namespace zel::core {

framework::CScriptable* CResultQuery::Create() { return new CResultQuery; }

const framework::CMetaClass& CResultQuery::GetMetaClassStatic() {
    using framework::HostProperty;
    static const framework::HostClass hostClass(
        CLASS_ID, "ResultQuery", CScriptable::GetMetaClassStatic(), &Create,
        {HostProperty::Single<std::uint32_t>(PROP_CONFIG_CLASS_ID, "ConfigClassId", 0),
         HostProperty::Single<std::uint32_t>(PROP_RESULT_CLASS_ID, "ResultClassId", 0),
         HostProperty::Collection<std::uint32_t>(PROP_RESULT_ROOT_LIST, "ResultRootList")});
    return hostClass.MetaClass();
}

const framework::CMetaClass& CResultQuery::GetMetaClass() const { return GetMetaClassStatic(); }

namespace {

// Nothing reads this reference; its initialiser calls the static function and so builds the
// metaclass without waiting for a first object.
[[maybe_unused]] const framework::CMetaClass& g_registeredCResultQuery = CResultQuery::GetMetaClassStatic();

}  // namespace

}  // namespace zel::core
