#include "chassis/il/CSmallList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zel::chassis {
namespace {

// Whatever it is made of, held in place or on the heap, the list gives back those elements in order,
// lets each be changed where it is, and holds none once emptied.
TEST(SmallListTest, GivesBackWhatItWasMadeOf) {
    const std::vector<std::vector<std::string>> cases{{}, {"one"}, {"one", "two", "three"}};
    for (const std::vector<std::string>& elements : cases) {
        CSmallList<std::string> list(elements);
        ASSERT_EQ(list.size(), elements.size());
        EXPECT_EQ(list.empty(), elements.empty());
        EXPECT_EQ(std::vector<std::string>(list.begin(), list.end()), elements);
        for (std::string& element : list) element += "!";
        for (std::size_t i = 0; i < elements.size(); ++i) EXPECT_EQ(list[i], elements[i] + "!") << i;
        if (!elements.empty()) {
            EXPECT_EQ(list.front(), elements.front() + "!");
        }
        const CSmallList<std::string> copy = list;
        EXPECT_EQ(copy.size(), elements.size());
        list.clear();
        EXPECT_TRUE(list.empty());
        EXPECT_EQ(list.begin(), list.end());
        EXPECT_EQ(copy.size(), elements.size()) << "a copy keeps its own";
    }
}

}  // namespace
}  // namespace zel::chassis
