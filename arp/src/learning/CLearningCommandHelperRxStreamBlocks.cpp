// The receive side's learning stream blocks: made under a receive port from a user stream block, with
// the addresses swapped, the user block's generation settings and the modifiers that still apply.
#include "CLearningCommandHelper.h"

#include "LearningLog.h"
#include "LearningPduFields.h"
#include "Logging.h"

#include <core/CPort.h>
#include <framework/CMetaClass.h>
#include <framework/CScriptableCreator.h>
#include <framework/CScriptableHolder.h>
#include <framework/CZelRunTimeError.h>
#include <framework/LogLevel.h>
#include <framework/Property.h>
#include <framework/ScriptableCast.h>
#include <l2l3/CModifier.h>
#include <l2l3/CStreamBlock.h>
#include <l2l3/FindPortForEndPoint.h>
#include <l2l3/PduScriptable.h>

#include <cstdint>
#include <string_view>

namespace zel::arp {
namespace {

using framework::CScriptable;
using framework::CScriptableCreator;
using framework::CScriptableHolder;
using l2l3::CStreamBlock;
using l2l3::PduScriptable;

// Each of these texts is both logged and carried by the exception that Require throws.
// kUnrecognisedStream also serves VlanEncapListr and the local functions that read or make
// headers.
const char* const kUnrecognisedStream =
    "L2 Learning: Validate on CreateL2LearningStrmBlkOnRxPort : Can not recognize this stream type\n";
const char* const kNoCreateInput =
    "L2 Learning: Validate on CreateL2LearningStrmBlkOnRxPort : port or streamBlock object is NULL\n";
const char* const kNoSettingsInput =
    "L2 Learning: Validate on SetCreatedStreamBlockSameToOriginal : streamBlock object is NULL\n";
const char* const kNoModifierInput =
    "L2 Learning: Validate on CopyAndApplyModifierOnNewL2StrmBlk : streamBlock object is NULL\n";

// Names the class to create and is also compared with a header's meta name in the modifier checks,
// so the spelling must match exactly, capitals included. SwappableHeader compares the text from
// PduClassIdText instead, which it expects in lower case.
const std::string kEthernetIIClass = "ethernet:EthernetII";
using pdu_names::kDstMac;
using pdu_names::kSrcMac;
using pdu_names::kVlans;

// What the file's local functions use of the class.
struct Helper : CLearningCommandHelper {
    using CLearningCommandHelper::GetDevLogger;
    using CLearningCommandHelper::GetUserLogger;
    using CLearningCommandHelper::IsEthernetIIPduScriptable;
    using CLearningCommandHelper::VlanEncapListr;
};

void Trace(const char* routine, const LogAt& at = framework::LOG_DEBUG) {
    LogLearning(Helper::GetDevLogger(), at, Through::Text, routine);
}

constexpr LogToBoth<"content.learning.arp", "user.command"> LogOnBoth;

// Every check of the file: a missing object fails the routine with the routine's text.
template <typename T>
T& Require(T* object, const char* failure) {
    // Returning a reference lets the callers go on without a null test of their own. On null the
    // text is logged first and then thrown, so nothing after the call runs.
    if (object) return *object;
    LogOnBoth(framework::LOG_ERROR, failure);
    throw framework::CZelRunTimeError(failure, true);
}

const std::string& MetaName(const PduScriptable& pdu) { return pdu.GetMetaClass().GetMetaInfo().name; }

// The Ethernet II header a learning stream block is made from: the first header, or the second one
// behind a WiMAX header; null for any other frame.
PduScriptable* SwappableHeader(const CStreamBlock& streamBlock) {
    const std::vector<PduScriptable*> pdus = streamBlock.GetPdus();
    // The bounds test comes first, so an empty frame or one with a single header answers false
    // instead of reading past the end.
    const auto isEthernet = [&](std::size_t at) {
        return at < pdus.size() && PduClassIdText(*pdus[at]) == "ethernet:ethernetii";
    };
    if (isEthernet(0)) return pdus[0];
    // A frame of WiMAX, Ethernet II and IPv4 gives the second header, while WiMAX followed
    // directly by IPv4 gives null. The test for an empty list must precede the read of the first
    // header.
    if (!pdus.empty() && PduClassIdText(*pdus[0]) == "wimax:wimax" && isEthernet(1)) return pdus[1];
    return nullptr;
}

// Unlike SwappableHeader, this takes an Ethernet II header at whatever position it stands and
// returns the first one. A frame without one gives null, which VlanEncapListr turns into a
// failure.
PduScriptable* FirstEthernetII(const CStreamBlock& streamBlock) {
    for (PduScriptable* pdu : streamBlock.GetPdus())
        if (Helper::IsEthernetIIPduScriptable(*pdu)) return pdu;
    return nullptr;
}

// Goes from the field's name to its property id and reads that id in the class's archetype store.
// An unknown field, a class without a store and a store without the property all give an empty
// text.
std::string DefaultOf(const PduScriptable& pdu, const std::string& field) {
    const framework::CMetaClass& metaClass = pdu.GetMetaClass();
    const framework::CMetaProperty* meta = metaClass.FindProperty(std::string_view(field));
    const framework::ArchetypeDataStore* defaults = metaClass.GetArchetypeDataStore();
    if (!meta || !defaults) return "";
    const framework::Property* property = defaults->GetProperty(meta->GetPropertyId());
    return property ? property->ToString() : "";
}

// An empty value counts as not set, so the class default stands in for it. The result can still be
// empty when there is no default either.
std::string ValueOrDefault(const PduScriptable& pdu, const std::string& field) {
    const std::string value = pdu.Get(field);
    return value.empty() ? DefaultOf(pdu, field) : value;
}

// A header made under parent, held until the caller keeps it: a failure leaves no stray child.
CScriptableHolder<PduScriptable> MakePdu(const std::string& className, CScriptable& parent, const char* failure) {
    // The untyped holder keeps the new object while the cast is checked, so a wrong class is
    // dropped when Require throws. It lets go before the typed holder takes over, so that the
    // object never has two owners.
    CScriptableHolder<> made(CScriptableCreator::Create(className, &parent, true, true, 0));
    PduScriptable& pdu = Require(framework::ScriptableCast<PduScriptable>(made.Get()), failure);
    made.Release();
    return CScriptableHolder<PduScriptable>(&pdu);
}

// The copy keeps the tag's name, which a copied modifier may refer to, and takes just the four
// fields listed. It is released last, so a field that cannot be set leaves no half-filled tag in
// the container.
void CopyVlan(const CScriptable& vlan, CScriptable& container) {
    CScriptableHolder<PduScriptable> copy = MakePdu("Vlan", container, kUnrecognisedStream);
    copy->SetName(vlan.GetName());
    for (const char* field : {"id", "type", "pri", "cfi"}) copy->Set(field, vlan.Get(field));
    copy.Release();
}

// A raw user block's Ethernet II header, source and destination swapped, under the same object name so
// that the offset references of copied modifiers still name it.
void WriteSwappedHeader(CStreamBlock& learning, CStreamBlock& original, bool copyEncap) {
    // The header and both addresses are read before the learning block is changed, so a frame that
    // is not supported fails with that block's frame still untouched.
    const PduScriptable& header = Require(SwappableHeader(original), kUnrecognisedStream);
    const std::string dstMac = ValueOrDefault(header, kDstMac);
    const std::string srcMac = ValueOrDefault(header, kSrcMac);
    learning.SetFrameConfig("");
    CScriptableHolder<PduScriptable> ethernet = MakePdu(kEthernetIIClass, learning, kUnrecognisedStream);
    ethernet->SetName(header.GetName());
    // With destination A and source B in the user's header, the learning header gets source A and
    // destination B. Frames sent from the receive port then carry the address that the user stream
    // sends to as their source.
    ethernet->Set(kSrcMac, dstMac);
    ethernet->Set(kDstMac, srcMac);
    // The header has to be kept before the VLAN step, because VlanEncapListr finds it again by
    // searching the learning block's headers. If that step fails, the holder in the creating
    // method still drops the whole block.
    ethernet.Release();
    if (copyEncap) Helper::VlanEncapListr(&learning, &original);
}

bool HasMetaName(const PduScriptable& pdu, const char* name) { return MetaName(pdu) == name; }

}  // namespace

// Makes the block under the port and, for a raw user block, writes the swapped header into it. The
// pointer returned is to a child of the port, so the caller does not own it. Generation settings
// and modifiers are not set here; SetCreatedStreamBlockSameToOriginal and
// CopyAndApplyModifierOnNewL2StrmBlk do that.
CStreamBlock* CLearningCommandHelper::CreateL2LearningStrmBlkOnRxPort(core::CPort* rxPort, CStreamBlock* original,
                                                                     bool copyEncap) {
    Trace("CreateL2LearningStrmBlkOnRxPort");
    // Both arguments are checked before anything is created, so a null one leaves no new block
    // under the port.
    Require(rxPort, kNoCreateInput);
    Require(original, kNoCreateInput);
    CScriptableHolder<> made(CScriptableCreator::Create(CStreamBlock::CLASS_ID, rxPort, true, true, 0));
    CStreamBlock& learning = Require(framework::ScriptableCast<CStreamBlock>(made.Get()), kUnrecognisedStream);
    // Only a block without traffic paths gets its header here; a bound one is returned as created.
    // The holder still has the block at this point, so an error while writing the header drops it.
    if (original->GetTrafficPaths().empty()) WriteSwappedHeader(learning, *original, copyEncap);
    made.Release();
    return &learning;
}

// Copies the VLAN container of the user's Ethernet II header, with its tags, into the learning
// block's header. That header must exist already.
void CLearningCommandHelper::VlanEncapListr(CStreamBlock* learning, CStreamBlock* original) {
    Trace("VlanEncapListr");
    // A null block is treated like a block without an Ethernet II header, and both fail with the
    // same text.
    PduScriptable& originalHeader = Require(original ? FirstEthernetII(*original) : nullptr, kUnrecognisedStream);
    PduScriptable& learningHeader = Require(learning ? FirstEthernetII(*learning) : nullptr, kUnrecognisedStream);
    const CScriptable* vlans = originalHeader.GetObject(kVlans);
    // A user block without VLANs is logged but is no failure: the learning block stays untagged
    // and the caller goes on.
    if (!vlans) {
        LogOnBoth(framework::LOG_ERROR, "L2 Learning - streamblock is non-vlan while EncapOption is USE_TX_ENCAP - "
                                        "skip vlan config for Rx L2 Learning, hndl: " +
                                            std::to_string(original->GetObjectHandle()));
        return;
    }
    // The container is held until its last tag is copied, so an error midway removes it as a
    // whole. Tags are added in the order the query gives them, which keeps the order of stacked
    // VLANs.
    CScriptableHolder<PduScriptable> container = MakePdu(kVlans, learningHeader, kUnrecognisedStream);
    // Named as the user's, like the tags in it, so that a copied VLAN modifier's reference still holds.
    container->SetName(vlans->GetName());
    framework::ScriptableVec tags;
    vlans->GetObjects(tags, 0);
    for (const CScriptable* vlan : tags) CopyVlan(*vlan, *container);
    container.Release();
}

// Both blocks are checked before the first setter runs, so a null one changes nothing. The fixed,
// minimum, maximum and step lengths are copied whatever the frame length mode is.
void CLearningCommandHelper::SetCreatedStreamBlockSameToOriginal(CStreamBlock* learning, CStreamBlock* original) {
    CStreamBlock& to = Require(learning, kNoSettingsInput);
    const CStreamBlock& from = Require(original, kNoSettingsInput);
    to.SetEnableStreamOnlyGeneration(from.GetEnableStreamOnlyGeneration());
    to.SetEnableTxPortSendingTrafficToSelf(from.GetEnableTxPortSendingTrafficToSelf());
    to.SetInsertSig(from.GetInsertSig());
    to.SetFrameLengthMode(from.GetFrameLengthMode());
    to.SetFixedFrameLength(from.GetFixedFrameLength());
    to.SetMinFrameLength(from.GetMinFrameLength());
    to.SetMaxFrameLength(from.GetMaxFrameLength());
    to.SetStepFrameLength(from.GetStepFrameLength());
}

// The user's block comes first here, the reverse of VlanEncapListr and
// SetCreatedStreamBlockSameToOriginal. All modifiers are copied first; then each copy is moved to
// the source address, kept as a VLAN modifier or marked deleted.
void CLearningCommandHelper::CopyAndApplyModifierOnNewL2StrmBlk(CStreamBlock* original, CStreamBlock* learning,
                                                               bool copyEncap) {
    const CStreamBlock& from = Require(original, kNoModifierInput);
    CStreamBlock& to = Require(learning, kNoModifierInput);
    const std::size_t count = from.GetModifiers().size();
    if (count == 0) return;
    to.CopyModifiers(from);
    const std::vector<l2l3::CModifier*> copies = to.GetModifiers();
    // The loop below runs only when the learning block now has as many modifiers as the user's
    // block.
    if (copies.size() != count) return;
    for (l2l3::CModifier* copy : copies) {
        // A reference is an object name, a dot and a field. One to "eth1." plus kDstMac keeps
        // "eth1." and gets kSrcMac, which still resolves because the new header bears the same
        // name. The check has already found a dot, so the cut cannot come out empty. Modifiers on
        // the user's source address or on IP fields are deleted, and so are VLAN ones when
        // copyEncap is false.
        const std::string reference = copy->GetOffsetReference();
        // The user stream's destination is the learning stream's source.
        if (IsModifierAppliedOnHeaderField(original, kEthernetIIClass, "." + kDstMac, reference))
            copy->SetOffsetReference(reference.substr(0, reference.find('.') + 1) + kSrcMac);
        else if (copyEncap && IsModifierAppliedOnHeaderField(original, kEthernetIIClass, "." + kVlans, reference))
            copy->SetOffsetReference(reference);
        else
            copy->MarkDelete(true, true);
    }
}

bool CLearningCommandHelper::IsModifierAppliedOnHeaderField(CStreamBlock* streamBlock, std::string pduClass,
                                                            std::string field, std::string reference) {
    // The field is passed with its leading dot and may stand anywhere in the reference, so text
    // after it does not matter.
    if (!streamBlock || reference.find(field) == std::string::npos) return false;
    // The name before the first dot is looked up in the given block, and the header found must be
    // of exactly the class asked for. A name that is not found answers false.
    const PduScriptable* pdu = streamBlock->GetPduScriptableByName(reference.substr(0, reference.find('.')));
    return pdu && MetaName(*pdu) == pduClass;
}

core::CPort* CLearningCommandHelper::FindPortForEndPoint(const CScriptable* object) {
    Trace("FindPortForEndPoint");
    // The namespace is needed: without it the name would mean this method, which would call itself
    // without end.
    return l2l3::FindPortForEndPoint(object);
}

bool CLearningCommandHelper::IsEthernetIIPduScriptable(const PduScriptable& pdu) {
    return HasMetaName(pdu, "ethernet:EthernetII");
}

bool CLearningCommandHelper::IsWimaxPduScriptable(const PduScriptable& pdu) { return HasMetaName(pdu, "wimax:wimax"); }

bool CLearningCommandHelper::IsIPv4PduScriptable(const PduScriptable& pdu) { return HasMetaName(pdu, "ipv4:IPv4"); }

bool CLearningCommandHelper::IsIPv6PduScriptable(const PduScriptable& pdu) { return HasMetaName(pdu, "ipv6:IPv6"); }

}  // namespace zel::arp
