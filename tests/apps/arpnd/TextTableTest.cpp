/*
 * Checks that a two-column text table reads the same whether its rows are made from the items
 * while printing or stored in a table object first. Both routes end in a string compared with one
 * literal, so a change in the padding of either shows up.
 */
#include "arpnd/CTextTable.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace zel::arpnd {
namespace {

struct Pair {
    std::string name;
    std::string value;
};

using Row = std::array<std::string_view, 2>;

std::string Printed(const std::vector<Pair>& items) {
    std::ostringstream out;
    // The row holds views into the item's own strings, so the lambda must take the item by
    // reference; a copy would be gone before the cells are written.
    CTextTable::PrintEach(Row{"Name", "Value"}, items, [](const Pair& item) { return Row{item.name, item.value}; },
                          out);
    return out.str();
}

std::string Stored(const std::vector<Pair>& items) {
    CTextTable table({"Name", "Value"});
    for (const Pair& item : items) table.AddRow({item.name, item.value});
    std::ostringstream out;
    table.Print(out);
    return out.str();
}

TEST(TextTableTest, RowsPrintedFromTheItemsLineUpAsStoredRowsDo) {
    // The widest cell sets the column: 18 characters plus a gap of 2 puts "Value" at offset 20. An
    // empty last cell leaves no trailing blanks, as "h-10" shows.
    const struct {
        std::vector<Pair> items;
        std::string expected;
    } cases[] = {
        {{}, "Name  Value\n"},
        {{{"h-1", "10.1.0.2"}, {"h-10", ""}}, "Name  Value\nh-1   10.1.0.2\nh-10\n"},
        {{{"a-much-longer-name", "x"}}, "Name                Value\na-much-longer-name  x\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Printed(c.items), c.expected);
        EXPECT_EQ(Stored(c.items), c.expected);
    }
}

}  // namespace
}  // namespace zel::arpnd
