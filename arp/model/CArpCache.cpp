/*
 * Builds the metaclass that describes this cache object to the framework. The first call of
 * GetMetaClassStatic runs InitStaticMetaClass, which gives the builder the ids, collections,
 * relations and the Create factory; later calls return the same description.
 */
#include "CArpCache.h"

#include "ParentRelations.h"
#include "ScriptableClassBuilder.h"

#include <new>

namespace zel::arp {
namespace {

// The five internal collections of the cache: empty at first, not saved; the default is a new element's.
PropertySpec CacheCollection(framework::PropId id, const char* name, const char* displayName, const char* type,
                             const char* defaultElement) {
    // Designated initialisers have to follow the order in which PropertySpec declares its members;
    // a member left out takes its default.
    return {.id = id, .name = name, .displayName = displayName, .type = type, .defaultText = defaultElement,
            .category = "internal", .notifyMode = "periodic", .isInternal = true, .noSave = true, .collection = true};
}

}  // namespace

// With std::nothrow a failed allocation gives null instead of an exception, so whoever calls the
// factory has to allow for null.
framework::CScriptable* CArpCache::Create() { return new (std::nothrow) CArpCache; }

const framework::CMetaClass& CArpCache::InitStaticMetaClass() {
    // Static, so that the builder outlives the reference returned from it. ArpCacheData is written
    // out in full because, unlike the five before it, it is a read-only output with instant
    // notification.
    static const ScriptableClassBuilder builder({
        .id = CLASS_ID,
        .name = "ArpCache",
        .baseClass = "framework.Scriptable",
        .profile = "core",
        .displayName = nullptr,
        .parent = CScriptable::GetMetaClassStatic(),
        .factory = &Create,
        .properties = {
            CacheCollection(PROP_RESOLVED_MAC_ADDR, "ResolvedMacAddr", "Resolved MAC Address", "mac", "00:00:00:00:00:00"),
            CacheCollection(PROP_IP_ADDR, "IPAddr", "Ipv4 Address", "ip", "0.0.0.0"),
            CacheCollection(PROP_IP_ADDR_V6, "IPAddrV6", "Ipv6 Address", "ipv6", ""),
            CacheCollection(PROP_OBJ_NAME, "ObjName", "Name", "string", ""),
            // A port of the unknown chassis, on its first slot.
            CacheCollection(PROP_LOCATION, "Location", "Location", "csp", "//0.0.0.0/1/1"),
            {.id = PROP_ARP_CACHE_DATA, .name = "ArpCacheData", .displayName = "ArpCacheData", .type = "string",
             .defaultText = "", .category = "output", .notifyMode = "instant", .noSave = true, .isReadOnly = true,
             .collection = true},
        },
        .relations = PortChildRelations(RELATION_PARENT_PORT, RELATION_RESULT_PARENT_PORT, 1),
    });
    return builder.MetaClass();
}

const framework::CMetaClass& CArpCache::GetMetaClassStatic() {
    static const framework::CMetaClass& metaClass = InitStaticMetaClass();
    return metaClass;
}

const framework::CMetaClass& CArpCache::GetMetaClass() const { return GetMetaClassStatic(); }

}  // namespace zel::arp
