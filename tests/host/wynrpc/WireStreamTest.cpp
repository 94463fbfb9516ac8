// The streaming reader: a message read value by value in wire order, malformed bytes refused as Decode
// refuses them, and reads out of turn refused as the caller's fault.
#include <wynrpc/wynrpc.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "MalformedWire.h"
#include "WireWriter.h"

using namespace wynrpc;
using wynrpc_test::Bytes;
using wynrpc_test::Writer;

namespace {

// How a walk reads an array whose head gives its numbers' kind once: element by element, or at once.
enum class NumberArrays { EachElement, AtOnce };

// Declared ahead because WalkContainer and WalkValue call each other, once for each level of
// nesting.
void WalkValue(WireStream& in, RVV kind, std::string& trace, NumberArrays arrays);

// The elements of an array of one kind of number, read at once; false for any other array.
template <typename T>
bool WalkNumbers(WireStream& in, std::uint32_t count, void (WireStream::*read)(std::span<T>), std::string& trace) {
    // The size of the vector tells the reader how many elements to fill, so count must be what
    // open returned for this array.
    std::vector<T> values(count);
    (in.*read)(values);
    // A space goes before each element but the first, as in the element by element walk, so that
    // both ways give the same text. A uint8 is widened to int here and printed as a number, not as
    // a character.
    for (std::size_t i = 0; i < values.size(); ++i) trace += (i > 0 ? " " : "") + std::to_string(values[i]);
    return true;
}

bool WalkNumberArray(WireStream& in, std::uint32_t count, std::string& trace) {
    // An array without one common kind gives no value, and RVV_ARRAY stands in for it to reach the
    // default. False means that no element has been read, so the caller can still take them one by
    // one.
    switch (in.element_kind().value_or(RVV_ARRAY)) {
        case RVV_UINT8: return WalkNumbers(in, count, &WireStream::read_uint8s, trace);
        case RVV_UINT16: return WalkNumbers(in, count, &WireStream::read_uint16s, trace);
        case RVV_UINT32: return WalkNumbers(in, count, &WireStream::read_uint32s, trace);
        default: return false;
    }
}

// Every member or element of the struct or array just begun, then closes it.
void WalkContainer(WireStream& in, bool isStruct, std::string& trace, NumberArrays arrays) {
    const std::uint32_t count = in.open();
    trace += isStruct ? "{" : "[";
    // The order of the tests matters: WalkNumberArray consumes the elements when it returns true,
    // so it is asked last, and only for an array to be read at once. True then skips the loop.
    if (isStruct || arrays == NumberArrays::EachElement || !WalkNumberArray(in, count, trace)) {
        for (std::uint32_t i = 0; i < count; ++i) {
            // A member's name comes before its kind on the wire, so it must be read before
            // next_kind. Array elements have no names.
            if (isStruct) trace += std::string(in.member_name()) + ":";
            WalkValue(in, in.next_kind(), trace, arrays);
            trace += i + 1 < count ? " " : "";
        }
    }
    trace += isStruct ? "}" : "]";
    in.close();
}

// The caller has already taken the kind, so the stream stands at the payload. A kind without a
// case of its own adds its name to the trace and reads nothing.
void WalkValue(WireStream& in, RVV kind, std::string& trace, NumberArrays arrays) {
    switch (kind) {
        case RVV_BOOL: trace += in.read_bool() ? "true" : "false"; return;
        case RVV_UINT8: trace += std::to_string(in.read_uint8()); return;
        case RVV_UINT16: trace += std::to_string(in.read_uint16()); return;
        case RVV_INT16: trace += std::to_string(in.read_int16()); return;
        case RVV_UINT32: trace += std::to_string(in.read_uint32()); return;
        case RVV_INT32: trace += std::to_string(in.read_int32()); return;
        case RVV_STRING: trace += "\"" + std::string(in.read_string()) + "\""; return;
        case RVV_ARRAY: WalkContainer(in, false, trace, arrays); return;
        case RVV_STRUCT:
        case RVV_PRENAMED_STRUCT: WalkContainer(in, true, trace, arrays); return;
        default: trace += rvv_name(kind); return;
    }
}

// The whole message as text: "name: group{member:value ...} ...".
std::string Walk(std::span<const std::uint8_t> bytes, NumberArrays arrays = NumberArrays::EachElement) {
    WireStream in(bytes);
    std::string trace = std::string(in.request_name()) + ":";
    // The loop tests whether there is a group, not its number, so a group numbered 0 would be
    // walked too.
    while (const std::optional<std::int32_t> group = in.next_group()) {
        trace += " " + std::to_string(*group);
        // A group is opened and closed like a struct, but no kind is read for it first.
        WalkContainer(in, true, trace, arrays);
    }
    // Called only after next_group has returned nothing; inside a group it is refused, as the out
    // of turn test below shows.
    in.finish();
    return trace;
}

const char* const PAIR_NAMES[] = {"ifType", "indexInList", nullptr};

// count prenamed structs {ifType: "VLAN", indexInList: i}.
Rv_array* Pairs(std::uint32_t count) {
    // The caller gets the bare pointer and must hand it to an owner, as the tests do with
    // add_member_and_own.
    auto* list = new Rv_array();
    for (std::uint32_t i = 0; i < count; ++i) {
        auto* pair = new Rv_prenamed_struct(PAIR_NAMES);
        pair->add_member(0, "VLAN");
        pair->add_member(1, i);
        list->add_member_and_own(pair);
    }
    return list;
}

const NumberArrays BOTH_WAYS[] = {NumberArrays::EachElement, NumberArrays::AtOnce};

}  // namespace

