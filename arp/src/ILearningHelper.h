// What the ARP/ND commands see of one port's learning job: its state byte, which the wait command polls,
// and the operations that start, watch, end, abort, stop and report it.
#pragma once

#include <cstdint>
#include <string>

namespace zel::arp {

class ILearningHelper {
public:
    // The values of the state byte.
    enum LearningHelperState : std::uint8_t {
        NOT_STARTED = 0,
        // No learning runs on the IL for this job.
        START_FAILED = 1,
        // The start request is out, its answer outstanding.
        STARTED = 2,
        // Started; items are pending.
        IN_PROGRESS = 3,
        // Finished with at least one item failed.
        FAILED = 4,
        // Finished with every attempted item resolved.
        SUCCEEDED = 5,
    };

    virtual ~ILearningHelper() = default;
    ILearningHelper(const ILearningHelper&) = delete;
    ILearningHelper& operator=(const ILearningHelper&) = delete;

    std::uint8_t GetState() const { return m_state; }
    void SetState(std::uint8_t state) { m_state = state; }

    // True when the start request went out.
    virtual bool StartLearning() = 0;
    // Fails whatever is pending, or stops when nothing is.
    virtual bool AbortLearning() = 0;
    // True when the stop request went out.
    virtual bool StopLearning() = 0;
    virtual bool GetReport(std::string& text) = 0;
    // Called at every poll of the wait: a job whose port went offline, or whose IL has been silent for
    // longer than its learning can take, moves towards its end.
    virtual void CheckProgress() = 0;
    // Ends the job now: whatever is not resolved yet fails, and the state is final (1, 4 or 5).
    virtual void EndLearning() = 0;

protected:
    ILearningHelper() = default;

private:
    std::uint8_t m_state = NOT_STARTED;
};

}  // namespace zel::arp
