// core::CPppIf ("PppIf"): a PPP layer; its protocol id keeps the index the frame builders know it by.
#pragma once

#include <core/CEmulatedIf.h>

namespace zel::core {

class CPppIf : public CEmulatedIf {
public:
    static constexpr framework::ClassId CLASS_ID = 0x01013000;
    static constexpr framework::PropId PROP_PROTOCOL_ID = CLASS_ID + 3;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;
    void AppendToILStack(IFSETUP_1_bll::NetworkInterfaceStack_t& stack) const override;

protected:
    CPppIf() = default;

private:
    static framework::CScriptable* Create();
};

}  // namespace zel::core
