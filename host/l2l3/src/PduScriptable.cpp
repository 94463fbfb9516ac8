/*
 * Builds a tree of PDU objects from a ConfigPdu tree. MakeFromPdu and MakeChild differ only in the
 * parent they pass to Make, which creates the object for the named type, sets its fields and calls
 * itself for each child. Failures surface as exceptions.
 */
#include <l2l3/PduScriptable.h>

#include <l2l3/CStreamBlock.h>
#include <l2l3/ConfigPdu.h>

#include <framework/CMetaClassManager.h>
#include <framework/CScriptableCreator.h>
#include <framework/CZelRunTimeError.h>
#include <framework/HostClass.h>

namespace zel::l2l3 {

const framework::CMetaClass& PduScriptable::GetMetaClassStatic() {
    // Abstract: only the header classes are made.
    static const framework::HostClass hostClass(CLASS_ID, "Pdu", CScriptable::GetMetaClassStatic(), nullptr);
    return hostClass.MetaClass();
}

// The formatter and the flag are ignored. A null pdu gives null before the container class is
// checked, and the result has no parent yet.
PduScriptable* PduScriptable::MakeFromPdu(const ConfigPdu* pdu, PduFormatter*, framework::ClassId containerClassId,
                                          bool) {
    if (!pdu) return nullptr;
    if (containerClassId != CStreamBlock::CLASS_ID)
        throw framework::CZelRunTimeError("PDUs are made for stream blocks only, not for class " +
                                          std::to_string(containerClassId));
    return Make(*pdu, nullptr);
}

PduScriptable* PduScriptable::MakeChild(const ConfigPdu& pdu, framework::CScriptable& container) {
    return Make(pdu, &container);
}

PduScriptable* PduScriptable::Make(const ConfigPdu& pdu, framework::CScriptable* parent) {
    const framework::CMetaClass* metaClass = framework::CMetaClassManager::Instance().GetClass(pdu.type);
    // Beyond rejecting unknown names, the type test keeps the static_cast below valid: the name
    // could belong to a registered class that is not a PDU.
    if (!metaClass || !metaClass->IsTypeOf(CLASS_ID))
        throw framework::CZelRunTimeError("Unknown PDU type \"" + pdu.type + "\"");
    auto* made = static_cast<PduScriptable*>(
        framework::CScriptableCreator::Create(metaClass->GetClassId(), parent, true, true, 0));
    if (!pdu.name.empty()) made->SetName(pdu.name);
    try {
        for (const auto& [field, text] : pdu.fields) made->Set(field, text);
        for (const ConfigPdu& child : pdu.children) Make(child, made);
    } catch (...) {
        // A failing child marks itself, then the rethrow passes through the Make call of each
        // ancestor, which marks its own object too, so no half-built tree is left live.
        made->MarkDelete();
        throw;
    }
    return made;
}

namespace {

[[maybe_unused]] const framework::CMetaClass& g_registeredPduScriptable = PduScriptable::GetMetaClassStatic();

}  // namespace

}  // namespace zel::l2l3
