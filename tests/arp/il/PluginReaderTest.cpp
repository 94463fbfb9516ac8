// The plug-in's readers on input the chassis should never send: they fail with the library's typed
// exceptions, keep what they read before the failure, and never write past an address.
#include "WireTrip.h"

#include "il/AddressBytes.h"
#include "il/Command2Messages.h"
#include "il/Learning1Messages.h"

#include <ilwire/CommandWire.h>
#include <ilwire/LearningReplyWriter.h>

#include <wynrpc/Rv_array.h>
#include <wynrpc/Rv_exception.h>
#include <wynrpc/Rv_prenamed_struct.h>
#include <wynrpc/Rv_scalar.h>
#include <wynrpc/WireCodec.h>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace {

namespace wire = chassis::il::wire;

// A copy of message in which member name is left out (replacement null) or replaced.
wynrpc::Message Edited(const wynrpc::Message& message, const std::string& name, const wynrpc::Rv_value* replacement) {
    // Callers pass temporaries and local arrays that are gone before the result is used, so the
    // edited message has to hold members of its own.
    wynrpc::Message edited;
    edited.set_msg_type(message.get_msg_type());
    edited.set_request_name(message.get_request_name());
    // Only members of group 1 are carried over, which is where the messages edited here have
    // theirs.
    const wynrpc::Rv_struct& group = message.get_group(1);
    for (int i = 0; i < group.get_member_count(); ++i) {
        const std::string_view member = group.get_member_name(i);
        // A replacement takes the position of the member it replaces, so the order stays the same.
        // If no member has the given name, the message comes back unchanged and the case would
        // fail for want of an exception.
        const wynrpc::Rv_value* value = member == name ? replacement : &group.get_member_value(i);
        if (value) edited.add_member(1, member, value);
    }
    return edited;
}

wynrpc::Message StateNotificationSample() {
    using S = wire::LearningState;
    wynrpc::Message m;
    // A valid notification to damage: id 3, stream block 1 in Successful with a MAC, and interface
    // 2 in Failure with a MAC of zeros. Each case changes one member, so the failure can come from
    // nowhere else.
    wire::WriteStateNotification(m, {3, {1}, {S::Successful}, {{1, 2, 3, 4, 5, 6}}, {2}, {S::Failure}, {{0}}});
    return m;
}

// Keeps the outputs outside the reader call, so a case can still look at them after Read has
// thrown.
struct StateOutputs {
    std::uint32_t id = 0;
    HandleList streams, ifs;
    LearningStateList streamStates, ifStates;
    MacAddressList streamMacs, ifMacs;
    void Read(const wynrpc::Message& m) { ReadStateNotification(m, id, streams, streamStates, streamMacs, ifs, ifStates, ifMacs); }
};

// The make function builds the damaged message; expectFailure runs the plug-in's reader on it and
// names the exception type that must come out.
struct MalformedCase {
    const char* name;
    std::function<wynrpc::Message()> make;
    std::function<void(const wynrpc::Message&)> expectFailure;
};

class PluginReaderMalformed : public ::testing::TestWithParam<MalformedCase> {};

// The damaged message must pass the codec unharmed: an exception thrown during the trip would
// escape and fail the test. It is thus the reader, not the decoder, that rejects it.
TEST_P(PluginReaderMalformed, FailsWithATypedException) { GetParam().expectFailure(il_test::OverTheWire(GetParam().make())); }

// These two replace a member by a value of the wrong kind: text where a number is due, and a
// number where a list is due.
const wynrpc::Rv_string kText("SUCCESSFUL");
const wynrpc::Rv_uint32 kNumber(5);

