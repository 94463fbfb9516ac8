// CArpNdResults ("ArpNdResults"): a port's ARP and Neighbor Discovery counters as the port's IL counts
// them, one under each port whose counters are subscribed. The results handler makes it and copies every
// counter notification into it; the host never makes one on its own (a port may have none).
#pragma once

#include "ClassIds.h"

#include <framework/CResult.h>

#include <cstdint>

namespace zel::arp {

// Holds no field of its own: each counter is a 32-bit property kept under its id in the base's
// store, and the accessors below are thin typed doors to it. A new counter therefore needs an id,
// a pair of accessors and a row in the metaclass, all three using the same id.
class CArpNdResults : public framework::CResult {
public:
    // The base number of the ids below: with ArpNdResults at 0x09003000, the TX ARP reply counter
    // at offset 0x03 gets 0x09003003. Offsets have to stay below 0x1000, because ArpCache starts
    // at 0x09004000.
    static constexpr framework::ClassId CLASS_ID = class_ids::ArpNdResults;
    // Relations and properties draw on one series of offsets: the two parent links take 0x01 and
    // 0x02, so the counters begin at 0x03. A new id has to avoid both kinds.
    static constexpr framework::RelationId RELATION_PARENT_PORT = CLASS_ID + 0x01;
    static constexpr framework::RelationId RELATION_RESULT_PARENT_PORT = CLASS_ID + 0x02;
    // The ARP counters run from here to offset 0x07, sent ones first. Getter and setter of a
    // counter must name the same constant; a mismatch still compiles, since the constants share
    // one type.
    static constexpr framework::PropId PROP_TX_ARP_REPLY_COUNT = CLASS_ID + 0x03;
    static constexpr framework::PropId PROP_TX_ARP_REQUEST_COUNT = CLASS_ID + 0x04;
    static constexpr framework::PropId PROP_RX_ARP_REPLY_COUNT = CLASS_ID + 0x05;
    static constexpr framework::PropId PROP_RX_ARP_REQUEST_COUNT = CLASS_ID + 0x06;
    static constexpr framework::PropId PROP_RX_GRATUITOUS_ARP_COUNT = CLASS_ID + 0x07;
    // Neighbor Discovery traffic, offsets 0x08 to 0x0B, split by direction and by solicitation or
    // advertisement in the way the ARP counters are split by request and reply.
    static constexpr framework::PropId PROP_TX_NEIGHBOR_SOLICITATION_COUNT = CLASS_ID + 0x08;
    static constexpr framework::PropId PROP_TX_NEIGHBOR_ADVERTISEMENT_COUNT = CLASS_ID + 0x09;
    static constexpr framework::PropId PROP_RX_NEIGHBOR_SOLICITATION_COUNT = CLASS_ID + 0x0A;
    static constexpr framework::PropId PROP_RX_NEIGHBOR_ADVERTISEMENT_COUNT = CLASS_ID + 0x0B;
    // From here to offset 0x13 the counters are errors on received packets, one per kind of check:
    // IPv6 header, ICMPv6 header, then ND addresses and options. Sent packets and ARP have no
    // error counter here.
    static constexpr framework::PropId PROP_RX_IPV6_HOP_LIMIT_ERROR_COUNT = CLASS_ID + 0x0C;
    static constexpr framework::PropId PROP_RX_IPV6_PAYLOAD_LENGTH_ERROR_COUNT = CLASS_ID + 0x0D;
    static constexpr framework::PropId PROP_RX_ICMPV6_CHECKSUM_ERROR_COUNT = CLASS_ID + 0x0E;
    static constexpr framework::PropId PROP_RX_ICMPV6_CODE_ERROR_COUNT = CLASS_ID + 0x0F;
    static constexpr framework::PropId PROP_RX_ICMPV6_LENGTH_ERROR_COUNT = CLASS_ID + 0x10;
    static constexpr framework::PropId PROP_RX_ND_DEST_ADDR_ERROR_COUNT = CLASS_ID + 0x11;
    static constexpr framework::PropId PROP_RX_ND_TARGET_ADDR_ERROR_COUNT = CLASS_ID + 0x12;
    // The last offset in use: 0x13 is 19, made up of two relations and 17 counters. The next free
    // one is 0x14.
    static constexpr framework::PropId PROP_RX_ND_OPTION_ERROR_COUNT = CLASS_ID + 0x13;

    // Gives the metaclass without an instance, while the virtual GetMetaClass below gives it for
    // an object known only by a base reference.
    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;
    bool IsSingleton() const override { return false; }

