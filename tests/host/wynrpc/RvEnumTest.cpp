/*
 * Checks the conversion between enumeration numbers and names over a table of pairs that ends with
 * a null name. An unknown number still gives a text, while an unknown name throws.
 */
#include <wynrpc/Rv_enum.h>
#include <wynrpc/Rv_exception.h>

#include <gtest/gtest.h>

using namespace wynrpc;

namespace {

// learning_1_bll::LearningState's table, in its stored order.
const Rvs_enum_pair LEARNING_STATES[] = {
    {0, "IDLE"},         {3, "LEARNING_GATEWAY"}, {4, "RETRYING_GATEWAY"}, {1, "LEARNING_MAC"},
    {2, "RETRYING_MAC"}, {5, "SUCCESSFUL"},       {6, "FAILURE"},          {0, nullptr},
};

}  // namespace

// The rows are not in numeric order, so a value can't serve as an index: row 1 holds 3, and 1
// stands in row 3.
TEST(RvEnumTest, ConvertsBothWaysOverTheTable) {
    const struct {
        std::int32_t value;
        const char* name;
    } cases[] = {{0, "IDLE"}, {3, "LEARNING_GATEWAY"}, {4, "RETRYING_GATEWAY"}, {1, "LEARNING_MAC"},
                 {2, "RETRYING_MAC"}, {5, "SUCCESSFUL"}, {6, "FAILURE"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rvs_enum_to_string(c.value, LEARNING_STATES), c.name);
        EXPECT_EQ(rvs_string_to_enum(c.name, LEARNING_STATES), c.value);
    }
}

TEST(RvEnumTest, UnknownValueGivesADefinedText) {
    EXPECT_EQ(rvs_enum_to_string(42, LEARNING_STATES), "<unknown enum 42>");
    EXPECT_EQ(rvs_enum_to_string(-1, LEARNING_STATES), "<unknown enum -1>");
    // A null table counts as one without names.
    EXPECT_EQ(rvs_enum_to_string(0, nullptr), "<unknown enum 0>");
}

TEST(RvEnumTest, UnknownNameThrows) {
    try {
        // Names are compared with regard to case: the table has only "SUCCESSFUL".
        rvs_string_to_enum("successful", LEARNING_STATES);
        FAIL() << "no exception";
    } catch (const Rv_unknown_enum_exception& e) {
        EXPECT_EQ(e.name(), "successful");
        EXPECT_STREQ(e.what(), "unknown enumeration name \"successful\"");
    }
    EXPECT_THROW(rvs_string_to_enum("", LEARNING_STATES), Rv_exception);
    EXPECT_THROW(rvs_string_to_enum("IDLE", nullptr), Rv_unknown_enum_exception);
}
