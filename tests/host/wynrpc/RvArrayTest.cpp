// Arrays: typed element access, the typed failures, copies, the resumable walk, and a subclass that keeps
// its own elements.
#include <wynrpc/wynrpc.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "U32BackedArray.h"

using namespace wynrpc;
using wynrpc_test::U32BackedArray;

namespace {

// Records the walk as text; stops at a given call, and resumes at a given position.
class RecordingVisitor : public Rv_visitor {
public:
    // Each callback that goes through Record adds one entry, in the order of the walk.
    std::vector<std::string> calls;
    int stopAfter = -1;  // stop on the call with this number (0 = the first call)
    // Positions count the calls of a walk: 0 is begin_array, element i is i + 1, and end_array is
    // the count plus one, so 6 for five elements.
    int resumeAt = 0;    // 0: no resumption
    // Stays at -1 unless the walk reports a stop.
    int stopPosition = -1;

    // Returning false makes the walk start at its beginning, and position is then left alone.
    bool is_resuming(const Rv_array&, int& position) override {
        if (resumeAt == 0) return false;
        position = resumeAt;
        return true;
    }
    void set_stop_position(const Rv_array&, int position) override { stopPosition = position; }
    bool visit_uint32(std::uint32_t v) override { return Record("u32 " + std::to_string(v)); }
    bool visit_string(const std::string& s) override { return Record("string " + s); }
    bool begin_array(const Rv_array&, int count) override { return Record("begin " + std::to_string(count)); }
    bool end_array(const Rv_array&) override { return Record("end"); }
    bool begin_struct(const Rv_struct&) override { return Record("{"); }
    bool visit_member_name(const Rv_struct&, int, std::string_view name) override {
        return Record(std::string(name) + ":");
    }
    bool end_struct(const Rv_struct&) override { return Record("}"); }

private:
    bool Record(std::string call) {
        // The size is taken before the push, so it is this call's own number, and a refused call
        // is still recorded. With stopAfter at 3, the fourth call returns false and calls holds
        // four entries. The default -1 matches no size.
        const bool go = static_cast<int>(calls.size()) != stopAfter;
        calls.push_back(std::move(call));
        return go;
    }
};

std::unique_ptr<Rv_array> FiveU32() {
    auto array = std::make_unique<Rv_array>();
    // i * 10 stays unsigned, which selects the uint32 overload; the elements are 0, 10, 20, 30 and
    // 40.
    for (std::uint32_t i = 0; i < 5; ++i) array->add_member(i * 10);
    return array;
}

}  // namespace

TEST(RvArrayTest, ElementsOfEveryOverloadAreReadBackInTheirKind) {
    Rv_array a;
    a.add_member(std::int8_t{-1});
    a.add_member(std::uint8_t{1});
    a.add_member(std::int16_t{-2});
    a.add_member(std::uint16_t{2});
    a.add_member(std::int32_t{-3});
    a.add_member(std::uint32_t{3});
    a.add_member(std::int64_t{-4});
    a.add_member(std::uint64_t{4});
    a.add_member(2.5);
    a.add_member(false);
    // A literal would convert to bool sooner than to a string_view, so this also shows that C
    // strings have an overload of their own.
    a.add_member("c text");
    a.add_member(std::string_view("view"));
    // The second argument is a length: only "abc" is stored.
    a.add_member("abcdef", 3);
    const std::uint8_t bytes[] = {9, 8};
    a.add_member(bytes, sizeof bytes);
    const Rv_binary binary(bytes, 1);
    a.add_member(&binary);
    const Rv_date date(5);
    // binary and date are locals, passed without giving up ownership, unlike the heap objects in
    // the two calls below. Though passed as a plain Rv_value, date is read back as a date.
    a.add_member(static_cast<const Rv_value*>(&date));
    a.add_member_and_own(new Rv_struct());
    a.add_member_and_own(new Rv_array());

    ASSERT_EQ(a.get_member_count(), 18);
    EXPECT_EQ(a.get_member_int8(0), -1);
    EXPECT_EQ(a.get_member_uint8(1), 1);
    EXPECT_EQ(a.get_member_int16(2), -2);
    EXPECT_EQ(a.get_member_uint16(3), 2);
    EXPECT_EQ(a.get_member_int32(4), -3);
    EXPECT_EQ(a.get_member_uint32(5), 3u);
    EXPECT_EQ(a.get_member_int64(6), -4);
    EXPECT_EQ(a.get_member_uint64(7), 4u);
    EXPECT_EQ(a.get_member_double(8), 2.5);
    EXPECT_FALSE(a.get_member_bool(9));
    EXPECT_EQ(a.get_member_string(10), "c text");
    EXPECT_EQ(a.get_member_string(11), "view");
    EXPECT_EQ(a.get_member_string(12), "abc");
    EXPECT_EQ(a.get_member_binary(13)->get_size(), 2u);
    EXPECT_EQ(a.get_member_binary(14)->get_size(), 1u);
    EXPECT_EQ(a.get_member_date(15)->get_value(), 5);
    EXPECT_EQ(a.get_member_struct(16)->get_member_count(), 0);
    EXPECT_EQ(a.get_member_array(17)->get_member_count(), 0);
    EXPECT_EQ(a.get_member_value_type(9), RVV_BOOL);
    EXPECT_EQ(a.get_value_type(), RVV_ARRAY);
}

