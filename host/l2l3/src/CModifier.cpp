/*
 * Gives modifiers their common base class, with the OffsetReference property, and lists the
 * modifiers chained to one.
 */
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

// Chaining is a relation between modifiers, apart from the parent-child one that
// CStreamBlock::GetModifiers follows. The class id in the query is what permits the unchecked
// cast; with nothing chained the vector is empty.
std::vector<CModifier*> CModifier::GetChainedModifiers() const {
    framework::ScriptableVec related;
    GetObjects(related, CLASS_ID, {0, RELATION_MODIFIER_CHAINING});
    std::vector<CModifier*> chained;
    for (framework::CScriptable* object : related) chained.push_back(static_cast<CModifier*>(object));
    return chained;
}

namespace {

[[maybe_unused]] const framework::CMetaClass& g_registeredCModifier = CModifier::GetMetaClassStatic();

}  // namespace

}  // namespace zel::l2l3