    // The getters return the value stored at the moment of the call. Two calls are two separate
    // lookups, so reading several counters does not by itself give one consistent snapshot.
    std::uint32_t GetTxArpReplyCount() const { return GetU32(PROP_TX_ARP_REPLY_COUNT); }
    // Like the other setters, it replaces the stored value and adds nothing: after Set 5 and then
    // Set 7 the counter reads 7, not 12. A caller must pass a total, not a difference.
    void SetTxArpReplyCount(std::uint32_t count) { Set(PROP_TX_ARP_REPLY_COUNT, count); }
    std::uint32_t GetTxArpRequestCount() const { return GetU32(PROP_TX_ARP_REQUEST_COUNT); }
    void SetTxArpRequestCount(std::uint32_t count) { Set(PROP_TX_ARP_REQUEST_COUNT, count); }
    std::uint32_t GetRxArpReplyCount() const { return GetU32(PROP_RX_ARP_REPLY_COUNT); }
    void SetRxArpReplyCount(std::uint32_t count) { Set(PROP_RX_ARP_REPLY_COUNT, count); }
    std::uint32_t GetRxArpRequestCount() const { return GetU32(PROP_RX_ARP_REQUEST_COUNT); }
    void SetRxArpRequestCount(std::uint32_t count) { Set(PROP_RX_ARP_REQUEST_COUNT, count); }
    std::uint32_t GetRxGratuitousArpCount() const { return GetU32(PROP_RX_GRATUITOUS_ARP_COUNT); }
    void SetRxGratuitousArpCount(std::uint32_t count) { Set(PROP_RX_GRATUITOUS_ARP_COUNT, count); }
    std::uint32_t GetTxNeighborSolicitationCount() const { return GetU32(PROP_TX_NEIGHBOR_SOLICITATION_COUNT); }
    void SetTxNeighborSolicitationCount(std::uint32_t count) { Set(PROP_TX_NEIGHBOR_SOLICITATION_COUNT, count); }
    std::uint32_t GetTxNeighborAdvertisementCount() const { return GetU32(PROP_TX_NEIGHBOR_ADVERTISEMENT_COUNT); }
    void SetTxNeighborAdvertisementCount(std::uint32_t count) { Set(PROP_TX_NEIGHBOR_ADVERTISEMENT_COUNT, count); }
    std::uint32_t GetRxNeighborSolicitationCount() const { return GetU32(PROP_RX_NEIGHBOR_SOLICITATION_COUNT); }
    void SetRxNeighborSolicitationCount(std::uint32_t count) { Set(PROP_RX_NEIGHBOR_SOLICITATION_COUNT, count); }
    std::uint32_t GetRxNeighborAdvertisementCount() const { return GetU32(PROP_RX_NEIGHBOR_ADVERTISEMENT_COUNT); }
    void SetRxNeighborAdvertisementCount(std::uint32_t count) { Set(PROP_RX_NEIGHBOR_ADVERTISEMENT_COUNT, count); }
    // The error counters use the same plain replace and read as the traffic counters; no sum over
    // them is kept, so a total has to be added up by the reader.
    std::uint32_t GetRxIpV6HopLimitErrorCount() const { return GetU32(PROP_RX_IPV6_HOP_LIMIT_ERROR_COUNT); }
    void SetRxIpV6HopLimitErrorCount(std::uint32_t count) { Set(PROP_RX_IPV6_HOP_LIMIT_ERROR_COUNT, count); }
    std::uint32_t GetRxIpV6PayloadLengthErrorCount() const { return GetU32(PROP_RX_IPV6_PAYLOAD_LENGTH_ERROR_COUNT); }
    void SetRxIpV6PayloadLengthErrorCount(std::uint32_t count) { Set(PROP_RX_IPV6_PAYLOAD_LENGTH_ERROR_COUNT, count); }
    std::uint32_t GetRxIcmpV6ChecksumErrorCount() const { return GetU32(PROP_RX_ICMPV6_CHECKSUM_ERROR_COUNT); }
    void SetRxIcmpV6ChecksumErrorCount(std::uint32_t count) { Set(PROP_RX_ICMPV6_CHECKSUM_ERROR_COUNT, count); }
    std::uint32_t GetRxIcmpV6CodeErrorCount() const { return GetU32(PROP_RX_ICMPV6_CODE_ERROR_COUNT); }
    void SetRxIcmpV6CodeErrorCount(std::uint32_t count) { Set(PROP_RX_ICMPV6_CODE_ERROR_COUNT, count); }
    std::uint32_t GetRxIcmpV6LengthErrorCount() const { return GetU32(PROP_RX_ICMPV6_LENGTH_ERROR_COUNT); }
    void SetRxIcmpV6LengthErrorCount(std::uint32_t count) { Set(PROP_RX_ICMPV6_LENGTH_ERROR_COUNT, count); }
    std::uint32_t GetRxNdDestAddrErrorCount() const { return GetU32(PROP_RX_ND_DEST_ADDR_ERROR_COUNT); }
    void SetRxNdDestAddrErrorCount(std::uint32_t count) { Set(PROP_RX_ND_DEST_ADDR_ERROR_COUNT, count); }
    std::uint32_t GetRxNdTargetAddrErrorCount() const { return GetU32(PROP_RX_ND_TARGET_ADDR_ERROR_COUNT); }
    void SetRxNdTargetAddrErrorCount(std::uint32_t count) { Set(PROP_RX_ND_TARGET_ADDR_ERROR_COUNT, count); }
    std::uint32_t GetRxNdOptionErrorCount() const { return GetU32(PROP_RX_ND_OPTION_ERROR_COUNT); }
    void SetRxNdOptionErrorCount(std::uint32_t count) { Set(PROP_RX_ND_OPTION_ERROR_COUNT, count); }

protected:
    // Protected, so outside code cannot construct one directly; the static Create, being a member,
    // still can.
    CArpNdResults() = default;
    // Protected as well, which rules out objects on the stack and a delete through this type from
    // outside.
    ~CArpNdResults() override = default;

private:
    // Returns the base pointer, the shape a class factory needs when its caller does not know the
    // concrete type.
    static framework::CScriptable* Create();
    static const framework::CMetaClass& InitStaticMetaClass();
};

}  // namespace zel::arp