TEST(RvArrayTest, IndexIsCheckedBeforeKind) {
    Rv_array a;
    a.add_member(std::uint32_t{1});
    try {
        // Both the index and the kind are wrong here, and the index is the one reported.
        a.get_member_uint16(7);
        FAIL() << "no exception";
    } catch (const Rv_out_of_range_exception& e) {
        EXPECT_EQ(e.index(), 7);
        // The maximum is the last valid index, count minus one: 0 for one element, and -1 for the
        // empty array below, a range that holds nothing.
        EXPECT_EQ(e.max(), 0);
        EXPECT_STREQ(e.what(), "index 7 out of range [0, 0]");
    }
    try {
        a.get_member_uint16(0);
        FAIL() << "no exception";
    } catch (const Rv_type_mismatch_exception& e) {
        EXPECT_EQ(e.actual(), RVV_UINT32);
        EXPECT_EQ(e.requested(), RVV_UINT16);
    }
    const Rv_array empty;
    try {
        empty.get_member_uint32(0);
        FAIL() << "no exception";
    } catch (const Rv_out_of_range_exception& e) {
        EXPECT_EQ(e.index(), 0);
        EXPECT_EQ(e.min(), 0);
        EXPECT_EQ(e.max(), -1);
    }
    EXPECT_THROW(a.get_member_uint32(-1), Rv_out_of_range_exception);
    EXPECT_THROW(a.add_member_and_own(nullptr), Rv_exception);
    // The cast picks the Rv_value overload for a null pointer.
    EXPECT_THROW(a.add_member(static_cast<const Rv_value*>(nullptr)), Rv_exception);
}

TEST(RvArrayTest, CloneIsDeepAndClearEmpties) {
    const std::unique_ptr<Rv_array> owner = FiveU32();
    Rv_array& a = *owner;
    a.reserve(100);
    const std::unique_ptr<Rv_value> copy = a.clone();
    EXPECT_TRUE(a.equals(*copy));
    // Emptying the original shows that the clone holds elements of its own.
    a.clear();
    EXPECT_EQ(a.get_member_count(), 0);
    EXPECT_FALSE(a.equals(*copy));
    EXPECT_EQ(static_cast<const Rv_array&>(*copy).get_member_uint32(4), 40u);
    // A value of another kind compares unequal and does not throw.
    EXPECT_FALSE(copy->equals(Rv_struct()));
}

TEST(RvArrayTest, ElementsAreRewrittenInPlaceAndTheTailRemoved) {
    const std::unique_ptr<Rv_array> owner = FiveU32();
    Rv_array& a = *owner;
    // The cast to Rv_uint32 is unchecked and holds only because FiveU32 adds nothing but uint32
    // elements.
    static_cast<Rv_uint32&>(*a.get_member_to_rewrite(4)).set_value(41);
    EXPECT_EQ(a.get_member_uint32(4), 41u);
    EXPECT_EQ(a.get_shared_member_value_type(), std::nullopt);  // each element tells its own
    // An index outside the array gives nullptr on either side, unlike the typed getters, which
    // throw.
    EXPECT_EQ(a.get_member_to_rewrite(5), nullptr);
    EXPECT_EQ(a.get_member_to_rewrite(-1), nullptr);
    // The argument is the first index to go, so elements 0 and 1 remain. A start past the end,
    // such as 3 with two elements left, removes nothing, while a negative one throws.
    a.remove_members_from(2);
    EXPECT_EQ(a.get_member_count(), 2);
    EXPECT_EQ(a.get_member_uint32(1), 10u);
    a.remove_members_from(3);
    EXPECT_EQ(a.get_member_count(), 2);
    EXPECT_THROW(a.remove_members_from(-1), Rv_out_of_range_exception);

    // Without a container there is nothing to rewrite, and nothing to remove.
    const std::vector<std::uint32_t> handles{7, 8};
    U32BackedArray backed(handles);
    EXPECT_EQ(backed.get_member_to_rewrite(0), nullptr);
    EXPECT_THROW(backed.remove_members_from(0), Rv_exception);
    EXPECT_EQ(backed.get_member_count(), 2);
}

