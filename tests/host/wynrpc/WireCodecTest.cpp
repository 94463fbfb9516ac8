// The wire codec: the layout of a small message, round trips of every kind, subclass arrays, and
// malformed input (every prefix, a table of corruptions, random damage).
#include <wynrpc/wynrpc.h>

#include <common/ByteOrder.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <random>
#include <span>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include "U32BackedArray.h"
#include "MalformedWire.h"
#include "WireWriter.h"

using namespace wynrpc;
using wynrpc_test::Bytes;
using wynrpc_test::Writer;

namespace {

// A null pointer ends each table, so a struct handed just the pointer can tell how many names
// there are: DESCRIPTOR_NAMES counts two and EMPTY_NAMES none. A member is added by its slot, so
// the order here decides which name a value gets.
const char* const STACK_NAMES[] = {"ifDescriptors", "Ipv4InterfaceList", "EthIIInterfaceList", nullptr};
const char* const DESCRIPTOR_NAMES[] = {"ifType", "indexInList", nullptr};
const char* const EMPTY_NAMES[] = {nullptr};

// A message with every kind of value, nested.
Message RichMessage() {
    // The round trip, prefix, interrupted decode, thread and random damage tests share this
    // message, so a value added here is covered by them as well. RichMessageRoundTrips also looks
    // up some members by name and lists the group numbers, and has to follow changes to those.
    Message msg;
    msg.set_request_name("learning_1.ConfigInterfaces");
    msg.set_msg_type(MSG_TYPE_RESPONSE);
    // The top bit is set, so a sequence number that passed through a signed or narrower type would
    // not come back as 0xDEADBEEF.
    msg.get_header().set_seq_no(0xDEADBEEF);
    msg.get_header().set_discard_eligible(true);

    msg.add_member(1, "i8", std::int8_t{-128});
    msg.add_member(1, "u8", std::uint8_t{255});
    msg.add_member(1, "i16", std::int16_t{-32768});
    msg.add_member(1, "u16", std::uint16_t{65535});
    msg.add_member(1, "i32", std::numeric_limits<std::int32_t>::min());
    msg.add_member(1, "u32", std::numeric_limits<std::uint32_t>::max());
    msg.add_member(1, "i64", std::numeric_limits<std::int64_t>::min());
    msg.add_member(1, "u64", std::numeric_limits<std::uint64_t>::max());
    msg.add_member(1, "double", -1.25e-300);
    // NaN differs from itself under the language's ==, so the round trips of this message pass
    // only if value equality counts two NaN members as equal.
    msg.add_member(1, "nan", std::numeric_limits<double>::quiet_NaN());
    msg.add_member(1, "true", true);
    msg.add_member(1, "false", false);
    // The literal is split after \x9F because a hex escape takes as many hex digits as follow:
    // joined up, the "e" would become part of the escape.
    msg.add_member(1, "text", "gr\xC3\xBC\xC3\x9F" "e\n\t\"");
    msg.add_member(1, "empty text", "");
    // The zero comes first and the size is passed along, so bytes that were treated as a C string
    // would come back empty.
    const std::uint8_t raw[] = {0, 1, 2, 0xFF};
    msg.add_member(1, "binary", raw, sizeof raw);
    msg.add_member_and_own(1, "date", new Rv_date(-86400000));
    msg.add_member_and_own(1, "file", new Rv_file("ping.log", {'o', 'k'}));
    auto* header = new Rv_header();
    header->set_seq_no(3);
    msg.add_member_and_own(1, "header", header);

    // A stack: a prenamed struct of arrays of prenamed structs, with an empty struct and an empty list.
    auto* stack = new Rv_prenamed_struct(STACK_NAMES);
    auto* descriptors = new Rv_array();
    for (std::uint32_t i = 0; i < 2; ++i) {
        auto* d = new Rv_prenamed_struct(DESCRIPTOR_NAMES);
        // Slot 0 is "ifType" and slot 1 "indexInList". The values differ between the two structs,
        // so mixing up the elements on decoding would show.
        d->add_member(0, i == 0 ? "IPv4" : "ETHII");
        d->add_member(1, i);
        descriptors->add_member_and_own(d);
    }
    stack->add_member_and_own(0, descriptors);
    auto* ipv4List = new Rv_array();
    // An array holding one struct without members is not the same as the array without elements
    // added at slot 2 below; the two have to stay apart on the wire.
    ipv4List->add_member_and_own(new Rv_prenamed_struct(EMPTY_NAMES));
    stack->add_member_and_own(1, ipv4List);
    stack->add_member_and_own(2, new Rv_array());
    auto* stacks = new Rv_array();
    stacks->add_member_and_own(stack);
    msg.add_member_and_own(1, "ifStackList", stacks);

    // A union, and a prenamed struct with fewer members than names.
    auto* target = new Rv_struct();
    target->add_member("ipv6", "::1");
    msg.add_member_and_own(1, "targetAddress", target);
    auto* partial = new Rv_prenamed_struct(DESCRIPTOR_NAMES);
    partial->add_member(0, "IPv6");
    msg.add_member_and_own(1, "partial", partial);

    // A mixed array, arrays of arrays.
    auto* mixed = new Rv_array();
    mixed->add_member(std::uint16_t{1});
    mixed->add_member("two");
    auto* inner = new Rv_array();
    inner->add_member_and_own(new Rv_array());
    mixed->add_member_and_own(inner);
    msg.add_member_and_own(1, "mixed", mixed);

    // A nested message, an empty group and a negative group number.
    Message nested;
    nested.set_request_name("command_2.OutputNotify");
    nested.add_member(1, "output", "64 bytes from 10.0.0.1");
    msg.add_member_and_own(1, "nested", new Rv_message(nested));
    // This creates group 7 without giving it a member, so a group has to go out even when it is
    // empty. Group numbers are signed, which the -3 on the next line covers.
    msg.get_or_add_group(7);
    msg.add_member(-3, "negative", std::uint32_t{1});
    return msg;
}

// An array nested depth levels deep inside group 1 (the group itself is level 1).
Message Nested(int depth) {
    Message msg;
    Rv_array* innermost = nullptr;
    auto* outer = new Rv_array();
    // The outer array is level 2, so the loop starts at 3 and adds one array per further level.
    // Nested(4) gives the group, outer and two more arrays, the last one empty. Each new array is
    // owned by its parent before it becomes innermost, so nothing is left unowned.
    innermost = outer;
    for (int level = 3; level <= depth; ++level) {
        auto* next = new Rv_array();
        innermost->add_member_and_own(next);
        innermost = next;
    }
    msg.add_member_and_own(1, "deep", outer);
    return msg;
}

}  // namespace

