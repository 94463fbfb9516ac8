// A decoded array of numbers, of texts or of address structs keeps its elements flat: its getters check
// the index and then the kind as a plain array's do, its walk (also a stopped and resumed one) is a plain
// array's, and a copy of it is a plain array that can change and outlives the message. A list of structs
// of another shape decodes as before.
#include <wynrpc/wynrpc.h>

#include <wynrpc/Rv_exception.h>
#include <wynrpc/Rv_visitor.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MacAddressValue.h"

using namespace wynrpc;

namespace {

Message Holding(const Rv_array& list) {
    Message message;
    message.add_member(1, "list", &list);
    return message;
}

std::unique_ptr<Rv_array> Numbers() {
    auto list = std::make_unique<Rv_array>();
    for (std::uint32_t v : {7u, 128u, 16383u, 16384u, 70000u, 0u}) list->add_member(v);
    return list;
}

std::unique_ptr<Rv_array> States() {
    auto list = std::make_unique<Rv_array>();
    for (const char* state : {"SUCCESSFUL", "FAILURE", "FAILURE", "LEARNING_GATEWAY", "SUCCESSFUL", "SUCCESSFUL"})
        list->add_member(state);
    return list;
}

// Records what a walk hands over and refuses the element at stopAt once, as a visitor that writes in
// several goes does.
class StoppingWalk : public Rv_visitor {
public:
    explicit StoppingWalk(int stopAt) : m_stopAt(stopAt) {}

    bool is_resuming(const Rv_array& /*array*/, int& position) override {
        position = m_stoppedAt;
        return m_stoppedAt > 0;
    }
    void set_stop_position(const Rv_array& /*array*/, int position) override { m_stoppedAt = position; }

    bool begin_array(const Rv_array& /*array*/, int count) override { return Seen("begin " + std::to_string(count)); }
    bool end_array(const Rv_array& /*array*/) override { return Seen("end"); }
    bool visit_uint32(std::uint32_t v) override { return Element(std::to_string(v)); }
    bool visit_string(const std::string& text) override { return Element(text); }

    std::vector<std::string> seen;

private:
    bool Seen(const std::string& what) {
        seen.push_back(what);
        return true;
    }
    bool Element(const std::string& what) {
        if (m_elements++ == m_stopAt) {
            seen.push_back("stop");
            return false;
        }
        return Seen(what);
    }

    int m_stopAt;
    int m_elements = 0;
    int m_stoppedAt = 0;
};

std::vector<std::string> WalkedTwice(const Rv_array& list) {
    StoppingWalk walk(1);
    EXPECT_FALSE(list.accept(walk));
    EXPECT_TRUE(list.accept(walk));
    return walk.seen;
}

}  // namespace

TEST(RvFlatArrayTest, GettersCheckTheIndexThenTheKind) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<Rv_array>()> make;
        RVV kind;
        std::function<void(const Rv_array&, int)> otherKind;
        RVV otherKindAsked;
    };
    const Case cases[] = {
        {"numbers", Numbers, RVV_UINT32, [](const Rv_array& a, int i) { a.get_member_string(i); }, RVV_STRING},
        {"numbers as another number", Numbers, RVV_UINT32, [](const Rv_array& a, int i) { a.get_member_uint8(i); },
         RVV_UINT8},
        {"texts", States, RVV_STRING, [](const Rv_array& a, int i) { a.get_member_uint32(i); }, RVV_UINT32},
        {"texts as structs", States, RVV_STRING, [](const Rv_array& a, int i) { a.get_member_struct(i); },
         RVV_STRUCT},
    };
    for (const Case& c : cases) {
        const Message decoded = Decode(Encode(Holding(*c.make())));
        const Rv_array& list = *decoded.get_member_array(1, "list");
        const int last = c.make()->get_member_count() - 1;
        EXPECT_EQ(list.get_member_count(), last + 1) << c.name;
        EXPECT_EQ(list.get_member_value_type(last), c.kind) << c.name;
        EXPECT_EQ(list.get_shared_member_value_type(), c.kind) << c.name;
        for (int outside : {-1, last + 1}) {
            try {
                c.otherKind(list, outside);
                ADD_FAILURE() << c.name << ": index " << outside << " taken";
            } catch (const Rv_out_of_range_exception& error) {
                EXPECT_EQ(error.index(), outside) << c.name;
                EXPECT_EQ(error.max(), last) << c.name;
            }
            EXPECT_THROW(list.get_member_value_type(outside), Rv_out_of_range_exception) << c.name;
        }
        try {
            c.otherKind(list, last);
            ADD_FAILURE() << c.name << ": another kind taken";
        } catch (const Rv_type_mismatch_exception& error) {
            EXPECT_EQ(error.actual(), c.kind) << c.name;
            EXPECT_EQ(error.requested(), c.otherKindAsked) << c.name;
        }
    }
}

