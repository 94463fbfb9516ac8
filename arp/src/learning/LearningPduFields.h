// The header fields of a stream block's frame that the learning code works with: the binding of each
// field to the host properties its value is taken from, and the header and field names the learning
// routines read frames by. All are built once, when the plug-in is loaded, and never change.
#pragma once

#include <framework/BaseTypes.h>
#include <framework/CScriptable.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zel::l2l3 {
class CStreamBlock;
}

namespace zel::arp {

struct PduFieldBinding {
    // Of the frame builder: module, a colon, type ("ipv4:IPv4").
    std::string pduType;
    std::string fieldName;
    // kDestinationSide, kSourceSide or kVlanSide.
    std::int32_t sideCode;
    // The host classes, each with the property a value of the field comes from.
    std::vector<std::pair<framework::ClassId, framework::PropId>> propertySources;
};

inline constexpr std::int32_t kDestinationSide = 0;
// Also the gateways and the PPP protocol type.
inline constexpr std::int32_t kSourceSide = 1;
inline constexpr std::int32_t kVlanSide = 2;

extern const std::vector<PduFieldBinding> g_pduFieldBindings;

namespace pdu_names {

extern const std::string kIpv4Module;       // "ipv4"
extern const std::string kIpv4Type;         // "IPv4"
extern const std::string kSourceAddr;       // "sourceAddr"
extern const std::string kDestAddr;         // "destAddr"
extern const std::string kGateway;          // "gateway"
extern const std::string kTtl;              // "ttl"
extern const std::string kTosDiffserv;      // "tosDiffserv"
extern const std::string kTos;              // "tos"
extern const std::string kPrecedence;       // "precedence"
extern const std::string kDBit;             // "dBit"
extern const std::string kTBit;             // "tBit"
extern const std::string kRBit;             // "rBit"
extern const std::string kMBit;             // "mBit"
extern const std::string kReserved;         // "reserved"
extern const std::string kDiffServ;         // "diffServ"
extern const std::string kDscpHigh;         // "dscpHigh"
extern const std::string kDscpLow;          // "dscpLow"
extern const std::string kPrefixLength;     // "prefixLength"
extern const std::string kDestPrefixLength; // "destPrefixLength"
extern const std::string kEthernetModule;   // "ethernet"
extern const std::string kEthernetIIType;   // "EthernetII"
extern const std::string kPreamble;         // "preamble"
extern const std::string kSrcMac;           // "srcMac"
extern const std::string kDstMac;           // "dstMac"
extern const std::string kVlans;            // "vlans"
extern const std::string kVlanType;         // "Vlan"

}  // namespace pdu_names

// A header's class as its class id writes it: the class name in lower case ("ipv4:ipv4").
std::string PduClassIdText(const framework::CScriptable& pdu);
// The stream block's headers: its children of the frame PDU plug-in, in child order.
framework::ScriptableVec FrameHeaders(const l2l3::CStreamBlock& streamBlock);

}  // namespace zel::arp
