/*
 * Holds the table that ties frame header fields to the host properties their values come from,
 * together with the names used to read frames. FrameHeaders picks a stream block's header children
 * by the plug-in part of their class id, and PduClassIdText gives a header's class name in lower
 * case.
 */
#include "LearningPduFields.h"

#include <core/CEthIIIf.h>
#include <core/CIpv4If.h>
#include <core/CIpv6If.h>
#include <core/CPppIf.h>
#include <core/CVlanIf.h>
#include <framework/CMetaClass.h>
#include <l2l3/CStreamBlock.h>
#include <l2l3/PduClasses.h>

#include <algorithm>
#include <cctype>

namespace zel::arp {

namespace pdu_names {

// These strings must stay above g_pduFieldBindings: objects in one source file are built in the
// order they are defined, and the table copies them. Load-time code in another source file cannot
// count on either being built yet.
const std::string kIpv4Module = "ipv4";
const std::string kIpv4Type = "IPv4";
const std::string kSourceAddr = "sourceAddr";
const std::string kDestAddr = "destAddr";
const std::string kGateway = "gateway";
const std::string kTtl = "ttl";
const std::string kTosDiffserv = "tosDiffserv";
const std::string kTos = "tos";
const std::string kPrecedence = "precedence";
const std::string kDBit = "dBit";
const std::string kTBit = "tBit";
const std::string kRBit = "rBit";
const std::string kMBit = "mBit";
const std::string kReserved = "reserved";
const std::string kDiffServ = "diffServ";
const std::string kDscpHigh = "dscpHigh";
const std::string kDscpLow = "dscpLow";
const std::string kPrefixLength = "prefixLength";
const std::string kDestPrefixLength = "destPrefixLength";
const std::string kEthernetModule = "ethernet";
const std::string kEthernetIIType = "EthernetII";
const std::string kPreamble = "preamble";
const std::string kSrcMac = "srcMac";
const std::string kDstMac = "dstMac";
const std::string kVlans = "vlans";
const std::string kVlanType = "Vlan";

}  // namespace pdu_names

namespace {

using PropertySource = std::pair<framework::ClassId, framework::PropId>;

// The network blocks, which the host stand-in does not model, by their host ids.
constexpr framework::ClassId kEthIIBlock = 0x0101E000;
constexpr framework::ClassId kVlanBlock = 0x0101F000;
constexpr framework::ClassId kIpv4Block = 0x0101C000;
constexpr framework::ClassId kIpv6Block = 0x0101D000;

constexpr PropertySource kInterfaceMac{core::CEthIIIf::CLASS_ID, core::CEthIIIf::PROP_SOURCE_MAC};
// A block's property id is its class id plus one, here 0x0101E001.
constexpr PropertySource kBlockMac{kEthIIBlock, kEthIIBlock + 1};
constexpr PropertySource kInterfaceVlanId{core::CVlanIf::CLASS_ID, core::CVlanIf::PROP_VLAN_ID};
constexpr PropertySource kBlockVlanId{kVlanBlock, kVlanBlock + 1};
constexpr PropertySource kInterfaceIpv4{core::CIpv4If::CLASS_ID, core::CIpv4If::PROP_ADDRESS};
constexpr PropertySource kBlockIpv4{kIpv4Block, kIpv4Block + 1};
constexpr PropertySource kInterfaceIpv6{core::CIpv6If::CLASS_ID, core::CIpv6If::PROP_ADDRESS};
constexpr PropertySource kBlockIpv6{kIpv6Block, kIpv6Block + 1};
// The gateways and the PPP protocol have an interface property only, with no network block beside
// it.
constexpr PropertySource kIpv4Gateway{core::CIpv4If::CLASS_ID, core::CIpv4If::PROP_GATEWAY};
constexpr PropertySource kIpv6Gateway{core::CIpv6If::CLASS_ID, core::CIpv6If::PROP_GATEWAY};
constexpr PropertySource kPppProtocol{core::CPppIf::CLASS_ID, core::CPppIf::PROP_PROTOCOL_ID};

}  // namespace

using namespace pdu_names;

// The interface property comes before the block's where a field has both. Source and destination
// rows share the same properties, so a property alone does not identify a row: kInterfaceMac
// stands under both dstMac and srcMac, and only the side code, 0 or 1, tells them apart.
const std::vector<PduFieldBinding> g_pduFieldBindings = {
    {"ethernet:EthernetII", kDstMac, kDestinationSide, {kInterfaceMac, kBlockMac}},
    {"ethernet:EthernetII", kSrcMac, kSourceSide, {kInterfaceMac, kBlockMac}},
    {"ethernet:Vlan", "id", kVlanSide, {kInterfaceVlanId, kBlockVlanId}},
    {"ipv4:IPv4", kSourceAddr, kSourceSide, {kInterfaceIpv4, kBlockIpv4}},
    {"ipv4:IPv4", kDestAddr, kDestinationSide, {kInterfaceIpv4, kBlockIpv4}},
    {"ipv4:IPv4", kGateway, kSourceSide, {kIpv4Gateway}},
    {"ipv6:IPv6", kSourceAddr, kSourceSide, {kInterfaceIpv6, kBlockIpv6}},
    {"ipv6:IPv6", kDestAddr, kDestinationSide, {kInterfaceIpv6, kBlockIpv6}},
    {"ipv6:IPv6", kGateway, kSourceSide, {kIpv6Gateway}},
    {"ppp:PPP", "protocolType", kSourceSide, {kPppProtocol}},
};

// The result does not equal the table's pduType as written: "ipv4:ipv4" here, "ipv4:IPv4" there.
std::string PduClassIdText(const framework::CScriptable& pdu) {
    std::string text = pdu.GetMetaClass().GetName();
    // The character is taken as unsigned because std::tolower is undefined for negative values
    // other than EOF.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

framework::ScriptableVec FrameHeaders(const l2l3::CStreamBlock& streamBlock) {
    // The plug-in is the top byte of a class id, compared in place without shifting: 0x0101C000
    // gives 0x01000000.
    constexpr framework::ClassId kPluginIdMask = 0xFF000000;
    framework::ScriptableVec children;
    streamBlock.GetObjects(children, 0);
    // Removes the other children in place and keeps the order of those that stay.
    std::erase_if(children, [](const framework::CScriptable* child) {
        return (child->GetClassId() & kPluginIdMask) != l2l3::pduclass::PLUGIN_ID;
    });
    return children;
}

}  // namespace zel::arp
