// The chassis reads requests strictly: any member missing, renamed, moved, left over or of another
// kind, an address of the wrong width or a layer pointing past its list is refused with a typed error.
#include <ilwire/CommandWire.h>
#include <ilwire/InterfaceStackReader.h>
#include <ilwire/LearningRequestReader.h>
#include <ilwire/PortInterfaceWire.h>
#include <ilwire/WireFormatError.h>

#include <wynrpc/Message.h>
#include <wynrpc/Rv_array.h>
#include <wynrpc/Rv_exception.h>
#include <wynrpc/Rv_prenamed_struct.h>
#include <wynrpc/Rv_scalar.h>
#include <wynrpc/WireCodec.h>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "../il_service/LearningRequests.h"

namespace {

namespace wire = chassis::il::wire;
// The requests written by hand, member by member, of the endpoint's tests.
namespace hand = zel::chassis::test;
using wynrpc::Message;

// Leaves the message type at its default, which the readers take for a request; the row
// "a_response" sets another.
Message Request(const std::string& name) {
    Message m;
    m.set_request_name(name);
    return m;
}

// The unique_ptr holds the array while it is filled, so an exception on the way leaks nothing.
// After release the caller owns it, and the builders below pass it on to add_member_and_own.
wynrpc::Rv_array* U32s(std::initializer_list<std::uint32_t> values) {
    auto array = std::make_unique<wynrpc::Rv_array>();
    for (std::uint32_t v : values) array->add_member(v);
    return array.release();
}

// An address struct of as many bytes as asked for, each of value 1, so that a wrong width is the
// only thing that can be wrong with it. The name table is static and outlives the structs made
// from it.
wynrpc::Rv_prenamed_struct* Address(int width) {
    static const char* const names[] = {"address", nullptr};
    auto address = std::make_unique<wynrpc::Rv_prenamed_struct>(names);
    auto bytes = std::make_unique<wynrpc::Rv_array>();
    for (int i = 0; i < width; ++i) bytes->add_member(std::uint8_t{1});
    address->add_member_and_own(0, bytes.release());
    return address.release();
}

// A StartLearning of one interface whose target union holds member, an address of width bytes (none:
// an empty union).
Message StartLearningWithTarget(const char* member, int width) {
    static const char* const entryNames[] = {"ifHandle", "targetAddress", nullptr};
    Message m = Request("learning_1.StartLearning");
    // The readers look for their members in group 1.
    m.add_member_and_own(1, "streamBlockIndexList", U32s({7}));
    // A plain struct carries its member names along, so the target can be given a name the reader
    // does not know. The entry around it takes its names from a table and is filled by position.
    auto target = std::make_unique<wynrpc::Rv_struct>();
    if (member != nullptr) target->add_member_and_own(member, Address(width));
    auto entry = std::make_unique<wynrpc::Rv_prenamed_struct>(entryNames);
    entry->add_member(0, std::uint32_t{1});
    entry->add_member_and_own(1, target.release());
    auto list = std::make_unique<wynrpc::Rv_array>();
    list->add_member_and_own(entry.release());
    m.add_member_and_own(1, "ifList", list.release());
    // These members and the list above are well formed, so a refusal can only come from the
    // target.
    m.add_member(1, "reqAsyncNotification", true);
    m.add_member(1, "bllAsyncNotifierId", std::uint32_t{2});
    m.add_member(1, "bllAsyncNotifierIntervalMsec", std::uint32_t{1000});
    return m;
}

// A stack whose only descriptor names layer type typeName at index 0, with every list empty.
Message ConfigInterfacesWithDescriptor(const char* typeName) {
    // The position of a name here is the position where the reader expects that list; the null
    // ends the table.
    static const char* const stackNames[] = {"ifDescriptors",      "Ipv6InterfaceList",  "Ipv4InterfaceList",
                                             "EthIIInterfaceList", "VlanInterfaceList",  "MplsInterfaceList",
                                             "PppInterfaceList",   "PppoeInterfaceList", "GreInterfaceList",
                                             "HdlcInterfaceList",  "WimaxInterfaceList", "L2tpv2InterfaceList",
                                             "ItagInterfaceList",  nullptr};
    static const char* const descriptorNames[] = {"ifType", "indexInList", nullptr};
    auto descriptor = std::make_unique<wynrpc::Rv_prenamed_struct>(descriptorNames);
    descriptor->add_member(0, typeName);
    // Index 0 is already too far, because the list it points into has no entries.
    descriptor->add_member(1, std::uint32_t{0});
    auto stack = std::make_unique<wynrpc::Rv_prenamed_struct>(stackNames);
    auto descriptors = std::make_unique<wynrpc::Rv_array>();
    descriptors->add_member_and_own(descriptor.release());
    stack->add_member_and_own(0, descriptors.release());
    // Position 0 is taken by the descriptors, so 1 to 12 fill the other lists. With all 13 in
    // place the stack itself is complete, and the reader gets as far as checking the descriptor.
    for (int i = 1; i < 13; ++i) stack->add_member_and_own(i, new wynrpc::Rv_array);
    auto stacks = std::make_unique<wynrpc::Rv_array>();
    stacks->add_member_and_own(stack.release());
    Message m = Request("learning_1.ConfigInterfaces");
    m.add_member_and_own(1, "ifStackList", stacks.release());
    return m;
}

struct StrictCase {
    const char* name;
    std::function<Message()> make;
    // The reader's result is dropped, since only the exception matters.
    std::function<void(const Message&)> read;
    // Empty: a wynrpc exception other than WireFormatError is expected.
    const char* what;
};

class StrictRequestReader : public ::testing::TestWithParam<StrictCase> {};

// read() refuses with WireFormatError holding what, or with another wynrpc exception when what is empty.
void ExpectTypedRefusal(const std::function<void()>& read, const std::string& what) {
    try {
        read();
        // Leaves this helper only; the calling test goes on to its end.
        FAIL() << "accepted";
    } catch (const wire::WireFormatError& e) {
        // Without this check an empty what would pass for any text, since find of an empty string
        // succeeds at position 0.
        EXPECT_NE(what, "") << e.what();
        EXPECT_NE(std::string(e.what()).find(what), std::string::npos) << e.what();
    } catch (const wynrpc::Rv_exception& e) {
        // A general wynrpc exception counts only for a case that left what empty, so a reader that
        // loses its own precise error is noticed.
        EXPECT_EQ(what, "") << e.what();
    }
}

TEST_P(StrictRequestReader, RefusesWithATypedError) {
    // The message goes through the wire format first, so the reader sees it as it would arrive,
    // with the member kinds that decoding gives it.
    const Message decoded = wynrpc::Decode(wynrpc::Encode(GetParam().make()));
    ExpectTypedRefusal([&decoded] { GetParam().read(decoded); }, GetParam().what);
}

// Each row breaks one rule and leaves the rest of its request as it should be. Where a member has
// the wrong kind, the error comes as a general wynrpc exception, hence the empty texts. Positions
// in the texts count from 0.
const StrictCase kCases[] = {
    {"another_request", [] { return Request("learning_1.StopLearning"); },
     [](const Message& m) { wire::ReadStartLearningRequest(m); }, "expected request \"learning_1.StartLearning\""},
    {"a_response",
     [] {
         // The name is right and only the type is wrong, so a check of the name alone would let it
         // through.
         Message m = Request("learning_1.ResetStats");
         m.set_msg_type(wynrpc::MSG_TYPE_RESPONSE);
         return m;
     },
     [](const Message& m) { wire::ReadResetStatsRequest(m); }, "of type 1"},
    {"DeleteInterfaces_with_ifHandleList",
     [] {
         Message m = Request("learning_1.DeleteInterfaces");
         // The names differ in one letter, if against il, and the value is of the right kind:
         // members are matched by name and not just by shape.
         m.add_member_and_own(1, "ifHandleList", U32s({1}));
         return m;
     },
     [](const Message& m) { wire::ReadDeleteInterfacesRequest(m); },
     "member \"ifHandleList\" at position 0 where \"ilHandleList\" belongs"},
    {"StopLearning_missing_a_list",
     [] {
         // The first list is there and the second is not, so the missing one is reported at
         // position 1.
         Message m = Request("learning_1.StopLearning");
         m.add_member_and_own(1, "streamBlockIndexList", U32s({1}));
         return m;
     },
     [](const Message& m) { wire::ReadStopLearningRequest(m); }, "member \"ifHandleList\" missing at position 1"},
    {"notifier_members_swapped",
     [] {
         // Both members are present with the right kinds. Position 0 is refused at once, so
         // members are not looked up by name wherever they stand.
         Message m = Request("learning_1.RequestStatsNotification");
         m.add_member(1, "bllAsyncNotifierIntervalMsec", std::uint32_t{1000});
         m.add_member(1, "bllAsyncNotifierId", std::uint32_t{1});
         return m;
     },
     [](const Message& m) { wire::ReadRequestStatsNotificationRequest(m); }, "where \"bllAsyncNotifierId\" belongs"},
    {"member_left_over",
     [] {
         Message m = Request("learning_1.DeleteStateNotifier");
         // The one member the request needs comes first, and the surplus one is refused rather
         // than ignored.
         m.add_member(1, "bllAsyncNotifierId", std::uint32_t{1});
         m.add_member(1, "bllAsyncNotifierIntervalMsec", std::uint32_t{1000});
         return m;
     },
     [](const Message& m) { wire::ReadDeleteStateNotifierRequest(m); }, "unexpected member \"bllAsyncNotifierIntervalMsec\""},
    {"notifier_id_as_u16",
     [] {
         Message m = Request("learning_1.DeleteStatsNotifier");
         // The value 1 would fit, but a narrower integer is not widened.
         m.add_member(1, "bllAsyncNotifierId", std::uint16_t{1});
         return m;
     },
     [](const Message& m) { wire::ReadDeleteStatsNotifierRequest(m); }, ""},
    {"ResetStats_with_a_member",
     [] {
         Message m = Request("learning_1.ResetStats");
         // This request takes no members, so even a well-known one is too many.
         m.add_member(1, "bllAsyncNotifierId", std::uint32_t{1});
         return m;
     },
     [](const Message& m) { wire::ReadResetStatsRequest(m); }, "unexpected member"},
    {"ipv4_target_of_five_bytes", [] { return StartLearningWithTarget("ipv4", 5); },
     [](const Message& m) { wire::ReadStartLearningRequest(m); }, "an address of 5 bytes where 4 belong"},
    {"ipv4_target_of_sixteen_bytes", [] { return StartLearningWithTarget("ipv4", 16); },
     [](const Message& m) { wire::ReadStartLearningRequest(m); }, "an address of 16 bytes where 4 belong"},
    {"layer_beyond_its_list", [] { return ConfigInterfacesWithDescriptor("IPv4"); },
     [](const Message& m) { wire::ReadConfigInterfacesRequest(m); }, "layer IPv4 index 0 beyond its list"},
    {"unknown_layer_type", [] { return ConfigInterfacesWithDescriptor("TOKENRING"); },
     [](const Message& m) { wire::ReadConfigInterfacesRequest(m); }, ""},
    {"learning_ConfigInterfaces_for_PortInterface", [] { return ConfigInterfacesWithDescriptor("IPv4"); },
     [](const Message& m) { wire::ReadPortInterfaceConfigInterfacesRequest(m); },
     "expected request \"PortInterface_1.ConfigInterfaces\""},
    {"PortInterface_DeleteInterfaces_with_ifHandleList",
     [] {
         // The same wrong name as for the learning request, against the reader of the other
         // interface.
         Message m = Request("PortInterface_1.DeleteInterfaces");
         m.add_member_and_own(1, "ifHandleList", U32s({1}));
         return m;
     },
     [](const Message& m) { wire::ReadPortInterfaceDeleteInterfacesRequest(m); },
     "member \"ifHandleList\" at position 0 where \"ilHandleList\" belongs"},
    {"MapIfBlockIndex_missing_the_indexes",
     [] {
         Message m = Request("PortInterface_1.MapIfBlockIndexToIfName");
         m.add_member_and_own(1, "ifHandleList", U32s({1}));
         return m;
     },
     [](const Message& m) { wire::ReadMapIfBlockIndexToIfNameRequest(m); },
     "member \"ifBlockIndexList\" missing at position 1"},
    {"ExecBg_notifyId_before_asyncOutput",
     [] {
         // All three members are present with the right kinds; only the last two have changed
         // places.
         Message m = Request("command_2.ExecBg");
         m.add_member(1, "command", "ping -c 1 10.0.0.1");
         m.add_member(1, "notifyId", std::uint32_t{3});
         m.add_member(1, "asyncOutput", true);
         return m;
     },
     [](const Message& m) { wire::ReadExecBgRequest(m); }, "where \"asyncOutput\" belongs"},
    {"ExecBg_command_as_u32",
     [] {
         Message m = Request("command_2.ExecBg");
         // A number is not turned into text for the command.
         m.add_member(1, "command", std::uint32_t{1});
         m.add_member(1, "asyncOutput", true);
         m.add_member(1, "notifyId", std::uint32_t{3});
         return m;
     },
     [](const Message& m) { wire::ReadExecBgRequest(m); }, ""},
    {"Quit_processId_as_u32",
     [] {
         Message m = Request("command_2.Quit");
         // The process id travels as int32. An unsigned 4 is refused though the value is the same,
         // and the next row sends it signed to get past this point.
         m.add_member(1, "processId", std::uint32_t{4});
         return m;
     },
     [](const Message& m) { wire::ReadQuitRequest(m); }, ""},
    {"Quit_with_an_exit_code",
     [] {
         Message m = Request("command_2.Quit");
         m.add_member(1, "processId", std::int32_t{4});
         m.add_member(1, "exitCode", std::int32_t{0});
         return m;
     },
     [](const Message& m) { wire::ReadQuitRequest(m); }, "unexpected member \"exitCode\""},
};

INSTANTIATE_TEST_SUITE_P(Requests, StrictRequestReader, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The ConfigInterfaces readers of the wire bytes refuse as the readers of decoded values do, and the kind
// of a member with WireFormatError as well.
struct StreamCase {
    const char* name;
    std::function<Message()> make;
    // Empty: a wynrpc exception other than WireFormatError is expected.
    const char* what;
};

class StrictStreamReader : public ::testing::TestWithParam<StreamCase> {};

// The request is encoded but not decoded again. Passing the byte vector selects the overload that
// reads the wire directly.
TEST_P(StrictStreamReader, RefusesWithATypedError) {
    const std::vector<std::uint8_t> bytes = wynrpc::Encode(GetParam().make());
    ExpectTypedRefusal([&bytes] { wire::ReadConfigInterfacesRequest(bytes); }, GetParam().what);
}

// Shared by the builders below. Entry 4 is the VLAN list, the one that the renamed table spells
// otherwise.
const char* const STACK_NAMES[] = {"ifDescriptors",      "Ipv6InterfaceList",  "Ipv4InterfaceList",
                                   "EthIIInterfaceList", "VlanInterfaceList",  "MplsInterfaceList",
                                   "PppInterfaceList",   "PppoeInterfaceList", "GreInterfaceList",
                                   "HdlcInterfaceList",  "WimaxInterfaceList", "L2tpv2InterfaceList",
                                   "ItagInterfaceList",  nullptr};

// A ConfigInterfaces request of one stack of empty lists but the first members lists, whose descriptor
// list holds descriptor.
Message OneStack(wynrpc::Rv_struct* stack, int lists, wynrpc::Rv_value* descriptor) {
    // Takes over both stack and descriptor. A null descriptor leaves the first list empty.
    auto descriptors = std::make_unique<wynrpc::Rv_array>();
    if (descriptor != nullptr) descriptors->add_member_and_own(descriptor);
    // A prenamed struct is filled by position and a plain one by name, so the same lists can be
    // sent in either form.
    auto* prenamed = dynamic_cast<wynrpc::Rv_prenamed_struct*>(stack);
    // Passing 12 in place of 13 leaves out the last list, ItagInterfaceList.
    for (int i = 0; i < lists; ++i) {
        // The descriptor list goes in first and is released just once; the later positions get new
        // empty lists.
        wynrpc::Rv_value* list = i == 0 ? descriptors.release() : new wynrpc::Rv_array;
        if (prenamed != nullptr) prenamed->add_member_and_own(i, list);
        else stack->add_member_and_own(STACK_NAMES[i], list);
    }
    auto stacks = std::make_unique<wynrpc::Rv_array>();
    stacks->add_member_and_own(stack);
    Message m = Request("learning_1.ConfigInterfaces");
    m.add_member_and_own(1, "ifStackList", stacks.release());
    return m;
}

// STACK_NAMES with its fifth name spelled otherwise.
const char* const RENAMED_STACK_NAMES[] = {"ifDescriptors",      "Ipv6InterfaceList",  "Ipv4InterfaceList",
                                           "EthIIInterfaceList", "VLANInterfaceList",  "MplsInterfaceList",
                                           "PppInterfaceList",   "PppoeInterfaceList", "GreInterfaceList",
                                           "HdlcInterfaceList",  "WimaxInterfaceList", "L2tpv2InterfaceList",
                                           "ItagInterfaceList",  nullptr};

// A ConfigInterfaces request of stacks of empty lists, each named by its table.
Message StacksNamedBy(std::initializer_list<const char* const*> tables) {
    // Several tables in one request let a renamed one follow good ones: with three tables the
    // reader has accepted the layout twice before it meets a different one.
    auto stacks = std::make_unique<wynrpc::Rv_array>();
    for (const char* const* names : tables) {
        auto stack = std::make_unique<wynrpc::Rv_prenamed_struct>(names);
        // Even the descriptor lists are empty, so nothing but a name can be refused.
        for (int i = 0; i < 13; ++i) stack->add_member_and_own(i, new wynrpc::Rv_array);
        stacks->add_member_and_own(stack.release());
    }
    Message m = Request("learning_1.ConfigInterfaces");
    m.add_member_and_own(1, "ifStackList", stacks.release());
    return m;
}

// The index may be of any kind. The descriptor takes it over.
wynrpc::Rv_value* DescriptorWithIndexOf(wynrpc::Rv_value* index) {
    static const char* const names[] = {"ifType", "indexInList", nullptr};
    auto descriptor = std::make_unique<wynrpc::Rv_prenamed_struct>(names);
    descriptor->add_member(0, "IPv4");
    descriptor->add_member_and_own(1, index);
    return descriptor.release();
}

// A ConfigInterfaces request of no stack, and a flag "copy" in group.
Message NoStacksAndAFlagIn(std::int32_t group) {
    // In group 1 the flag is a member left over at position 1. In group 2 it opens a second group,
    // which is refused with a general wynrpc exception.
    Message m = Request("learning_1.ConfigInterfaces");
    m.add_member_and_own(1, "ifStackList", new wynrpc::Rv_array);
    m.add_member(group, "copy", true);
    return m;
}

// Six bytes of the right kind, for the places where the source MAC should pass. Each call returns
// a new array, since each stack takes over its own.
wynrpc::Rv_array* MacBytes() { return hand::List(std::vector<std::uint8_t>{0x02, 0x10, 0x92, 0x00, 0x00, 0x01}); }

// An Ethernet stack, its source MAC's bytes the array bytes and its list of source MACs macList.
wynrpc::Rv_value* EthIIStack(wynrpc::Rv_array* bytes, wynrpc::Rv_array* macList) {
    // The members are added in the order the reader expects. One ETHII descriptor matches one
    // entry in EthIIInterfaceList, so the stack is well formed except for what the caller passes
    // in. Both arrays end up owned by the stack.
    hand::Fields ethII;
    ethII.Own("NetworkInterface", hand::Head(1))
        .Own("SourceMac", hand::Fields().Own("address", bytes).Build())
        .Own("SrcMacStep", hand::Address(zel::common::CMacAddress("00:00:00:00:00:01")))
        .Own("SrcMacList", macList)
        .Own("SrcMacStepMask", hand::Address(zel::common::CMacAddress("ff:ff:ff:ff:ff:ff")))
        .Add("SrcMacRepeatCount", std::uint32_t{0});
    hand::Fields stack;
    stack.Own("ifDescriptors", hand::Structs({hand::Descriptor("ETHII")}))
        .Own("Ipv6InterfaceList", hand::Structs({}))
        .Own("Ipv4InterfaceList", hand::Structs({}))
        .Own("EthIIInterfaceList", hand::Structs({ethII.Build()}));
    // The four lists above fill positions 0 to 3; these are the rest, empty.
    for (int i = 4; i < 13; ++i) stack.Own(STACK_NAMES[i], hand::Structs({}));
    return stack.Build();
}

// A ConfigInterfaces request of these stacks.
Message ConfigInterfacesOf(const std::vector<wynrpc::Rv_value*>& stacks) {
    Message m = Request("learning_1.ConfigInterfaces");
    m.add_member_and_own(1, "ifStackList", hand::Structs(stacks));
    return m;
}

// A ConfigInterfaces request of one Ethernet stack, its source MAC's bytes the array bytes and its list
// of source MACs macList.
Message EthIIStackWithSourceMacOf(wynrpc::Rv_array* bytes, wynrpc::Rv_array* macList = hand::Structs({})) {
    // The default argument is evaluated anew on each call, so each stack gets an empty list of its
    // own to take over.
    return ConfigInterfacesOf({EthIIStack(bytes, macList)});
}

// The same stack after one whose addresses are as they should be, so that the structs of its addresses'
// table are known from the first.
Message SecondEthIIStackWithSourceMacOf(wynrpc::Rv_array* bytes) {
    // Only the second stack carries the bytes under test. A reader that checks the first struct of
    // a table closely and takes shortcuts for later ones must still refuse them.
    return ConfigInterfacesOf({EthIIStack(MacBytes(), hand::Structs({})), EthIIStack(bytes, hand::Structs({}))});
}

// Five uint8 values and one of the caller's choice, six in all. The width is right, so a refusal
// can only be about the kind of the last one.
wynrpc::Rv_array* MacBytesThenA(wynrpc::Rv_value* last) {
    auto* bytes = hand::List(std::vector<std::uint8_t>{0x02, 0x10, 0x92, 0x00, 0x00});
    bytes->add_member_and_own(last);
    return bytes;
}

// The first address is good and the second has the given bytes, so the reader must check past the
// head of the list.
wynrpc::Rv_array* MacListOf(wynrpc::Rv_array* bytes) {
    return hand::Structs({hand::Address(zel::common::CMacAddress("00:10:94:00:00:01")),
                          hand::Fields().Own("address", bytes).Build()});
}


// The counterpart of the refusals: the same builder with a uint8 as its last value is accepted,
// which shows that the rows below fail for their bad value and not for the way the request is put
// together. The last byte, 7, must arrive unchanged.
TEST(StrictStreamReaderAccepts, AMacAsItWasWritten) {
    const Message request = EthIIStackWithSourceMacOf(MacBytesThenA(new wynrpc::Rv_uint8(7)));
    const std::vector<wire::InterfaceStack> stacks = wire::ReadConfigInterfacesRequest(wynrpc::Encode(request));
    // ASSERT stops the test here, because the lines below index into the lists.
    ASSERT_EQ(stacks.size(), 1u);
    ASSERT_EQ(stacks[0].ethII.size(), 1u);
    EXPECT_EQ(stacks[0].ethII[0].sourceMac, (wire::MacBytes{0x02, 0x10, 0x92, 0x00, 0x00, 0x07}));
}

// The texts say where the fault lies. A wrong kind is reported at the address member inside the
// MAC, a wrong width at the MAC itself. Rows beginning with second_ repeat a fault in the later of
// two stacks.
const StreamCase kStreamCases[] = {
    {"mac_of_uint16s",
     [] { return EthIIStackWithSourceMacOf(hand::List(std::vector<std::uint16_t>{2, 16, 146, 0, 0, 1})); },
     "EthIIInterface.SourceMac.address: a uint16 where a uint8 belongs"},
    {"mac_with_a_bool", [] { return EthIIStackWithSourceMacOf(MacBytesThenA(new wynrpc::Rv_bool(true))); },
     "EthIIInterface.SourceMac.address: a bool where a uint8 belongs"},
    {"second_mac_of_uint16s",
     [] { return SecondEthIIStackWithSourceMacOf(hand::List(std::vector<std::uint16_t>{2, 16, 146, 0, 0, 1})); },
     "EthIIInterface.SourceMac.address: a uint16 where a uint8 belongs"},
    {"second_mac_with_a_bool", [] { return SecondEthIIStackWithSourceMacOf(MacBytesThenA(new wynrpc::Rv_bool(true))); },
     "EthIIInterface.SourceMac.address: a bool where a uint8 belongs"},
    {"second_mac_of_five_bytes",
     [] { return SecondEthIIStackWithSourceMacOf(hand::List(std::vector<std::uint8_t>{2, 16, 146, 0, 0})); },
     "EthIIInterface.SourceMac: an address of 5 bytes where 6 belong"},
    {"mac_of_five_bytes",
     [] { return EthIIStackWithSourceMacOf(hand::List(std::vector<std::uint8_t>{2, 16, 146, 0, 0})); },
     "EthIIInterface.SourceMac: an address of 5 bytes where 6 belong"},
    {"mac_of_seven_bytes",
     [] { return EthIIStackWithSourceMacOf(hand::List(std::vector<std::uint8_t>{2, 16, 146, 0, 0, 1, 7})); },
     "EthIIInterface.SourceMac: an address of 7 bytes where 6 belong"},
    {"mac_of_seven_with_a_bool_last",
     [] {
         // Seven values with a bool at the end are wrong in both width and kind. The kind must be
         // the one reported, so values beyond the sixth are still looked at.
         wynrpc::Rv_array* bytes = MacBytesThenA(new wynrpc::Rv_uint8(7));
         bytes->add_member_and_own(new wynrpc::Rv_bool(true));
         return EthIIStackWithSourceMacOf(bytes);
     },
     "EthIIInterface.SourceMac.address: a bool where a uint8 belongs"},
    {"listed_mac_of_five_bytes",
     [] {
         // The source MAC is good here, so the text has to name the list instead.
         return EthIIStackWithSourceMacOf(MacBytes(),
                                          MacListOf(hand::List(std::vector<std::uint8_t>{2, 16, 146, 0, 0})));
     },
     "EthIIInterface.SrcMacList: an address of 5 bytes where 6 belong"},
    {"listed_mac_with_a_bool",
     [] { return EthIIStackWithSourceMacOf(MacBytes(), MacListOf(MacBytesThenA(new wynrpc::Rv_bool(true)))); },
     "EthIIInterface.SrcMacList.address: a bool where a uint8 belongs"},
    {"listed_mac_as_a_number",
     [] {
         // A number stands where the address struct belongs, so the fault is the list entry itself
         // and the text has no address part.
         return EthIIStackWithSourceMacOf(MacBytes(), hand::Structs({new wynrpc::Rv_uint32(1)}));
     },
     "EthIIInterface.SrcMacList: a uint32 where a prenamed struct belongs"},
    {"layer_beyond_its_list", [] { return ConfigInterfacesWithDescriptor("IPv4"); },
     "layer IPv4 index 0 beyond its list"},
    {"unknown_layer_type", [] { return ConfigInterfacesWithDescriptor("TOKENRING"); }, ""},
    {"another_request", [] { return Request("PortInterface_1.ConfigInterfaces"); },
     "expected request \"learning_1.ConfigInterfaces\""},
    {"no_member_group", [] { return Request("learning_1.ConfigInterfaces"); }, "no member group 1 first"},
    {"stack_list_renamed",
     [] {
         Message m = Request("learning_1.ConfigInterfaces");
         // The list has the right kind and place, and only its name differs.
         m.add_member_and_own(1, "stacks", new wynrpc::Rv_array);
         return m;
     },
     "member \"stacks\" at position 0 where \"ifStackList\" belongs"},
    {"member_left_over", [] { return NoStacksAndAFlagIn(1); }, "unexpected member \"copy\" at position 1"},
    {"a_second_group", [] { return NoStacksAndAFlagIn(2); }, ""},
    {"stack_as_a_plain_struct", [] { return OneStack(new wynrpc::Rv_struct, 13, nullptr); },
     "NetworkInterfaceStack: a struct where a prenamed struct belongs"},
    {"stack_missing_its_last_list", [] { return OneStack(new wynrpc::Rv_prenamed_struct(STACK_NAMES), 12, nullptr); },
     "NetworkInterfaceStack: member \"ItagInterfaceList\" missing at position 12"},
    {"stack_list_renamed_in_its_table", [] { return StacksNamedBy({RENAMED_STACK_NAMES}); },
     "NetworkInterfaceStack: member \"VLANInterfaceList\" at position 4 where \"VlanInterfaceList\" belongs"},
    {"second_stack_of_another_table_renamed",
     [] { return StacksNamedBy({STACK_NAMES, STACK_NAMES, RENAMED_STACK_NAMES}); },
     "NetworkInterfaceStack: member \"VLANInterfaceList\" at position 4 where \"VlanInterfaceList\" belongs"},
    {"descriptor_index_as_u16",
     [] {
         // The index 0 would also lie beyond the empty IPv4 list, but its kind must be refused
         // first.
         return OneStack(new wynrpc::Rv_prenamed_struct(STACK_NAMES), 13,
                         DescriptorWithIndexOf(new wynrpc::Rv_uint16(0)));
     },
     "IfDescriptor.indexInList: a uint16 where a uint32 belongs"},
    {"descriptor_as_a_number",
     [] { return OneStack(new wynrpc::Rv_prenamed_struct(STACK_NAMES), 13, new wynrpc::Rv_uint32(0)); },
     "IfDescriptor: a uint32 where a prenamed struct belongs"},
};

INSTANTIATE_TEST_SUITE_P(Requests, StrictStreamReader, ::testing::ValuesIn(kStreamCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StrictRequestReaderAccepts, AFourByteIpv4Target) {
    const wire::StartLearningRequest start =
        wire::ReadStartLearningRequest(wynrpc::Decode(wynrpc::Encode(StartLearningWithTarget("ipv4", 4))));
    ASSERT_EQ(start.ifList.size(), 1u);
    EXPECT_EQ(start.ifList[0].targetAddress.kind, wire::TargetKind::Ipv4);
    // The four bytes come first, and the place after them stays 0: bytes[3] is the last of the
    // address, bytes[4] no longer part of it.
    EXPECT_EQ(start.ifList[0].targetAddress.bytes[3], 1);
    EXPECT_EQ(start.ifList[0].targetAddress.bytes[4], 0);
}

// The StartLearning reader of the wire bytes reads what the reader of decoded values reads, and refuses
// what it refuses, with the same text.
struct TargetCase {
    const char* name;
    const char* member;  // null: an empty union
    int width;
    // Part of the error text that both readers must give.
    const char* refusal;  // null: accepted
};

class StartLearningReaders : public ::testing::TestWithParam<TargetCase> {};

TEST_P(StartLearningReaders, ReadTheBytesAsTheDecodedValues) {
    // Both readers get the same encoded bytes, one of them through Decode, so a difference can
    // only come from the reading.
    const std::vector<std::uint8_t> bytes = wynrpc::Encode(StartLearningWithTarget(GetParam().member, GetParam().width));
    const Message decoded = wynrpc::Decode(bytes);
    if (GetParam().refusal != nullptr) {
        // The two refusals are checked separately against the same text. The return keeps the
        // reads below, which expect success, from running.
        ExpectTypedRefusal([&decoded] { wire::ReadStartLearningRequest(decoded); }, GetParam().refusal);
        ExpectTypedRefusal([&bytes] { wire::ReadStartLearningRequest(bytes); }, GetParam().refusal);
        return;
    }
    const wire::StartLearningRequest fromValues = wire::ReadStartLearningRequest(decoded);
    // Without this, two readers that both lost the interface would compare as equal.
    ASSERT_EQ(fromValues.ifList.size(), 1u);
    EXPECT_EQ(wire::ReadStartLearningRequest(bytes), fromValues);
}

// IPv4 takes exactly 4 bytes, IPv6 exactly 16, and an empty union is accepted as well. The member
// named ipx has 4 bytes, so its name alone gets it refused.
const TargetCase kTargetCases[] = {
    {"ipv4", "ipv4", 4, nullptr},
    {"ipv6", "ipv6", 16, nullptr},
    {"empty_union", nullptr, 0, nullptr},
    {"ipv4_of_five_bytes", "ipv4", 5, "targetAddress.ipv4: an address of 5 bytes where 4 belong"},
    {"ipv6_of_four_bytes", "ipv6", 4, "targetAddress.ipv6: an address of 4 bytes where 16 belong"},
    {"another_member", "ipx", 4, "targetAddress: member \"ipx\" at position 0 where \"ipv4\" belongs"},
};

INSTANTIATE_TEST_SUITE_P(Targets, StartLearningReaders, ::testing::ValuesIn(kTargetCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