const MalformedCase kMalformed[] = {
    {"missing_list_keeps_the_lists_read_before",
     [] { return Edited(StateNotificationSample(), "ifLearnedMacList", nullptr); },
     [](const wynrpc::Message& m) {
         StateOutputs out;
         // Two leftover MACs show whether the failed read touched this list. The missing member is
         // read after the id, handles and states, so those hold the new values 3, 2 and 6 while
         // this list keeps its size of 2.
         out.ifMacs.resize(2);
         EXPECT_THROW(out.Read(m), wynrpc::Rv_member_not_found_exception);
         EXPECT_EQ(out.id, 3u);
         EXPECT_EQ(out.ifs, (HandleList{2}));
         EXPECT_EQ(out.ifStates, (LearningStateList{6}));
         EXPECT_EQ(out.ifMacs.size(), 2u);
     }},
    {"notifier_id_of_another_kind", [] { return Edited(StateNotificationSample(), "bllAsyncNotifierId", &kText); },
     [](const wynrpc::Message& m) {
         StateOutputs out;
         EXPECT_THROW(out.Read(m), wynrpc::Rv_type_mismatch_exception);
     }},
    {"list_that_is_a_number", [] { return Edited(StateNotificationSample(), "streamBlockIndexList", &kNumber); },
     [](const wynrpc::Message& m) {
         StateOutputs out;
         EXPECT_THROW(out.Read(m), wynrpc::Rv_type_mismatch_exception);
     }},
    {"unknown_state_name",
     [] {
         auto states = std::make_unique<wynrpc::Rv_array>();
         // The array and its text element are of the right kind, so the reader gets as far as
         // looking up the name, and only there does it fail.
         states->add_member("RESOLVED");
         return Edited(StateNotificationSample(), "ifLearningStateList", states.get());
     },
     [](const wynrpc::Message& m) {
         StateOutputs out;
         EXPECT_THROW(out.Read(m), wynrpc::Rv_unknown_enum_exception);
     }},
    {"mac_bytes_of_another_kind",
     [] {
         // The null pointer ends the list of member names, since no count is passed along.
         static const char* const names[] = {"address", nullptr};
         auto mac = std::make_unique<wynrpc::Rv_prenamed_struct>(names);
         auto bytes = std::make_unique<wynrpc::Rv_array>();
         // A 32-bit element where AddressOf() below puts 8-bit ones. The value 1 would fit a byte,
         // so it is the kind that is refused and not the range.
         bytes->add_member(std::uint32_t{1});
         // Ownership of the array passes to the struct here, hence release(). The struct itself is
         // added to the list by get() and stays with its unique_ptr.
         mac->add_member_and_own(0, bytes.release());
         wynrpc::Rv_array macs;
         macs.add_member(mac.get());
         return Edited(StateNotificationSample(), "streamBlockLearnedMacList", &macs);
     },
     [](const wynrpc::Message& m) {
         StateOutputs out;
         EXPECT_THROW(out.Read(m), wynrpc::Rv_type_mismatch_exception);
     }},
    {"exit_without_exit_code_keeps_id_and_process",
     [] {
         wynrpc::Message m;
         wire::WriteExitNotify(m, 7, 99, 0);
         return Edited(m, "exitCode", nullptr);
     },
     [](const wynrpc::Message& m) {
         std::uint32_t id = 0;
         // The code starts at 123 while the message was written with 0, so an untouched output can
         // be told from one that was read or cleared. The id and process come before the missing
         // member and are kept.
         std::int32_t pid = 0, code = 123;
         EXPECT_THROW(ReadExitNotify(m, id, pid, code), wynrpc::Rv_member_not_found_exception);
         EXPECT_EQ(id, 7u);
         EXPECT_EQ(pid, 99);
         EXPECT_EQ(code, 123);
     }},
    {"stats_without_nd_counters",
     [] {
         wynrpc::Message m;
         // The counters are all zero because their values don't matter: the ARP counters stay in
         // the message and only the ND ones are removed.
         wire::WriteStatsNotification(m, 1, {}, {});
         return Edited(m, "ndStats", nullptr);
     },
     [](const wynrpc::Message& m) {
         std::uint32_t id = 0;
         learning_1_bll::ArpStats_t arp;
         learning_1_bll::NdStats_t nd;
         EXPECT_THROW(ReadStatsNotification(m, id, arp, nd), wynrpc::Rv_member_not_found_exception);
     }},
};

INSTANTIATE_TEST_SUITE_P(Inputs, PluginReaderMalformed, ::testing::ValuesIn(kMalformed),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PluginReader, EveryTruncationOfANotificationIsAWireError) {
    const std::vector<std::uint8_t> bytes = wynrpc::Encode(StateNotificationSample());
    // Covers each length from 0 up to one byte short of the whole message. Empty input is thus an
    // error too, and no shorter prefix may decode as a complete message.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        EXPECT_THROW(wynrpc::Decode(std::span(bytes).first(length)), wynrpc::Rv_wire_error) << "length " << length;
    }
}

// An address struct whose array holds count bytes 1, 2, ...
std::unique_ptr<wynrpc::Rv_prenamed_struct> AddressOf(int count) {
    static const char* const names[] = {"address", nullptr};
    auto address = std::make_unique<wynrpc::Rv_prenamed_struct>(names);
    auto bytes = std::make_unique<wynrpc::Rv_array>();
    // The cast selects the 8-bit kind of element, which the address reader demands; the plain int
    // would not do. A count of 0 leaves an empty array.
    for (int i = 1; i <= count; ++i) bytes->add_member(static_cast<std::uint8_t>(i));
    address->add_member_and_own(0, bytes.release());
    return address;
}

struct WidthCase {
    int count;
    std::array<std::uint8_t, 6> expected;
};

class AddressBytesWidth : public ::testing::TestWithParam<WidthCase> {};

TEST_P(AddressBytesWidth, FillsExactlyTheDestination) {
    // Eight bytes hold a six-byte destination and two guard bytes. The 0xEE filling shows both
    // that the guards are untouched and that zeros in the first six were written by the reader.
    std::array<std::uint8_t, 8> buffer;
    buffer.fill(0xEE);
    ReadAddressBytes(*AddressOf(GetParam().count), std::span(buffer).first<6>());
    EXPECT_TRUE(std::equal(GetParam().expected.begin(), GetParam().expected.end(), buffer.begin()));
    EXPECT_EQ(buffer[6], 0xEE);
    EXPECT_EQ(buffer[7], 0xEE);
}

