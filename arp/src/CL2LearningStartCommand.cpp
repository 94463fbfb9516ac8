/*
 * Runs one L2 learning pass over the ports behind the handle list and leaves the command in a
 * final state. DoRun fills the transmit map and the port sets, the option picks one or two phases,
 * and an apply follows once the phases have put the configuration back. Set-up, wait, cancel check
 * and clean-up follow in that order within a phase. The saved-state members link these steps:
 * set-up fills them and clean-up reads them, so they may be emptied only when nothing is left to
 * restore. Failures leave by exception, while a cancelled run returns normally.
 */
#include "CL2LearningStartCommand.h"

#include "L2LearningStartCommandLog.h"
#include "LearningCommonUtils.h"
#include "learning/LearningLog.h"
#include "model/CL2LearningConfig.h"

#include <core/CPort.h>
#include <framework/CCommandErrorException.h>
#include <framework/CHandleRegistry.h>
#include <framework/CProject.h>
#include <framework/CZelRunTimeError.h>
#include <framework/CZelSystem.h>
#include <framework/LogLevel.h>
#include <framework/ScriptableCast.h>
#include <l2l3/CStreamBlock.h>
#include <l2l3/CAnalyzer.h>

#include <string>

namespace zel::arp {
namespace {

using framework::LOG_ERROR;
using framework::LOG_INFO;
using framework::LOG_WARN;

using namespace l2_start_log;

bool InSimulationMode() { return framework::CZelSystem::Instance().GetInSimulationMode(); }

}  // namespace

// The timer lives as long as the command, so the wait can reset and start it without a null check.
CL2LearningStartCommand::CL2LearningStartCommand() : m_waitTimer(std::make_unique<framework::CTimer>()) {}

CL2LearningStartCommand::~CL2LearningStartCommand() = default;

bool CL2LearningStartCommand::OnInit() {
    GetHandleList().Add(framework::CProject::GetCurrentActiveInstance().GetObjectHandle());
    return true;
}

bool CL2LearningStartCommand::DoReset() {
    SetL2LearningState(IDLE);
    return true;
}

CL2LearningConfig* CL2LearningStartCommand::FindL2LearningConfig() {
    return framework::ScriptableCast<CL2LearningConfig>(
        framework::CProject::GetCurrentActiveInstance().GetObject(CL2LearningConfig::CLASS_ID));
}

// Used only before a phase has changed anything, so a missing configuration needs no clean-up. No
// return follows the failure because CommandErrorWrapper is noreturn.
CL2LearningConfig& CL2LearningStartCommand::RequireL2LearningConfig() {
    CL2LearningConfig* config = FindL2LearningConfig();
    if (config) return *config;
    Dev(LOG_WARN, kNoConfig);
    std::ostringstream errors;
    errors << kNoConfig;
    CommandErrorWrapper(errors);
}

void CL2LearningStartCommand::DoRun() {
    // Leftovers of an earlier run would be restored or deleted by this run's clean-up. This must
    // precede the filling of m_transmitPortMap, which it empties too.
    ClearL2LearningMapSet();
    Collection<std::uint32_t>& handles = GetHandleList();
    if (CLearningCommonUtils::IsDefaultHndInput(handles)) CLearningCommonUtils::GetAllActivePortsUnderProject(handles);
    SetL2LearningState(CONFIGURING);
    std::ostringstream errors;
    if (!GetPortStreamBlockSetMapOnTxSide(handles, m_transmitPortMap, errors)) CommandErrorWrapper(errors);
    User(LOG_INFO, "L2 Learning: L2 Learning Start Command - started");
    Dev(LOG_INFO, "L2LearningStartCommand - at the beginning ... ");
    // Phase 5 has no restore steps: if the count fails here or after the phases, the run fails
    // without touching the configuration.
    GetNumberOfActiveInactiveSb(5);

    CLearningCommonUtils::HandleSet allPorts;
    PortHandleSet txPorts;
    PortHandleSet rxPorts;
    if (!CLearningCommonUtils::GetPortSetForL2Learning(handles, CLASS_ID, GetL2LearningOption(), allPorts, txPorts,
                                                       rxPorts, errors)) {
        Both(LOG_ERROR, errors.str());
        CommandErrorWrapper(errors);
    }
    StartL2LearningOnStreamBlockBasedOnOptions(txPorts, rxPorts);

    LogLearning(User.Logger(), LOG_INFO, Through::Text, "L2 Learning: Apply to IL at the end");
    // The flags are set before the apply so that they go out together with the restored
    // configuration.
    SetReceiveAnalyzerFlags(rxPorts);
    ApplyToIL();
    LogLearning(User.Logger(), LOG_INFO, Through::Text, "L2 Learning: Apply to IL at the end - completed");
    Dev(LOG_INFO, "L2 Learning - at the end of L2 Learning ");
    GetNumberOfActiveInactiveSb(5);
    // Cancellation is no exception: the phases have already stopped their generators and cleaned
    // up, so the run only records FAILURE and returns.
    if (GetProgressCancelled()) {
        User(LOG_INFO, "L2 Learning: L2 Learning Start Command cancelled and Stop Command completed");
        SetL2LearningState(FAILURE);
    } else {
        User(LOG_INFO, "L2 Learning: L2 Learning Start Command completed");
        SetL2LearningState(SUCCESSFUL);
    }
    ClearL2LearningMapSet();
}

void CL2LearningStartCommand::SetReceiveAnalyzerFlags(const PortHandleSet& rxPorts) {
    for (std::uint32_t handle : rxPorts) {
        auto* port = framework::ScriptableCast<core::CPort>(framework::CHandleRegistry::Instance().Find(handle));
        auto* analyzer = port ? framework::ScriptableCast<l2l3::CAnalyzer>(port->GetObject(l2l3::CAnalyzer::CLASS_ID))
                              : nullptr;
        // Handles that lead to no port or no analyzer are passed over here, whereas
        // GeneratorsToWaitFor fails the run on a bad port.
        if (analyzer) analyzer->m_analyzerFlag = 1;
    }
}

void CL2LearningStartCommand::StartL2LearningOnStreamBlockBasedOnOptions(const PortHandleSet& txPorts,
                                                                         const PortHandleSet& rxPorts) {
    // Saved before any phase, because both the disable step and the later recovery work from these
    // states.
    SaveActiveStateOfAllStrmBlksOnAllPorts();
    // CurrentPhase reads this copy, so it has to be set before the first phase starts.
    m_option = GetL2LearningOption();
    const CL2LearningConfig& config = RequireL2LearningConfig();
    // The configured count comes on top of a first pass: 0 gives 1, and 3 gives 4.
    const std::uint32_t repeatCount = config.GetRepeatCount() + 1;
    const std::uint32_t rate = config.GetRate();
    switch (m_option) {
    case TX_ONLY:
        Both(LOG_INFO, "L2 Learning: L2 Tx Learning ...");
        RunPhase(repeatCount, rate, 1, 1, txPorts,
                 "L2 Learning: L2LearningStartCommand cancelled - Stop L2 Learning at Tx side and clean up");
        Both(LOG_INFO, "L2 Learning: L2 Tx Learning - completed ");
        break;
    case RX_ONLY:
        Both(LOG_INFO, "L2 Learning: L2 Rx Learning ...");
        DisableAllOriginalStrmBlksOnAllPorts(2);
        RunPhase(repeatCount, rate, 2, 2, rxPorts,
                 "L2 Learning: L2LearningStartCommand cancelled - Stop L2 Learning at Rx side and clean up");
        Both(LOG_INFO, "L2 Learning: L2 Rx Learning - completed ");
        break;
    case TX_RX:
        Both(LOG_INFO, "L2 Learning: L2 Tx and Rx Learning ...");
        L2TxRxLearningAndVerificationHanlder(repeatCount, rate, config.GetVerificationFrameCount(),
                                             config.GetVerificationFrameRate(), config.GetEnableVerification(),
                                             txPorts, rxPorts);
        Both(LOG_INFO, "L2 Learning: L2 Tx and Rx Learning - completed");
        break;
    default:
        break;
    }
}

// The side selects how the streams are set up, the phase selects what the clean-up restores. In
// simulation the wait is skipped, so the state never becomes INPROGRESS.
void CL2LearningStartCommand::RunPhase(std::uint32_t repeatCount, std::uint32_t rate, int side, int phase,
                                       const PortHandleSet& ports, const char* cancelText) {
    StartL2LearningHandler(repeatCount, rate, side, phase);
    if (!InSimulationMode()) WaitForGeneratorFinish(ports, phase);
    CheckCancelled(ports, phase, cancelText);
    L2LearningCleanUpWrapper(phase);
}

// Stops the generators before the caller's clean-up changes their configuration. If stopping
// fails, the clean-up runs from here and the exception keeps RunPhase from running it again.
void CL2LearningStartCommand::CheckCancelled(const PortHandleSet& ports, int phase, const char* cancelText) {
    if (!GetProgressCancelled()) return;
    LogLearning(User.Logger(), LOG_INFO, Through::Text, cancelText);
    std::ostringstream errors;
    if (!CLearningCommonUtils::StopGeneratorOnPortSet(ports, errors)) FailAfterCleanUp(phase, errors);
}

void CL2LearningStartCommand::L2TxRxLearningAndVerificationHanlder(std::uint32_t repeatCount, std::uint32_t rate,
                                                                   std::uint32_t, std::uint32_t, bool,
                                                                   const PortHandleSet& txPorts,
                                                                   const PortHandleSet& rxPorts) {
    const CL2LearningConfig& config = RequireL2LearningConfig();
    Both(LOG_INFO, "L2 Learning: L2 Tx and Rx Learning - Tx Learning ...");
    RunPhase(repeatCount, rate, 1, 3, txPorts,
             "L2 Learning: L2LearningStartCommand cancelled - Stop L2 Learning on Tx and clean up");
    Both(LOG_INFO, "L2 Learning: L2 Tx and Rx Learning - Tx Learning completed ...");
    Both(LOG_INFO, "L2 Learning: L2 Tx and Rx Learning - Rx Learning ...");
    // RX_ONLY disables the user's stream blocks in every case, this half only for frame sizes
    // other than FIXED. The phase 4 clean-up runs the active-state recovery either way.
    if (config.GetL2FrameSize() != CL2LearningConfig::FIXED) DisableAllOriginalStrmBlksOnAllPorts(4);
    // The transmit half has been restored by now, so its records must not mix with those of the
    // receive half. The active states and m_transmitPortMap stay, since the receive half still
    // needs both.
    m_savedGeneratorConfigs.clear();
    m_savedFrameSettings.clear();
    m_transmitStreamBlocks.clear();
    m_createdStreamBlocks.clear();
    RunPhase(repeatCount, rate, 2, 4, rxPorts,
             "L2 Learning: L2LearningStartCommand cancelled - Stop L2 Learning on Rx and clean up");
    Both(LOG_INFO, "L2 Learning: L2 Tx and Rx Learning - Rx Learning completed ...");
}

// Only forgets what was recorded. It restores no setting and deletes no stream block, so a
// clean-up has to come first once a phase has begun.
void CL2LearningStartCommand::ClearL2LearningMapSet() {
    m_createdStreamBlocks.clear();
    m_savedGeneratorConfigs.clear();
    m_savedFrameSettings.clear();
    m_savedActiveStates.clear();
    m_transmitStreamBlocks.clear();
    m_transmitPortMap.clear();
    ResetL2RxLearningSetup();
}

// Performs no restore itself: code that may have changed the user's configuration has to fail
// through FailAfterCleanUp instead.
void CL2LearningStartCommand::CommandErrorWrapper(const std::ostringstream& errors) {
    const std::string text = errors.str();
    SetL2LearningState(FAILURE);
    SetStatus(text);
    ClearL2LearningMapSet();
    throw framework::CCommandErrorException(text);
}

}  // namespace zel::arp
