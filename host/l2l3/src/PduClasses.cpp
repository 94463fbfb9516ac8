/*
 * Defines the protocol header classes as data rather than as separate C++ types. Each HostClass
 * pairs a type name with its text fields and defaults, and all seven create the same
 * PduScriptable, told apart by the metaclass it is given. Classes() builds them once, on first
 * use, and the reference at the end of the file forces that use at load time. PduScriptable::Make
 * later finds them by name, so the class names here must equal the type texts in a ConfigPdu.
 */
#include <l2l3/PduClasses.h>
#include <l2l3/PduScriptable.h>

#include <framework/HostClass.h>

#include <array>

namespace zel::l2l3 {
namespace {

using framework::HostProperty;

// Declared ahead because Classes() needs the address of each instantiation, while the definition
// needs Classes().
template <std::size_t I>
framework::CScriptable* CreatePdu();

// Field property ids are the class id plus the field's place.
const std::array<const framework::HostClass*, 7>& Classes() {
    // The property names are the field names PduScriptable::Make hands to Set, so renaming one
    // breaks configurations that use it.
    static const framework::HostClass ethernet(
        pduclass::ETHERNET_II, "ethernet:EthernetII", PduScriptable::GetMetaClassStatic(), &CreatePdu<0>,
        {HostProperty::Single<std::string>(pduclass::ETHERNET_II + 1, "dstMac", "00:00:01:00:00:01"),
         HostProperty::Single<std::string>(pduclass::ETHERNET_II + 2, "srcMac", "02:10:92:00:00:02"),
         HostProperty::Single<std::string>(pduclass::ETHERNET_II + 3, "etherType", "88B5")});
    static const framework::HostClass vlans(pduclass::VLANS, "vlans", PduScriptable::GetMetaClassStatic(),
                                            &CreatePdu<1>);
    static const framework::HostClass vlan(pduclass::VLAN, "Vlan", PduScriptable::GetMetaClassStatic(), &CreatePdu<2>,
                                           {HostProperty::Single<std::string>(pduclass::VLAN + 1, "id", "100"),
                                            HostProperty::Single<std::string>(pduclass::VLAN + 2, "type", "8100"),
                                            HostProperty::Single<std::string>(pduclass::VLAN + 3, "pri", "0"),
                                            HostProperty::Single<std::string>(pduclass::VLAN + 4, "cfi", "0")});
    static const framework::HostClass ipv4(
        pduclass::IPV4, "ipv4:IPv4", PduScriptable::GetMetaClassStatic(), &CreatePdu<3>,
        {HostProperty::Single<std::string>(pduclass::IPV4 + 1, "destAddr", "192.0.0.1"),
         HostProperty::Single<std::string>(pduclass::IPV4 + 2, "sourceAddr", "192.85.1.2"),
         HostProperty::Single<std::string>(pduclass::IPV4 + 3, "gateway", "192.85.1.1")});
    static const framework::HostClass ipv6(
        pduclass::IPV6, "ipv6:IPv6", PduScriptable::GetMetaClassStatic(), &CreatePdu<4>,
        {HostProperty::Single<std::string>(pduclass::IPV6 + 1, "destAddr", "2000::1"),
         HostProperty::Single<std::string>(pduclass::IPV6 + 2, "sourceAddr", "2000::2"),
         HostProperty::Single<std::string>(pduclass::IPV6 + 3, "gateway", "::")});
    static const framework::HostClass wimax(pduclass::WIMAX, "wimax:wimax", PduScriptable::GetMetaClassStatic(),
                                            &CreatePdu<5>);
    static const framework::HostClass custom(
        pduclass::CUSTOM, "custom:Custom", PduScriptable::GetMetaClassStatic(), &CreatePdu<6>,
        {HostProperty::Single<std::string>(pduclass::CUSTOM + 1, "pattern", "")});
    // The position here must equal the template argument given to the class above: ipv4 is
    // registered with CreatePdu<3> and sits at index 3. A swap would create objects with another
    // header's metaclass.
    static const std::array<const framework::HostClass*, 7> classes{&ethernet, &vlans, &vlan,  &ipv4,
                                                                    &ipv6,     &wimax, &custom};
    return classes;
}

// The create callback takes no arguments, so the index is fixed by the template parameter. It must
// not run while Classes() is still initialising its statics, as re-entering that initialisation is
// undefined behaviour.
template <std::size_t I>
framework::CScriptable* CreatePdu() {
    return new PduScriptable(Classes()[I]->MetaClass());
}

// Host classes are known to the metaclass manager from the moment their library is loaded.
[[maybe_unused]] const auto& g_registeredPduClasses = Classes();

}  // namespace
}  // namespace zel::l2l3
