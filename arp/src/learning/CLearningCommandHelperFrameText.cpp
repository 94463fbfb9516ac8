/*
 * Turns addresses into a stream block's frame text and reads them back out of such a text.
 * CreateStreamBlockWithXML writes an Ethernet II header, plus an IP header in layer 3 mode 2;
 * GetStreamBlockInfoFromXML parses the text through ParsedFrame, makes a PDU object for a header
 * it finds and copies the fields into the caller's strings. CreateStreamBlockWithSwappedSrcDstAddr
 * chains the two with source and destination crossed. A block with a source binding goes another
 * way: its MAC addresses are not read, and its swapped block gets no frame text.
 */
#include "CLearningCommandHelper.h"

#include "LearningLog.h"
#include "LearningPduFields.h"

#include <core/CNetworkEndpoint.h>
#include <core/CPort.h>
#include <framework/CScriptableCreator.h>
#include <framework/CZelRunTimeError.h>
#include <framework/LogLevel.h>
#include <l2l3/CStreamBlock.h>
#include <l2l3/PduScriptable.h>
#include <xmlpdu/PduUtils.h>
#include <xmlpdu/XmlFrameBuilder.h>

#include <initializer_list>
#include <memory>
#include <utility>

namespace zel::arp {
namespace {

using framework::LOG_DEBUG;
using framework::LOG_ERROR;
using framework::LOG_FATAL;
using l2l3::ConfigPdu;
using namespace pdu_names;

// The one layer 3 mode that adds an IP header when writing and looks for one when reading; with
// other values both stop at Ethernet II.
constexpr int kL3WithIpHeader = 2;
constexpr int kIpv4 = 1;
constexpr int kIpv6 = 2;
constexpr framework::RelationType kSourceBinding{0, l2l3::CStreamBlock::RELATION_SOURCE_BINDING};
const std::string kIpv6Type = "IPv6";

const char* const kUnknownStreamType =
    "arp:Validate on CreateStreamBlockWithXML : Can not recognize this stream type";
const char* const kNullPort = "arp:Validate on CreateStreamBlockWithXML: port object is NULL";
const char* const kNullCreated = "arp:Validate on CreateStreamBlockWithXML: streamBlock object is NULL";
const char* const kNullStreamBlock = "arp:Validate on GetStreamBlockInfoFromXML: streamBlock object is NULL";
const char* const kNullPdu = "arp:Validate on GetStreamBlockInfoFromXML: pdu object is NULL";
const char* const kNoFrameText = "arp:Validate on GetStreamBlockInfoFromXML : can not get xml format";
const char* const kNoEthernet = "arp:Validate on GetStreamBlockInfoFromXML : can not get ethernetII";
const char* const kNullSwapped =
    "L2 Learning:Validate on ProcessL2StreamBlockTransmitOnRxSide: streamBlockLearningRx is NULL";
const char* const kNoIpHeader = "arp:Validate on GetStreamBlockInfoFromXML : can not get either ipv4 or ipv6";

// The texts these routines make themselves end with a line break, logged and raised alike.
std::string Line(const char* message) { return std::string(message) + '\n'; }

// Element text: markup characters of a value are written as references, so it reads back unchanged.
std::string Escaped(const std::string& value) {
    // The value is read once, character by character, so the ampersand that starts a reference is
    // not escaped again. A&B grows from 3 to 7 characters, which the reserve does not count; the
    // string then simply grows. Quotes stay as they are, which is enough for element text but not
    // for an attribute.
    std::string escaped;
    escaped.reserve(value.size());
    for (const char c : value) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

// Only the value is escaped, so the name has to be a valid element name already.
std::string Element(const std::string& name, const std::string& value) {
    return "<" + name + ">" + Escaped(value) + "</" + name + ">";
}

// Holds references only, so the five strings must outlive it. They share one type, and the
// compiler will not notice two given in the wrong order.
struct FrameValues {
    const std::string& srcMac;
    const std::string& dstMac;
    const std::string& srcAddr;
    const std::string& dstAddr;
    const std::string& gateway;
};

// Null for a version that is neither IPv4 nor IPv6.
const char* IpHeaderOpener(int ipVersion) {
    if (ipVersion == kIpv4) return R"(<pdu name="ip_1" pdu="ipv4:IPv4">)";
    if (ipVersion == kIpv6) return R"(<pdu name="ip6_1" pdu="ipv6:IPv6" >)";
    return nullptr;
}

// The IP header only when an opener is given; destination before source in each header.
std::string FrameText(const FrameValues& values, const char* ipOpener) {
    // A null opener leaves out the whole IP part, addresses and gateway included, and the frame
    // then ends after the Ethernet II header.
    std::string text = R"(<frame><config><pdus><pdu name="eth1" pdu="ethernet:EthernetII" >)";
    text += Element(kDstMac, values.dstMac) + Element(kSrcMac, values.srcMac) + "</pdu>";
    if (ipOpener) {
        text += ipOpener;
        text += Element(kDestAddr, values.dstAddr) + Element(kSourceAddr, values.srcAddr) +
                Element(kGateway, values.gateway) + "</pdu>";
    }
    return text + "</pdus></config></frame>";
}

// The headers the frame builder parsed from a text, given back to it on every way out.
class ParsedFrame {
public:
    explicit ParsedFrame(const std::string& text) {
        bool strict = true;
        common::XmlFrameBuilder::Instance().ParseFrame(text, m_pdus, m_modifiers, strict, nullptr);
    }
    ~ParsedFrame() { common::XmlFrameBuilder::Instance().ReleasePdus(m_pdus); }
    // A copy would hold the same header pointers and give them back a second time.
    ParsedFrame(const ParsedFrame&) = delete;
    ParsedFrame& operator=(const ParsedFrame&) = delete;

    // The header of the first element type that has one; null for none.
    const ConfigPdu* FindFirst(std::initializer_list<const std::string*> elementTypes) {
        // The order of the list decides, not the order in the frame: asked for IPv4 then IPv6, a
        // frame holding both gives its IPv4 header.
        for (const std::string* type : elementTypes)
            if (const ConfigPdu* header = common::PduUtils::FindConfigElementType(m_pdus, *type)) return header;
        return nullptr;
    }

private:
    std::vector<ConfigPdu*> m_pdus;
    common::ConfigModifierSet m_modifiers;
};

// Field names with where their texts go.
using FieldOutputs = std::initializer_list<std::pair<const std::string*, std::string*>>;

// The object goes through MarkDelete instead of delete. A unique_ptr does not call its deleter for
// null, so a failed MakeFromPdu needs no check here.
struct MarkDeleted {
    void operator()(l2l3::PduScriptable* pdu) const { pdu->MarkDelete(); }
};
// A PDU object made only to read its fields, marked deleted when it goes.
using PduObject = std::unique_ptr<l2l3::PduScriptable, MarkDeleted>;

PduObject MakePdu(const ConfigPdu* header) {
    return PduObject(l2l3::PduScriptable::MakeFromPdu(header, nullptr, l2l3::CStreamBlock::CLASS_ID, true));
}

}  // namespace

l2l3::CStreamBlock* CLearningCommandHelper::CreateStreamBlockWithXML(core::CPort* port, std::string srcMac,
                                                                     std::string dstMac, std::string srcAddr,
                                                                     std::string dstAddr, std::string gateway,
                                                                     int l3Mode, int ipVersion, bool skipFrame) {
    LogLearning(GetDevLogger(), LOG_DEBUG, Through::Text, "CreateStreamBlockWithXML");
    ValidateNullObject(port, kNullPort, nullptr);
    // The IP version is checked before anything is made, so a refused frame leaves no stream block behind.
    const char* ipOpener = nullptr;
    // The version matters only when an IP header will be written. Mode 2 with version 0 is
    // refused, while the same version passes in another mode or with skipFrame set.
    if (!skipFrame && l3Mode == kL3WithIpHeader) {
        ipOpener = IpHeaderOpener(ipVersion);
        if (!ipOpener) FailLearning(LOG_ERROR, Through::Error, Line(kUnknownStreamType));
    }
    auto* streamBlock = dynamic_cast<l2l3::CStreamBlock*>(
        framework::CScriptableCreator::Create(l2l3::CStreamBlock::CLASS_ID, port, true, true, 0));
    ValidateNullObject(streamBlock, kNullCreated, nullptr);
    // With skipFrame the addresses given are ignored and the block keeps the frame it was created
    // with.
    if (skipFrame) return streamBlock;
    streamBlock->Set(l2l3::CStreamBlock::PROP_FRAME_CONFIG,
                     FrameText({srcMac, dstMac, srcAddr, dstAddr, gateway}, ipOpener));
    return streamBlock;
}

void CLearningCommandHelper::GetStreamBlockInfoFromXML(l2l3::CStreamBlock* streamBlock, std::string& srcMac,
                                                       std::string& dstMac, std::string& srcAddr,
                                                       std::string& dstAddr, std::string& gateway, int l3Mode,
                                                       int* ipVersion, bool& bound) {
    LogLearning(GetDevLogger(), LOG_DEBUG, Through::Text, "GetStreamBlockInfoFromXML");
    ValidateNullObject(streamBlock, kNullStreamBlock, nullptr);
    // Cleared up front, so a field that is not read comes back empty instead of with the caller's
    // old text.
    for (std::string* output : {&srcMac, &dstMac, &srcAddr, &dstAddr, &gateway}) output->clear();
    framework::ScriptableVec endpoints;
    streamBlock->GetObjects(endpoints, core::CNetworkEndpoint::CLASS_ID, kSourceBinding);
    // One source endpoint is enough to count as bound. The Ethernet II header is then not looked
    // for, and both MAC strings stay empty.
    bound = !endpoints.empty();
    std::string text;
    streamBlock->Get(l2l3::CStreamBlock::PROP_FRAME_CONFIG, text);
    // This check applies to bound blocks as well, and unlike a header that is not found it raises.
    if (text.empty()) FailLearning(LOG_ERROR, Through::Error, Line(kNoFrameText));

    ParsedFrame frame(text);
    // The first of the header types that is there, its fields read; null, after the fatal line, for none.
    const auto readHeader = [&frame](std::initializer_list<const std::string*> types, const char* missing,
                                     FieldOutputs fields) -> const ConfigPdu* {
        const ConfigPdu* header = frame.FindFirst(types);
        if (!header) {
            LogLearning(GetDevLogger(), LOG_FATAL, Through::Failed, Line(missing));
            return nullptr;
        }
        const PduObject pdu = MakePdu(header);
        ValidateNullObject(pdu.get(), kNullPdu, nullptr);
        // The fields are copied into the caller's strings here, because the PDU object is marked
        // deleted when the lambda returns.
        for (const auto& [name, output] : fields) pdu->Get(*name, *output);
        return header;
    };
    // Without an Ethernet II header an unbound block is given up at once, so the IP fields stay
    // empty even if the frame has an IP header.
    if (!bound && !readHeader({&kEthernetIIType}, kNoEthernet, {{&kSrcMac, &srcMac}, {&kDstMac, &dstMac}})) return;
    if (l3Mode != kL3WithIpHeader) return;
    const ConfigPdu* ip = readHeader({&kIpv4Type, &kIpv6Type}, kNoIpHeader,
                                     {{&kSourceAddr, &srcAddr}, {&kDestAddr, &dstAddr}, {&kGateway, &gateway}});
    // The version is written only when an IP header was found; otherwise the caller's starting
    // value stands, so that value is part of the result. The header belongs to the parsed frame
    // and must not be used after this function returns.
    if (ip && ipVersion) *ipVersion = ip->ElementType() == kIpv4Type ? kIpv4 : kIpv6;
}

l2l3::CStreamBlock* CLearningCommandHelper::CreateStreamBlockWithSwappedSrcDstAddr(core::CPort* port,
                                                                                  l2l3::CStreamBlock* streamBlock,
                                                                                  int l3Mode) {
    std::string srcMac, dstMac, srcAddr, dstAddr, gateway;
    // Zero is neither IPv4 nor IPv6. In mode 2, an unbound block whose IP header was not found
    // therefore makes CreateStreamBlockWithXML raise before it creates a block.
    int ipVersion = 0;
    bool bound = false;
    GetStreamBlockInfoFromXML(streamBlock, srcMac, dstMac, srcAddr, dstAddr, gateway, l3Mode, &ipVersion, bound);
    // The swap is done purely by argument order: destination values go in as source and source
    // values as destination. The gateway is passed on unchanged.
    l2l3::CStreamBlock* swapped =
        CreateStreamBlockWithXML(port, dstMac, srcMac, dstAddr, srcAddr, gateway, l3Mode, ipVersion, bound);
    ValidateNullObject(swapped, kNullSwapped, nullptr);
    return swapped;
}

}  // namespace zel::arp
