/*
 * Expands a list of ports into the objects of one kind found on them and runs a single
 * CArpNdStartCommand over them all. DoRun resolves the ports, CollectObjects gathers the handles
 * and RunStart executes the start and copies its state. Runs that start nothing end in EndRun,
 * with a status text and no exception.
 */
#include "CArpNdStartOnAllCommand.h"

#include "CArpNdStartCommand.h"
#include "LearningCommonUtils.h"
#include "LogCall.h"

#include <core/CPort.h>
#include <framework/CHandleRegistry.h>
#include <framework/CProject.h>
#include <framework/CScriptableCreator.h>
#include <framework/LogLevel.h>

namespace zel::arp {

CArpNdStartOnAllCommand::~CArpNdStartOnAllCommand() = default;

bool CArpNdStartOnAllCommand::OnInit() {
    GetPortList().Add(framework::CProject::GetCurrentActiveInstance().GetObjectHandle());
    return true;
}

bool CArpNdStartOnAllCommand::DoReset() {
    SetArpNdState(IDLE);
    return true;
}

void CArpNdStartOnAllCommand::DoRun() {
    // A reference to the property itself, so expanding the default leaves the active ports in
    // PortList after the run.
    Collection<std::uint32_t>& ports = GetPortList();
    if (CLearningCommonUtils::IsDefaultHndInput(ports)) CLearningCommonUtils::GetAllActivePortsUnderProject(ports);
    std::vector<std::uint32_t> objects;
    if (!CollectObjects(ports.GetVector(), objects)) return;
    if (objects.empty()) {
        EndRun(SUCCESSFUL, m_kind.nothingToStart);
        return;
    }
    RunStart(objects);
}

bool CArpNdStartOnAllCommand::CollectObjects(const std::vector<std::uint32_t>& ports,
                                             std::vector<std::uint32_t>& objects) {
    framework::ScriptableVec found;
    // One bad entry stops the whole run, even if earlier ports already yielded objects, since
    // nothing starts until all are collected.
    for (std::uint32_t port : ports) {
        const framework::CScriptable* object = framework::CHandleRegistry::Instance().Find(port);
        if (!object || !object->IsTypeOf(core::CPort::CLASS_ID)) {
            // No exception: a script sees the bad entry in ArpNdState.
            EndRun(FAILURE, "Not a valid Port" + std::to_string(port));
            return false;
        }
        m_kind.findObjects(port, found);
        CLearningCommonUtils::HandleVecFromScriptableVec(found, objects);
    }
    return true;
}

void CArpNdStartOnAllCommand::RunStart(const std::vector<std::uint32_t>& objects) {
    // The holder marks the start deleted however its run ends.
    auto start = framework::CScriptableCreator::CreateOwned<CArpNdStartCommand>(nullptr, true, true, 0);
    for (std::uint32_t handle : objects) start->GetHandleList().Add(handle);
    start->SetAutoDestroy(true);
    start->SetWaitForArpToFinish(GetWaitForArpToFinish());
    // The start runs in the foreground even with WaitForArpToFinish off; only its inner wait then
    // goes to the background, and the state copied below can be WAITING.
    start->Execute(false);
    SetArpNdState(start->GetArpNdState());
}

void CArpNdStartOnAllCommand::EndRun(std::uint8_t state, const std::string& text) {
    Log(m_kind.devLogger(), framework::LOG_INFO, text);
    Log(m_kind.userLogger(), framework::LOG_INFO, text);
    SetStatus(text);
    SetArpNdState(state);
}

}  // namespace zel::arp
