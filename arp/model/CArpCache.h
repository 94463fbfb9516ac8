// CArpCache ("ArpCache"): a port's ARP cache view, one per port. ArpCacheData holds the cache as text
// lines, rebuilt by the ARP cache update command; the other five collections are described and kept
// but read by nothing here.
//
// The collections are reached only through their accessors: the non-const form records this object as
// the collection's owner, so that changes made through it are this object's and are notified as such.
#pragma once

#include "ClassIds.h"

#include <common/CChassisSlotPort.h>
#include <common/CIpAddress.h>
#include <common/CIpv6Address.h>
#include <common/CMacAddress.h>
#include <framework/CScriptable.h>

#include <string>

namespace zel::arp {

class CArpCache : public framework::CScriptable {
public:
    static constexpr framework::ClassId CLASS_ID = class_ids::ArpCache;
    static constexpr framework::RelationId RELATION_PARENT_PORT = CLASS_ID + 0x01;
    static constexpr framework::RelationId RELATION_RESULT_PARENT_PORT = CLASS_ID + 0x02;
    static constexpr framework::PropId PROP_RESOLVED_MAC_ADDR = CLASS_ID + 0x03;
    static constexpr framework::PropId PROP_IP_ADDR = CLASS_ID + 0x04;
    static constexpr framework::PropId PROP_IP_ADDR_V6 = CLASS_ID + 0x05;
    static constexpr framework::PropId PROP_OBJ_NAME = CLASS_ID + 0x06;
    static constexpr framework::PropId PROP_LOCATION = CLASS_ID + 0x07;
    static constexpr framework::PropId PROP_ARP_CACHE_DATA = CLASS_ID + 0x08;

    template <typename T>
    using Collection = framework::CollectionProperty<T>;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;
    bool IsSingleton() const override { return false; }

    Collection<common::CMacAddress>& GetResolvedMacAddr() { return GetCollection<common::CMacAddress>(PROP_RESOLVED_MAC_ADDR); }
    const Collection<common::CMacAddress>& GetResolvedMacAddr() const { return GetConstResolvedMacAddr(); }
    const Collection<common::CMacAddress>& GetConstResolvedMacAddr() const {
        return GetCollection<common::CMacAddress>(PROP_RESOLVED_MAC_ADDR);
    }

    Collection<common::CIpAddress>& GetIPAddr() { return GetCollection<common::CIpAddress>(PROP_IP_ADDR); }
    const Collection<common::CIpAddress>& GetIPAddr() const { return GetConstIPAddr(); }
    const Collection<common::CIpAddress>& GetConstIPAddr() const { return GetCollection<common::CIpAddress>(PROP_IP_ADDR); }

    Collection<common::CIpv6Address>& GetIPAddrV6() { return GetCollection<common::CIpv6Address>(PROP_IP_ADDR_V6); }
    const Collection<common::CIpv6Address>& GetIPAddrV6() const { return GetConstIPAddrV6(); }
    const Collection<common::CIpv6Address>& GetConstIPAddrV6() const {
        return GetCollection<common::CIpv6Address>(PROP_IP_ADDR_V6);
    }

    Collection<std::string>& GetObjName() { return GetCollection<std::string>(PROP_OBJ_NAME); }
    const Collection<std::string>& GetObjName() const { return GetConstObjName(); }
    const Collection<std::string>& GetConstObjName() const { return GetCollection<std::string>(PROP_OBJ_NAME); }

    Collection<common::CChassisSlotPort>& GetLocation() { return GetCollection<common::CChassisSlotPort>(PROP_LOCATION); }
    const Collection<common::CChassisSlotPort>& GetLocation() const { return GetConstLocation(); }
    const Collection<common::CChassisSlotPort>& GetConstLocation() const {
        return GetCollection<common::CChassisSlotPort>(PROP_LOCATION);
    }

    Collection<std::string>& GetArpCacheData() { return GetCollection<std::string>(PROP_ARP_CACHE_DATA); }
    const Collection<std::string>& GetArpCacheData() const { return GetConstArpCacheData(); }
    const Collection<std::string>& GetConstArpCacheData() const { return GetCollection<std::string>(PROP_ARP_CACHE_DATA); }

protected:
    CArpCache() = default;
    ~CArpCache() override = default;

private:
    static framework::CScriptable* Create();
    static const framework::CMetaClass& InitStaticMetaClass();
};

}  // namespace zel::arp
