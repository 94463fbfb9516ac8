// The phases of CL2LearningStartCommand: set-up of one side, transmission, the wait for the generators,
// the clean-up with its save and restore steps, the apply and the stream-block count.
#include "CL2LearningStartCommand.h"

#include "L2LearningStartCommandLog.h"
#include "LearningCommonUtils.h"
#include "learning/LearningLog.h"
#include "learning/PortGenerator.h"
#include "model/CL2LearningConfig.h"

#include <core/CApplyToILCommand.h>
#include <core/CPort.h>
#include <framework/CCommandErrorException.h>
#include <framework/CHandleRegistry.h>
#include <framework/CScriptableCreator.h>
#include <framework/CTaskManager.h>
#include <framework/CZelException.h>
#include <framework/LogLevel.h>
#include <framework/ScriptableCast.h>
#include <l2l3/CStreamBlock.h>
#include <l2l3/CGenerator.h>

#include <exception>
#include <iterator>
#include <map>
#include <string>

namespace zel::arp {
namespace {

using framework::LOG_DEBUG;
using framework::LOG_ERROR;
using framework::LOG_INFO;
using framework::LOG_WARN;

using namespace l2_start_log;
const char* const kSetUpFailed = "Config streamblock/generator for L2 Learning - failed";
constexpr int kPollMs = 500;
// Compared only once per poll, so a progress line comes at the first poll that finds more than
// this time gone since the last one.
constexpr double kProgressEverySeconds = 30.0;
// Equals 7 x 86400, that is seven days.
constexpr std::uint32_t kWaitTimeoutSeconds = 604800;
constexpr std::size_t kMostPortsListed = 20;

// The start and completed texts go to the developer log only, while the failed text heads an entry
// in the error text that ends up as the command's status.
struct StepTexts {
    const char* start;
    const char* completed;
    const char* failed;
};

void Yield(int milliseconds) { framework::CTaskManager::Instance().CtmYield(milliseconds, nullptr, false); }

// Appends instead of replacing, so that the failures of several steps add up in one text, each
// with its heading and the exception's message on separate lines.
void AppendFailure(std::ostringstream& errors, const char* what, const std::exception& error) {
    errors << what << "\n" << error.what() << "\n";
}

void AppendSetUpFailure(std::ostringstream& errors, const std::exception& error) {
    Both(LOG_ERROR, kSetUpFailed);
    errors << "streamblock/generator config\n" << error.what();
}

// Throughout the phases an empty stream means success. The helpers above write a heading before
// the exception's message, so even an exception with an empty message counts as a failure.
bool IsEmpty(const std::ostringstream& errors) { return errors.str().empty(); }

std::string PortNameOf(const framework::CScriptable* object) {
    const auto* port = framework::ScriptableCast<core::CPort>(object);
    return port ? port->GetDisplayName() : std::string();
}

// The status while generators still run at the time-out: the first ports by name, then the count.
std::string TimeOutList(const HandleOrderedSet<l2l3::CGenerator>& waiting) {
    std::ostringstream list;
    list << "Packets are still being transmitted on port(s)\n";
    std::size_t listed = 0;
    for (const l2l3::CGenerator* generator : waiting) {
        // The count is compared before it is raised, so with 25 generators 20 names are listed and
        // the 21st round writes the dots and stops. With exactly 20 no dots appear. The total
        // below is still the full 25.
        if (listed++ == kMostPortsListed) {
            list << "\t...\n";
            break;
        }
        list << "\t" << PortNameOf(generator->GetParent()) << "\n";
    }
    list << "\t( " << waiting.size() << " ports )\n";
    list << " after transmission time-out (" << kWaitTimeoutSeconds << " sec).\n";
    return list.str();
}

}  // namespace

// Has to give the same number as the phase passed to RunPhase, because set-up failures choose
// their clean-up by it. With TX_RX side 1 gives 3 and side 2 gives 4; with RX_ONLY side 2 gives 2.
int CL2LearningStartCommand::CurrentPhase(int side) const {
    if (side == 1) return m_option == TX_RX ? 3 : 1;
    return m_option == TX_RX ? 4 : 2;
}

void CL2LearningStartCommand::StartL2LearningHandler(std::uint32_t repeatCount, std::uint32_t rate, int side,
                                                     int phase) {
    ConfigForL2Learning(repeatCount, rate, side);
    Dev(LOG_INFO, "L2 Learning - just before StartStreamblock ");
    GetNumberOfActiveInactiveSb(phase);
    TransmitStrmBlkSet(phase);
}

// The transmit side is set up completely port by port. The receive side only collects tables in
// the loop and creates its stream blocks afterwards, when the tables cover every port.
void CL2LearningStartCommand::ConfigForL2Learning(std::uint32_t repeatCount, std::uint32_t rate, int side) {
    const int phase = CurrentPhase(side);
    RxLearningTables tables;
    std::ostringstream errors;
    for (auto& [port, blocks] : m_transmitPortMap) {
        if (!port) {
            errors << "Invalid port hnd(" << static_cast<const void*>(port) << ")\n";
        } else {
            try {
                if (side == 1)
                    CLearningCommon::Instance().TransmitSetupForL2TxLearning(
                        port, blocks, repeatCount, rate, m_savedGeneratorConfigs, m_savedFrameSettings,
                        m_transmitStreamBlocks, m_createdStreamBlocks);
                else
                    PrepareConfigForL2RxLearning(port, blocks, tables.rxPortMap, tables.encapStreamBlocks,
                                                 tables.dstEncap, tables.srcEncap);
            } catch (const framework::CZelException& error) {
                AppendSetUpFailure(errors, error);
            }
        }
        // The first bad port ends the set-up, and the clean-up undoes what was recorded for the
        // ports before it. The check stands outside the try so that the exception thrown here does
        // not meet the handler above.
        if (!IsEmpty(errors)) FailAfterCleanUp(phase, errors);
    }
    if (side == 1) return;
    CreateRxStreamBlocks(repeatCount, rate, tables, errors);
    if (!IsEmpty(errors)) FailAfterCleanUp(phase, errors);
}

void CL2LearningStartCommand::CreateRxStreamBlocks(std::uint32_t repeatCount, std::uint32_t rate,
                                                   const RxLearningTables& tables, std::ostringstream& errors) {
    // Creation fills the transmit set, and only the second call is given the created set. If
    // either one throws, the created set may lack stream blocks that already exist, and the
    // clean-up deletes from that set alone.
    try {
        CreateStrmBlkForL2RxLearning(tables.rxPortMap, tables.encapStreamBlocks, m_transmitStreamBlocks,
                                     tables.dstEncap, tables.srcEncap);
        SaveConfigGeneratorForL2RxLearning(repeatCount, rate, m_transmitStreamBlocks, m_createdStreamBlocks,
                                           m_savedGeneratorConfigs);
    } catch (const framework::CZelException& error) {
        // The transmit set of a receive phase holds only learning stream blocks.
        m_createdStreamBlocks.insert(m_transmitStreamBlocks.begin(), m_transmitStreamBlocks.end());
        AppendSetUpFailure(errors, error);
    }
}

void CL2LearningStartCommand::TransmitStrmBlkSet(int phase) {
    std::ostringstream errors;
    if (m_transmitStreamBlocks.empty()) {
        // An empty set is acceptable when the two counts are equal: with 4 of 4 stream blocks
        // ignored the phase goes on without sending. With 3 of 4 ignored and nothing to send, it
        // fails.
        if (m_numStrBlkIgnoreL2RxLearning == m_totalNumStrBlkForL2RxLearning) return;
        errors << "L2 Learning: No streamblock to do L2 Learning";
        Both(LOG_ERROR, errors.str());
        FailAfterCleanUp(phase, errors);
    }
    try {
        Dev(LOG_INFO, "L2 Learning: L2 Learning Delay is ", GetL2LearningDelayInSecond(), " seconds.");
        LogLearning(User.Logger(), LOG_INFO, Through::Text, "L2 Learning: StreamBlockStartCommand - starting ...");
        StartStreamBlockSet(m_transmitStreamBlocks, L2LearningDelayInMs());
        LogLearning(User.Logger(), LOG_INFO, Through::Text, "L2 Learning: StreamBlockStartCommand - completed");
    } catch (const framework::CZelException& error) {
        AppendFailure(errors, "L2 Learning: StreamBlockStart command - Failed", error);
    }
    if (!IsEmpty(errors)) FailAfterCleanUp(phase, errors);
}

void CL2LearningStartCommand::WaitForGeneratorFinish(const PortHandleSet& ports, int phase) {
    Both(LOG_INFO, "L2 Learning: Waiting for generator to stop ...");
    SetL2LearningState(INPROGRESS);
    // The two halves of TX_RX share one timer, so it is reset for the time-out to count from the
    // start of this wait.
    m_waitTimer->Reset();
    m_waitTimer->Start();
    HandleOrderedSet<l2l3::CGenerator> waiting = GeneratorsToWaitFor(ports, phase);
    const bool timedOut = PollGenerators(waiting, phase);
    m_waitTimer->Stop();
    if (timedOut) {
        // The port list is the status only while the generators are stopped and the clean-up runs.
        // CommandErrorWrapper then replaces it with the final error text.
        SetStatus(TimeOutList(waiting));
        std::ostringstream timeOut;
        timeOut << "L2 learning: time out for waiting for genator stop after " << kWaitTimeoutSeconds
                << " seconds wait - Now stopping generator\n";
        std::ostringstream errors;
        // A failed stop is reported in place of the time-out text, because FailAfterCleanUp does
        // not return.
        if (!CLearningCommonUtils::StopGeneratorOnPortSet(ports, errors)) FailAfterCleanUp(phase, errors);
        FailAfterCleanUp(phase, timeOut);
    }
    Both(LOG_INFO, "L2 Learning: Waiting for generator to stop - completed");
    // A cancelled wait also arrives here. The state goes back to CONFIGURING because the clean-up,
    // and in TX_RX perhaps another phase, still follows.
    SetL2LearningState(CONFIGURING);
}

HandleOrderedSet<l2l3::CGenerator> CL2LearningStartCommand::GeneratorsToWaitFor(const PortHandleSet& ports,
                                                                                int phase) {
    HandleOrderedSet<l2l3::CGenerator> waiting;
    // The first port without a usable generator fails the whole phase. An empty port set gives an
    // empty waiting set, and polling then ends after its first pause.
    for (std::uint32_t handle : ports) {
        std::ostringstream errors;
        auto* port = framework::ScriptableCast<core::CPort>(framework::CHandleRegistry::Instance().Find(handle));
        l2l3::CGenerator* generator = port ? FindPortGenerator(*port) : nullptr;
        if (!port)
            errors << "Port ( " << handle << " ) has invalid handle";
        else if (!generator)
            errors << "Port ( " << handle << " ) gets invalid generator";
        if (!IsEmpty(errors)) FailAfterCleanUp(phase, errors);
        waiting.insert(generator);
    }
    return waiting;
}

bool CL2LearningStartCommand::PollGenerators(HandleOrderedSet<l2l3::CGenerator>& waiting, int phase) {
    double lastReport = m_waitTimer->GetElapsedSeconds();
    for (;;) {
        // The pause comes before the first look, so the states are not read directly after the
        // start.
        Yield(kPollMs);
        for (auto it = waiting.begin(); it != waiting.end();) {
            // Checked again in every round before the state is read, since a generator may have
            // been deleted during the pause.
            if (!framework::ScriptableCast<l2l3::CGenerator>(*it) || (*it)->IsDeleted()) {
                std::ostringstream errors;
                errors << "L2 Learning: invalid generator\n";
                FailAfterCleanUp(phase, errors);
            }
            // State 0 is taken as stopped, and a generator seen in it once is not looked at again.
            // The iterator returned by erase keeps the loop valid after a removal.
            it = (*it)->GetState() == 0 ? waiting.erase(it) : std::next(it);
        }
        const double elapsed = m_waitTimer->GetElapsedSeconds();
        // Tested before the time-out and the cancellation, so generators that stop in the last
        // round still count as finished.
        if (waiting.empty()) return false;
        // With the last report at 0 seconds, a poll at 30.0 stays silent and one at 30.5 reports.
        if (elapsed - lastReport > kProgressEverySeconds) {
            lastReport = elapsed;
            Both(LOG_DEBUG, "Waited ", elapsed, " seconds to complete transmitting packets on ", waiting.size(),
                 " port(s)");
        }
        if (elapsed >= kWaitTimeoutSeconds) return true;
        // Gives the same result as a normal finish; CheckCancelled tells the two apart afterwards.
        if (GetProgressCancelled()) return false;
    }
}

// The regular end of a phase: it fails the run only if a restore step reported something.
void CL2LearningStartCommand::L2LearningCleanUpWrapper(int phase) {
    std::ostringstream errors;
    CleanUp(phase, errors);
    if (!IsEmpty(errors)) CommandErrorWrapper(errors);
}

// The original cause stays first in the text and clean-up failures follow it, so the user gets one
// exception that covers both.
void CL2LearningStartCommand::FailAfterCleanUp(int phase, std::ostringstream& errors) {
    CleanUp(phase, errors);
    CommandErrorWrapper(errors);
}

void CL2LearningStartCommand::CleanUp(int phase, std::ostringstream& errors) {
    LogLearning(User.Logger(), LOG_INFO, Through::Text, "L2 Learning: Set to user's original configuration ...");
    // Looked up with the variant that does not throw, because an exception here would skip the
    // restore steps. A missing configuration is added to the errors and the clean-up goes on.
    const CL2LearningConfig* config = FindL2LearningConfig();
    if (!config) {
        Dev(LOG_WARN, kNoConfig);
        errors << kNoConfig << "\n";
    }
    // Phase 1 with FIXED frames restores generators and frame settings, with other frame sizes
    // only the generators. Phase 2 restores generators and active states. Phase 5 matches neither
    // group and restores nothing.
    const bool transmitPhase = phase == 1 || phase == 3;
    if (!transmitPhase && phase != 2 && phase != 4) {
        Dev(LOG_DEBUG, "L2 Learning : No need clean up for L2 Learning");
        return;
    }
    if (!m_createdStreamBlocks.empty()) RunStep(Step::DeleteCreated, errors);
    RunStep(Step::RecoverGenerators, errors);
    // Without the configuration the saved frame settings say whether any were changed.
    if (transmitPhase && (!config || config->GetL2FrameSize() == CL2LearningConfig::FIXED))
        RunStep(Step::RecoverFrameSettings, errors);
    // Only the receive phases disable the user's stream blocks, so only they have active states to
    // bring back.
    if (!transmitPhase) RunStep(Step::RecoverActive, errors);
}

// Framework exceptions are turned into text here, which lets CleanUp continue with its next step
// after a failed one.
void CL2LearningStartCommand::RunStep(Step step, std::ostringstream& errors) {
    static const std::map<Step, StepTexts> texts = {
        {Step::RecoverGenerators,
         {"L2 Learning: Set generator config back to user's original config",
          "L2 Learning: Set generator config back to user's original config - completed",
          "L2 Learning: Set generator config back to user's original config - Failed"}},
        {Step::RecoverFrameSettings,
         {"L2 Learning: Set stream block config back to user's original config",
          "L2 Learning: Set stream block config back to user's original config - completed",
          "L2 Learning: Set stream block config back to user's original config - Failed"}},
        {Step::DeleteCreated,
         {"L2 Learning: Delete created StreamBlocks for L2Learning ... ",
          "L2 Learning: Delete created StreamBlocks for L2Learning - completed ",
          "L2 Learning: Delete created StreamBlocks for L2Learning - Failed"}},
        {Step::SaveActive,
         {"L2 Learning: Save active state of original streamBlocks on all ports",
          "L2 Learning: Save active state of original streamBlocks on all ports - completed",
          "L2 Learning: Save active state of original streamBlocks on all ports - Failed"}},
        {Step::RecoverActive,
         {"L2 Learning: Recover all original streamBlocks on all ports",
          "L2 Learning: Recover all original streamBlocks on all ports - completed",
          "L2 Learning: Recover all original streamBlocks on all ports - Failed"}},
        {Step::Disable,
         {"L2 Learning: Disable all original streamBlocks on all ports",
          "L2 Learning: Disable all original streamBlocks on all ports - completed",
          "L2 Learning: Disable all original streamBlocks on all ports - Failed"}},
    };
    // A new Step value needs a row in the table as well as a case below: at throws for a missing
    // row, and it does so outside the try.
    const StepTexts& text = texts.at(step);
    try {
        Dev(LOG_INFO, text.start);
        switch (step) {
        case Step::RecoverGenerators: SetGeneratorConfigToSavedConfig(m_savedGeneratorConfigs); break;
        case Step::RecoverFrameSettings: SetStreamBlockConfigToSavedConfig(m_savedFrameSettings); break;
        case Step::DeleteCreated:
            DeleteStreamBlocks(m_createdStreamBlocks);
            // Reached only when the deletion succeeded. Emptying the set keeps a later clean-up in
            // the same run from deleting these stream blocks a second time.
            m_createdStreamBlocks.clear();
            break;
        case Step::SaveActive: SaveActiveStateOfStrmBlkOnAllPorts(m_savedActiveStates); break;
        // The saved states are not cleared here, so they remain available to a later phase of the
        // run.
        case Step::RecoverActive: RecoverOriginalStrmBlkActiveOnAllPorts(m_savedActiveStates); break;
        case Step::Disable: DisableOriginalStrmBlkOnAllPorts(m_savedActiveStates); break;
        }
        Dev(LOG_INFO, text.completed);
    } catch (const framework::CZelException& error) {
        AppendFailure(errors, text.failed, error);
    }
}

// Fails without any phase clean-up, which suits a step such as saving the active states, run
// before a phase has changed anything.
void CL2LearningStartCommand::RunStepAlone(Step step) {
    std::ostringstream errors;
    RunStep(step, errors);
    if (!IsEmpty(errors)) CommandErrorWrapper(errors);
}

void CL2LearningStartCommand::RecoverGeneratorConfig() { RunStepAlone(Step::RecoverGenerators); }
void CL2LearningStartCommand::RecoverStreamBlockConfig() { RunStepAlone(Step::RecoverFrameSettings); }
void CL2LearningStartCommand::DeleteCreatedStreamBlocksForL2Learning() { RunStepAlone(Step::DeleteCreated); }
void CL2LearningStartCommand::SaveActiveStateOfAllStrmBlksOnAllPorts() { RunStepAlone(Step::SaveActive); }
void CL2LearningStartCommand::RecoverAllOriginalStrmBlkActiveOnAllPorts() { RunStepAlone(Step::RecoverActive); }

// Does not use RunStepAlone, because a failure may come after some stream blocks were already
// disabled. The clean-up of the given phase switches them back to their saved states.
void CL2LearningStartCommand::DisableAllOriginalStrmBlksOnAllPorts(int phase) {
    std::ostringstream errors;
    RunStep(Step::Disable, errors);
    if (!IsEmpty(errors)) FailAfterCleanUp(phase, errors);
}

void CL2LearningStartCommand::ApplyToIL() {
    std::ostringstream errors;
    try {
        // The holder owns the command for the length of the try block, so it is released on
        // success and on an exception alike.
        framework::CScriptableHolder<> command =
            framework::CScriptableCreator::CreateOwned(core::CApplyToILCommand::CLASS_ID, nullptr, true, true, 0);
        auto* apply = framework::ScriptableCast<core::CApplyToILCommand>(command.Get());
        // A failed cast is raised as the exception type caught below, so it takes the same error
        // path as a failed execution. Other exception types pass through.
        if (!apply) throw framework::CCommandErrorException("no apply command");
        apply->Execute(false);
        Yield(kPollMs);
    } catch (const framework::CCommandErrorException& error) {
        AppendFailure(errors, "ApplyToIL Command error: ", error);
    }
    // No phase clean-up is needed, since the apply runs after the phases have restored their
    // changes.
    if (!IsEmpty(errors)) CommandErrorWrapper(errors);
}

// The counts serve the developer log only, but a failure to get them still ends the run. The phase
// tells the clean-up how much has been changed by then: 5 outside the phases, otherwise the phase
// about to transmit.
void CL2LearningStartCommand::GetNumberOfActiveInactiveSb(int phase) {
    std::uint64_t active = 0;
    std::uint64_t inactive = 0;
    try {
        GetStrmBlkActiveOnAllPort(active, inactive);
    } catch (const framework::CZelException& error) {
        std::ostringstream errors;
        AppendFailure(errors, "Get number of active/inactive streamblocks error: ", error);
        FailAfterCleanUp(phase, errors);
    }
    Dev(LOG_INFO, "streamblock active: ", active, "  inactive: ", inactive);
}

}  // namespace zel::arp
