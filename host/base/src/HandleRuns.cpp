/*
 * Stores a sequence of handles as runs of a first handle, a step and a count, in the order they
 * were appended, and expands them again on demand.
 */
#include <framework/HandleRuns.h>

namespace zel::framework {

void HandleRuns::Append(StcHandle handle) {
    ++m_size;
    if (!m_runs.empty()) {
        Run& last = m_runs.back();
        // A second handle sets its run's step.
        if (last.count == 1) last.step = static_cast<std::uint32_t>(handle - last.first);
        if (static_cast<StcHandle>(last.first + last.count * last.step) == handle) {
            ++last.count;
            return;
        }
    }
    // 10, 20 and 30 make one run of step 10; 35 does not continue it and starts a run here.
    m_runs.push_back({handle, 0, 1});
}

StcHandle HandleRuns::Back() const {
    // At least one handle must have been appended.
    const Run& last = m_runs.back();
    return static_cast<StcHandle>(last.first + (last.count - 1) * last.step);
}

std::vector<StcHandle> HandleRuns::ToVector() const {
    std::vector<StcHandle> handles;
    handles.reserve(m_size);
    ForEach([&handles](StcHandle handle) { handles.push_back(handle); });
    return handles;
}

HandleRuns HandleRuns::Of(const std::vector<StcHandle>& handles) {
    HandleRuns runs;
    for (const StcHandle handle : handles) runs.Append(handle);
    return runs;
}

}  // namespace zel::framework
