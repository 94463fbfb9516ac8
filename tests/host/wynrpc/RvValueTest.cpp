// Structs, prenamed structs, unions and scalar values: building, reading by name, the typed failures.
#include <wynrpc/wynrpc.h>

#include <gtest/gtest.h>

using namespace wynrpc;

namespace {

const char* const IF_LIST_ENTRY_NAMES[] = {"ifHandle", "targetAddress", nullptr};
const char* const ADDRESS_NAMES[] = {"address", nullptr};
const char* const EMPTY_NAMES[] = {nullptr};

}  // namespace

TEST(RvStructTest, MembersAreReadBackByNameInTheirKind) {
    Rv_struct s;
    s.add_member("i8", std::int8_t{-8});
    s.add_member("u8", std::uint8_t{8});
    s.add_member("i16", std::int16_t{-16});
    s.add_member("u16", std::uint16_t{16});
    s.add_member("i32", std::int32_t{-32});
    s.add_member("u32", std::uint32_t{32});
    s.add_member("i64", std::int64_t{-64});
    s.add_member("u64", std::uint64_t{64});
    s.add_member("d", 0.5);
    s.add_member("b", true);
    s.add_member("s", "text");
    s.add_member("sv", std::string("view"));
    const std::uint8_t bytes[] = {1, 2, 3};
    s.add_member("bin", bytes, sizeof bytes);

    EXPECT_EQ(s.get_member_count(), 13);
    EXPECT_EQ(s.get_member_int8("i8"), -8);
    EXPECT_EQ(s.get_member_uint8("u8"), 8);
    EXPECT_EQ(s.get_member_int16("i16"), -16);
    EXPECT_EQ(s.get_member_uint16("u16"), 16);
    EXPECT_EQ(s.get_member_int32("i32"), -32);
    EXPECT_EQ(s.get_member_uint32("u32"), 32u);
    EXPECT_EQ(s.get_member_int64("i64"), -64);
    EXPECT_EQ(s.get_member_uint64("u64"), 64u);
    EXPECT_EQ(s.get_member_double("d"), 0.5);
    EXPECT_TRUE(s.get_member_bool("b"));
    EXPECT_EQ(s.get_member_string("s"), "text");
    EXPECT_EQ(s.get_member_string("sv"), "view");
    EXPECT_EQ(s.get_member_binary("bin")->get_value(), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(s.get_member_value_type("u16"), RVV_UINT16);
    EXPECT_EQ(s.get_member_name(5), "u32");
    EXPECT_EQ(s.get_member_index("u32"), 5);
}

TEST(RvStructTest, MissingMemberAndWrongKindThrowTypedExceptions) {
    Rv_struct s;
    s.add_member("bllAsyncNotifierId", std::uint32_t{7});
    try {
        s.get_member_uint32("missing");
        FAIL() << "no exception";
    } catch (const Rv_member_not_found_exception& e) {
        EXPECT_EQ(e.name(), "missing");
        EXPECT_STREQ(e.what(), "no member \"missing\"");
    }
    try {
        s.get_member_uint16("bllAsyncNotifierId");
        FAIL() << "no exception";
    } catch (const Rv_type_mismatch_exception& e) {
        EXPECT_EQ(e.actual(), RVV_UINT32);
        EXPECT_EQ(e.requested(), RVV_UINT16);
        EXPECT_STREQ(e.what(), "type mismatch: the value is uint32 (5), asked for as uint16 (3)");
    }
    EXPECT_THROW(s.get_member_struct("bllAsyncNotifierId"), Rv_type_mismatch_exception);
    EXPECT_THROW(s.get_member_name(1), Rv_out_of_range_exception);
    // Every one is an Rv_exception, a std::runtime_error.
    EXPECT_THROW(s.get_member_string("missing"), Rv_exception);
    EXPECT_THROW(s.get_member_string("bllAsyncNotifierId"), std::runtime_error);
}

TEST(RvStructTest, DuplicateNamesAndNullValuesAreRefused) {
    Rv_struct s;
    s.add_member("a", std::uint32_t{1});
    EXPECT_THROW(s.add_member("a", std::uint32_t{2}), Rv_duplicate_member_exception);
    EXPECT_THROW(s.add_member_and_own("a", new Rv_uint32(3)), Rv_duplicate_member_exception);  // freed
    EXPECT_THROW(s.add_member_and_own("b", nullptr), Rv_exception);
    EXPECT_EQ(s.get_member_count(), 1);
    EXPECT_EQ(s.get_member_uint32("a"), 1u);
}

TEST(RvStructTest, UnionTellsItsAlternativeByMemberName) {
    // learning_1's targetAddress: one member, "ipv4" or "ipv6".
    Rv_struct target;
    auto* ipv6 = new Rv_prenamed_struct(ADDRESS_NAMES);
    auto* bytes = new Rv_array();
    for (int i = 0; i < 16; ++i) bytes->add_member(static_cast<std::uint8_t>(i));
    ipv6->add_member_and_own(0, bytes);
    target.add_member_and_own("ipv6", ipv6);

    EXPECT_EQ(target.get_member_index("ipv4"), -1);
    ASSERT_EQ(target.get_member_index("ipv6"), 0);
    const Rv_struct* address = target.get_member_struct("ipv6");  // a prenamed struct is a struct
    const Rv_array* array = address->get_member_array("address");
    ASSERT_EQ(array->get_member_count(), 16);
    EXPECT_EQ(array->get_member_uint8(15), 15);

    Rv_struct empty;
    EXPECT_EQ(empty.get_member_index("ipv4"), -1);
    EXPECT_EQ(empty.get_member_index("ipv6"), -1);
}

TEST(RvStructTest, CloneIsDeepAndEqualsComparesNamesValuesAndOrder) {
    Rv_struct a;
    a.add_member("x", std::uint32_t{1});
    auto* inner = new Rv_struct();
    inner->add_member("y", "why");
    a.add_member_and_own("inner", inner);

    const std::unique_ptr<Rv_value> copy = a.clone();
    EXPECT_TRUE(copy->equals(a));
    EXPECT_TRUE(a.equals(*copy));
    a.clear();
    EXPECT_EQ(a.get_member_count(), 0);
    EXPECT_EQ(static_cast<const Rv_struct&>(*copy).get_member_struct("inner")->get_member_string("y"), "why");

    Rv_struct b;
    b.add_member("x", std::uint32_t{1});
    b.add_member("z", std::uint32_t{2});
    Rv_struct c;
    c.add_member("z", std::uint32_t{2});
    c.add_member("x", std::uint32_t{1});
    EXPECT_FALSE(b.equals(c));
    Rv_struct d;
    d.add_member("x", std::int32_t{1});
    d.add_member("z", std::uint32_t{2});
    EXPECT_FALSE(b.equals(d));
    EXPECT_FALSE(b.equals(Rv_uint32(1)));
}

TEST(RvPrenamedStructTest, MembersTakeTheTableNamesInTableOrder) {
    Rv_prenamed_struct entry;
    entry.clear(IF_LIST_ENTRY_NAMES);
    EXPECT_EQ(entry.get_name_count(), 2);
    EXPECT_STREQ(entry.get_name(1), "targetAddress");
    entry.add_member(0, std::uint32_t{42});
    entry.add_member_and_own(1, new Rv_struct());
    EXPECT_EQ(entry.get_member_name(0), "ifHandle");
    EXPECT_EQ(entry.get_member_name(1), "targetAddress");
    EXPECT_EQ(entry.get_member_uint32("ifHandle"), 42u);
    EXPECT_EQ(entry.get_value_type(), RVV_PRENAMED_STRUCT);
}

TEST(RvPrenamedStructTest, IndexesMustFollowTheTable) {
    Rv_prenamed_struct s(IF_LIST_ENTRY_NAMES);
    try {
        s.add_member(2, true);
        FAIL() << "no exception";
    } catch (const Rv_out_of_range_exception& e) {
        EXPECT_EQ(e.index(), 2);
        EXPECT_EQ(e.min(), 0);
        EXPECT_EQ(e.max(), 1);
    }
    EXPECT_THROW(s.add_member(1, true), Rv_exception);  // member 0 first
    s.add_member(0, std::uint32_t{1});
    EXPECT_THROW(s.add_member(0, std::uint32_t{2}), Rv_duplicate_member_exception);
    // By name: only the next name of the table.
    EXPECT_THROW(s.add_member("other", true), Rv_exception);
    s.add_member("targetAddress", true);
    EXPECT_EQ(s.get_member_count(), 2);
    EXPECT_THROW(s.add_member_and_own(-1, new Rv_bool(true)), Rv_out_of_range_exception);
}

TEST(RvPrenamedStructTest, EmptyStructAndClear) {
    Rv_prenamed_struct endpoint;
    endpoint.clear(EMPTY_NAMES);
    EXPECT_EQ(endpoint.get_name_count(), 0);
    EXPECT_EQ(endpoint.get_member_count(), 0);
    EXPECT_THROW(endpoint.add_member(0, true), Rv_out_of_range_exception);
    Rv_prenamed_struct nullTable(nullptr);
    EXPECT_EQ(nullTable.get_name_count(), 0);
    EXPECT_TRUE(endpoint.equals(nullTable));

    Rv_prenamed_struct s(ADDRESS_NAMES);
    s.add_member(0, "x");
    s.clear();  // members go, the table stays
    EXPECT_EQ(s.get_member_count(), 0);
    EXPECT_EQ(s.get_name_count(), 1);
    s.add_member(0, "y");
    EXPECT_EQ(s.get_member_string("address"), "y");
}

// A writer's rewrite in place: members changed where they are, the tail removed, names and order kept.
TEST(RvStructTest, MembersAreRewrittenInPlaceAndTheTailRemoved) {
    Rv_prenamed_struct entry(IF_LIST_ENTRY_NAMES);
    entry.add_member(0, std::uint32_t{1});
    entry.add_member_and_own(1, new Rv_struct());
    const Rv_value* nested = &entry.get_member_value(1);
    static_cast<Rv_uint32&>(*entry.get_member_to_rewrite(0)).set_value(2);
    EXPECT_EQ(entry.get_member_to_rewrite(1), nested);
    EXPECT_EQ(entry.get_member_to_rewrite(2), nullptr);
    EXPECT_EQ(entry.get_member_to_rewrite(-1), nullptr);
    EXPECT_EQ(entry.get_member_uint32("ifHandle"), 2u);

    entry.remove_members_from(1);
    EXPECT_EQ(entry.get_member_count(), 1);
    EXPECT_EQ(entry.get_member_name(0), "ifHandle");
    entry.remove_members_from(5);  // past the end: nothing to remove
    EXPECT_EQ(entry.get_member_count(), 1);
    EXPECT_THROW(entry.remove_members_from(-1), Rv_out_of_range_exception);
    // The table's order still holds for what is added next.
    EXPECT_THROW(entry.add_member(0, std::uint32_t{3}), Rv_duplicate_member_exception);
    entry.add_member(1, true);
    EXPECT_TRUE(entry.get_member_bool("targetAddress"));
}

TEST(RvStructTest, UnionRenamedToAnotherAlternativeKeepsItsValue) {
    Rv_struct address;
    address.add_member_and_own("ipv4", new Rv_prenamed_struct(ADDRESS_NAMES));
    const Rv_value* value = &address.get_member_value(0);
    address.rename_member(0, std::string("ipv6"));  // a name that outlives the call only in the struct
    EXPECT_EQ(address.get_member_index("ipv4"), -1);
    EXPECT_EQ(&address.get_member_value("ipv6"), value);
    address.rename_member(0, "ipv6");
    EXPECT_EQ(address.get_member_name(0), "ipv6");

    address.add_member("other", true);
    EXPECT_THROW(address.rename_member(1, "ipv6"), Rv_duplicate_member_exception);
    EXPECT_THROW(address.rename_member(2, "x"), Rv_out_of_range_exception);
    EXPECT_EQ(address.get_member_name(1), "other");

    Rv_prenamed_struct entry(IF_LIST_ENTRY_NAMES);
    entry.add_member(0, std::uint32_t{1});
    EXPECT_THROW(entry.rename_member(0, "other"), Rv_exception);
    EXPECT_EQ(entry.get_member_name(0), "ifHandle");
}

TEST(RvPrenamedStructTest, OwnedNameTablesSurviveCopies) {
    auto s = std::make_unique<Rv_prenamed_struct>();
    s->clear(std::vector<std::string>{"first", "second"});
    s->add_member(0, std::uint16_t{1});
    s->add_member(1, std::uint16_t{2});
    const std::unique_ptr<Rv_value> copy = s->clone();
    s.reset();
    const auto& c = static_cast<const Rv_prenamed_struct&>(*copy);
    EXPECT_STREQ(c.get_name(1), "second");
    EXPECT_EQ(c.get_member_uint16("second"), 2);

    Rv_prenamed_struct statics(IF_LIST_ENTRY_NAMES);
    Rv_prenamed_struct owned;
    owned.clear(std::vector<std::string>{"ifHandle", "targetAddress"});
    EXPECT_TRUE(statics.equals(owned));
    Rv_struct plain;
    EXPECT_FALSE(plain.equals(Rv_prenamed_struct()));
    EXPECT_FALSE(Rv_prenamed_struct().equals(plain));
}

TEST(RvScalarTest, KindsValuesAndEquality) {
    EXPECT_EQ(Rv_int8(-1).get_value_type(), RVV_INT8);
    EXPECT_EQ(Rv_bool(true).get_value_type(), RVV_BOOL);
    EXPECT_EQ(Rv_string("x").get_value_type(), RVV_STRING);
    EXPECT_TRUE(Rv_uint32(5).equals(Rv_uint32(5)));
    EXPECT_FALSE(Rv_uint32(5).equals(Rv_int32(5)));
    EXPECT_FALSE(Rv_uint32(5).equals(Rv_uint32(6)));
    EXPECT_TRUE(Rv_double(std::numeric_limits<double>::quiet_NaN())
                    .equals(Rv_double(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_FALSE(Rv_double(0.0).equals(Rv_double(-0.0)));
    EXPECT_TRUE(Rv_string("a").equals(*Rv_string("a").clone()));
    EXPECT_TRUE(Rv_binary(std::vector<std::uint8_t>{1}).equals(Rv_binary(std::vector<std::uint8_t>{1})));
    EXPECT_TRUE(Rv_date(1700000000000).equals(Rv_date(1700000000000)));
    EXPECT_TRUE(Rv_file("a.txt", {1, 2}).equals(*Rv_file("a.txt", {1, 2}).clone()));
    EXPECT_FALSE(Rv_file("a.txt", {1, 2}).equals(Rv_file("b.txt", {1, 2})));
    Rv_header header;
    header.set_seq_no(9);
    header.set_discard_eligible(true);
    EXPECT_TRUE(header.equals(*header.clone()));
    EXPECT_FALSE(header.equals(Rv_header()));
    EXPECT_STREQ(rvv_name(RVV_PRENAMED_STRUCT), "prenamed struct");
    EXPECT_STREQ(rvv_name(99), "unknown");
    EXPECT_TRUE(rvv_is_simple(RVV_BOOL));
    EXPECT_FALSE(rvv_is_simple(RVV_STRING));
}
