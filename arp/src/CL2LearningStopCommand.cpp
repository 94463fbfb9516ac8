#include "CL2LearningStopCommand.h"

#include "LearningCommonUtils.h"
#include "LogCall.h"
#include "learning/CLearningCommandHelper.h"

#include <framework/CProject.h>
#include <framework/CZelRunTimeError.h>
#include <framework/CZelSystem.h>
#include <framework/LogLevel.h>

#include <sstream>

namespace zel::arp {
namespace {

constexpr LogToBoth<"content.learning.arp", "user.command"> Both;

// The receive ports of the selected stream blocks are stopped too.
constexpr std::uint16_t kTxRx = 2;

// The helper's check of a handle list, for the command.
struct TxSide : CLearningCommandHelper {
    using CLearningCommandHelper::GetPortStreamBlockSetMapOnTxSide;
};

}  // namespace

CL2LearningStopCommand::CL2LearningStopCommand() = default;

CL2LearningStopCommand::~CL2LearningStopCommand() = default;

bool CL2LearningStopCommand::OnInit() {
    GetHandleList().Add(framework::CProject::GetCurrentActiveInstance().GetObjectHandle());
    return true;
}

void CL2LearningStopCommand::DoRun() {
    Collection<std::uint32_t>& handles = GetHandleList();
    if (CLearningCommonUtils::IsDefaultHndInput(handles)) CLearningCommonUtils::GetAllActivePortsUnderProject(handles);
    std::ostringstream errors;
    // The map only checks the list the way the start command checks it.
    CLearningCommandHelper::PortStreamBlockSetMap txMap;
    if (!TxSide::GetPortStreamBlockSetMapOnTxSide(handles, txMap, errors)) Fail(errors.str());
    CLearningCommonUtils::HandleSet allPorts, txPorts, rxPorts;
    if (!CLearningCommonUtils::GetPortSetForL2Learning(handles, CLASS_ID, kTxRx, allPorts, txPorts, rxPorts, errors))
        Fail(errors.str());
    if (framework::CZelSystem::Instance().GetInSimulationMode()) return;
    if (!CLearningCommonUtils::StopGeneratorOnPortSet(allPorts, errors)) Fail(errors.str());
}

void CL2LearningStopCommand::Fail(const std::string& text) {
    Both(framework::LOG_ERROR, text);
    SetStatus(text);
    throw framework::CZelRunTimeError(text, true);
}

}  // namespace zel::arp