TEST(WireCodecTest, SmallMessageHasTheDocumentedLayout) {
    Message msg;
    msg.set_request_name("m.r");
    msg.add_member(1, "a", std::uint8_t{5});
    msg.add_member(1, "b", std::uint32_t{300});
    msg.add_member(1, "c", std::int16_t{-2});
    // Wider integers take seven bits to a byte, lowest first, with the top bit set while more
    // follow: 300 is 2 * 128 + 44, so 0x2C with the top bit gives 0xAC, then 0x02. Signed ones are
    // first folded so that small negatives stay short: 0, -1, 1, -2 become 0, 1, 2, 3, hence the 3
    // for -2. A uint8 is its plain byte.
    const Bytes expected = Writer()
                               .names({"a", "b", "c"})
                               .tables({})
                               .body()
                               .uv(1)                 // groups
                               .sv(1)                 // group 1
                               .u8(RVV_STRUCT).uv(3)  // its struct, three members
                               .uv(0).u8(RVV_UINT8).u8(5)
                               .uv(1).u8(RVV_UINT32).u8(0xAC).u8(0x02)
                               .uv(2).u8(RVV_INT16).u8(3)
                               .out;
    EXPECT_EQ(Encode(msg), expected);
    // Decoding starts from the handwritten bytes and not from what Encode gave, so a mistake that
    // the two sides share cannot cancel out.
    EXPECT_EQ(Decode(expected), msg);
}

