// core::CEthernetPhy ("EthernetPhy"): an Ethernet line, the PHY class on which the plug-in learns and resolves
// gateways.
#pragma once

#include <core/CPhy.h>

namespace zel::core {

class CEthernetPhy : public CPhy {
public:
    static constexpr framework::ClassId CLASS_ID = 0x0102A000;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;

protected:
    CEthernetPhy() = default;

private:
    static framework::CScriptable* Create();
};

}  // namespace zel::core