TEST(RvFlatArrayTest, NumbersReadBackAcrossTheVarintWidths) {
    const Message decoded = Decode(Encode(Holding(*Numbers())));
    const Rv_array& list = *decoded.get_member_array(1, "list");
    const std::uint32_t expected[] = {7, 128, 16383, 16384, 70000, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(list.get_member_uint32(i), expected[i]) << i;
}

TEST(RvFlatArrayTest, TextsReadBackInOrderWithEachRepeatedOneHandedOutOnce) {
    const Message decoded = Decode(Encode(Holding(*States())));
    const Rv_array& list = *decoded.get_member_array(1, "list");
    EXPECT_EQ(list.get_member_string(3), "LEARNING_GATEWAY");
    EXPECT_EQ(list.get_member_string(1), "FAILURE");
    EXPECT_EQ(list.get_member_string(2), "FAILURE");
    EXPECT_EQ(list.get_member_string(5), "SUCCESSFUL");
    EXPECT_EQ(&list.get_member_string(0), &list.get_member_string(4));
    EXPECT_NE(&list.get_member_string(0), &list.get_member_string(1));
    EXPECT_TRUE(list.equals(*States()));
    EXPECT_TRUE(States()->equals(list));
}

// Each array's distinct texts are its own, however many: a text repeated far from its first element is
// still handed out once, and a later array of the message, here of texts the earlier one holds at other
// places, does not take the earlier one's.
TEST(RvFlatArrayTest, ManyDistinctTextsAndASecondArrayKeepTheirOwnRepeats) {
    const struct {
        const char* name;
        int distinct;
        int count;
        // Element i is "state <first + step * (i % distinct)>".
        int first;
        int step;
    } lists[] = {{"first", 40, 120, 0, 1}, {"second", 3, 9, 5, 2}};
    Message message;
    for (const auto& list : lists) {
        Rv_array texts;
        for (int i = 0; i < list.count; ++i)
            texts.add_member("state " + std::to_string(list.first + list.step * (i % list.distinct)));
        message.add_member(1, list.name, &texts);
    }
    const Message decoded = Decode(Encode(message));
    EXPECT_EQ(decoded, message);
    for (const auto& list : lists) {
        const Rv_array& texts = *decoded.get_member_array(1, list.name);
        for (int i = list.distinct; i < list.count; ++i) {
            EXPECT_EQ(&texts.get_member_string(i), &texts.get_member_string(i % list.distinct)) << list.name << i;
        }
        EXPECT_NE(&texts.get_member_string(0), &texts.get_member_string(1)) << list.name;
    }
}

TEST(RvFlatArrayTest, StoppedAndResumedWalkIsThePlainArrays) {
    for (const auto& make : {Numbers, States}) {
        const std::unique_ptr<Rv_array> made = make();
        const Rv_array& plain = *made;
        const Message decoded = Decode(Encode(Holding(plain)));
        EXPECT_EQ(WalkedTwice(*decoded.get_member_array(1, "list")), WalkedTwice(plain));
        EXPECT_EQ(ToText(decoded), ToText(Holding(plain)));
    }
}

TEST(RvFlatArrayTest, DecodedArrayRefusesChangesAndItsCopyTakesThem) {
    std::unique_ptr<Rv_value> copy;
    {
        const Message decoded = Decode(Encode(Holding(*States())));
        const Rv_array& list = *decoded.get_member_array(1, "list");
        EXPECT_THROW(const_cast<Rv_array&>(list).add_member("IDLE"), Rv_exception);
        copy = list.clone();
    }
    auto& changed = static_cast<Rv_array&>(*copy);
    changed.add_member("IDLE");
    EXPECT_EQ(changed.get_member_count(), 7);
    EXPECT_EQ(changed.get_member_string(2), "FAILURE");
    EXPECT_EQ(changed.get_member_string(6), "IDLE");
}

namespace {

std::unique_ptr<Rv_array> Macs() {
    auto list = std::make_unique<Rv_array>();
    for (std::uint8_t last : {0x01, 0x02, 0xFE}) wynrpc_test::AddMacAddress(*list, last);
    return list;
}

const char* const ADDRESS_NAMES[] = {"address", nullptr};
const char* const OTHER_NAMES[] = {"bytes", nullptr};
const char* const TWO_NAMES[] = {"address", "prefix", nullptr};

// A prenamed struct of names whose first member holds bytes of kind Number.
template <typename Number>
void AddStruct(Rv_array& list, const char* const* names, std::vector<Number> bytes, bool withPrefix = false) {
    Rv_prenamed_struct s(names);
    auto array = std::make_unique<Rv_array>();
    for (Number b : bytes) array->add_member(b);
    s.add_member_and_own(0, array.release());
    if (withPrefix) s.add_member(1, std::uint8_t{24});
    list.add_member(&s);
}

}  // namespace

TEST(RvFlatArrayTest, AddressesAreReadStraightFromTheirBytesAndAsStructs) {
    const std::unique_ptr<Rv_array> sent = Macs();
    const Message decoded = Decode(Encode(Holding(*sent)));
    const Rv_array& list = *decoded.get_member_array(1, "list");
    std::vector<std::uint8_t> bytes(8, 0xEE);
    EXPECT_EQ(list.get_member_struct_bytes(2, "address", bytes), 6u);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x02, 0x10, 0x92, 0x00, 0x00, 0xFE, 0xEE, 0xEE}));
    EXPECT_EQ(list.get_member_struct_bytes(1, "address", std::span(bytes).first(2)), 2u);
    EXPECT_THROW(list.get_member_struct_bytes(1, "bytes", bytes), Rv_member_not_found_exception);
    EXPECT_THROW(list.get_member_struct_bytes(3, "address", bytes), Rv_out_of_range_exception);
    EXPECT_EQ(list.get_member_value_type(0), RVV_PRENAMED_STRUCT);
    EXPECT_EQ(list.get_shared_member_value_type(), RVV_PRENAMED_STRUCT);
    EXPECT_THROW(list.get_member_uint8(0), Rv_type_mismatch_exception);
    const Rv_struct* second = list.get_member_struct(1);
    EXPECT_EQ(list.get_member_struct(1), second);
    EXPECT_TRUE(second->equals(*sent->get_member_struct(1)));
    EXPECT_EQ(second->get_member_array("address")->get_member_uint8(5), 0x02);
    EXPECT_TRUE(list.equals(*sent));
    EXPECT_TRUE(sent->equals(list));
    EXPECT_EQ(ToText(decoded), ToText(Holding(*sent)));
    EXPECT_EQ(Encode(decoded), Encode(Holding(*sent)));
}

