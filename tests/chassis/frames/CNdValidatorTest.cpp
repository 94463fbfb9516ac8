/*
 * Builds neighbor discovery packets and checks that the validator returns exactly the list of
 * rules each one breaks, an empty list for a packet it accepts. Most bad rows change one thing in
 * a good packet. Changes made to a message before Packet get a matching checksum there, while
 * changes to finished payload bytes need Resealed, or the checksum would fail as well.
 */
#include "chassis/frames/CNdValidator.h"

#include <gtest/gtest.h>

#include <functional>

#include "chassis/frames/CNdMessage.h"

namespace zel::chassis {
namespace {

using common::CIpv6Address;
using common::CMacAddress;

const CMacAddress DUT_MAC("00:00:5e:00:01:01");
const CIpv6Address HOST("2001:db8::2");
const CIpv6Address DUT("2001:db8::1");

CIpv6Packet Packet(const CIpv6Address& from, const CIpv6Address& to, const CNdMessage& message) {
    std::vector<std::uint8_t> bytes;
    message.Serialize(bytes);
    return CIpv6Packet::Icmpv6(from, to, 255, std::move(bytes));
}

// Rebuilds the packet with a correct checksum after the message was changed.
CIpv6Packet Resealed(const CIpv6Packet& packet) {
    return CIpv6Packet::Icmpv6(packet.source, packet.destination, packet.hopLimit, packet.payload);
}

struct ValidationCase {
    const char* name;
    std::function<CIpv6Packet()> build;
    // Compared as a whole, so the order of the checks counts too.
    std::vector<NdCheck> failed;
};

CIpv6Packet Advertisement() { return Packet(DUT, HOST, CNdMessage::Advertisement(DUT, DUT_MAC, true)); }

const ValidationCase CASES[] = {
    {"valid_advertisement", Advertisement, {}},
    {"valid_solicitation", [] { return Packet(HOST, CNdMessage::SolicitedNodeAddress(DUT), CNdMessage::Solicitation(DUT, DUT_MAC)); }, {}},
    {"valid_dad_solicitation",
     [] {
         // Duplicate address detection sends from the unspecified address, and such a solicitation
         // may not carry a source link-layer option, hence the cleared options.
         CNdMessage ns = CNdMessage::Solicitation(DUT, DUT_MAC);
         ns.options.clear();
         return Packet(CIpv6Address(), CNdMessage::SolicitedNodeAddress(DUT), ns);
     },
     {}},
    {"hop_limit_64",
     [] {
         CIpv6Packet packet = Advertisement();
         // The ICMPv6 checksum does not cover the hop limit, so no resealing is needed.
         packet.hopLimit = 64;
         return packet;
     },
     {NdCheck::HopLimit}},
    {"checksum_off_by_one",
     [] {
         CIpv6Packet packet = Advertisement();
         // Byte 3 is the low byte of the checksum itself.
         packet.payload[3] ^= 0x01;
         return packet;
     },
     {NdCheck::Checksum}},
    {"code_1",
     [] {
         CIpv6Packet packet = Advertisement();
         packet.payload[1] = 1;
         return Resealed(packet);
     },
     {NdCheck::Code}},
    {"length_20",
     [] {
         CIpv6Packet packet = Advertisement();
         // Cuts below the 24 bytes of a message without options. Length must be the only finding,
         // though the target is cut short too.
         packet.payload.resize(20);
         return Resealed(packet);
     },
     {NdCheck::Length}},
    {"multicast_source", [] { return Packet(CIpv6Address("ff02::1"), HOST, CNdMessage::Advertisement(DUT, DUT_MAC, false)); },
     {NdCheck::SourceAddress}},
    {"solicited_advertisement_to_all_nodes",
     [] { return Packet(DUT, CIpv6Address("ff02::1"), CNdMessage::Advertisement(DUT, DUT_MAC, true)); },
     {NdCheck::DestAddress}},
    {"unsolicited_advertisement_to_all_nodes",
     [] { return Packet(DUT, CIpv6Address("ff02::1"), CNdMessage::Advertisement(DUT, DUT_MAC, false)); }, {}},
    {"dad_solicitation_to_unicast",
     [] {
         CNdMessage ns = CNdMessage::Solicitation(DUT, DUT_MAC);
         ns.options.clear();
         return Packet(CIpv6Address(), DUT, ns);
     },
     {NdCheck::DestAddress}},
    {"multicast_target", [] { return Packet(DUT, HOST, CNdMessage::Advertisement(CIpv6Address("ff02::2"), DUT_MAC, true)); },
     {NdCheck::TargetAddress}},
    {"option_length_0",
     [] {
         CNdMessage na = CNdMessage::Advertisement(DUT, DUT_MAC, true);
         // The length counts units of 8 bytes and is set before the packet is sealed, so only the
         // option is wrong.
         na.options.front().lengthUnits = 0;
         return Packet(DUT, HOST, na);
     },
     {NdCheck::Option}},
    {"dad_solicitation_with_source_link_layer",
     [] { return Packet(CIpv6Address(), CNdMessage::SolicitedNodeAddress(DUT), CNdMessage::Solicitation(DUT, DUT_MAC)); },
     {NdCheck::Option}},
    {"hop_limit_and_code_both_count",
     [] {
         // Validation goes on after the first failure: both faults are reported, HopLimit ahead of
         // Code.
         CIpv6Packet packet = Advertisement();
         packet.payload[1] = 3;
         packet = Resealed(packet);
         packet.hopLimit = 1;
         return packet;
     },
     {NdCheck::HopLimit, NdCheck::Code}},
};

void PrintTo(const ValidationCase& c, std::ostream* os) { *os << c.name; }

class NdValidatorTest : public ::testing::TestWithParam<ValidationCase> {};

TEST_P(NdValidatorTest, ReportsExactlyTheFailedChecks) {
    EXPECT_EQ(CNdValidator::Validate(GetParam().build()), GetParam().failed);
}

INSTANTIATE_TEST_SUITE_P(Nd, NdValidatorTest, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zel::chassis
