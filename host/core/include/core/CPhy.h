// core::CPhy ("Phy"): the physical layer of a test port, a child of the port; the port names one of its
// PHYs as the active one. The PHY classes (CEthernetPhy, CSerialPhy) only say what kind of line it is:
// media settings, speeds and auto-negotiation are left out.
#pragma once

#include <framework/CScriptable.h>

namespace zel::core {

class CPhy : public framework::CScriptable {
public:
    static constexpr framework::ClassId CLASS_ID = 0x01029000;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;

protected:
    CPhy() = default;

private:
    static framework::CScriptable* Create();
};

}  // namespace zel::core
