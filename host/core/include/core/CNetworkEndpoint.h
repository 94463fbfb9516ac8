// core::CNetworkEndpoint ("NetworkEndpoint"): anything traffic can be bound to at its source or
// destination; the root of the network-interface classes.
//
// Carries no property of its own here; binding stream blocks to endpoints is left to the traffic classes.
// Its encapsulation name says what its traffic is wrapped in, so that endpoints on the two sides of a
// stream can be matched; the set of names holds every encapsulation it can also be matched by. Its skip
// query is not 0 for a layer that puts no header of its own in the frame, which checks of a stack's
// layers pass over.
#pragma once

#include <framework/CScriptable.h>

#include <cstdint>
#include <set>
#include <string>

namespace zel::core {

class CNetworkEndpoint : public framework::CScriptable {
public:
    static constexpr framework::ClassId CLASS_ID = 0x01002000;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;

    // Here the class name.
    virtual std::string GetEncapName() const;
    // Here the encapsulation name alone.
    virtual std::set<std::string> GetEncapNames() const;

    // 0 unless set.
    std::uint32_t GetSkipInStack() const { return m_skipInStack; }
    void SetSkipInStack(std::uint32_t skip) { m_skipInStack = skip; }

protected:
    CNetworkEndpoint() = default;

private:
    std::uint32_t m_skipInStack = 0;
};

}  // namespace zel::core
