// core::CHdlcIf ("HdlcIf"): an HDLC framing layer.
#pragma once

#include <core/CEmulatedIf.h>

namespace zel::core {

// Describes an HDLC layer by a single property of its own, id 0x01011001, beside what it inherits,
// and adds the layer's entry to an IL stack through AppendToILStack.
class CHdlcIf : public CEmulatedIf {
public:
    static constexpr framework::ClassId CLASS_ID = 0x01011000;
    static constexpr framework::PropId PROP_PROTOCOL_TYPE = CLASS_ID + 1;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;
    void AppendToILStack(IFSETUP_1_bll::NetworkInterfaceStack_t& stack) const override;

protected:
    CHdlcIf() = default;

private:
    static framework::CScriptable* Create();
};

}  // namespace zel::core
