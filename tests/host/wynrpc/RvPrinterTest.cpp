#include <wynrpc/wynrpc.h>

#include <gtest/gtest.h>

using namespace wynrpc;

namespace {
const char* const IF_LIST_ENTRY_NAMES[] = {"ifHandle", "targetAddress", nullptr};
const char* const ADDRESS_NAMES[] = {"address", nullptr};
}  // namespace

TEST(RvPrinterTest, MessagePrintsOneValuePerLine) {
    Message msg;
    msg.set_request_name("learning_1.StartLearning");
    msg.get_header().set_seq_no(4);
    msg.add_member_and_own(1, "streamBlockIndexList", new Rv_array());
    auto* ifList = new Rv_array();
    auto* entry = new Rv_prenamed_struct(IF_LIST_ENTRY_NAMES);
    entry->add_member(0, std::uint32_t{17});
    auto* target = new Rv_struct();
    auto* ipv4 = new Rv_prenamed_struct(ADDRESS_NAMES);
    auto* bytes = new Rv_array();
    bytes->add_member(std::uint8_t{10});
    bytes->add_member(std::uint8_t{1});
    ipv4->add_member_and_own(0, bytes);
    target->add_member_and_own("ipv4", ipv4);
    entry->add_member_and_own(1, target);
    ifList->add_member_and_own(entry);
    msg.add_member_and_own(1, "ifList", ifList);
    msg.add_member(1, "reqAsyncNotification", false);
    msg.add_member(1, "name", "a \"b\"\n");
    msg.add_member(1, "ratio", 0.25);
    const std::uint8_t raw[] = {0xDE, 0xAD};
    msg.add_member(1, "raw", raw, 2);
    Message nested;
    nested.set_request_name("command_2.ExitNotify");
    nested.set_msg_type(MSG_TYPE_NOTIFICATION);
    nested.add_member(1, "exitCode", std::int32_t{-1});
    msg.add_member_and_own(1, "nested", new Rv_message(nested));
    msg.add_member(2, "x", std::int16_t{-2});

    EXPECT_EQ(ToText(msg),
              "message \"learning_1.StartLearning\" type 0 seq 4\n"
              "group 1\n"
              "  streamBlockIndexList: array (0)\n"
              "  ifList: array (1)\n"
              "    [0]: prenamed struct (2)\n"
              "      ifHandle: uint32 17\n"
              "      targetAddress: struct (1)\n"
              "        ipv4: prenamed struct (1)\n"
              "          address: array (2)\n"
              "            [0]: uint8 10\n"
              "            [1]: uint8 1\n"
              "  reqAsyncNotification: bool false\n"
              "  name: string \"a \\\"b\\\"\\n\"\n"
              "  ratio: double 0.25\n"
              "  raw: binary (2) dead\n"
              "  nested: message \"command_2.ExitNotify\" type 0 seq 0\n"
              "    group 1\n"
              "      exitCode: int32 -1\n"
              "group 2\n"
              "  x: int16 -2\n");
}

TEST(RvPrinterTest, FaultAndLoneValues) {
    Message fault;
    fault.set_request_name("command_2.Quit");
    fault.set_fault(3, "gone");
    EXPECT_EQ(ToText(fault), "message \"command_2.Quit\" type 2 seq 0\nfault 3 \"gone\"\n");
    EXPECT_EQ(ToText(Rv_uint32(5)), "uint32 5\n");
    Rv_array a;
    a.add_member("x");
    EXPECT_EQ(ToText(a), "array (1)\n  [0]: string \"x\"\n");
}
