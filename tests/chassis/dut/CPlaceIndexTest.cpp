#include "chassis/dut/CPlaceIndex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace zel::chassis {
namespace {

// Keys kept in a vector, indexed by their places under the hash each case gives.
struct Keys {
    std::function<std::size_t(std::uint32_t)> hash;
    std::vector<std::uint32_t> keys;
    CPlaceIndex index;

    void Add(std::uint32_t key) {
        keys.push_back(key);
        index.Add(static_cast<std::uint32_t>(keys.size() - 1),
                  [this](std::uint32_t place) { return hash(keys[place]); });
    }
    void Reserve(std::size_t count) {
        index.Reserve(count, [this](std::uint32_t place) { return hash(keys[place]); });
    }
    std::optional<std::uint32_t> Find(std::uint32_t key) const {
        return index.Find(hash(key), [&](std::uint32_t place) { return keys[place] == key; });
    }
};

// Every key added is found at its place, through the index's growths and room made halfway for all,
// and keys never added are not, whether the hashes spread, all collide, or run into one another's probes.
TEST(PlaceIndexTest, FindsEveryPlaceAddedAndNoOther) {
    struct Case {
        const char* name;
        std::function<std::size_t(std::uint32_t)> hash;
        std::uint32_t count;
    };
    const Case cases[] = {
        {"spread", [](std::uint32_t key) { return std::size_t{key} * 0x9E3779B97F4A7C15ull; }, 5000},
        {"all_equal", [](std::uint32_t) { return std::size_t{7}; }, 300},
        {"neighbouring", [](std::uint32_t key) { return std::size_t{key / 3}; }, 2000},
    };
    for (const Case& c : cases) {
        for (const bool reserved : {false, true}) {
            SCOPED_TRACE(reserved ? "reserved" : "grown");
            Keys keys{c.hash, {}, {}};
            EXPECT_EQ(keys.Find(1), std::nullopt) << c.name << ": empty";
            for (std::uint32_t i = 0; i < c.count; ++i) {
                if (reserved && i == c.count / 2) keys.Reserve(c.count);
                keys.Add(2 * i + 1);
            }
            for (std::uint32_t i = 0; i < c.count; ++i) {
                ASSERT_EQ(keys.Find(2 * i + 1), i) << c.name << ": key " << 2 * i + 1;
                ASSERT_EQ(keys.Find(2 * i), std::nullopt) << c.name << ": key " << 2 * i;
            }
        }
    }
}

}  // namespace
}  // namespace zel::chassis
