// Calls the plug-in's exported learning routines that a scenario names, as a caller of that interface
// does: it derives from the learning command helper, holds a learning-common object of its own for the
// IL interface routines, and keeps between calls what such a caller owns: L3 learning's receive ports,
// created learning stream blocks and receive ports' stream blocks, and per port the interfaces, IL stacks
// and targets gathered for the IL and the IL handles the IL answered with. A routine that takes a command
// gets a new StreamBlockStartCommand, never run: the routine sets its status, which the outcome tells.
//
// The plug-in is linked in: the host's loader opening the same file later shares this one copy.
#pragma once

#include "arpnd/CHostProject.h"
#include "arpnd/RunReport.h"
#include "arpnd/Scenario.h"

#include "learning/CLearningCommandHelper.h"
#include "learning/CLearningCommon.h"

#include <framework/BaseTypes.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zel::framework {
class CCommand;
}

namespace zel::arpnd {

class CLearningRoutineRunner : private arp::CLearningCommandHelper {
public:
    explicit CLearningRoutineRunner(const CHostProject& project);
    // Deletes the commands it made.
    ~CLearningRoutineRunner() override;
    CLearningRoutineRunner(const CLearningRoutineRunner&) = delete;
    CLearningRoutineRunner& operator=(const CLearningRoutineRunner&) = delete;

    // Anything the routine raises is its outcome's error.
    RoutineOutcome Run(const RoutineCall& call);
    static bool Knows(const std::string& routine);

private:
    using Routine = std::string (CLearningRoutineRunner::*)(const RoutineCall& call);
    static const std::map<std::string, Routine>& Routines();

    struct IlRoutines : arp::CLearningCommon {
        using CLearningCommon::ConfigILInterface;
        using CLearningCommon::DeleteILInterface;
        using CLearningCommon::ProcessNetworkInterface;
        using CLearningCommon::WaitForErrors;
    };
    // What ProcessNetworkInterface gathered of a port's interfaces and ConfigILInterface got back.
    struct IlSetup {
        std::vector<core::CNetworkInterface*> interfaces;
        std::vector<IFSETUP_1_bll::NetworkInterfaceStack_t> stacks;
        std::vector<learning_1_bll::targetAddress_t> targets;
        std::vector<std::uint32_t> ilHandles;
    };

    std::string TxSide(const RoutineCall& call);
    std::string RxSide(const RoutineCall& call);
    std::string Verification(const RoutineCall& call);
    std::string CopyModifiers(const RoutineCall& call);
    std::string RxSideBlocks(const RoutineCall& call);
    std::string RxPortBlock(const RoutineCall& call);
    std::string SourcePort(const RoutineCall& call);
    std::string DestinationPort(const RoutineCall& call);
    std::string Results(const RoutineCall& call);
    std::string AddInterface(const RoutineCall& call);
    std::string ConfigInterfaces(const RoutineCall& call);
    std::string DeleteInterfaces(const RoutineCall& call);
    std::string AwaitErrors(const RoutineCall& call);
    std::string ArpNdRxBlock(const RoutineCall& call);
    std::string BaseModifiers(const RoutineCall& call);
    std::string ChainingModifiers(const RoutineCall& call);
    std::string MoveModifiers(const RoutineCall& call);
    std::string StartCheck(const RoutineCall& call);
    std::string StreamIndexes(const RoutineCall& call);
    std::string WithdrawNotifier(const RoutineCall& call);
    std::string Clone(const RoutineCall& call);

    core::CPort* Port(const std::string& name) const;
    // The handle of the scenario's block of that name, else of the one a call returned under it;
    // NULL_STCHANDLE for none.
    framework::StcHandle BlockHandle(const std::string& name) const;
    l2l3::CStreamBlock* Block(const std::string& name) const;
    StreamBlockSet Blocks(const std::vector<std::string>& names) const;
    PortSet Ports(const std::vector<std::string>& names) const;
    // The block named "as" by the call, when it returned one.
    std::string Returned(const RoutineCall& call, l2l3::CStreamBlock* block);
    std::string NameOf(const l2l3::CStreamBlock& block) const;
    std::string NamesOf(const StreamBlockSet& blocks) const;
    std::string NamesOf(const PortSet& ports) const;
    // The L3 learning collections as they are after a call.
    std::string Collections() const;
    static std::string ModifierList(const std::vector<l2l3::CModifier*>& modifiers);
    // The block's base modifiers, as GetBaseModifier reads them.
    static std::string BaseModifierList(l2l3::CStreamBlock* block);
    framework::CCommand& NewCommand();
    static std::string CommandStatus(const framework::CCommand& command);

    const CHostProject& m_project;
    IlRoutines m_common;
    std::map<std::string, framework::StcHandle> m_returned;
    PortSet m_rxPorts;
    StreamBlockSet m_created;
    PortStreamBlockSetMap m_rxPortBlocks;
    RxStreamBlockByPort m_rxBlockByPort;
    std::map<std::string, IlSetup> m_il;
    std::vector<framework::StcHandle> m_commands;
};

}  // namespace zel::arpnd
