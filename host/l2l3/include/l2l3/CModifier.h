// l2l3::CModifier ("Modifier"): varies one header field of its stream block from frame to frame. A child
// of the stream block; its offset reference names the field as the header's object name, a dot and the
// field ("eth1.dstMac"). How the field varies is its subclasses' (CRangeModifier).
#pragma once

#include <framework/CScriptable.h>

#include <string>

namespace zel::l2l3 {

class CModifier : public framework::CScriptable {
public:
    static constexpr framework::ClassId CLASS_ID = 0x04004000;
    static constexpr framework::PropId PROP_OFFSET_REFERENCE = 0x04004001;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;

    std::string GetOffsetReference() const { return GetString(PROP_OFFSET_REFERENCE); }
    void SetOffsetReference(const std::string& reference) { Set(PROP_OFFSET_REFERENCE, reference); }

protected:
    CModifier() = default;
};

}  // namespace zel::l2l3
