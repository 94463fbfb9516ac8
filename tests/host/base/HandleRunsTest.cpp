// Handles kept as runs of evenly spaced ones: whatever the sequence, it reads back as appended, and
// sequences that keep a step take a run for all of it.
#include <framework/HandleRuns.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zel::framework {
namespace {

struct Case {
    std::string name;
    std::vector<StcHandle> handles;
    std::size_t runs;
};

// The arithmetic is unsigned and wraps at 32 bits, so a step of -2 cast to unsigned counts down,
// 5000 then 4998, and from 0xFFFFFFF0 in steps of 5 the fifth handle is 4.
std::vector<StcHandle> Stepped(StcHandle first, std::uint32_t step, std::uint32_t count) {
    std::vector<StcHandle> handles;
    for (std::uint32_t i = 0; i < count; ++i) handles.push_back(static_cast<StcHandle>(first + i * step));
    return handles;
}

std::vector<StcHandle> Joined(std::vector<StcHandle> first, const std::vector<StcHandle>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST(HandleRunsTest, EverySequenceReadsBackAsAppended) {
    // A run takes its step from its first two handles, and the first handle off that step starts
    // the next run: 1 5, 6 10, 11 15 and 16 alone make the four runs of the last case.
    const Case cases[] = {
        {"none", {}, 0},
        {"one", {7}, 1},
        {"every third, as a device and its two layers", Stepped(10, 3, 65536), 1},
        {"going down", Stepped(5000, static_cast<std::uint32_t>(-2), 100), 1},
        {"across the top of the range", Stepped(0xFFFFFFF0u, 5, 20), 1},
        {"the same handle again", {4, 4, 4}, 1},
        {"a step, then another", Joined(Stepped(1, 3, 10), Stepped(100, 1, 10)), 2},
        {"no step twice running", {1, 5, 6, 10, 11, 15, 16}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HandleRuns runs = HandleRuns::Of(c.handles);
        EXPECT_EQ(runs.ToVector(), c.handles);
        EXPECT_EQ(runs.Size(), c.handles.size());
        EXPECT_EQ(runs.Empty(), c.handles.empty());
        EXPECT_EQ(runs.RunCount(), c.runs);
        if (c.handles.empty()) continue;
        EXPECT_EQ(runs.Back(), c.handles.back());
        const StcHandle last = c.handles.back();
        EXPECT_EQ(runs.FindIf([last](StcHandle handle) { return handle == last; }), last);
        // No case holds 3, but the joined one steps from 1 to 4 across it, so a run has to offer
        // its own handles and not everything between its ends.
        EXPECT_EQ(runs.FindIf([](StcHandle handle) { return handle == 3; }), NULL_STCHANDLE);
    }
}

}  // namespace
}  // namespace zel::framework
