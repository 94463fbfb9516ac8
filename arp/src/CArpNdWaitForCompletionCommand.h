// The internal command through which the ARP/ND start command waits for its per-port jobs: its run
// polls the jobs every 100 ms, retires each finished one (stop, report, delete) and ends SUCCESSFUL, or
// FAILURE when a job failed to start or ended with failures; then, unless the project's ArpNdConfig
// says IgnoreFailures (as it does by default, and as no configuration counts), the run fails.
//
// Every poll lets each job check its port and its IL's silence, so the run ends in bounded time. A
// progress-cancel, of this command or of the command that started it, ends every job at once (what is
// unresolved fails) and the run in FAILURE.
//
// A plain command of the host: no metaclass, class id or properties of its own, made with new by the
// start command and set to auto-destroy. It owns the jobs in m_helpers from the moment they are put
// there; jobs still there when it goes (a run that never happened) are deleted with it.
#pragma once

#include "ILearningHelper.h"

#include <framework/CCommand.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace zel::arp {

class CArpNdWaitForCompletionCommand : public framework::CCommand {
public:
    // The values of m_arpNdState, as the start command's EnumArpNdState names them.
    enum : std::uint8_t { STATE_WAITING = 1, STATE_SUCCESSFUL = 2, STATE_FAILURE = 3 };

    CArpNdWaitForCompletionCommand();
    ~CArpNdWaitForCompletionCommand() override;

    struct PortJob {
        std::uint32_t port;
        std::unique_ptr<ILearningHelper> job;
    };
    // The jobs still to be retired, one a port, filled by the start command in port order (a run puts
    // them in that order first): a list, as the jobs only go through it in turn.
    std::vector<PortJob> m_helpers;
    // The result, read by the start command as soon as Execute returns.
    std::uint8_t m_arpNdState = STATE_WAITING;
    // The command whose progress-cancel this run honours besides its own; 0 for none.
    std::uint32_t m_cancelSource = 0;

protected:
    void DoRun() override;

private:
    // One pass over the jobs in port order: cancel, progress checks, retirement; returns how many of the
    // retired jobs failed.
    unsigned Pass();
    bool IsCancelled() const;
    unsigned RetireFinishedJobs();
    void Retire(std::uint32_t port, ILearningHelper& job);
    void WaitForStopReplies();
    void Finish(unsigned failedJobs);

    bool m_ignoreFailures = true;
    bool m_cancelled = false;
};

}  // namespace zel::arp