TEST(WireStreamTest, ReadsEveryValueInWireOrderWithItsName) {
    Message msg;
    msg.set_request_name("learning_1.ConfigInterfaces");
    msg.get_header().set_seq_no(9);
    msg.add_member(1, "u8", std::uint8_t{255});
    msg.add_member(1, "u16", std::uint16_t{65535});
    // The lowest int16: read as unsigned it would print 32768.
    msg.add_member(1, "i16", std::int16_t{-32768});
    // Above the int32 maximum of 2147483647, so a signed read would show as -294967296.
    msg.add_member(1, "u32", std::uint32_t{4000000000});
    msg.add_member(1, "i32", std::int32_t{-7});
    msg.add_member(1, "flag", true);
    msg.add_member(1, "text", "IPv4");
    msg.add_member_and_own(1, "pairs", Pairs(2));
    // A number and a bool share no kind, so even the walk that reads at once must fall back to
    // single elements here.
    auto* mixed = new Rv_array();
    mixed->add_member(std::uint8_t{1});
    mixed->add_member(false);
    msg.add_member_and_own(1, "mixed", mixed);
    msg.add_member_and_own(1, "empty", new Rv_array());
    auto* bytes8 = new Rv_array();
    // The list holds ints; the type of the loop variable makes each a uint8 before add_member
    // picks its overload by type.
    for (std::uint8_t byte : {0x02, 0x10, 0x92}) bytes8->add_member(byte);
    msg.add_member_and_own(1, "mac", bytes8);
    auto* words = new Rv_array();
    words->add_member(std::uint16_t{65535});
    msg.add_member_and_own(1, "u16s", words);
    auto* longs = new Rv_array();
    for (std::uint32_t value : {0u, 4000000000u}) longs->add_member(value);
    msg.add_member_and_own(1, "u32s", longs);
    // The name u8 again, in another group: groups have their own members, and their numbers may
    // skip, here from 1 to 3.
    msg.add_member(3, "u8", std::uint8_t{0});

    const Bytes bytes = Encode(msg);
    WireStream in(bytes);
    EXPECT_EQ(in.seq_no(), 9u);
    EXPECT_EQ(in.msg_type(), MSG_TYPE_REQUEST);
    for (const NumberArrays arrays : BOTH_WAYS) {
        // One expected text serves both walks, so reading arrays at once may not change a value or
        // its place. The mac bytes 0x02, 0x10 and 0x92 appear as 2, 16 and 146.
        EXPECT_EQ(Walk(bytes, arrays),
                  "learning_1.ConfigInterfaces: 1{u8:255 u16:65535 i16:-32768 u32:4000000000 i32:-7 flag:true "
                  "text:\"IPv4\" pairs:[{ifType:\"VLAN\" indexInList:0} {ifType:\"VLAN\" indexInList:1}] "
                  "mixed:[1 false] empty:[] mac:[2 16 146] u16s:[65535] u32s:[0 4000000000]} 3{u8:0}");
    }
}

