// A decoded message's values live in its arena: they go with the message, wherever it moves, and a copy
// of one of them is the heap's, alive after the message.
#include <wynrpc/wynrpc.h>

#include <wynrpc/Rv_arena.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "MacAddressValue.h"

using namespace wynrpc;

namespace {

std::vector<std::uint8_t> EncodedAddresses(int count) {
    Message message;
    Rv_array list;
    for (int i = 0; i < count; ++i) {
        wynrpc_test::AddMacAddress(list, static_cast<std::uint8_t>(i));
    }
    message.add_member(1, "addresses", &list);
    message.add_member(1, "state", "a state text too long to be held in the string itself");
    return Encode(message);
}

std::uint8_t LastByteOf(const Rv_struct& group, int index) {
    const Rv_struct& address = *group.get_member_array("addresses")->get_member_struct(index);
    return address.get_member_array("address")->get_member_uint8(5);
}

}  // namespace

TEST(RvArenaTest, DecodedValuesMoveWithTheirMessage) {
    const std::vector<std::uint8_t> bytes = EncodedAddresses(300);
    Message moved(Decode(bytes));
    Message assigned = Decode(EncodedAddresses(3));
    // The values of the message assigned over go first, then its arena.
    assigned = std::move(moved);
    EXPECT_EQ(LastByteOf(assigned.get_group(1), 299), 299 % 256);
    EXPECT_EQ(assigned.get_member_string(1, "state"), "a state text too long to be held in the string itself");
    assigned.clear();
    EXPECT_FALSE(assigned.has_group(1));
}

// A decoded message moved from, by construction or assignment, takes new groups in room of its own after
// the message that took its arena is gone.
TEST(RvArenaTest, AMessageMovedFromIsFilledAgainWithoutTheArenaItGaveAway) {
    const std::pair<const char*, void (*)(Message&)> moves[] = {
        {"constructed", [](Message& source) { Message taken(std::move(source)); }},
        {"assigned", [](Message& source) {
             Message taken;
             taken = std::move(source);
         }},
    };
    for (const auto& [how, move] : moves) {
        SCOPED_TRACE(how);
        Message source = Decode(EncodedAddresses(3));
        move(source);
        for (int g = 1; g <= 40; ++g) source.add_member(g, "again", std::uint32_t(g));
        EXPECT_EQ(source.get_member_uint32(40, "again"), 40u);
        EXPECT_FALSE(source.get_group(1).has_member("addresses"));
    }
}

// A built message's groups live in an arena it takes with the first; emptied, it lets the arena go and
// takes a new one with the next group, its members as a new message's.
TEST(RvArenaTest, ABuiltMessageEmptiedTakesMembersAgain) {
    const std::pair<const char*, void (*)(Message&)> empties[] = {
        {"every group", [](Message& message) { message.clear_groups(); }},
        {"group by group", [](Message& message) {
             message.clear(2);
             message.clear(1);
         }},
    };
    for (const auto& [how, empty] : empties) {
        SCOPED_TRACE(how);
        Message built;
        built.set_request_name("learning_1.StopLearning");
        built.add_member(1, "state", "a state text too long to be held in the string itself");
        built.add_member(2, "count", std::uint32_t(2));
        empty(built);
        EXPECT_EQ(built.group_count(), 0u);
        for (int g = 1; g <= 3; ++g) built.add_member(g, "again", std::uint32_t(g));
        const Message moved = std::move(built);
        EXPECT_EQ(moved.get_groups(), (std::vector<std::int32_t>{1, 2, 3}));
        EXPECT_FALSE(moved.get_group(1).has_member("state"));
        EXPECT_EQ(Decode(Encode(moved)), moved);
    }
}

TEST(RvArenaTest, CopiesOfDecodedValuesOutliveTheirMessage) {
    std::unique_ptr<Rv_value> group;
    Message copy;
    {
        const Message decoded = Decode(EncodedAddresses(40));
        group = decoded.get_group(1).clone();
        copy = decoded;
    }
    EXPECT_EQ(LastByteOf(static_cast<const Rv_struct&>(*group), 39), 39);
    EXPECT_EQ(LastByteOf(copy.get_group(1), 39), 39);
    EXPECT_EQ(Encode(copy), EncodedAddresses(40));
}

TEST(RvArenaTest, MembersAddedToADecodedGroupStayWithIt) {
    Message decoded = Decode(EncodedAddresses(2));
    Rv_struct& group = decoded.get_or_add_group(1);
    for (int i = 0; i < 100; ++i) group.add_member("added" + std::to_string(i), std::uint32_t(i));
    decoded.add_member(2, "another group", "text");
    Message moved = std::move(decoded);
    EXPECT_EQ(moved.get_member_uint32(1, "added99"), 99u);
    EXPECT_EQ(LastByteOf(moved.get_group(1), 1), 1);
    EXPECT_EQ(moved.get_member_string(2, "another group"), "text");
}

TEST(RvArenaTest, GroupsAddedToADecodedMessageKeepTheirOrderAndPlace) {
    Message sent;
    sent.add_member(5, "five", std::uint32_t(5));
    sent.add_member(-1, "minus one", std::uint32_t(1));
    Message decoded = Decode(Encode(sent));
    const Rv_struct& five = decoded.get_group(5);
    // Past the room the decoder made for two groups, before, between and after them.
    for (const std::int32_t group : {9, 2, -7, 3}) decoded.add_member(group, "added", std::uint32_t(group));
    decoded.clear(3);
    EXPECT_EQ(decoded.get_groups(), (std::vector<std::int32_t>{-7, -1, 2, 5, 9}));
    EXPECT_EQ(&five, &decoded.get_group(5));
    EXPECT_EQ(five.get_member_uint32("five"), 5u);
    const Message moved = std::move(decoded);
    EXPECT_EQ(moved.get_member_uint32(-7, "added"), static_cast<std::uint32_t>(-7));
    EXPECT_EQ(moved.get_member_uint32(-1, "minus one"), 1u);
    EXPECT_EQ(Decode(Encode(moved)), moved);
}

TEST(RvArenaTest, RoomIsAlignedAndApart) {
    Rv_arena arena;
    struct Request {
        std::size_t size;
        std::size_t alignment;
    };
    // Small pieces, one past a block's half, and one of several blocks.
    const Request requests[] = {{1, 1}, {8, 8}, {3, 2}, {16, 16}, {700, 8}, {5, 4}, {200000, 8}, {24, 8}, {1, 1}};
    std::vector<std::pair<std::byte*, std::size_t>> given;
    for (const Request& request : requests) {
        auto* room = static_cast<std::byte*>(arena.allocate(request.size, request.alignment));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(room) % request.alignment, 0u) << request.size;
        std::fill(room, room + request.size, std::byte{0x5A});
        for (const auto& [other, size] : given) EXPECT_TRUE(room + request.size <= other || other + size <= room);
        given.emplace_back(room, request.size);
    }
}

TEST(RvArenaTest, AMessageDecodedWithoutGroupsTakesMembersAddedLater) {
    Message empty;
    empty.set_request_name("a reply");
    Message decoded = Decode(Encode(empty));
    decoded.add_member(1, "state", "a state text too long to be held in the string itself");
    decoded.get_or_add_group(2).add_member("count", std::uint32_t(7));
    const Message moved = std::move(decoded);
    EXPECT_EQ(moved.get_member_string(1, "state"), "a state text too long to be held in the string itself");
    EXPECT_EQ(moved.get_member_uint32(2, "count"), 7u);
    EXPECT_EQ(moved.get_request_name(), "a reply");
}
