// core::CNetworkEndpoint ("NetworkEndpoint"): anything traffic can be bound to at its source or
// destination; the root of the network-interface classes.
//
// Carries no property of its own here; binding stream blocks to endpoints is left to the traffic classes.
#pragma once

#include <framework/CScriptable.h>

namespace zel::core {

class CNetworkEndpoint : public framework::CScriptable {
public:
    static constexpr framework::ClassId CLASS_ID = 0x01002000;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;

protected:
    CNetworkEndpoint() = default;
};

}  // namespace zel::core
