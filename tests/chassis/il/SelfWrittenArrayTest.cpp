// The chassis's replies whose lists write themselves to the wire: the bytes are those of the same
// message made of plain arrays, and to any reader of values each list is the plain array it stands for.
#include <ilwire/LearningReplyWriter.h>
#include <ilwire/WireValues.h>

#include <wynrpc/Message.h>
#include <wynrpc/Rv_array.h>
#include <wynrpc/Rv_exception.h>
#include <wynrpc/Rv_prenamed_struct.h>
#include <wynrpc/WireCodec.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace wire = chassis::il::wire;
using State = wire::LearningState;

// The null ends the table; "address" is member 0.
const char* const ADDRESS[] = {"address", nullptr};

// The lists as plain arrays, a value node per element, written here without the chassis's writers.
wynrpc::Rv_array* PlainHandles(const wire::U32List& handles) {
    // The caller owns the returned array and passes it to add_member_and_own or a unique_ptr.
    auto* array = new wynrpc::Rv_array;
    for (std::uint32_t handle : handles) array->add_member(handle);
    return array;
}

wynrpc::Rv_array* PlainStates(const std::vector<const char*>& names) {
    auto* array = new wynrpc::Rv_array;
    for (const char* name : names) array->add_member(name);
    return array;
}

// Each MAC becomes a struct with the one member "address", an array holding a uint8 node per byte.
// Each level hands its child to the parent, so deleting the outer array is enough.
wynrpc::Rv_array* PlainMacs(const std::vector<wire::MacBytes>& macs) {
    auto* array = new wynrpc::Rv_array;
    for (const wire::MacBytes& mac : macs) {
        auto* bytes = new wynrpc::Rv_array;
        for (std::uint8_t byte : mac) bytes->add_member(byte);
        auto* address = new wynrpc::Rv_prenamed_struct(ADDRESS);
        address->add_member_and_own(0, bytes);
        array->add_member_and_own(address);
    }
    return array;
}

// The two name lists must spell the states held in state, entry by entry, because the plain
// message takes its texts from them and the written one from the enum.
struct NotificationCase {
    const char* name;
    wire::StateNotification state;
    std::vector<const char*> blockStates;
    std::vector<const char*> ifStates;
};

const wire::MacBytes kMac{0x00, 0x10, 0x94, 0x00, 0x00, 0x01};
const wire::MacBytes kOtherMac{0x02, 0xff, 0x00, 0x80, 0x7f, 0x10};

// The lists of one kind run in step: the last row has five handles, five states and five MACs. Its
// seven states are spread over both state lists, none of them occurring twice.
const NotificationCase kNotifications[] = {
    {"nothing", {7, {}, {}, {}, {}, {}, {}}, {}, {}},
    {"one_interface", {7, {}, {}, {}, {300}, {State::Successful}, {kMac}}, {}, {"SUCCESSFUL"}},
    {"blocks_and_interfaces_of_every_state",
     {1 << 20,
      {1, 2},
      {State::LearningMac, State::Failure},
      {{}, kOtherMac},
      {1, 127, 128, 16384, 0xffffffff},
      {State::Idle, State::LearningGateway, State::RetryingGateway, State::RetryingMac, State::Successful},
      {kMac, kOtherMac, {}, kMac, kOtherMac}},
     {"LEARNING_MAC", "FAILURE"},
     {"IDLE", "LEARNING_GATEWAY", "RETRYING_GATEWAY", "RETRYING_MAC", "SUCCESSFUL"}},
};

// Members must be added in the order the writer uses, since equal bytes depend on the order as
// well as on the values.
wynrpc::Message PlainNotification(const NotificationCase& c) {
    wynrpc::Message m;
    m.set_msg_type(wynrpc::MSG_TYPE_NOTIFICATION);
    m.set_request_name("learning_1.StateNotification");
    m.add_member(wire::IL_GROUP, "bllAsyncNotifierId", c.state.bllAsyncNotifierId);
    m.add_member_and_own(wire::IL_GROUP, "streamBlockIndexList", PlainHandles(c.state.streamBlockIndexList));
    m.add_member_and_own(wire::IL_GROUP, "streamBlockLearningStateList", PlainStates(c.blockStates));
    m.add_member_and_own(wire::IL_GROUP, "streamBlockLearnedMacList", PlainMacs(c.state.streamBlockLearnedMacList));
    m.add_member_and_own(wire::IL_GROUP, "ifHandleList", PlainHandles(c.state.ifHandleList));
    m.add_member_and_own(wire::IL_GROUP, "ifLearningStateList", PlainStates(c.ifStates));
    m.add_member_and_own(wire::IL_GROUP, "ifLearnedMacList", PlainMacs(c.state.ifLearnedMacList));
    return m;
}

