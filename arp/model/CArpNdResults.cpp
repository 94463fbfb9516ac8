/*
 * Describes a port's counters of ARP and neighbor discovery traffic to the framework: messages
 * sent and received, then the errors found in received IPv6 and ICMPv6 packets. All rows go
 * through Counter, so they differ only in id, name and display text. The metaclass is built on the
 * first call of GetMetaClassStatic and shared by every later one.
 */
#include "CArpNdResults.h"

#include "ParentRelations.h"
#include "ScriptableClassBuilder.h"

#include <new>

namespace zel::arp {
namespace {

// A counter the IL reports: shown, set only from the IL's notifications, never saved.
PropertySpec Counter(framework::PropId id, const char* name, const char* displayName) {
    // A change here reaches every counter of the class. The type "u32" bounds a counter at
    // 4294967295, and the initialisers must keep the order in which PropertySpec declares its
    // members.
    return {.id = id, .name = name, .displayName = displayName, .type = "u32", .defaultText = "0",
            .category = "result", .notifyMode = "periodic", .noSave = true, .isReadOnly = true};
}

}  // namespace

// Null when the allocation fails; an exception thrown by a constructor would still pass through,
// as std::nothrow covers the allocation alone.
framework::CScriptable* CArpNdResults::Create() { return new (std::nothrow) CArpNdResults; }

const framework::CMetaClass& CArpNdResults::InitStaticMetaClass() {
    // The base is given twice, as the text "framework.Result" and as CResult's metaclass, and the
    // two have to name the same class. Asking for the parent here also makes sure that its
    // metaclass exists before this one is built. A new counter needs its id in the header as well
    // as a row in this table.
    static const ScriptableClassBuilder builder({
        .id = CLASS_ID,
        .name = "ArpNdResults",
        .baseClass = "framework.Result",
        .profile = "none",
        .displayName = nullptr,
        .parent = CResult::GetMetaClassStatic(),
        .factory = &Create,
        .properties = {
            Counter(PROP_TX_ARP_REPLY_COUNT, "TxArpReplyCount", "ARP Replies Sent"),
            Counter(PROP_TX_ARP_REQUEST_COUNT, "TxArpRequestCount", "ARP Requests Sent"),
            Counter(PROP_RX_ARP_REPLY_COUNT, "RxArpReplyCount", "ARP Replies Received"),
            Counter(PROP_RX_ARP_REQUEST_COUNT, "RxArpRequestCount", "ARP Requests Received"),
            Counter(PROP_RX_GRATUITOUS_ARP_COUNT, "RxGratuitousArpCount", "Gratuitous ARP Received"),
            Counter(PROP_TX_NEIGHBOR_SOLICITATION_COUNT, "TxNeighborSolicitationCount", "Neighbor Solicitations Sent"),
            Counter(PROP_TX_NEIGHBOR_ADVERTISEMENT_COUNT, "TxNeighborAdvertisementCount", "Neighbor Advertisements Sent"),
            Counter(PROP_RX_NEIGHBOR_SOLICITATION_COUNT, "RxNeighborSolicitationCount", "Neighbor Solicitations Received"),
            Counter(PROP_RX_NEIGHBOR_ADVERTISEMENT_COUNT, "RxNeighborAdvertisementCount",
                    "Neighbor Advertisements Received"),
            Counter(PROP_RX_IPV6_HOP_LIMIT_ERROR_COUNT, "RxIpV6HopLimitErrorCount", "Ipv6 Hop Limit Errors Received"),
            Counter(PROP_RX_IPV6_PAYLOAD_LENGTH_ERROR_COUNT, "RxIpV6PayloadLengthErrorCount",
                    "IPv6 Payload Length Errors Received"),
            Counter(PROP_RX_ICMPV6_CHECKSUM_ERROR_COUNT, "RxIcmpV6ChecksumErrorCount", "ICMPV6 Checksum Errors Received"),
            Counter(PROP_RX_ICMPV6_CODE_ERROR_COUNT, "RxIcmpV6CodeErrorCount", "ICMPV6 Code Errors Received"),
            Counter(PROP_RX_ICMPV6_LENGTH_ERROR_COUNT, "RxIcmpV6LengthErrorCount", "ICMPV6 Length Errors Received"),
            Counter(PROP_RX_ND_DEST_ADDR_ERROR_COUNT, "RxNdDestAddrErrorCount",
                    "Neighbor Discovery Dest Address Errors Received"),
            Counter(PROP_RX_ND_TARGET_ADDR_ERROR_COUNT, "RxNdTargetAddrErrorCount",
                    "Neighbor Discovery Target Address Errors Received"),
            Counter(PROP_RX_ND_OPTION_ERROR_COUNT, "RxNdOptionErrorCount", "Neighbor Options Errors Received"),
        },
        .relations = PortChildRelations(RELATION_PARENT_PORT, RELATION_RESULT_PARENT_PORT, 0),
    });
    return builder.MetaClass();
}

const framework::CMetaClass& CArpNdResults::GetMetaClassStatic() {
    // Keeps the reference, so that InitStaticMetaClass is entered once only.
    static const framework::CMetaClass& metaClass = InitStaticMetaClass();
    return metaClass;
}

// Virtual counterpart of the static call, so code holding only a base pointer gets this class's
// description.
const framework::CMetaClass& CArpNdResults::GetMetaClass() const { return GetMetaClassStatic(); }

}  // namespace zel::arp
