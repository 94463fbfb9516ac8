// A port's ARP cache view: six collections reached through their accessors.
#include "ClassTable.h"
#include "ModelFixture.h"
#include "model/CArpCache.h"

#include <core/CPort.h>
#include <framework/VectorProperty.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace arptest;
using zel::arp::CArpCache;
using zel::common::CChassisSlotPort;
using zel::common::CIpAddress;
using zel::common::CIpv6Address;
using zel::common::CMacAddress;
using zel::core::CPort;
using zel::framework::CScriptable;

class ArpCache : public ModelFixture {
protected:
    // Bound to the class's static metaclass, so the tests can inspect the tables without making a
    // cache.
    const CMetaClass& meta = CArpCache::GetMetaClassStatic();
};

// The ids are spelled out as numbers instead of taken from the class, so a renumbering is noticed.
// They run on from the class id: relations at +1 and +2, properties from +3 to +8.
TEST_F(ArpCache, ClassAndRelations) {
    ExpectClass(meta, {0x09004000, "ArpCache", "framework.Scriptable", "core", CScriptable::GetMetaClassStatic()});
    EXPECT_EQ(CArpCache::CLASS_ID, 0x09004000u);
    ExpectRelations(meta, {
        {0x09004001, "ParentPort", false, CPort::CLASS_ID, "core.Port", 1, 1},
        {0x09004002, "ResultParentPort", true, CPort::CLASS_ID, "core.Port", 0, std::nullopt},
    });
}

// ArpCacheData differs from the other five: it is output and instant where they are internal and
// periodic. The IPv6 row's default is an empty text, unlike the IPv4 row, which spells out
// 0.0.0.0.
TEST_F(ArpCache, PropertiesAsTheTableDescribesThem) {
    ExpectProperties(meta, {
        {0x09004003, "ResolvedMacAddr", "Resolved MAC Address", "mac", "00:00:00:00:00:00", "internal", "periodic", true,
         true, false, nullptr, true},
        {0x09004004, "IPAddr", "Ipv4 Address", "ip", "0.0.0.0", "internal", "periodic", true, true, false, nullptr, true},
        {0x09004005, "IPAddrV6", "Ipv6 Address", "ipv6", "", "internal", "periodic", true, true, false, nullptr, true},
        {0x09004006, "ObjName", "Name", "string", "", "internal", "periodic", true, true, false, nullptr, true},
        {0x09004007, "Location", "Location", "csp", "//0.0.0.0/1/1", "internal", "periodic", true, true, false, nullptr,
         true},
        {0x09004008, "ArpCacheData", "ArpCacheData", "string", "", "output", "instant", false, true, true, nullptr, true},
    });
}

// Reads the default element from the metaclass's archetype store, not from a cache object. The
// cast gives null when the property is no vector of T, so a wrong element type is reported as a
// failure.
template <typename T>
const T& DefaultElement(const CMetaClass& meta, zel::framework::PropId id) {
    const auto* vector = dynamic_cast<const zel::framework::VectorProperty<T>*>(meta.GetArchetypeDataStore()->GetProperty(id));
    // An ASSERT cannot be used in a function that returns a value, so the failure is recorded and
    // the function goes on to return a substitute.
    EXPECT_NE(vector, nullptr);
    // Static because a reference to it is returned and must outlive the call.
    static const T none{};
    return vector ? vector->GetDefaultElement() : none;
}

TEST_F(ArpCache, EachCollectionHasTheDefaultElementOfItsText) {
    EXPECT_EQ(DefaultElement<CMacAddress>(meta, CArpCache::PROP_RESOLVED_MAC_ADDR).ToString(), "00:00:00:00:00:00");
    EXPECT_EQ(DefaultElement<CIpAddress>(meta, CArpCache::PROP_IP_ADDR).ToString(), "0.0.0.0");
    // Compared as a value, because this property's default text is empty and gives no address to
    // compare with.
    EXPECT_EQ(DefaultElement<CIpv6Address>(meta, CArpCache::PROP_IP_ADDR_V6), CIpv6Address());
    EXPECT_EQ(DefaultElement<std::string>(meta, CArpCache::PROP_OBJ_NAME), "");
    EXPECT_EQ(DefaultElement<CChassisSlotPort>(meta, CArpCache::PROP_LOCATION), CChassisSlotPort("0.0.0.0", 1, 1));
    EXPECT_EQ(DefaultElement<std::string>(meta, CArpCache::PROP_ARP_CACHE_DATA), "");
}

// Keeps the notifications in order of arrival, with the object and property they name, so a test
// can check both their number and their source.
struct ChangeListener {
    void OnChange(CScriptable* object, zel::framework::PropId id) { changes.emplace_back(object, id); }
    std::vector<std::pair<CScriptable*, zel::framework::PropId>> changes;
};

// The mutable and const accessors share a name. These two pointer types tell the compiler which
// overload is meant when a test passes the same name twice.
template <typename T>
using MutableAccessor = zel::framework::CollectionProperty<T>& (CArpCache::*)();
template <typename T>
using ConstAccessor = const zel::framework::CollectionProperty<T>& (CArpCache::*)() const;

