/*
 * Builds a stream block on a receive port from a user's stream block. The user's block decides the
 * route: if it has traffic paths, the new block is returned as created; otherwise its first
 * headers are matched against the accepted starts, and an Ethernet II and an IP header are made
 * from them. A holder owns the new block until one of the two successful returns, so each Release
 * has to come after the last step that can raise.
 */
#include "CLearningCommandHelper.h"

#include "LearningLog.h"
#include "LearningPduFields.h"

#include <core/CPort.h>
#include <framework/CMetaClass.h>
#include <framework/CScriptableCreator.h>
#include <framework/CScriptableHolder.h>
#include <framework/LogLevel.h>
#include <l2l3/CStreamBlock.h>
#include <l2l3/PduClasses.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zel::arp {
namespace {

using framework::LOG_DEBUG;
using framework::LOG_ERROR;
using namespace pdu_names;

const char* const kNullRxPort = "arp:Validate on CreateArpNdStrmBlkOnRxPort: rxPort object is NULL";
const char* const kNullUserBlock = "arp:Validate on CreateArpNdStrmBlkOnRxPort: streamBlock object is NULL";
const char* const kNullCreated = "arp:Validate on CreateArpNdStrmBlkOnRxPort: new streamBlock object is NULL";

// The lower-case texts are compared with what PduClassIdText returns; the mixed-case ones are
// class names for CScriptableCreator. The comparison is case-sensitive, so one spelling cannot
// stand in for the other.
const std::string kEthernetIIText = "ethernet:ethernetii";
const std::string kWimaxText = "wimax:wimax";
const std::string kIpv4Text = "ipv4:ipv4";
const std::string kIpv6Text = "ipv6:ipv6";
const std::string kEthernetIIClass = "ethernet:EthernetII";
const std::string kIpv4Class = "ipv4:IPv4";
const std::string kIpv6Class = "ipv6:IPv6";

bool IsIpText(const std::string& text) { return text == kIpv4Text || text == kIpv6Text; }

struct EthernetAndIp {
    const framework::CScriptable* ethernet = nullptr;
    const framework::CScriptable* ip = nullptr;
};

// The Ethernet II and IP headers of an accepted start: Ethernet II, IP; or WiMAX, Ethernet II, IP.
// Nothing found for any other start.
EthernetAndIp FindEthernetAndIp(const std::vector<framework::CScriptable*>& headers) {
    std::vector<std::string> texts;
    // Headers after the third never affect the result. WiMAX, Ethernet II, IPv4 gives headers 1
    // and 2, while Ethernet II, WiMAX, IPv4 gives nothing.
    for (std::size_t i = 0; i < std::min<std::size_t>(headers.size(), 3); ++i)
        texts.push_back(PduClassIdText(*headers[i]));
    if (texts.size() >= 2 && texts[0] == kEthernetIIText && IsIpText(texts[1])) return {headers[0], headers[1]};
    if (texts.size() >= 3 && texts[0] == kWimaxText && texts[1] == kEthernetIIText && IsIpText(texts[2]))
        return {headers[1], headers[2]};
    return {};
}

std::string UnacceptedText(const l2l3::CStreamBlock& streamBlock) {
    return "CreateArpNdStrmBlkOnRxPort: stream block " + streamBlock.GetName() +
           " does not start with an Ethernet II header and an IPv4 or IPv6 header\n";
}

framework::CScriptable& AddHeader(l2l3::CStreamBlock& streamBlock, const std::string& className) {
    framework::CScriptable* header = framework::CScriptableCreator::Create(className, &streamBlock, true, true, 0);
    // The dereference below relies on FailLearning raising instead of returning.
    if (!header) FailLearning(LOG_ERROR, Through::Plain, "CreateArpNdStrmBlkOnRxPort: no " + className + " header\n");
    return *header;
}

}  // namespace

l2l3::CStreamBlock* CLearningCommandHelper::CreateArpNdStrmBlkOnRxPort(core::CPort* rxPort,
                                                                        l2l3::CStreamBlock* streamBlock) {
    LogLearning(GetDevLogger(), LOG_DEBUG, Through::Text, "CreateArpNdStrmBlkOnRxPort");
    ValidateNullObject(rxPort, kNullRxPort, nullptr);
    ValidateNullObject(streamBlock, kNullUserBlock, nullptr);
    // Deleted, with the headers made under it, when an error leaves before it is handed out.
    framework::CScriptableHolder<> made =
        framework::CScriptableCreator::CreateOwned(l2l3::CStreamBlock::CLASS_ID, rxPort, true, true, 0);
    auto* rxBlock = dynamic_cast<l2l3::CStreamBlock*>(made.Get());
    ValidateNullObject(rxBlock, kNullCreated, nullptr);
    // The headers are not looked at on this way out, so a block with paths is accepted whatever
    // its frame starts with.
    if (!streamBlock->GetTrafficPaths().empty()) {
        made.Release();
        return rxBlock;
    }
    const EthernetAndIp user = FindEthernetAndIp(FrameHeaders(*streamBlock));
    // Both pointers are set together or not at all, so testing one covers the IP header too.
    if (!user.ethernet) {
        const std::string text = UnacceptedText(*streamBlock);
        LogLearning(GetUserLogger(), LOG_ERROR, Through::Plain, text);
        FailLearning(LOG_ERROR, Through::Plain, text);
    }
    rxBlock->Set(l2l3::CStreamBlock::PROP_FRAME_CONFIG, std::string());
    framework::CScriptable& ethernet = AddHeader(*rxBlock, kEthernetIIClass);
    // The MAC addresses change places, so the new frame is addressed to the user's source. A WiMAX
    // header in front of the user's frame gets no counterpart.
    ethernet.Set(kSrcMac, user.ethernet->Get(kDstMac));
    ethernet.Set(kDstMac, user.ethernet->Get(kSrcMac));
    // FindEthernetAndIp lets only the two IP texts through, so whatever is not IPv4 here is IPv6.
    framework::CScriptable& ip = AddHeader(*rxBlock, PduClassIdText(*user.ip) == kIpv4Text ? kIpv4Class : kIpv6Class);
    for (const std::string* field : {&kDestAddr, &kSourceAddr, &kGateway}) ip.Set(*field, user.ip->Get(*field));
    made.Release();
    return rxBlock;
}

}  // namespace zel::arp