class SelfWrittenNotification : public ::testing::TestWithParam<NotificationCase> {};

TEST_P(SelfWrittenNotification, EncodesAsItsPlainArraysDo) {
    wynrpc::Message written;
    wire::WriteStateNotification(written, GetParam().state);
    // Comparing encoded bytes ties the writer to the plain form without naming the encoding
    // itself.
    EXPECT_EQ(wynrpc::Encode(written), wynrpc::Encode(PlainNotification(GetParam())));
}

TEST_P(SelfWrittenNotification, ReadsAndComparesAsItsPlainArraysDo) {
    wynrpc::Message written;
    wire::WriteStateNotification(written, GetParam().state);
    const wynrpc::Message plain = PlainNotification(GetParam());
    // These names reach both messages, so a list missing from either one would show here too.
    for (const char* list : {"streamBlockIndexList", "streamBlockLearningStateList", "streamBlockLearnedMacList",
                             "ifHandleList", "ifLearningStateList", "ifLearnedMacList"}) {
        SCOPED_TRACE(list);
        const wynrpc::Rv_array& array = *written.get_group(wire::IL_GROUP).get_member_array(list);
        const wynrpc::Rv_array& expected = *plain.get_group(wire::IL_GROUP).get_member_array(list);
        // Asked in both directions because the two sides may be different array classes, each with
        // its own comparison.
        EXPECT_TRUE(array.equals(expected));
        EXPECT_TRUE(expected.equals(array));
        // A copy must keep the values as well, not only the original.
        EXPECT_TRUE(array.clone()->equals(expected));
        // The list stands for values held elsewhere, so adding to it has to throw. The cast is
        // needed only to make the call through a const message.
        EXPECT_THROW(const_cast<wynrpc::Rv_array&>(array).add_member(std::uint32_t{1}), wynrpc::Rv_exception);
    }
    const wynrpc::Rv_array& states = *written.get_group(wire::IL_GROUP).get_member_array("ifLearningStateList");
    for (int i = 0; i < states.get_member_count(); ++i) {
        EXPECT_EQ(states.get_member_string(i), GetParam().ifStates[static_cast<std::size_t>(i)]);
    }
    // The index one past the end must throw. In the row without interfaces that is already index
    // 0.
    EXPECT_THROW(states.get_member_string(states.get_member_count()), wynrpc::Rv_out_of_range_exception);
}

INSTANTIATE_TEST_SUITE_P(Notifications, SelfWrittenNotification, ::testing::ValuesIn(kNotifications),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SelfWrittenLists, EncodeAsPlainArraysAlsoInsideAPlainStruct) {
    wire::LearningResultResponse result;
    result.ifHandleList = {5, 6};
    result.ifLearningStateList = {State::Successful, State::Failure};
    // Two results, of which only the first gets MACs, so one list is filled and the other empty.
    result.ifLearningResultList.resize(2);
    result.ifLearningResultList[0].learnedMacList = {kMac, kOtherMac};
    wynrpc::Message written;
    wire::WriteLearningResultResponse(written, result);

    // Decoding yields ordinary values. Encoding them again and getting the same bytes shows that
    // nothing in the self-written lists depends on the object that wrote them.
    const wynrpc::Message decoded = wynrpc::Decode(wynrpc::Encode(written));
    EXPECT_EQ(wynrpc::Encode(decoded), wynrpc::Encode(written));
    const wynrpc::Rv_array& entries = *decoded.get_group(wire::IL_GROUP).get_member_array("ifLearningResultList");
    // PlainMacs returns an owning pointer, and here no message takes it over.
    const std::unique_ptr<wynrpc::Rv_array> macs(PlainMacs({kMac, kOtherMac}));
    EXPECT_TRUE(entries.get_member_struct(0)->get_member_array("learnedMacList")->equals(*macs));
    // The empty list has to be present with no members, not left out.
    EXPECT_EQ(entries.get_member_struct(1)->get_member_array("learnedMacList")->get_member_count(), 0);
}

}  // namespace