// The same of a list's element, in a list the plug-in built and in one decoded from the wire.
TEST_P(AddressBytesWidth, ListElementFillsExactlyTheDestination) {
    wynrpc::Rv_array built;
    // Element 0 has two bytes, so reading it by mistake would give 1, 2, 0, 0, 0, 0, which matches
    // none of the expected results.
    built.add_member_and_own(AddressOf(2).release());
    built.add_member_and_own(AddressOf(GetParam().count).release());
    wynrpc::Message message;
    message.add_member(1, "list", &built);
    const wynrpc::Message decoded = il_test::OverTheWire(message);
    // The second pointer leads into the decoded message, which therefore has to stay alive
    // throughout the loop.
    const wynrpc::Rv_array* const lists[] = {&built, decoded.get_member_array(1, "list")};
    for (const wynrpc::Rv_array* list : lists) {
        std::array<std::uint8_t, 8> buffer;
        buffer.fill(0xEE);
        ReadAddressBytes(*list, 1, std::span(buffer).first<6>());
        EXPECT_TRUE(std::equal(GetParam().expected.begin(), GetParam().expected.end(), buffer.begin()));
        EXPECT_EQ(buffer[6], 0xEE);
        EXPECT_EQ(buffer[7], 0xEE);
        // Both lists have two elements, so index 2 is the first one past the end.
        EXPECT_THROW(ReadAddressBytes(*list, 2, std::span(buffer).first<6>()), wynrpc::Rv_out_of_range_exception);
    }
}

// The counts cover an exact fit, a short array, an empty one and one that is too long. Three bytes
// give 1, 2, 3 and then zeros; of 40 bytes only the first six are taken.
INSTANTIATE_TEST_SUITE_P(Counts, AddressBytesWidth,
                         ::testing::Values(WidthCase{6, {1, 2, 3, 4, 5, 6}}, WidthCase{3, {1, 2, 3, 0, 0, 0}},
                                           WidthCase{0, {0, 0, 0, 0, 0, 0}}, WidthCase{40, {1, 2, 3, 4, 5, 6}}));

TEST(PluginReader, Ipv4TargetKeepsTheBytesBeyondItsFour) {
    wynrpc::Rv_struct address;
    address.add_member_and_own("ipv4", AddressOf(4).release());
    learning_1_bll::targetAddress_t target;
    // Starts as the IPv6 kind, so the expected 0 proves that the reader sets the kind. The 0xAA
    // filling marks the bytes from index 4 on, which an IPv4 address must leave alone.
    target.kind = 1;
    std::fill(std::begin(target.address), std::end(target.address), 0xAA);
    ReadTargetAddress(address, target);
    EXPECT_EQ(target.kind, 0u);
    EXPECT_EQ(target.address[3], 4);
    EXPECT_EQ(target.address[4], 0xAA);
    EXPECT_EQ(target.address[15], 0xAA);
}

TEST(PluginReader, ResultAddressWithNeitherFamilyIsAppendedZeroed) {
    using S = wire::LearningState;
    wire::TargetAddress v6;
    v6.kind = wire::TargetKind::Ipv6;
    // The first address is filled with 0x77 so that a second one built from its leftovers would
    // not be zero.
    v6.bytes.fill(0x77);
    wire::LearnedEntry entry{{v6, wire::TargetAddress{}}, {}, {}};
    wynrpc::Message m;
    wire::WriteLearningResultResponse(m, {{1}, {S::Successful}, {entry}, {}, {}, {}});
    HandleList streams, ifs;
    LearningStateList streamStates, ifStates;
    LearningResultList streamResults, ifResults;
    ReadLearningResultResponse(il_test::OverTheWire(m), streams, streamStates, streamResults, ifs, ifStates, ifResults);
    ASSERT_EQ(streamResults.size(), 1u);
    // The address without a family must not be skipped: the list keeps both elements, and the one
    // at index 1 is read below.
    ASSERT_EQ(streamResults[0].sourceAddressList.size(), 2u);
    const learning_1_bll::targetAddress_t& empty = streamResults[0].sourceAddressList[1];
    EXPECT_EQ(empty.kind, 0u);
    EXPECT_TRUE(std::all_of(std::begin(empty.address), std::end(empty.address), [](std::uint8_t b) { return b == 0; }));
}

TEST(PluginReader, UnknownInterfaceTypeIsWrittenAsADefinedText) {
    IFSETUP_1_bll::NetworkInterfaceStack_t stack;
    // The cast makes a type value that the writer has no name for.
    stack.ifDescriptors.push_back({static_cast<IFSETUP_1_bll::IfType>(42), 0});
    wynrpc::Rv_prenamed_struct s;
    WriteNetworkInterfaceStack(&s, stack, true);
    // Reads the text straight from the struct that was written, without a trip through the codec.
    // The test asks only that the text isn't empty and leaves its wording open.
    const wynrpc::Rv_struct& descriptor = *s.get_member_array("ifDescriptors")->get_member_struct(0);
    EXPECT_FALSE(descriptor.get_member_string("ifType").empty());
}

}  // namespace
