#include <l2l3/CModifier.h>

#include <framework/HostClass.h>

namespace zel::l2l3 {

const framework::CMetaClass& CModifier::GetMetaClassStatic() {
    // Abstract: range modifiers are made.
    static const framework::HostClass hostClass(
        CLASS_ID, "Modifier", CScriptable::GetMetaClassStatic(), nullptr,
        {framework::HostProperty::Single<std::string>(PROP_OFFSET_REFERENCE, "OffsetReference", "")});
    return hostClass.MetaClass();
}

const framework::CMetaClass& CModifier::GetMetaClass() const { return GetMetaClassStatic(); }

namespace {

[[maybe_unused]] const framework::CMetaClass& g_registeredCModifier = CModifier::GetMetaClassStatic();

}  // namespace

}  // namespace zel::l2l3
