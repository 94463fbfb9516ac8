/*
 * Defines the modifier class that stream blocks can actually be given, adding data, step and
 * recycle count to the base's offset reference.
 */
#include <l2l3/CRangeModifier.h>

#include <framework/HostClass.h>

namespace zel::l2l3 {

framework::CScriptable* CRangeModifier::Create() { return new CRangeModifier; }

const framework::CMetaClass& CRangeModifier::GetMetaClassStatic() {
    using framework::HostProperty;
    // CStreamBlock::CopyModifiers copies a modifier by these property lists, so a setting kept
    // outside them would be missing from the copy.
    static const framework::HostClass hostClass(
        CLASS_ID, "RangeModifier", CModifier::GetMetaClassStatic(), &Create,
        {HostProperty::Single<std::string>(PROP_DATA, "Data", ""),
         HostProperty::Single<std::string>(PROP_STEP_VALUE, "StepValue", "1"),
         HostProperty::Single<std::uint32_t>(PROP_RECYCLE_COUNT, "RecycleCount", 1)});
    return hostClass.MetaClass();
}

const framework::CMetaClass& CRangeModifier::GetMetaClass() const { return GetMetaClassStatic(); }

namespace {

[[maybe_unused]] const framework::CMetaClass& g_registeredCRangeModifier = CRangeModifier::GetMetaClassStatic();

}  // namespace

}  // namespace zel::l2l3