TEST(RvArrayTest, WalkVisitsBeginElementsEnd) {
    RecordingVisitor v;
    EXPECT_TRUE(FiveU32()->accept(v));
    EXPECT_EQ(v.calls, (std::vector<std::string>{"begin 5", "u32 0", "u32 10", "u32 20", "u32 30", "u32 40", "end"}));
}

TEST(RvArrayTest, WalkResumesAtThePositionTheVisitorReports) {
    RecordingVisitor v;
    // Position 3 is element 2, so the walk goes on with 20 and begin is not repeated.
    v.resumeAt = 3;
    EXPECT_TRUE(FiveU32()->accept(v));
    EXPECT_EQ(v.calls, (std::vector<std::string>{"u32 20", "u32 30", "u32 40", "end"}));

    RecordingVisitor beyond;
    // The last position of a five-element walk is 6. From 9 there is nothing left to visit, and
    // the walk still counts as completed.
    beyond.resumeAt = 9;
    EXPECT_TRUE(FiveU32()->accept(beyond));
    EXPECT_TRUE(beyond.calls.empty());
}

TEST(RvArrayTest, StoppedWalkReportsWhereItStopped) {
    RecordingVisitor atBegin;
    atBegin.stopAfter = 0;
    EXPECT_FALSE(FiveU32()->accept(atBegin));
    EXPECT_EQ(atBegin.stopPosition, 0);

    RecordingVisitor atThird;  // begin, elements 0 and 1, then element 2 refused: position 3
    atThird.stopAfter = 3;
    EXPECT_FALSE(FiveU32()->accept(atThird));
    EXPECT_EQ(atThird.stopPosition, 3);

    RecordingVisitor atEnd;
    // Call 6 is end_array, so even a refusal after the last element makes accept return false and
    // report its position.
    atEnd.stopAfter = 6;
    EXPECT_FALSE(FiveU32()->accept(atEnd));
    EXPECT_EQ(atEnd.stopPosition, 6);
}

TEST(RvArrayTest, StructWalkNamesEachMember) {
    Rv_struct s;
    s.add_member("a", std::uint32_t{1});
    s.add_member("b", "x");
    RecordingVisitor v;
    EXPECT_TRUE(s.accept(v));
    // In a struct's walk each member's name comes just before its value.
    EXPECT_EQ(v.calls, (std::vector<std::string>{"{", "a:", "u32 1", "b:", "string x", "}"}));
}

TEST(RvBackedArrayTest, SubclassKeepsItsOwnElements) {
    std::vector<std::uint32_t> handles{7, 8, 9};
    U32BackedArray array(handles);
    EXPECT_EQ(array.get_value_type(), RVV_ARRAY);
    EXPECT_EQ(array.get_member_count(), 3);
    EXPECT_EQ(array.get_member_uint32(2), 9u);
    // The array reads the vector itself and keeps no copy, so the change shows at once, and the
    // vector has to outlive the array.
    handles[2] = 10;
    EXPECT_EQ(array.get_member_uint32(2), 10u);
    try {
        // Index 7 is also out of range for three elements, but this subclass reports the kind
        // first, the reverse of Rv_array.
        array.get_member_uint16(7);
        FAIL() << "no exception";
    } catch (const Rv_type_mismatch_exception& e) {
        EXPECT_EQ(e.actual(), RVV_UINT32);
        EXPECT_EQ(e.requested(), RVV_UINT16);
    }
    // equals called on this subclass is false even against itself; the comparison works from the
    // plain array's side, as shown below.
    EXPECT_FALSE(array.equals(array));
    // The base's operations that need a container refuse; reserve does nothing.
    array.reserve(10);
    EXPECT_THROW(array.add_member(std::uint32_t{1}), Rv_exception);
    EXPECT_THROW(array.get_member_string(0), Rv_exception);
    EXPECT_THROW(array.add_member_and_own(new Rv_uint32(1)), Rv_exception);

    // A plain array with the same elements equals it (compared through its getters).
    Rv_array plain;
    for (std::uint32_t h : handles) plain.add_member(h);
    EXPECT_TRUE(plain.equals(array));
    plain.clear();
    plain.add_member(std::uint32_t{7});
    EXPECT_FALSE(plain.equals(array));

    // Held by a struct through the base, and freed through it.
    Rv_struct s;
    // The struct takes ownership of the array object but not of handles, which is declared earlier
    // and so destroyed later.
    s.add_member_and_own("ifHandleList", new U32BackedArray(handles));
    EXPECT_EQ(s.get_member_array("ifHandleList")->get_member_uint32(0), 7u);
}