// A body of megabytes, of values small and large, goes out byte for byte as written.
TEST(WireCodecTest, ALargeBodyGoesOutWholeInTheOrderItWasWritten) {
    // The numbers take one byte up to 127, two up to 16383 and three from there on: 128 + 32512 +
    // 850848 = 883488 bytes. Values of changing width therefore fall across whatever boundaries
    // the output is collected in.
    constexpr std::uint32_t NUMBERS = 300000;
    Message msg;
    msg.set_request_name("m.r");
    auto* numbers = new Rv_array();
    for (std::uint32_t i = 0; i < NUMBERS; ++i) numbers->add_member(i);
    msg.add_member_and_own(1, "numbers", numbers);
    // That is 1572864 bytes. Since 7 is odd, i * 7 runs through all 256 byte values before it
    // repeats, so a piece lost or moved by less than 256 bytes changes the contents.
    Bytes blob(3 << 19);
    for (std::size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<std::uint8_t>(i * 7);
    msg.add_member(1, "blob", blob.data(), blob.size());
    msg.add_member(1, "after", "end");

    Writer expected;
    expected.names({"numbers", "blob", "after"}).tables({}).body().uv(1).sv(1).u8(RVV_STRUCT).uv(3);
    // An array of one kind states its count, then the kind once, and its elements follow as bare
    // payloads.
    expected.uv(0).u8(RVV_ARRAY).uv(NUMBERS).u8(RVV_UINT32);
    for (std::uint32_t i = 0; i < NUMBERS; ++i) expected.uv(i);
    expected.uv(1).u8(RVV_BINARY).uv(blob.size());
    expected.out.insert(expected.out.end(), blob.begin(), blob.end());
    // A short member after the blob shows that small writes carry on at the right place once a
    // large one has gone out.
    expected.uv(2).u8(RVV_STRING).str("end");
    const Bytes bytes = Encode(msg);
    EXPECT_EQ(bytes, expected.out);
    EXPECT_EQ(Decode(bytes), msg);
}

TEST(WireCodecTest, PrenamedStructGoesOutAsItsTableIndexThenItsValuesInTableOrder) {
    Message msg;
    msg.set_request_name("m.r");
    auto* d = new Rv_prenamed_struct(DESCRIPTOR_NAMES);
    d->add_member(0, "VLAN");
    d->add_member(1, std::uint32_t{2});
    msg.add_member_and_own(1, "d", d);
    // Names are numbered in the order of first use: "d" is 0, "ifType" 1 and "indexInList" 2, so
    // the table goes out as {1, 2}. Inside the struct the values carry their kinds but no name
    // numbers; position alone ties "VLAN" to "ifType". The count is still written, because a
    // struct may hold fewer values than its table has names.
    const Bytes expected = Writer()
                               .names({"d", "ifType", "indexInList"})
                               .tables({{1, 2}})
                               .body()
                               .uv(1).sv(1).u8(RVV_STRUCT).uv(1)
                               .uv(0).u8(RVV_PRENAMED_STRUCT)
                               .uv(0)  // the table
                               .uv(2).u8(RVV_STRING).str("VLAN").u8(RVV_UINT32).uv(2)
                               .out;
    EXPECT_EQ(Encode(msg), expected);

    const Message back = Decode(expected);
    const Rv_struct* s = back.get_member_struct(1, "d");
    // The static_cast further down is valid only for a prenamed struct, so a wrong kind has to end
    // the test here.
    ASSERT_EQ(s->get_value_type(), RVV_PRENAMED_STRUCT);
    EXPECT_EQ(s->get_member_name(0), "ifType");
    EXPECT_EQ(s->get_member_name(1), "indexInList");
    EXPECT_EQ(s->get_member_string("ifType"), "VLAN");
    EXPECT_EQ(static_cast<const Rv_prenamed_struct*>(s)->get_name_count(), 2);
}

TEST(WireCodecTest, ArrayOfOneKindGoesOutAsItsPayloadsAndAMixedOneAsWholeValues) {
    Message msg;
    msg.set_request_name("m.r");
    auto* bytes = new Rv_array();
    // The type of the loop variable picks the add_member overload, and with it the kind that is
    // stored; plain int literals would make these another kind.
    for (std::uint8_t b : {10, 0, 0, 1}) bytes->add_member(b);
    msg.add_member_and_own(1, "one kind", bytes);
    auto* mixed = new Rv_array();
    mixed->add_member(std::uint16_t{1});
    mixed->add_member("x");
    msg.add_member_and_own(1, "mixed", mixed);
    msg.add_member_and_own(1, "empty", new Rv_array());
    // After the count comes the shared kind, or WIRE_MIXED_ARRAY, in which case each element
    // brings its own kind. An empty array has nothing to describe and stops after its count of 0.
    const Bytes expected = Writer()
                               .names({"one kind", "mixed", "empty"})
                               .tables({})
                               .body()
                               .uv(1).sv(1).u8(RVV_STRUCT).uv(3)
                               .uv(0).u8(RVV_ARRAY).uv(4).u8(RVV_UINT8).u8(10).u8(0).u8(0).u8(1)
                               .uv(1).u8(RVV_ARRAY).uv(2).u8(WIRE_MIXED_ARRAY)
                               .u8(RVV_UINT16).uv(1).u8(RVV_STRING).str("x")
                               .uv(2).u8(RVV_ARRAY).uv(0)
                               .out;
    EXPECT_EQ(Encode(msg), expected);
    EXPECT_EQ(Decode(expected), msg);
}

TEST(WireCodecTest, EachNameAndTableGoesOutOnceAndDecodedStructsShareTheirTable) {
    // Pairs of a struct of one table and a plain struct repeating one of its names; a group repeating another.
    const auto pairs = [](std::uint32_t count) {
        Message msg;
        msg.set_request_name("m.r");
        auto* list = new Rv_array();
        for (std::uint32_t i = 0; i < count; ++i) {
            auto* d = new Rv_prenamed_struct(DESCRIPTOR_NAMES);
            d->add_member(0, "IPv4");
            d->add_member(1, i);
            list->add_member_and_own(d);
            auto* u = new Rv_struct();
            // The plain struct uses "indexInList" as a member name, the same text that the table
            // holds, so member names and table names have to come from one list of names.
            u->add_member("indexInList", i);
            list->add_member_and_own(u);
        }
        msg.add_member_and_own(1, "ifDescriptors", list);
        msg.add_member(2, "ifDescriptors", std::uint8_t{1});
        return msg;
    };
    const Bytes bytes = Encode(pairs(50));
    const std::string text(bytes.begin(), bytes.end());
    for (const char* name : {"ifDescriptors", "ifType", "indexInList"}) {
        SCOPED_TRACE(name);
        // The first and the last place where a name is found are the same when the bytes contain
        // it once.
        EXPECT_EQ(text.find(name), text.rfind(name));
    }
    // Prenamed: kind, table, count, "IPv4" (kind, length, 4), a small u32 (kind, 1); plain: kind, count,
    // name, a small u32.
    EXPECT_EQ(Encode(pairs(51)).size(), bytes.size() + 11 + 5);

    const Message back = Decode(bytes);
    EXPECT_EQ(back, pairs(50));
    const Rv_array* decoded = back.get_member_array(1, "ifDescriptors");
    // Prenamed structs sit at the even positions and plain ones at the odd, so 0 and 98 are the
    // first and last of the 50 descriptors, and the casts are valid for them.
    const auto& first = static_cast<const Rv_prenamed_struct&>(*decoded->get_member_struct(0));
    const auto& last = static_cast<const Rv_prenamed_struct&>(*decoded->get_member_struct(98));
    // This compares the pointers and not the names: the decoded structs have to refer to one
    // table, not to equal copies of it.
    EXPECT_EQ(first.get_name_table(), last.get_name_table());
    EXPECT_STREQ(last.get_name(1), "indexInList");
}

// From one name to past the first slots of the writer's index of names, and with a table's names at
// other addresses: each name and each table goes out once, in the order of first use; names in another
// order are another table.
TEST(WireCodecTest, ManyNamesAndTablesOfTheSameNamesGoOutOnceInTheOrderOfFirstUse) {
    const std::string type = "ifType";
    const std::string index = "indexInList";
    // These pointers lead into the two strings above, so the texts equal those of DESCRIPTOR_NAMES
    // while the addresses differ. A writer that compared only addresses would send this table a
    // second time.
    const char* const sameNames[] = {type.c_str(), index.c_str(), nullptr};
    const char* const otherOrder[] = {"indexInList", "ifType", nullptr};
    for (const std::uint32_t NAMES : {1u, 4u, 5u, 6u, 12u, 40u, 200u}) {
        Message msg;
        msg.set_request_name("m.r");
        // The second struct repeats the names of the first, so apart from "again" it must add
        // nothing to the name list and refer back by number.
        for (const char* member : {"names", "again"}) {
            auto* names = new Rv_struct();
            for (std::uint32_t i = 0; i < NAMES; ++i) names->add_member("name" + std::to_string(i), std::uint8_t{1});
            msg.add_member_and_own(1, member, names);
        }
        auto* tables = new Rv_array();
        for (const char* const* table : {DESCRIPTOR_NAMES, sameNames, otherOrder, DESCRIPTOR_NAMES}) {
            auto* s = new Rv_prenamed_struct(table);
            s->add_member(0, std::uint8_t{2});
            s->add_member(1, std::uint8_t{3});
            tables->add_member_and_own(s);
        }
        msg.add_member_and_own(1, "tables", tables);

        Writer expected;
        // The five extra names are "names", "again", "tables", "ifType" and "indexInList". "names"
        // is number 0, name i is 1 + i, "again" is NAMES + 1 and "tables" NAMES + 2, so "ifType"
        // is NAMES + 3. With NAMES = 4 that makes nine names, and the tables are {7, 8} and {8,
        // 7}.
        expected.magic().uv(NAMES + 5).str("names");
        for (std::uint32_t i = 0; i < NAMES; ++i) expected.str("name" + std::to_string(i));
        expected.str("again").str("tables").str("ifType").str("indexInList");
        const std::uint32_t typeName = NAMES + 3;
        expected.tables({{typeName, typeName + 1}, {typeName + 1, typeName}}).body();
        expected.uv(1).sv(1).u8(RVV_STRUCT).uv(3);
        for (const std::uint32_t member : {0u, NAMES + 1}) {
            expected.uv(member).u8(RVV_STRUCT).uv(NAMES);
            for (std::uint32_t i = 0; i < NAMES; ++i) expected.uv(1 + i).u8(RVV_UINT8).u8(1);
        }
        expected.uv(NAMES + 2).u8(RVV_ARRAY).uv(4).u8(RVV_PRENAMED_STRUCT);
        // One entry per struct in the order they were added: DESCRIPTOR_NAMES and sameNames share
        // table 0, otherOrder is table 1, and the last struct returns to table 0.
        for (const std::uint32_t table : {0u, 0u, 1u, 0u})
            expected.uv(table).uv(2).u8(RVV_UINT8).u8(2).u8(RVV_UINT8).u8(3);
        EXPECT_EQ(Encode(msg), expected.out) << NAMES << " names";
        EXPECT_EQ(Decode(expected.out), msg) << NAMES << " names";
    }
}

// Messages of one request name written in turn, each with names of its own or the ones before: each goes
// out with its own names and tables in the order of first use, whatever the messages before it used. A
// message may end in a prenamed struct whose table names "ifHandle" from another address than a member's.
TEST(WireCodecTest, MessagesOfOneKindInTurnGoOutWithTheirOwnNames) {
    static const char* const AGAIN_NAMES[] = {"ifHandle", nullptr};
    struct Case {
        const char* what;
        std::int32_t type;
        std::vector<std::string> names;
        bool again;
    };
    // The order of the cases matters, since each is also a test of what the ones before it left
    // behind: a message equal to the last, one that stops earlier, one that goes on longer, and
    // one where "ifLisu" differs from "ifList" in just the last letter. Moving or dropping a case
    // changes what its neighbours check.
    const Case cases[] = {
        {"first", MSG_TYPE_REQUEST, {"ifHandle", "ifList"}, true},
        {"the same", MSG_TYPE_REQUEST, {"ifHandle", "ifList"}, true},
        {"the same as a reply", MSG_TYPE_RESPONSE, {"ifHandle"}, true},
        {"the same again", MSG_TYPE_REQUEST, {"ifHandle", "ifList"}, true},
        {"the first of them", MSG_TYPE_REQUEST, {"ifHandle", "ifList"}, false},
        {"the first of those", MSG_TYPE_REQUEST, {"ifHandle"}, false},
        {"fewer", MSG_TYPE_REQUEST, {"ifHandle"}, true},
        {"more", MSG_TYPE_REQUEST, {"ifHandle", "ifList", "extra"}, true},
        {"in another order", MSG_TYPE_REQUEST, {"ifList", "ifHandle"}, true},
        {"another of the same length", MSG_TYPE_REQUEST, {"ifHandle", "ifLisu"}, true},
        {"the table's name only", MSG_TYPE_REQUEST, {}, true},
        {"none", MSG_TYPE_REQUEST, {}, false},
        {"the first ones again", MSG_TYPE_REQUEST, {"ifHandle", "ifList"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Message msg;
        // The request name is the same throughout, so it cannot be used to tell that the names of
        // an earlier message no longer apply.
        msg.set_request_name("k.same");
        msg.set_msg_type(c.type);
        std::vector<std::string_view> names(c.names.begin(), c.names.end());
        for (std::size_t i = 0; i < c.names.size(); ++i) msg.add_member(1, c.names[i], static_cast<std::uint8_t>(i));
        std::vector<std::vector<std::uint32_t>> tables;
        if (c.again) {
            auto* again = new Rv_prenamed_struct(AGAIN_NAMES);
            again->add_member(0, std::uint8_t{9});
            msg.add_member_and_own(1, "again", again);
            names.push_back("again");
            const auto handle = std::find(names.begin(), names.end(), "ifHandle");
            // The number is taken before the name is appended, because push_back may invalidate
            // the iterator. With members "ifHandle" and "ifList" the table names number 0. With no
            // members, names holds just "again", the search ends at 1, and "ifHandle" is then
            // added as number 1.
            tables.push_back({static_cast<std::uint32_t>(handle - names.begin())});
            if (handle == names.end()) names.push_back("ifHandle");
        }

        Writer expected;
        // The fields ahead of the groups are spelled out instead of using body(), which takes no
        // arguments, while the type and the request name here are the test's own.
        expected.names(names).tables(tables).u32(0).u8(0).sv(c.type).str("k.same").sv(0).str("");
        // A message to which nothing was added has no group 1 either, so the case "none" ends with
        // a group count of 0.
        if (msg.group_count() > 0) expected.uv(1).sv(1).u8(RVV_STRUCT).uv(c.names.size() + (c.again ? 1 : 0));
        else expected.uv(0);
        for (std::size_t i = 0; i < c.names.size(); ++i) expected.uv(i).u8(RVV_UINT8).u8(static_cast<std::uint8_t>(i));
        if (c.again) expected.uv(c.names.size()).u8(RVV_PRENAMED_STRUCT).uv(0).uv(1).u8(RVV_UINT8).u8(9);
        const Bytes bytes = Encode(msg);
        EXPECT_EQ(bytes, expected.out);
        EXPECT_EQ(Decode(bytes), msg);
    }
}

// Tables at up to the writer's first few addresses and past them, more than it keeps as recent, each
// address used twice, in two orders of the same names: two tables go out, each prenamed struct naming
// the one of its order.
TEST(WireCodecTest, TablesAtManyAddressesGoOutOncePerOrderOfTheirNames) {
    for (const std::size_t addresses : {2u, 3u, 4u, 5u, 6u, 50u}) {
        using Table = std::array<const char*, 3>;
        // The vector gets its full size at once and lives as long as the message: the structs are
        // given pointers into its elements, which must not move.
        std::vector<Table> tables(addresses);
        // Even positions hold the order a, b and odd ones b, a. With three addresses the structs
        // of one round therefore name the tables 0, 1, 0, which is the i % 2 expected below.
        for (std::size_t i = 0; i < addresses; ++i) tables[i] = i % 2 == 0 ? Table{"a", "b", nullptr} : Table{"b", "a", nullptr};
        Message msg;
        msg.set_request_name("m.r");
        auto* array = new Rv_array();
        for (int round = 0; round < 2; ++round) {
            for (const auto& table : tables) {
                auto* s = new Rv_prenamed_struct(table.data());
                // Just the first of the two names gets a value, so each struct goes out with a
                // count of 1 while its table still lists both names.
                s->add_member(0, std::uint8_t{7});
                array->add_member_and_own(s);
            }
        }
        msg.add_member_and_own(1, "t", array);

        Writer expected;
        expected.names({"t", "a", "b"}).tables({{1, 2}, {2, 1}}).body();
        expected.uv(1).sv(1).u8(RVV_STRUCT).uv(1).uv(0).u8(RVV_ARRAY).uv(2 * addresses).u8(RVV_PRENAMED_STRUCT);
        for (int round = 0; round < 2; ++round) {
            for (std::size_t i = 0; i < addresses; ++i) expected.uv(i % 2).uv(1).u8(RVV_UINT8).u8(7);
        }
        EXPECT_EQ(Encode(msg), expected.out) << addresses << " addresses";
        EXPECT_EQ(Decode(expected.out), msg) << addresses << " addresses";
    }
}

// The names and tables go before a body already written: however many there are beside however large a
// body, the message decodes to itself and encodes back to its bytes.
TEST(WireCodecTest, NamesOfAnyTotalSizeBesideABodyOfAnySizeRoundTrip) {
    // The sizes put the larger part on either side: the 400 member names alone come to 5890
    // characters beside an empty blob, while a single name stands beside 70000 bytes.
    for (const std::uint32_t names : {1u, 40u, 90u, 400u}) {
        for (const std::size_t blobSize : {std::size_t{0}, std::size_t{700}, std::size_t{3000}, std::size_t{70000}}) {
            Message msg;
            msg.set_request_name("m.r");
            auto* members = new Rv_struct();
            for (std::uint32_t i = 0; i < names; ++i) members->add_member("member name " + std::to_string(i), i);
            msg.add_member_and_own(1, "members", members);
            const Bytes blob(blobSize, 0xA5);
            msg.add_member(2, "blob", blob.data(), blob.size());

            const Bytes bytes = Encode(msg);
            const Message back = Decode(bytes);
            EXPECT_EQ(back, msg) << names << " names, " << blobSize << " bytes";
            EXPECT_EQ(Encode(back), bytes) << names << " names, " << blobSize << " bytes";
        }
    }
}

// Decoded names are copied out of the bytes together: each must keep its own length and bytes.
TEST(WireCodecTest, NamesOfAnyLengthAndBytesRoundTripBesideTableNames) {
    Message msg;
    msg.set_request_name("m.r");
    auto* names = new Rv_struct();
    // The length has to be given for "a\0b", because a string_view made from the bare literal
    // stops at the zero and would hold just "a".
    for (std::string_view name : {std::string_view(""), std::string_view("a\0b", 3), std::string_view("x"),
                                  std::string_view("a name longer than any short string is kept in")}) {
        names->add_member(name, static_cast<std::uint32_t>(name.size()));
    }
    auto* descriptor = new Rv_prenamed_struct(DESCRIPTOR_NAMES);
    descriptor->add_member(0, "IPv4");
    // "ifType" is a member name here as well as a name in the struct's table, so the decoded text
    // serves in both roles.
    names->add_member_and_own("ifType", descriptor);
    msg.add_member_and_own(1, "names", names);

    const Message back = Decode(Encode(msg));
    EXPECT_EQ(back, msg);
    const Rv_struct& decoded = *back.get_group(1).get_member_struct("names");
    EXPECT_EQ(decoded.get_member_name(1), std::string_view("a\0b", 3));
    EXPECT_EQ(decoded.get_member_name(3), "a name longer than any short string is kept in");
    const auto& table = static_cast<const Rv_prenamed_struct&>(*decoded.get_member_struct("ifType"));
    // Reading the name as a C string works only if decoding puts a zero after it. Names are next
    // to each other in the bytes, so without one the text would run on into whatever follows.
    EXPECT_STREQ(table.get_name(0), "ifType");
    EXPECT_STREQ(table.get_name(1), "indexInList");
    EXPECT_EQ(table.get_name_count(), 2);
}

TEST(WireCodecTest, RichMessageRoundTrips) {
    const Message msg = RichMessage();
    const Bytes bytes = Encode(msg);
    const Message back = Decode(bytes);
    EXPECT_TRUE(back.equals(msg));
    // Comparing bytes is stricter than comparing messages: it also catches a difference in order
    // or layout that equals() does not see.
    EXPECT_EQ(Encode(back), bytes);  // canonical

    EXPECT_EQ(back.get_header().get_seq_no(), 0xDEADBEEFu);
    EXPECT_TRUE(back.get_header().get_discard_eligible());
    EXPECT_EQ(back.get_msg_type(), MSG_TYPE_RESPONSE);
    EXPECT_EQ(back.get_member_int64(1, "i64"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(back.get_member_double(1, "double"), -1.25e-300);
    EXPECT_EQ(back.get_member_string(1, "text"), "gr\xC3\xBC\xC3\x9F" "e\n\t\"");
    EXPECT_EQ(back.get_member_file(1, "file")->get_name(), "ping.log");
    EXPECT_EQ(back.get_member_struct(1, "targetAddress")->get_member_index("ipv6"), 0);
    const Rv_struct* stack = back.get_member_array(1, "ifStackList")->get_member_struct(0);
    EXPECT_EQ(stack->get_member_array("ifDescriptors")->get_member_struct(1)->get_member_string("ifType"), "ETHII");
    EXPECT_EQ(stack->get_member_array("EthIIInterfaceList")->get_member_count(), 0);
    EXPECT_EQ(back.get_member_message(1, "nested")->get_message().get_member_string(1, "output"),
              "64 bytes from 10.0.0.1");
    // The groups were added as 1, 7, -3 and are listed by number, with the negative one first.
    EXPECT_EQ(back.get_groups(), (std::vector<std::int32_t>{-3, 1, 7}));
}

TEST(WireCodecTest, FaultRoundTrips) {
    Message fault;
    fault.set_request_name("command_2.Quit");
    // No message type is set here, so the check for MSG_TYPE_FAULT below relies on set_fault()
    // setting it.
    fault.set_fault(42, "no such process");
    const Message back = Decode(Encode(fault));
    EXPECT_EQ(back.get_msg_type(), MSG_TYPE_FAULT);
    EXPECT_EQ(back.get_fault_code(), 42);
    EXPECT_EQ(back.get_fault_string(), "no such process");

    Message odd;  // a fault code kept on a message of another type
    odd.set_fault(1, "x");
    // This must come after set_fault(), which sets the type itself. The fault code and text stay
    // on the message, so they have to go out whatever the type is.
    odd.set_msg_type(5);
    EXPECT_EQ(Decode(Encode(odd)), odd);
}

// An array of one kind of number decodes each element as that kind, at both ends of its range.
TEST(WireCodecTest, ArraysOfEachNumberKindRoundTripAtTheirLimits) {
    struct Case {
        const char* name;
        RVV kind;
        std::function<void(Rv_array&)> fill;
    };
    // The argument serves only to name the type T; its value is not used. The result is a function
    // that fills an array, so one table can hold the ten kinds.
    const auto limits = [](auto type) {
        using T = decltype(type);
        return [](Rv_array& a) {
            // For double, min() is the smallest positive normal number and not the most negative
            // one. For bool the three values are false, false and true.
            for (T v : {std::numeric_limits<T>::min(), T{0}, std::numeric_limits<T>::max()}) a.add_member(v);
        };
    };
    const Case cases[] = {
        {"int8", RVV_INT8, limits(std::int8_t{})},
        {"uint8", RVV_UINT8, limits(std::uint8_t{})},
        {"int16", RVV_INT16, limits(std::int16_t{})},
        {"uint16", RVV_UINT16, limits(std::uint16_t{})},
        {"int32", RVV_INT32, limits(std::int32_t{})},
        {"uint32", RVV_UINT32, limits(std::uint32_t{})},
        {"int64", RVV_INT64, limits(std::int64_t{})},
        {"uint64", RVV_UINT64, limits(std::uint64_t{})},
        {"double", RVV_DOUBLE, limits(double{})},
        {"bool", RVV_BOOL, limits(bool{})},
    };
    for (const Case& c : cases) {
        Rv_array list;
        c.fill(list);
        Message message;
        // The list is a local object, so it goes in through add_member, which leaves ownership
        // here; add_member_and_own would later delete something that was never allocated with new.
        message.add_member(1, "list", &list);
        const Message decoded = Decode(Encode(message));
        const Rv_array& back = *decoded.get_member_array(1, "list");
        EXPECT_TRUE(back.equals(list)) << c.name;
        for (int i = 0; i < back.get_member_count(); ++i) EXPECT_EQ(back.get_member_value_type(i), c.kind) << c.name;
    }
}

TEST(WireCodecTest, SubclassArrayGoesOutAsAPlainArray) {
    // Declared before the message because the backed array keeps a pointer to this vector, and
    // locals are destroyed in reverse order.
    const std::vector<std::uint32_t> handles{4, 5, 6};
    Message backed;
    backed.add_member_and_own(1, "ifHandleList", new wynrpc_test::U32BackedArray(handles));
    Message plain;
    auto* array = new Rv_array();
    for (std::uint32_t h : handles) array->add_member(h);
    plain.add_member_and_own(1, "ifHandleList", array);

    const Bytes bytes = Encode(backed);
    EXPECT_EQ(bytes, Encode(plain));
    const Message back = Decode(bytes);
    // The comparison is with the plain message because U32BackedArray::equals() returns false
    // whatever it is given.
    EXPECT_EQ(back, plain);
    EXPECT_EQ(back.get_member_array(1, "ifHandleList")->get_member_uint32(2), 6u);
}

// Claims one element kind for all its elements, and hands over another.
class MisclaimingArray final : public Rv_array {
public:
    MisclaimingArray() : Rv_array(no_container_t{}) {}
    std::unique_ptr<Rv_value> clone() const override { return std::make_unique<MisclaimingArray>(); }
    bool equals(const Rv_value&) const override { return false; }
    bool accept(Rv_visitor& visitor) const override {
        // The walk itself is well formed, with one element announced and one given, so the kind is
        // the one thing the encoder can object to. The kind is written once ahead of the payloads,
        // and a uint32 sent under uint16 would be read back as something it is not.
        return visitor.begin_array(*this, 1) && visitor.visit_uint32(7) && visitor.end_array(*this);
    }
    int get_member_count() const override { return 1; }
    std::optional<RVV> get_shared_member_value_type() const override { return RVV_UINT16; }
};

TEST(WireCodecTest, AnElementOfAnotherKindThanTheArrayClaimsIsRefused) {
    Message message;
    message.add_member_and_own(1, "list", new MisclaimingArray());
    try {
        Encode(message);
        FAIL() << "no exception";
    } catch (const Rv_exception& e) {
        EXPECT_STREQ(e.what(), "array walk gave a uint32 among its uint16 elements");
    }
}

// Writes itself to the encoder's wire writer, and is walked as nothing else.
class SelfWritingArray final : public Rv_array {
public:
    explicit SelfWritingArray(std::function<void(Rv_wire_writer&)> write)
        : Rv_array(no_container_t{}), m_write(std::move(write)) {}
    // The clone shares no state with the original but runs a copy of the same function, so it
    // writes the same bytes. Since equals() is always false, tests using this class compare
    // encodings and not messages.
    std::unique_ptr<Rv_value> clone() const override { return std::make_unique<SelfWritingArray>(m_write); }
    bool equals(const Rv_value&) const override { return false; }
    bool accept(Rv_visitor& visitor) const override {
        // A visitor without a wire writer is refused, since there are no elements to walk. The
        // function must write exactly one whole value and close whatever it opens, because the
        // encoder continues with the next member right after it.
        Rv_wire_writer* wire = visitor.wire_writer();
        if (wire == nullptr) return false;
        m_write(*wire);
        return true;
    }
    // The count that reaches the wire is the one the function passes to begin_array(), not this 0.
    int get_member_count() const override { return 0; }

private:
    std::function<void(Rv_wire_writer&)> m_write;
};

const char* const ADDRESS_NAMES[] = {"address", nullptr};

// Descriptors, a struct with names of its own and address runs, as a tree; the same names and tables
// are used again after it.
Rv_array* DescriptorTree() {
    // WriteDescriptors() below has to match this step by step: the same order, kinds, counts and
    // names, down to the widths of the loop variables. A change to one needs the same change to
    // the other. The caller receives ownership of the list.
    auto* list = new Rv_array();
    auto* descriptor = new Rv_prenamed_struct(DESCRIPTOR_NAMES);
    descriptor->add_member(0, "IPv4");
    descriptor->add_member(1, std::int32_t{-300});
    list->add_member_and_own(descriptor);
    auto* target = new Rv_struct();
    auto* address = new Rv_prenamed_struct(ADDRESS_NAMES);
    auto* bytes = new Rv_array();
    for (std::uint8_t b : {10, 0, 0, 255}) bytes->add_member(b);
    address->add_member_and_own(0, bytes);
    target->add_member_and_own("ipv4", address);
    auto* ids = new Rv_array();
    for (std::uint16_t id : {1, 300, 65535}) ids->add_member(id);
    target->add_member_and_own("ids", ids);
    auto* handles = new Rv_array();
    for (std::uint32_t h : {0u, 128u, 0xFFFFFFFFu}) handles->add_member(h);
    target->add_member_and_own("handles", handles);
    target->add_member_and_own("none", new Rv_array());
    target->add_member(std::string_view("flag"), true);
    list->add_member_and_own(target);
    return list;
}

void WriteDescriptors(Rv_wire_writer& wire) {
    // With -1 the array claims no common kind, which is needed here because a prenamed struct and
    // a plain one follow each other. The counts are stated before the contents, so they must be
    // right from the start.
    wire.begin_array(2, -1);
    wire.begin_prenamed_struct(DESCRIPTOR_NAMES, 2);
    wire.write_string("IPv4");
    wire.write_int32(-300);
    wire.end_struct();
    wire.begin_struct(5);
    // In a plain struct each value is preceded by its name. The values of a prenamed struct go
    // without, as their place in the table names them.
    wire.write_member_name("ipv4");
    wire.begin_prenamed_struct(ADDRESS_NAMES, 1);
    const std::uint8_t bytes[] = {10, 0, 0, 255};
    // The span overload writes the complete array, with its count and kind, so no begin_array() or
    // end_array() goes around it.
    wire.write_array(std::span<const std::uint8_t>(bytes));
    wire.end_struct();
    wire.write_member_name("ids");
    const std::uint16_t ids[] = {1, 300, 65535};
    wire.write_array(std::span<const std::uint16_t>(ids));
    wire.write_member_name("handles");
    const std::uint32_t handles[] = {0, 128, 0xFFFFFFFF};
    wire.write_array(std::span<const std::uint32_t>(handles));
    wire.write_member_name("none");
    // An empty run has to come out like the empty Rv_array in the tree, as a count of 0 with no
    // kind after it.
    wire.write_array(std::span<const std::uint32_t>());
    wire.write_member_name("flag");
    wire.write_bool(true);
    wire.end_struct();
    wire.end_array();
}

Message AroundDescriptors(Rv_value* descriptors) {
    Message message;
    // "ids" is already numbered when the descriptors use it, and the struct after them uses
    // DESCRIPTOR_NAMES again. An array that writes itself must therefore draw on the same name and
    // table numbers as the members around it.
    message.add_member(1, "ids", std::uint16_t{7});
    message.add_member_and_own(1, "list", descriptors);
    auto* again = new Rv_prenamed_struct(DESCRIPTOR_NAMES);
    again->add_member(0, "handles");
    message.add_member_and_own(1, "again", again);
    return message;
}

TEST(WireCodecTest, AnArrayWritingItselfGoesOutAsTheTreeItStandsFor) {
    const Bytes tree = Encode(AroundDescriptors(DescriptorTree()));
    EXPECT_EQ(Encode(AroundDescriptors(new SelfWritingArray(WriteDescriptors))), tree);
    EXPECT_EQ(Encode(Decode(tree)), tree);
}

TEST(WireCodecTest, AStructWrittenWithAnotherCountThanItsMembersIsRefused) {
    Message message;
    message.add_member_and_own(1, "list", new SelfWritingArray([](Rv_wire_writer& wire) {
                                   wire.begin_array(1, RVV_PRENAMED_STRUCT);
                                   wire.begin_prenamed_struct(DESCRIPTOR_NAMES, 2);
                                   // One value for a struct that announced two. The count has
                                   // already been written by then, so end_struct() cannot correct
                                   // it and the whole encoding has to fail.
                                   wire.write_string("IPv4");
                                   wire.end_struct();
                                   wire.end_array();
                               }));
    try {
        Encode(message);
        FAIL() << "no exception";
    } catch (const Rv_exception& e) {
        EXPECT_STREQ(e.what(), "struct walk gave 1 of its 2 elements");
    }
}

TEST(WireCodecTest, EveryPrefixOfAValidEncodingIsRefused) {
    const Bytes bytes = Encode(RichMessage());
    // The loop starts with no bytes at all and stops one short of the full length, which is the
    // one size that has to decode.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        SCOPED_TRACE(size);
        EXPECT_THROW(Decode(std::span(bytes.data(), size)), Rv_wire_error);
    }
}

// Each decode starts afresh, whatever the one before it left when it was refused part-way: the names
// and marks of its members, its tables and the room of its arena.
TEST(WireCodecTest, ADecodeRefusedPartWayLeavesTheNextOneWhole) {
    const Message rich = RichMessage();
    const Bytes bytes = Encode(rich);
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        SCOPED_TRACE(size);
        EXPECT_THROW(Decode(std::span(bytes.data(), size)), Rv_wire_error);
        // A full decode directly after each refusal shows whether anything was left over from the
        // point where the previous one stopped, since each length stops it at a different place.
        EXPECT_EQ(Decode(bytes), rich);
    }
    for (const wynrpc_test::MalformedCase& c : wynrpc_test::MalformedCases()) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(Decode(c.bytes), Rv_wire_error);
        EXPECT_EQ(Decode(bytes), rich);
    }
}

TEST(WireCodecTest, MessagesDecodedOnSeveralThreadsAtOnceComeOutWhole) {
    const Message rich = RichMessage();
    const Bytes bytes = Encode(rich);
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    // The vector has its final size before the threads start, and each thread gets a reference to
    // its own element. Capturing the loop variable by reference is sound here because it is itself
    // a reference, so the lambda holds on to the element and not to the variable.
    for (int& count : wrong) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                // Mismatches are counted here and checked after the threads have joined, so each
                // counter has one writer and is read once that thread is done.
                if (!(Decode(bytes) == rich)) ++count;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST(WireCodecTest, MalformedBuffersAreRefusedWithTheReason) {
    for (const wynrpc_test::MalformedCase& c : wynrpc_test::MalformedCases()) {
        SCOPED_TRACE(c.what);
        wynrpc_test::ExpectRefused([](const Bytes& bytes) { Decode(bytes); }, c);
    }
}

TEST(WireCodecTest, NestingDepthIsBoundedBothWays) {
    // The deepest that goes through, and one level more.
    const Message deepest = Nested(WIRE_MAX_DEPTH);
    EXPECT_EQ(Decode(Encode(deepest)), deepest);
    EXPECT_THROW(Encode(Nested(WIRE_MAX_DEPTH + 1)), Rv_wire_error);

    // Hand-made bytes nesting arrays far deeper than the limit are refused without recursing through them.
    Writer w;
    w.member("a").u8(RVV_ARRAY);
    // Each step says "one element, an array", and that array's own count comes next, so the bytes
    // follow the encoder's layout and the closing 0 ends the innermost one. Depth is what sets
    // them apart from a valid message.
    for (int i = 0; i < 10000; ++i) w.uv(1).u8(RVV_ARRAY);
    w.uv(0);
    EXPECT_THROW(Decode(w.out), Rv_wire_error);
}

// Nested(depth) written by an array itself, its innermost array an empty number run.
Message SelfWrittenNested(int depth) {
    Message msg;
    msg.add_member_and_own(1, "deep", new SelfWritingArray([depth](Rv_wire_writer& wire) {
                               // The opened arrays take levels 2 to depth - 1 and the number run
                               // is level depth itself. For a depth of 4 that is two opened arrays
                               // and the run, the same three arrays that Nested(4) builds.
                               for (int level = 2; level < depth; ++level) wire.begin_array(1, RVV_ARRAY);
                               wire.write_array(std::span<const std::uint32_t>());
                               for (int level = 2; level < depth; ++level) wire.end_array();
                           }));
    return msg;
}

TEST(WireCodecTest, ANumberRunIsBoundedInDepthAsAWalkedArrayIs) {
    // Comparing with Nested() makes sure that both reach the same level; otherwise a limit off by
    // one in write_array() could hide behind a miscounted test.
    EXPECT_EQ(Encode(SelfWrittenNested(WIRE_MAX_DEPTH)), Encode(Nested(WIRE_MAX_DEPTH)));
    EXPECT_THROW(Encode(SelfWrittenNested(WIRE_MAX_DEPTH + 1)), Rv_wire_error);
}

// An address run and its structs written one by one, depth levels deep in group 1, of count addresses
// of WIDTH bytes.
template <std::size_t WIDTH>
Message AddressesWritten(bool asRun, int depth, std::size_t count) {
    std::vector<std::array<std::uint8_t, WIDTH>> addresses(count);
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t b = 0; b < WIDTH; ++b) addresses[i][b] = static_cast<std::uint8_t>(i * 31 + b);
    Message msg;
    msg.add_member(1, "before", std::uint8_t{1});
    // The captures are by value because the function runs during Encode(), when this call has
    // returned and its locals are gone.
    msg.add_member_and_own(1, "deep", new SelfWritingArray([=](Rv_wire_writer& wire) {
                               for (int level = 2; level < depth; ++level) wire.begin_array(1, RVV_ARRAY);
                               if (asRun) {
                                   wire.write_address_array(ADDRESS_NAMES, std::span(addresses));
                               } else {
                                   // An empty array has no element to take a kind from, so -1 goes
                                   // with a count of 0, as it does for a mixed one.
                                   wire.begin_array(static_cast<int>(count), count > 0 ? RVV_PRENAMED_STRUCT : -1);
                                   for (const auto& address : addresses) {
                                       wire.begin_prenamed_struct(ADDRESS_NAMES, 1);
                                       wire.write_array(std::span<const std::uint8_t>(address));
                                       wire.end_struct();
                                   }
                                   wire.end_array();
                               }
                               for (int level = 2; level < depth; ++level) wire.end_array();
                           }));
    // The address table used again after the run.
    auto* again = new Rv_prenamed_struct(ADDRESS_NAMES);
    again->add_member(0, "x");
    msg.add_member_and_own(1, "again", again);
    return msg;
}

TEST(WireCodecTest, AnAddressRunGoesOutAsItsStructsWrittenOneByOne) {
    struct Case {
        const char* what;
        std::function<Message(bool)> written;
    };
    const Case cases[] = {
        {"MACs", [](bool run) { return AddressesWritten<6>(run, 2, 3); }},
        {"no IPv4 address", [](bool run) { return AddressesWritten<4>(run, 2, 0); }},
        {"IPv6 addresses at the deepest", [](bool run) { return AddressesWritten<16>(run, WIRE_MAX_DEPTH - 2, 2); }},
        {"an empty run deeper", [](bool run) { return AddressesWritten<6>(run, WIRE_MAX_DEPTH, 0); }},
        {"many MACs", [](bool run) { return AddressesWritten<6>(run, 2, 5000); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes oneByOne = Encode(c.written(false));
        EXPECT_EQ(Encode(c.written(true)), oneByOne);
        EXPECT_EQ(Encode(Decode(oneByOne)), oneByOne);
    }
    // With one address these depths are too deep: from WIRE_MAX_DEPTH - 1 the byte array is one
    // level over, and from WIRE_MAX_DEPTH the struct already is. A run has to count these inner
    // levels although its caller never opens them.
    for (int depth : {WIRE_MAX_DEPTH - 1, WIRE_MAX_DEPTH}) {
        SCOPED_TRACE(depth);
        EXPECT_THROW(Encode(AddressesWritten<6>(false, depth, 1)), Rv_wire_error);
        EXPECT_THROW(Encode(AddressesWritten<6>(true, depth, 1)), Rv_wire_error);
    }
}

// The lists a state notification is made of: handles, state texts in runs, and addresses of two widths.
Message NotificationLists() {
    // Static because the message is returned while its structs still refer to the table.
    static const char* const ADDRESS[] = {"address", nullptr};
    Message msg;
    Rv_array handles, states, macs, ipv4s;
    for (std::uint32_t i = 0; i < 6; ++i) {
        // The handles 0 to 20000 cover three widths: 0 takes one byte, 4000 to 16000 take two, and
        // 20000, being over 16383, takes three.
        handles.add_member(i * 4000);
        states.add_member(i < 3 ? "SUCCESSFUL" : "FAILURE");
        for (auto [list, width] : {std::pair{&macs, 6}, std::pair{&ipv4s, 4}}) {
            Rv_prenamed_struct address(ADDRESS);
            auto* bytes = new Rv_array();
            for (int b = 0; b < width; ++b) bytes->add_member(static_cast<std::uint8_t>(i + b));
            address.add_member_and_own(0, bytes);
            // The struct lives on the stack and stays owned here, while its byte array was handed
            // over to it and goes with it.
            list->add_member(&address);
        }
    }
    msg.add_member(1, "ifHandleList", &handles);
    msg.add_member(1, "ifLearningStateList", &states);
    msg.add_member(1, "ifLearnedMacList", &macs);
    msg.add_member(1, "ipv4List", &ipv4s);
    return msg;
}

TEST(WireCodecTest, RandomDamageIsRefusedOrDecodesCanonically) {
    for (const Message& message : {RichMessage(), NotificationLists()}) {
        const Bytes valid = Encode(message);
        // The seed is fixed and the standard defines the generator's output, so a failing case
        // number comes up again on the next run. Each message starts from the same seed.
        std::mt19937 random(1);
        int refused = 0;
        for (int n = 0; n < 3000; ++n) {
            Bytes bytes = valid;
            const int flips = 1 + static_cast<int>(random() % 4);
            for (int f = 0; f < flips; ++f) {
                // A byte may be replaced by its old value, and two changes may hit the same place,
                // so some cases are less damaged than others or not at all. This is why a
                // successful decode is accepted.
                bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
            }
            try {
                const Message msg = Decode(bytes);
                // What decodes encodes back to the same bytes.
                ASSERT_EQ(Encode(msg), bytes) << message.get_request_name() << " case " << n;
            } catch (const Rv_wire_error&) {
                ++refused;
            }
        }
        // Without this the loop would also pass if no damage were ever refused.
        EXPECT_GT(refused, 0);
    }
}