TEST(WireStreamTest, RefusesMalformedBytesAsDecodeDoes) {
    for (const wynrpc_test::MalformedCase& c : wynrpc_test::MalformedCases()) {
        if (!c.streamed) continue;
        SCOPED_TRACE(c.what);
        for (const NumberArrays arrays : BOTH_WAYS) {
            // The whole walk is the call under test, since a fault may show only at a later value,
            // or not before finish.
            wynrpc_test::ExpectRefused([arrays](const Bytes& bytes) { Walk(bytes, arrays); }, c);
        }
    }

    // Arrays nested far deeper than the limit, refused without recursing through them.
    Writer deep = Writer().member("a").u8(RVV_ARRAY);
    // Each turn writes the count 1 of the current array and the kind of its only element, another
    // array. The zero after the loop is the count of the innermost. WalkContainer recurses per
    // level, so open has to throw early for the walk to end.
    for (int i = 0; i < 10000; ++i) deep.uv(1).u8(RVV_ARRAY);
    deep.uv(0);
    EXPECT_THROW(Walk(deep.out), Rv_wire_error);
}

TEST(WireStreamTest, AReadOutOfTurnIsTheCallersFault) {
    Message msg;
    // Both members are uint8 so that each case below breaks one rule only: the struct read as a
    // number array has the right count and the right kind, and only its being a struct is wrong.
    msg.add_member(1, "a", std::uint8_t{1});
    msg.add_member(1, "b", std::uint8_t{2});
    const Bytes bytes = Encode(msg);
    const struct Case {
        const char* what;
        void (*read)(WireStream&);
    } cases[] = {
        {"another kind", [](WireStream& in) { in.member_name(), in.next_kind(), in.read_uint32(); }},
        {"a payload before its kind", [](WireStream& in) { in.member_name(), in.read_uint8(); }},
        {"a number array read in a struct",
         [](WireStream& in) {
             std::uint8_t values[2];
             in.read_uint8s(values);
         }},
        {"a close with members left", [](WireStream& in) { in.close(); }},
        {"a finish inside the group", [](WireStream& in) { in.finish(); }},
        {"a group inside the group", [](WireStream& in) { in.next_group(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new stream for each case, brought to the start of the group's members, because a
        // refused read may come after others that have moved the stream.
        WireStream in(bytes);
        in.next_group();
        in.open();
        // Handlers are tried in order, so a wire error fails the test even where it is an
        // Rv_exception as well. The bytes here are valid, and blaming them would mislead the
        // caller.
        try {
            c.read(in);
            ADD_FAILURE() << "read";
        } catch (const Rv_wire_error& e) {
            ADD_FAILURE() << e.what();
        } catch (const Rv_exception& e) {
            // rfind from position 0 can match only at the very start, so this checks the prefix of
            // the message.
            EXPECT_EQ(std::string(e.what()).rfind("wire stream: ", 0), 0u) << e.what();
        }
    }
}

TEST(WireStreamTest, AMemberHeadGivesItsKindOnlyUnderTheNameExpected) {
    Message msg;
    msg.add_member(1, "a", std::uint8_t{1});
    auto* pair = new Rv_prenamed_struct(PAIR_NAMES);
    pair->add_member(0, "VLAN");
    pair->add_member(1, std::uint32_t{7});
    msg.add_member_and_own(1, "pair", pair);
    const Bytes bytes = Encode(msg);

    WireStream in(bytes);
    in.next_group();
    in.open();
    // When the name matches, the kind is read along with it, and the payload can follow without a
    // call to next_kind.
    const WireStream::MemberHead a = in.next_member("a");
    EXPECT_EQ(a.name, "a");
    EXPECT_EQ(a.kind, RVV_UINT8);
    EXPECT_EQ(in.read_uint8(), 1);

    // A member of another name: its kind is the next read.
    const WireStream::MemberHead renamed = in.next_member("pairs");
    EXPECT_EQ(renamed.name, "pair");
    EXPECT_EQ(renamed.kind, std::nullopt);
    EXPECT_EQ(in.next_kind(), RVV_PRENAMED_STRUCT);
    in.open();
    EXPECT_EQ(in.next_member("ifType").kind, RVV_STRING);
    EXPECT_EQ(in.read_string(), "VLAN");
    // Differs from the table's name in the case of one letter, which is enough to count as another
    // name.
    const WireStream::MemberHead index = in.next_member("IndexInList");
    EXPECT_EQ(index.name, "indexInList");
    EXPECT_EQ(index.kind, std::nullopt);
    EXPECT_EQ(in.next_kind(), RVV_UINT32);
    EXPECT_EQ(in.read_uint32(), 7u);
    in.close();
    // Both members of the group are read, so there is no third to give. The refusal leaves the
    // stream usable: close and finish still succeed after it.
    EXPECT_THROW(in.next_member("b"), Rv_exception);
    in.close();
    in.finish();
}

TEST(WireStreamTest, KnownNamesAreTheTablesLeadingNamesOfTheListAskedWith) {
    Message msg;
    msg.add_member_and_own(1, "pairs", Pairs(3));
    const Bytes bytes = Encode(msg);
    static constexpr std::string_view BOTH[] = {"ifType", "indexInList"};
    static constexpr std::string_view FIRST_ONLY[] = {"ifType", "IndexInList"};
    static constexpr std::string_view LONGER[] = {"ifType", "indexInList", "more"};
    // The same table asked with each list in turn, each list's count its own.
    const std::span<const std::string_view> lists[] = {BOTH, FIRST_ONLY, LONGER};
    const std::uint32_t known[] = {2, 1, 2};

    WireStream in(bytes);
    in.next_group();
    in.open();
    EXPECT_EQ(in.known_names(BOTH), 0u);  // a plain struct's names come with its members
    EXPECT_EQ(in.next_member("pairs").kind, RVV_ARRAY);
    EXPECT_EQ(in.open(), 3u);
    // The three structs share one name table, so an answer remembered for one list would show up
    // as a wrong count for the next. The index i is also the indexInList value expected in the
    // struct.
    for (std::uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(in.next_kind(), RVV_PRENAMED_STRUCT);
        in.open();
        EXPECT_EQ(in.known_names(lists[i]), known[i]);
        // Gives the kind alone and steps over the name. It also works past the known names: with
        // FIRST_ONLY just one is known, yet the second member is read the same way.
        EXPECT_EQ(in.next_known_member(), RVV_STRING);
        EXPECT_EQ(in.read_string(), "VLAN");
        EXPECT_EQ(in.next_known_member(), RVV_UINT32);
        EXPECT_EQ(in.read_uint32(), i);
        EXPECT_THROW(in.next_known_member(), Rv_exception);
        in.close();
    }
    in.close();
    EXPECT_THROW(in.next_known_member(), Rv_exception);  // in the group, a plain struct
    in.close();
    in.finish();
}

namespace {

const char* const BYTES_NAMES[] = {"address", nullptr};
// Starts with the same name as BYTES_NAMES, so BYTES_LIST fits the head of both tables although
// they are different tables.
const char* const TWO_NAMES[] = {"address", "more", nullptr};
constexpr std::string_view BYTES_LIST[] = {"address"};

// A struct of table names whose first member is the u8 array bytes, then members more of them.
Rv_prenamed_struct* ByteStruct(const char* const* names, Rv_array* bytes, int more = 0) {
    auto* s = new Rv_prenamed_struct(names);
    s->add_member_and_own(0, bytes);
    // The index i is a place in the name table, where 0 is taken by the array. So more may be 1
    // with TWO_NAMES but must stay 0 with BYTES_NAMES, which has no second name.
    for (int i = 1; i <= more; ++i) s->add_member(i, std::uint8_t{9});
    return s;
}

Rv_array* U8s(std::initializer_list<std::uint8_t> values) {
    auto* array = new Rv_array;
    for (std::uint8_t value : values) array->add_member(value);
    return array;
}

}  // namespace

// Each message holds a first struct that teaches the stream its name table, a second that may or
// may not be read at once, and a last member that shows whether the stream stopped at the right
// place.
TEST(WireStreamTest, AStructOfBytesIsReadAtOnceOnlyWhenItIsJustThat) {
    const struct Case {
        const char* what;
        // The table of the struct read first, member by member, which makes its names known.
        const char* const* first;
        // A function, not a finished struct, because the message takes ownership of what it
        // returns.
        Rv_prenamed_struct* (*second)();
        bool atOnce;
    } cases[] = {
        {"three bytes", BYTES_NAMES, [] { return ByteStruct(BYTES_NAMES, U8s({4, 5, 6})); }, true},
        {"three bytes of a table of more names", TWO_NAMES, [] { return ByteStruct(TWO_NAMES, U8s({4, 5, 6})); },
         true},
        {"two bytes", BYTES_NAMES, [] { return ByteStruct(BYTES_NAMES, U8s({4, 5})); }, false},
        {"four bytes", BYTES_NAMES, [] { return ByteStruct(BYTES_NAMES, U8s({4, 5, 6, 7})); }, false},
        {"a mixed array", BYTES_NAMES,
         [] {
             // Still three elements, but the last is a uint16, so the count alone cannot decide.
             Rv_array* bytes = U8s({4, 5});
             bytes->add_member(std::uint16_t{6});
             return ByteStruct(BYTES_NAMES, bytes);
         },
         false},
        {"u16 elements", BYTES_NAMES,
         [] {
             auto* bytes = new Rv_array;
             // Three elements of one kind, but not the kind wanted.
             for (std::uint16_t value : {4, 5, 6}) bytes->add_member(value);
             return ByteStruct(BYTES_NAMES, bytes);
         },
         false},
        {"a member more", TWO_NAMES, [] { return ByteStruct(TWO_NAMES, U8s({4, 5, 6}), 1); }, false},
        {"a table not read before", BYTES_NAMES, [] { return ByteStruct(TWO_NAMES, U8s({4, 5, 6})); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Message msg;
        msg.add_member_and_own(1, "first", ByteStruct(c.first, U8s({1, 2, 3})));
        msg.add_member_and_own(1, "second", c.second());
        msg.add_member(1, "after", std::uint8_t{42});
        const Bytes bytes = Encode(msg);
        WireStream in(bytes);
        in.next_group();
        in.open();
        std::uint8_t read[3] = {};
        EXPECT_EQ(in.next_member("first").kind, RVV_PRENAMED_STRUCT);
        EXPECT_FALSE(in.read_byte_struct(BYTES_LIST, read));  // its table's names not known yet
        in.open();
        // This call ties the table to BYTES_LIST. Without it the second struct would not be read
        // at once either.
        EXPECT_EQ(in.known_names(BYTES_LIST), 1u);
        EXPECT_EQ(in.next_known_member(), RVV_ARRAY);
        EXPECT_EQ(in.open(), 3u);
        in.read_uint8s(read);
        // Two closes, the array first and then the struct around it.
        in.close();
        in.close();

        EXPECT_EQ(in.next_member("second").kind, RVV_PRENAMED_STRUCT);
        // Holds the same text as BYTES_LIST but is another array. A list is recognised as the
        // object it was asked with, not by its contents, so callers must keep passing the same
        // one.
        const std::string_view otherList[] = {"address"};
        EXPECT_FALSE(in.read_byte_struct(otherList, read));  // known by another list
        // An assertion that stops the test, because the branch below relies on the answer: true
        // means the struct is consumed whole, false that it has yet to be opened.
        ASSERT_EQ(in.read_byte_struct(BYTES_LIST, read), c.atOnce);
        std::string trace;
        if (c.atOnce) {
            trace = std::to_string(read[0]) + " " + std::to_string(read[1]) + " " + std::to_string(read[2]);
        } else {
            WalkContainer(in, true, trace, NumberArrays::EachElement);  // unread: it reads as ever
        }
        // Holds for each case: "4 5 6" when read at once, and for example {address:[4 5]} or
        // {address:[4 5 6 7]} when walked.
        EXPECT_NE(trace.find("4 5"), std::string::npos) << trace;
        EXPECT_EQ(in.next_member("after").kind, RVV_UINT8);
        EXPECT_EQ(in.read_uint8(), 42);
        in.close();
        in.finish();
    }
}

TEST(WireStreamTest, AnEmptyArrayIsReadWholeAtOnceAndNoOtherValue) {
    Message msg;
    msg.add_member_and_own(1, "empty", new Rv_array);
    msg.add_member_and_own(1, "one", U8s({7}));
    msg.add_member(1, "number", std::uint8_t{0});
    const Bytes bytes = Encode(msg);
    WireStream in(bytes);
    in.next_group();
    in.open();
    EXPECT_EQ(in.next_member("empty").kind, RVV_ARRAY);
    // True consumes the array whole, so neither open nor close follows and the next call is for
    // the next member.
    EXPECT_TRUE(in.read_empty_array());
    EXPECT_EQ(in.next_member("one").kind, RVV_ARRAY);
    // False consumes nothing, so the array can still be opened as usual.
    EXPECT_FALSE(in.read_empty_array());
    EXPECT_EQ(in.open(), 1u);
    EXPECT_EQ(in.next_kind(), RVV_UINT8);
    EXPECT_EQ(in.read_uint8(), 7);
    in.close();
    EXPECT_EQ(in.next_member("number").kind, RVV_UINT8);
    EXPECT_FALSE(in.read_empty_array());  // a zero, not an array
    EXPECT_EQ(in.read_uint8(), 0);
    in.close();
    in.finish();

    // An empty array nested deeper than the limit is left to open, which refuses it.
    Writer deep = Writer().member("a").u8(RVV_ARRAY);
    // Writes WIRE_MAX_DEPTH arrays in all, one before the loop and the rest in it. With a limit of
    // 4 that would be four: the group and three arrays open, and the fourth array, the empty one,
    // is refused.
    for (int i = 1; i < WIRE_MAX_DEPTH; ++i) deep.uv(1).u8(RVV_ARRAY);
    deep.uv(0);
    WireStream nested(deep.out);
    nested.next_group();
    nested.open();
    EXPECT_EQ(nested.next_member("a").kind, RVV_ARRAY);
    for (int i = 1; i < WIRE_MAX_DEPTH; ++i) {
        // Not empty, since it holds the next array, so it has to be opened to go one level down.
        EXPECT_FALSE(nested.read_empty_array());
        EXPECT_EQ(nested.open(), 1u);
        EXPECT_EQ(nested.next_kind(), RVV_ARRAY);
    }
    EXPECT_FALSE(nested.read_empty_array());
    // The nesting is a fault of the bytes, so this is a wire error and not one of the caller's.
    EXPECT_THROW(nested.open(), Rv_wire_error);
}
