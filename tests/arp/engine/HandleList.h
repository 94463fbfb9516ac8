// A command's HandleList property, standing alone: a u32 collection with its description.
#pragma once

#include <framework/CMetaProperty.h>
#include <framework/VectorProperty.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace zel::arp::test {

// Wraps a framework collection property of u32 handles so that it can be used without a command
// object around it. The constructor ties the property to one shared description and then adds the
// given handles in order.
class HandleList {
public:
    HandleList(std::initializer_list<std::uint32_t> handles = {}) : m_property(0, &Meta()) {
        for (std::uint32_t handle : handles) m_property.Add(handle);
    }
    framework::CollectionProperty<std::uint32_t>& Property() { return m_property; }
    std::vector<std::uint32_t> Handles() const { return m_property.GetVector(); }

private:
    static framework::MetaPropertyInfo Info() {
        framework::MetaPropertyInfo info;
        info.name = "HandleList";
        info.typeCode = framework::MetaPropertyInfo::TYPE_HANDLE;
        info.typeName = "handle";
        info.maxOccurs = framework::MetaPropertyInfo::UNBOUNDED;
        return info;
    }
    static const framework::CMetaProperty& Meta() {
        static framework::CMetaProperty meta;
        // The empty name marks a description not yet filled in, so only the first call sets it;
        // being static, it outlives each property that points to it.
        if (meta.GetName().empty()) meta.SetMetaInfo(Info());
        return meta;
    }

    framework::VectorProperty<std::uint32_t> m_property;
};

}  // namespace zel::arp::test
