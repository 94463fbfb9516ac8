// Numbers and bools live inside their struct member or array element: building or decoding many of
// them costs a handful of container growths, not a heap node each.
#include <wynrpc/wynrpc.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#include "MacAddressValue.h"

namespace {

std::size_t g_allocations = 0;
std::size_t g_frees = 0;

}  // namespace

void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}
namespace {
void Free(void* block) noexcept {
    if (block != nullptr) ++g_frees;
    std::free(block);
}
}  // namespace

void operator delete(void* block) noexcept { Free(block); }
void operator delete(void* block, std::size_t) noexcept { Free(block); }

using namespace wynrpc;

namespace {

constexpr int COUNT = 256;
// Enough for the containers' geometric growth, far below one node per value.
constexpr std::size_t GROWTH_BUDGET = 24;

const char* const PAIR_NAMES[] = {"handle", "on", nullptr};

std::size_t AllocationsOf(const std::function<void()>& build) {
    const std::size_t before = g_allocations;
    build();
    return g_allocations - before;
}

Message ManyNumbers() {
    Message message;
    Rv_array list;
    for (int i = 0; i < COUNT; ++i) list.add_member(static_cast<std::uint32_t>(i));
    message.add_member(1, "handles", &list);
    return message;
}

}  // namespace

TEST(RvSlotTest, ScalarsNeedNoHeapNodeOfTheirOwn) {
    struct Case {
        const char* what;
        std::size_t budget;
        std::function<void()> build;
    };
    const Case cases[] = {
        {"array of numbers", GROWTH_BUDGET,
         [] {
             Rv_array list;
             for (int i = 0; i < COUNT; ++i) list.add_member(static_cast<std::uint32_t>(i));
         }},
        {"array of doubles", GROWTH_BUDGET,
         [] {
             Rv_array list;
             for (int i = 0; i < COUNT; ++i) list.add_member(i * 0.5);
         }},
        {"struct of numbers", GROWTH_BUDGET,
         [] {
             Rv_struct s;
             for (int i = 0; i < COUNT; ++i) s.add_member("m" + std::to_string(i), i % 2 == 0);
         }},
        {"prenamed structs, one member vector each", COUNT + GROWTH_BUDGET,
         [] {
             for (int i = 0; i < COUNT; ++i) {
                 Rv_prenamed_struct pair(PAIR_NAMES);
                 pair.add_member(0, std::uint32_t{7});
                 pair.add_member(1, true);
             }
         }},
    };
    for (const Case& c : cases) {
        c.build();  // a member name is interned the first time the process sees it
        EXPECT_LE(AllocationsOf(c.build), c.budget) << c.what;
    }
}

TEST(RvSlotTest, DecodedMemberNamesAreNotCopiedPerMember) {
    Message message;
    Rv_array list;
    for (int i = 0; i < COUNT; ++i) {
        Rv_struct entry;
        entry.add_member("bllAsyncNotifierIntervalMsec", std::uint32_t{100});
        list.add_member(&entry);
    }
    message.add_member(1, "structs", &list);
    const std::vector<std::uint8_t> bytes = Encode(message);
    Message decoded;
    // Per struct its node and its member vector; a copy of its long name would be a third.
    EXPECT_LE(AllocationsOf([&] { decoded = Decode(bytes); }), 2 * COUNT + GROWTH_BUDGET);
    EXPECT_EQ(decoded.get_group(1).get_member_array("structs")->get_member_struct(COUNT - 1)->get_member_name(0),
              "bllAsyncNotifierIntervalMsec");
}

TEST(RvSlotTest, DecodedNumbersNeedNoHeapNodeOfTheirOwn) {
    const std::vector<std::uint8_t> bytes = Encode(ManyNumbers());
    Message decoded;
    EXPECT_LE(AllocationsOf([&] { decoded = Decode(bytes); }), GROWTH_BUDGET);
    EXPECT_EQ(decoded.get_group(1).get_member_array("handles")->get_member_uint32(COUNT - 1), COUNT - 1u);
}

TEST(RvSlotTest, DecodedArraysNeedOneHeapNodeForTheirElements) {
    Message message;
    Rv_array list;
    for (int i = 0; i < COUNT; ++i) {
        Rv_array bytes;
        for (std::uint8_t b : {0x02, 0x10, 0x92, 0x00, 0x00, 0x01}) bytes.add_member(b);
        list.add_member(&bytes);
    }
    message.add_member(1, "addresses", &list);
    const std::vector<std::uint8_t> bytes = Encode(message);
    Message decoded;
    // Per array its node and its elements' buffer; a container of its own would be a third.
    EXPECT_LE(AllocationsOf([&] { decoded = Decode(bytes); }), 2 * COUNT + GROWTH_BUDGET);
    const Rv_array& addresses = *decoded.get_group(1).get_member_array("addresses");
    EXPECT_EQ(addresses.get_member_array(COUNT - 1)->get_member_uint8(2), 0x92);
}

// The shape of a state notification: per item a number, a text and an address struct holding its bytes.
Message ManyStates() {
    Message message;
    Rv_array handles;
    Rv_array states;
    Rv_array macs;
    for (int i = 0; i < COUNT; ++i) {
        handles.add_member(static_cast<std::uint32_t>(i));
        states.add_member(i % 2 == 0 ? "SUCCESSFUL" : "a state text too long to be held in the string itself");
        wynrpc_test::AddMacAddress(macs, static_cast<std::uint8_t>(i));
    }
    message.add_member(1, "ifHandleList", &handles);
    message.add_member(1, "ifLearningStateList", &states);
    message.add_member(1, "ifLearnedMacList", &macs);
    return message;
}

TEST(RvSlotTest, DecodedValuesShareAFewBlocksOfTheirMessage) {
    const std::vector<std::uint8_t> bytes = Encode(ManyStates());
    Message decoded;
    // The long texts are the strings' own; every node and container is in the message's blocks (four
    // per item, were each its own), beside the decoder's fixed tables.
    EXPECT_LE(AllocationsOf([&] { decoded = Decode(bytes); }), COUNT / 2 + 2 * GROWTH_BUDGET);
    const Rv_struct& group = decoded.get_group(1);
    EXPECT_EQ(group.get_member_array("ifHandleList")->get_member_uint32(COUNT - 1), COUNT - 1u);
    EXPECT_EQ(group.get_member_array("ifLearningStateList")->get_member_string(COUNT - 2), "SUCCESSFUL");
    const Rv_struct& mac = *group.get_member_array("ifLearnedMacList")->get_member_struct(COUNT - 1);
    EXPECT_EQ(mac.get_member_array("address")->get_member_uint8(5), (COUNT - 1) % 256);
    // Given back at once: no free per value.
    const std::size_t before = g_frees;
    decoded = Message();
    EXPECT_LE(g_frees - before, COUNT / 2 + 2 * GROWTH_BUDGET);
}

TEST(RvSlotTest, CopiesOfInlineValuesAreDeepAndEqual) {
    Rv_array list;
    list.add_member("first");
    list.add_member(std::int64_t{-5});
    const std::unique_ptr<Rv_value> copy = list.clone();
    list.clear();
    list.add_member("other");
    const auto& copied = static_cast<const Rv_array&>(*copy);
    EXPECT_EQ(copied.get_member_string(0), "first");
    EXPECT_EQ(copied.get_member_int64(1), -5);
    EXPECT_FALSE(copied.equals(list));
}