// A fresh cache's collection is empty; a write through the non-const accessor is this cache's, notified
// once with the cache as owner; both const accessors then see that same collection; other caches and
// the class's defaults are untouched.
template <typename T>
void ExpectCollection(CArpCache& cache, const CArpCache& untouched, zel::framework::PropId id, MutableAccessor<T> get,
                      ConstAccessor<T> getConst, ConstAccessor<T> getConstNamed, const T& element) {
    // Reading through a const reference shows that the const accessors need no mutable cache.
    // Emptiness has to be checked before the write below.
    const CArpCache& view = cache;
    EXPECT_TRUE((view.*getConst)().IsEmpty());
    EXPECT_TRUE((view.*getConstNamed)().IsEmpty());
    ChangeListener listener;
    // Kept in a variable because the same delegate is needed again to unregister it.
    const CScriptable::PropertyChangeDelegate delegate(fastdelegate::MakeDelegate(&listener, &ChangeListener::OnChange));
    cache.RegisterPropertyChangeDelegate(id, delegate);

    // Taken after registering, so a notification caused by merely asking for the mutable
    // collection would be counted and fail the comparison below.
    auto& collection = (cache.*get)();
    EXPECT_EQ(collection.GetPropertyId(), id);
    collection.Add(element);

    const std::vector<std::pair<CScriptable*, zel::framework::PropId>> once = {{&cache, id}};
    EXPECT_EQ(listener.changes, once);
    // Addresses are compared, not contents: an accessor that returned a copy with equal elements
    // would fail.
    EXPECT_EQ(&(view.*getConst)(), &collection);
    EXPECT_EQ(&(view.*getConstNamed)(), &collection);
    EXPECT_EQ((view.*getConstNamed)().GetVector(), std::vector<T>{element});
    // A write that landed in storage shared by the class would show up in this second cache.
    EXPECT_TRUE((untouched.*getConstNamed)().IsEmpty());
    // The delegate points at the local listener, and the cache lives on for the next collection,
    // so it must be withdrawn before this function returns.
    cache.UnregisterPropertyChangeDelegate(id, delegate);
}

// One pair of caches serves all six collections. That works because each collection is written
// once, and so is still empty when its turn comes.
TEST_F(ArpCache, AccessorsOfEachCollectionShareItAndNotifyWithTheirOwner) {
    using C = CArpCache;
    auto& cache = Make<C>();
    const auto& untouched = Make<C>();
    {
        // The braces end the trace with its block, so a failure is labelled with its own
        // collection alone.
        SCOPED_TRACE("ResolvedMacAddr");
        ExpectCollection<CMacAddress>(cache, untouched, C::PROP_RESOLVED_MAC_ADDR, &C::GetResolvedMacAddr,
                                      &C::GetResolvedMacAddr, &C::GetConstResolvedMacAddr,
                                      CMacAddress("02:10:92:00:00:02"));
    }
    {
        SCOPED_TRACE("IPAddr");
        ExpectCollection<CIpAddress>(cache, untouched, C::PROP_IP_ADDR, &C::GetIPAddr, &C::GetIPAddr, &C::GetConstIPAddr,
                                     CIpAddress("192.0.2.1"));
    }
    {
        SCOPED_TRACE("IPAddrV6");
        ExpectCollection<CIpv6Address>(cache, untouched, C::PROP_IP_ADDR_V6, &C::GetIPAddrV6, &C::GetIPAddrV6,
                                       &C::GetConstIPAddrV6, CIpv6Address("2001:db8::1"));
    }
    {
        SCOPED_TRACE("ObjName");
        ExpectCollection<std::string>(cache, untouched, C::PROP_OBJ_NAME, &C::GetObjName, &C::GetObjName,
                                      &C::GetConstObjName, std::string("Device 1"));
    }
    {
        SCOPED_TRACE("Location");
        ExpectCollection<CChassisSlotPort>(cache, untouched, C::PROP_LOCATION, &C::GetLocation, &C::GetLocation,
                                           &C::GetConstLocation, CChassisSlotPort("//10.0.0.1/2/3"));
    }
    {
        SCOPED_TRACE("ArpCacheData");
        ExpectCollection<std::string>(cache, untouched, C::PROP_ARP_CACHE_DATA, &C::GetArpCacheData,
                                      &C::GetArpCacheData, &C::GetConstArpCacheData, std::string("Port 1\t192.0.2.1"));
    }
}

// Setting three elements at once must notify once, not three times. The number is checked before
// Clear, so the test fixes no number of notifications for clearing.
TEST_F(ArpCache, ArpCacheDataIsReplacedWholeWithOneNotification) {
    auto& cache = Make<CArpCache>();
    ChangeListener listener;
    cache.RegisterPropertyChangeDelegate(
        CArpCache::PROP_ARP_CACHE_DATA,
        CScriptable::PropertyChangeDelegate(fastdelegate::MakeDelegate(&listener, &ChangeListener::OnChange)));
    cache.GetArpCacheData().SetVector({"a", "b", "c"});
    EXPECT_EQ(listener.changes.size(), 1u);
    EXPECT_EQ(cache.GetConstArpCacheData().GetVector(), (std::vector<std::string>{"a", "b", "c"}));
    cache.GetArpCacheData().Clear();
    EXPECT_TRUE(cache.GetConstArpCacheData().IsEmpty());
}

// The metaclass is compared by address: an object must refer to the very one the static accessor
// returns, not to an equal description.
TEST_F(ArpCache, EveryObjectIsACacheOfItsOwnClass) {
    auto& cache = Make<CArpCache>();
    EXPECT_FALSE(cache.IsSingleton());
    EXPECT_EQ(&cache.GetMetaClass(), &meta);
}

}  // namespace
