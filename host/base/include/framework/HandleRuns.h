// A sequence of handles kept as runs of evenly spaced ones: objects made one after another in step with
// the same few others (a device and its layers, a block of devices) have handles a fixed step apart, so
// that thousands of them take one run of 12 B where a vector of handles takes 4 B each. Handles that
// follow no step take a run of two each at worst.
#pragma once

#include <framework/BaseTypes.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zel::framework {

class HandleRuns {
public:
    void Append(StcHandle handle);
    std::size_t Size() const { return m_size; }
    bool Empty() const { return m_size == 0; }
    // What the handles cost: runs of 12 B.
    std::size_t RunCount() const { return m_runs.size(); }
    // The last appended; Size() is not 0.
    StcHandle Back() const;
    // Calls visit with each handle, in the order appended.
    template <typename Visit>
    void ForEach(Visit visit) const {
        for (const Run& run : m_runs)
            for (std::uint32_t i = 0; i < run.count; ++i) visit(static_cast<StcHandle>(run.first + i * run.step));
    }
    // The first handle for which found is true, or NULL_STCHANDLE for none.
    template <typename Found>
    StcHandle FindIf(Found found) const {
        for (const Run& run : m_runs)
            for (std::uint32_t i = 0; i < run.count; ++i)
                if (const auto handle = static_cast<StcHandle>(run.first + i * run.step); found(handle)) return handle;
        return NULL_STCHANDLE;
    }
    // The handles in the order appended.
    std::vector<StcHandle> ToVector() const;
    static HandleRuns Of(const std::vector<StcHandle>& handles);

private:
    // count handles from first on, step apart (modulo 2^32, so a step may go down).
    struct Run {
        StcHandle first;
        std::uint32_t step;
        std::uint32_t count;
    };

    std::vector<Run> m_runs;
    std::size_t m_size = 0;
};

}  // namespace zel::framework