TEST(RvFlatArrayTest, StructListsOfAnotherShapeDecodeAsBefore) {
    struct Case {
        const char* name;
        std::function<void(Rv_array&)> fill;
    };
    const Case cases[] = {
        {"two members", [](Rv_array& l) { AddStruct<std::uint8_t>(l, TWO_NAMES, {1, 2}, true); }},
        {"a second table after addresses",
         [](Rv_array& l) {
             AddStruct<std::uint8_t>(l, ADDRESS_NAMES, {1, 2});
             AddStruct<std::uint8_t>(l, OTHER_NAMES, {3, 4});
         }},
        {"an empty address after one", [](Rv_array& l) {
             AddStruct<std::uint8_t>(l, ADDRESS_NAMES, {1});
             AddStruct<std::uint8_t>(l, ADDRESS_NAMES, {});
         }},
        {"wider numbers after an address", [](Rv_array& l) {
             AddStruct<std::uint8_t>(l, ADDRESS_NAMES, {1});
             AddStruct<std::uint16_t>(l, ADDRESS_NAMES, {300});
         }},
    };
    for (const Case& c : cases) {
        Rv_array sent;
        c.fill(sent);
        const Message decoded = Decode(Encode(Holding(sent)));
        const Rv_array& list = *decoded.get_member_array(1, "list");
        EXPECT_TRUE(list.equals(sent)) << c.name;
        EXPECT_EQ(ToText(decoded), ToText(Holding(sent))) << c.name;
        std::vector<std::uint8_t> bytes(2), sentBytes(2);
        EXPECT_EQ(list.get_member_struct_bytes(0, "address", bytes), sent.get_member_struct_bytes(0, "address", sentBytes))
            << c.name;
        EXPECT_EQ(bytes, sentBytes) << c.name;
    }
}

TEST(RvFlatArrayTest, EveryPrefixOfAnAddressListIsRefused) {
    const std::vector<std::uint8_t> bytes = Encode(Holding(*Macs()));
    for (std::size_t length = 0; length < bytes.size(); ++length)
        EXPECT_THROW(Decode(std::span(bytes).first(length)), Rv_wire_error) << "length " << length;
}
