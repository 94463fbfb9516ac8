// l2l3::CModifier ("Modifier"): varies one header field of its stream block from frame to frame. A child
// of the stream block; its offset reference names the field as the header's object name, a dot and the
// field ("eth1.dstMac"). How the field varies is its subclasses' (CRangeModifier). A modifier chained
// to another steps once the other has gone through all its values.
#pragma once

#include <framework/CScriptable.h>

#include <string>
#include <vector>

namespace zel::l2l3 {

class CModifier : public framework::CScriptable {
public:
    static constexpr framework::ClassId CLASS_ID = 0x04004000;
    static constexpr framework::PropId PROP_OFFSET_REFERENCE = 0x04004001;
    // Modifier to the modifiers chained to it, direction 0 from the modifier they follow.
    static constexpr framework::RelationId RELATION_MODIFIER_CHAINING = 0x04000006;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;

    std::string GetOffsetReference() const { return GetString(PROP_OFFSET_REFERENCE); }
    void SetOffsetReference(const std::string& reference) { Set(PROP_OFFSET_REFERENCE, reference); }

    void AddChainedModifier(CModifier& next) { AddObject(next, {0, RELATION_MODIFIER_CHAINING}); }
    // The modifiers chained to this one, in the order chained.
    std::vector<CModifier*> GetChainedModifiers() const;

protected:
    CModifier() = default;
};

}  // namespace zel::l2l3
