/*
 * Runs learning routines by name and describes in text what each one did. Run looks the name up in
 * a table of member functions; the chosen wrapper resolves the names in the call to ports and
 * stream blocks, calls the routine and turns its results into a sentence. Receive ports, learning
 * blocks, IL handles and returned blocks are kept in members, so a later call can build on an
 * earlier one and the order of calls matters. Commands made for the routines stay alive until the
 * runner is destroyed.
 */
#include "arpnd/CLearningRoutineRunner.h"

#include <core/CNetworkInterface.h>
#include <core/CPort.h>
#include <framework/CCloneCommand.h>
#include <framework/CCommandStatusManager.h>
#include <framework/CHandleRegistry.h>
#include <framework/CScriptableCreator.h>
#include <framework/CScriptableHolder.h>
#include <framework/CZelRunTimeError.h>
#include <framework/ScriptableCast.h>
#include <l2l3/CModifier.h>
#include <l2l3/CStreamBlock.h>

#include <exception>

namespace zel::arpnd {

namespace {

// L3 learning is the learning mode the verification run acts in.
constexpr int kL3Mode = 2;

std::string YesNo(bool value) { return value ? "true" : "false"; }

// The items' texts, comma-separated; "-" for none.
template <typename Items, typename Text>
std::string List(const Items& items, const Text& text) {
    // The list is still empty only before the first item, so the separator goes between items: two
    // items a and b give "a, b".
    std::string list;
    for (const auto& item : items) list += (list.empty() ? "" : ", ") + text(item);
    return list.empty() ? "-" : list;
}

std::string Numbers(const std::vector<std::uint32_t>& numbers) {
    return List(numbers, [](std::uint32_t number) { return std::to_string(number); });
}

// The raised text without its closing line break.
std::string RaisedText(const std::exception& error) {
    std::string text = error.what();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

}  // namespace

CLearningRoutineRunner::CLearningRoutineRunner(const CHostProject& project) : m_project(project) {}

// Commands are held by handle, so one that has already gone is simply not found and is passed
// over.
CLearningRoutineRunner::~CLearningRoutineRunner() {
    for (const framework::StcHandle handle : m_commands)
        if (framework::CScriptable* command = framework::CHandleRegistry::Instance().Find(handle))
            command->MarkDelete(true, true);
}

// Maps the name used in a call to the wrapper that runs it. The table is built on first use and
// then shared. A new routine needs an entry here, since both Knows and Run go by this table.
const std::map<std::string, CLearningRoutineRunner::Routine>& CLearningRoutineRunner::Routines() {
    static const std::map<std::string, Routine> routines = {
        {"StartL3StreamBlockLearningOnTxSide", &CLearningRoutineRunner::TxSide},
        {"StartL3StreamBlockLearningOnRxSide", &CLearningRoutineRunner::RxSide},
        {"DoVerification", &CLearningRoutineRunner::Verification},
        {"CopyAndApplyModifierOnNewStreamBlock", &CLearningRoutineRunner::CopyModifiers},
        {"CreateStreamBlockonRxSide", &CLearningRoutineRunner::RxSideBlocks},
        {"CreateStreamBlockOnRxPort", &CLearningRoutineRunner::RxPortBlock},
        {"GetSourcePortWithTrafficPath", &CLearningRoutineRunner::SourcePort},
        {"GetDestinationPortWithTrafficPath", &CLearningRoutineRunner::DestinationPort},
        {"GetResults", &CLearningRoutineRunner::Results},
        {"ProcessNetworkInterface", &CLearningRoutineRunner::AddInterface},
        {"ConfigILInterface", &CLearningRoutineRunner::ConfigInterfaces},
        {"DeleteILInterface", &CLearningRoutineRunner::DeleteInterfaces},
        {"WaitForErrors", &CLearningRoutineRunner::AwaitErrors},
        {"CreateArpNdStrmBlkOnRxPort", &CLearningRoutineRunner::ArpNdRxBlock},
        {"GetBaseModifier", &CLearningRoutineRunner::BaseModifiers},
        {"GetChainingModifier", &CLearningRoutineRunner::ChainingModifiers},
        {"SetModifierOnStreamBlock", &CLearningRoutineRunner::MoveModifiers},
        {"StartLearningOnStreamBlock", &CLearningRoutineRunner::StartCheck},
        {"ConvertStreamBlockIndexList", &CLearningRoutineRunner::StreamIndexes},
        {"DeleteStateNotifierFromBLLAndIL", &CLearningRoutineRunner::WithdrawNotifier},
        {"CloneStreamBlockSet", &CLearningRoutineRunner::Clone},
    };
    return routines;
}

bool CLearningRoutineRunner::Knows(const std::string& routine) { return Routines().count(routine) != 0; }

// Success means that the routine came back without an exception. A routine that returns false, or
// leaves its command failed, still counts as succeeded, and its text carries that result.
RoutineOutcome CLearningRoutineRunner::Run(const RoutineCall& call) {
    RoutineOutcome outcome{call.routine, false, "", ""};
    try {
        // The lookup is inside the try block, so an unknown name ends as a failed outcome with the
        // lookup's error text, just like an error raised by a routine.
        outcome.returned = (this->*Routines().at(call.routine))(call);
        outcome.succeeded = true;
    } catch (const std::exception& error) {
        outcome.error = RaisedText(error);
    }
    return outcome;
}

// ---- L3 learning

std::string CLearningRoutineRunner::TxSide(const RoutineCall& call) {
    // The names are resolved before the routine starts, so an unknown or deleted block raises an
    // error and nothing has been sent yet.
    StreamBlockSet blocks = Blocks(call.streamBlocks);
    return "returned " + YesNo(StartL3StreamBlockLearningOnTxSide(Port(call.port), blocks, call.rate, call.count));
}

std::string CLearningRoutineRunner::RxSide(const RoutineCall& call) {
    StreamBlockSet blocks = Blocks(call.streamBlocks);
    // The three member collections are handed over as they stand, with whatever earlier calls left
    // in them. The call is a statement of its own because Collections must describe them after the
    // routine has run.
    const bool returned = StartL3StreamBlockLearningOnRxSide(Port(call.port), blocks, m_rxPorts, m_created,
                                                             m_rxPortBlocks, call.rate, call.count, call.createOnRx);
    return "returned " + YesNo(returned) + "; " + Collections();
}

std::string CLearningRoutineRunner::Verification(const RoutineCall& call) {
    StreamBlockSet blocks = Blocks(call.streamBlocks);
    framework::CCommand& command = NewCommand();
    // The outcome is read from the command's status, as nothing is returned here. The mode is
    // fixed to L3, while the sides come from the call.
    DoVerification(Port(call.port), &command, blocks, m_rxPorts, m_created, m_rxPortBlocks, call.rate, call.count,
                   static_cast<int>(call.sides), kL3Mode, call.createOnRx);
    return CommandStatus(command) + "; " + Collections();
}

std::string CLearningRoutineRunner::CopyModifiers(const RoutineCall& call) {
    l2l3::CStreamBlock* to = Block(call.to);
    CopyAndApplyModifierOnNewStreamBlock(Block(call.streamBlock), to);
    // The modifiers are read back from the target block after the copy, so the text shows what the
    // block really holds and not what was asked for.
    return "modifiers of " + NameOf(*to) + ": " + BaseModifierList(to);
}

std::string CLearningRoutineRunner::RxSideBlocks(const RoutineCall& call) {
    StreamBlockSet blocks = Blocks(call.streamBlocks);
    // Nothing is returned, so the text is made from the member collections once the routine has
    // finished.
    CreateStreamBlockonRxSide(Port(call.port), blocks, m_rxPorts, m_created, m_rxPortBlocks, call.rate, call.count);
    return Collections();
}

std::string CLearningRoutineRunner::RxPortBlock(const RoutineCall& call) {
    l2l3::CStreamBlock* user = Block(call.streamBlock);
    // A learning block a later receive side deleted has left the created blocks: it is reused no more.
    std::erase_if(m_rxBlockByPort, [this](const auto& entry) { return !m_created.contains(entry.second); });
    // This set is local and is dropped after the call; the other collections are members and carry
    // over to later calls.
    StreamBlockSet unread;
    l2l3::CStreamBlock* made = CreateStreamBlockOnRxPort(Port(call.port), user, unread, m_rxPorts, m_created,
                                                         m_rxPortBlocks, m_rxBlockByPort, call.reuseOnly);
    return Returned(call, made) + "; " + Collections();
}

std::string CLearningRoutineRunner::SourcePort(const RoutineCall& call) {
    core::CPort* port = GetSourcePortWithTrafficPath(Block(call.streamBlock)->GetTrafficPaths());
    // A null port means that none was found and is shown as "-".
    return "port " + (port ? m_project.PortName(port->GetObjectHandle()) : "-");
}

std::string CLearningRoutineRunner::DestinationPort(const RoutineCall& call) {
    core::CPort* port = GetDestinationPortWithTrafficPath(Block(call.streamBlock)->GetTrafficPaths());
    return "port " + (port ? m_project.PortName(port->GetObjectHandle()) : "-");
}

std::string CLearningRoutineRunner::Results(const RoutineCall& call) {
    // The receive ports come from the call itself, not from those that earlier learning calls
    // gathered in m_rxPorts.
    const PortSet rxPorts = Ports(call.rxPorts);
    return "returned " +
           YesNo(GetResults(Port(call.port), rxPorts, call.checkRx, call.checkTx, call.rate, call.count));
}

// ---- IL interface routines

std::string CLearningRoutineRunner::AddInterface(const RoutineCall& call) {
    const CHostProject::InterfaceEntry& entry = m_project.Interface(call.device, call.ipv6);
    auto* interface = framework::ScriptableCast<core::CNetworkInterface>(&m_project.IpLayer(entry));
    const std::string& port = m_project.PortOf(entry).name;
    // The first interface of a port creates its setup and later ones find the same setup again, so
    // the count reported below is the running total for the port. ConfigInterfaces for that port
    // takes its stacks from here, so it has to run after the interfaces have been added.
    IlSetup& setup = m_il[port];
    // Starts at 0, so the text shows version 0 if the routine does not set one.
    std::int32_t ipVersion = 0;
    m_common.ProcessNetworkInterface(interface, setup.interfaces, setup.stacks, setup.targets, &ipVersion);
    return "IP version " + std::to_string(ipVersion) + "; " + std::to_string(setup.stacks.size()) +
           " interface stacks gathered for " + port;
}

std::string CLearningRoutineRunner::ConfigInterfaces(const RoutineCall& call) {
    IlSetup& setup = m_il[call.port];
    framework::CCommand& command = NewCommand();
    // The stacks are those gathered by earlier AddInterface calls for this port. The handles stay
    // in the setup, where DeleteInterfaces later finds them.
    const bool answered = m_common.ConfigILInterface(Port(call.port), setup.ilHandles, setup.stacks, &command);
    return "returned " + YesNo(answered) + "; IL handles " + Numbers(setup.ilHandles) + "; " + CommandStatus(command);
}

std::string CLearningRoutineRunner::DeleteInterfaces(const RoutineCall& call) {
    IlSetup& setup = m_il[call.port];
    framework::CCommand& command = NewCommand();
    m_common.DeleteILInterface(Port(call.port), setup.ilHandles, &command);
    // The text must be made before the list is cleared, or it would name no handles. Clearing
    // keeps a second delete on this port from passing the same handles again; if the routine
    // throws, the list is left as it was.
    const std::string deleted = Numbers(setup.ilHandles);
    setup.ilHandles.clear();
    return "IL handles " + deleted + " deleted; " + CommandStatus(command);
}

std::string CLearningRoutineRunner::AwaitErrors(const RoutineCall& call) {
    // The numbers are copied one by one because the routine takes a vector of signed 32-bit
    // values.
    const std::vector<std::int32_t> sequenceNumbers(call.sequenceNumbers.begin(), call.sequenceNumbers.end());
    framework::CCommand& command = NewCommand();
    m_common.WaitForErrors(Port(call.port), sequenceNumbers, call.text, &command);
    return CommandStatus(command);
}

// ---- ARP/ND receive-side block, modifiers and stream-block routines

std::string CLearningRoutineRunner::ArpNdRxBlock(const RoutineCall& call) {
    // The block is passed to Returned, which stores it under the call's chosen name so that later
    // calls can use it.
    return Returned(call, CreateArpNdStrmBlkOnRxPort(Port(call.port), Block(call.streamBlock)));
}

std::string CLearningRoutineRunner::BaseModifiers(const RoutineCall& call) {
    return "modifiers " + BaseModifierList(Block(call.streamBlock));
}

std::string CLearningRoutineRunner::ChainingModifiers(const RoutineCall& call) {
    std::vector<l2l3::CModifier*> modifiers;
    // The routine fills the vector it is given; an empty one is shown as "-".
    GetChainingModifier(Block(call.streamBlock), modifiers);
    return "modifiers " + ModifierList(modifiers);
}

std::string CLearningRoutineRunner::MoveModifiers(const RoutineCall& call) {
    l2l3::CStreamBlock* to = Block(call.to);
    // Source and target are both looked up beforehand, so a wrong name in either one raises an
    // error before a modifier is touched.
    SetModifierOnStreamBlock(Block(call.streamBlock), to);
    return "modifiers of " + NameOf(*to) + ": " + BaseModifierList(to);
}

std::string CLearningRoutineRunner::StartCheck(const RoutineCall& call) {
    // These collections start empty and are dropped at the end, so this call neither sees nor
    // changes the receive ports and learning blocks kept in the members.
    StreamBlockSet txBlocks, rxBlocks;
    PortSet ports;
    PortStreamBlockSetMap portBlocks;
    framework::CCommand& command = NewCommand();
    StartLearningOnStreamBlock(Port(call.port), &command, txBlocks, ports, rxBlocks, portBlocks, 0,
                               static_cast<int>(call.mode), false);
    return CommandStatus(command);
}

std::string CLearningRoutineRunner::StreamIndexes(const RoutineCall& call) {
    std::vector<std::uint32_t> indexes;
    ConvertStreamBlockIndexList(Block(call.streamBlock), indexes);
    return "stream indexes " + Numbers(indexes);
}

std::string CLearningRoutineRunner::WithdrawNotifier(const RoutineCall& call) {
    framework::CCommand& command = NewCommand();
    // The command is the only source of the result, as the routine's own return value, if it has
    // one, is not used.
    DeleteStateNotifierFromBLLAndIL(Port(call.port), static_cast<std::int32_t>(call.notifierId), &command);
    return CommandStatus(command);
}

std::string CLearningRoutineRunner::Clone(const RoutineCall& call) {
    StreamBlockSet blocks = Blocks(call.streamBlocks);
    // This command belongs to the holder and not to m_commands, so it lives until the method ends.
    // That is long enough for its list of clones to be read below.
    framework::CScriptableHolder<framework::CCloneCommand> clone =
        framework::CScriptableCreator::CreateOwned<framework::CCloneCommand>(nullptr, true, true, 0);
    CloneStreamBlockSet(blocks, clone.Get());
    const framework::CollectionProperty<std::uint32_t>& clones = clone->GetReturnList();
    std::vector<std::string> names;
    for (std::size_t i = 0; i < clones.Count(); ++i) {
        // The list holds handles, so each is looked up again. One that does not lead to a stream
        // block is still listed, by its number, so the count of clones stays right.
        const auto* made = framework::ScriptableCast<l2l3::CStreamBlock>(
            framework::CHandleRegistry::Instance().Find(clones.GetAt(i)));
        names.push_back(made ? NameOf(*made) : "handle " + std::to_string(clones.GetAt(i)));
    }
    return "clones " + List(names, [](const std::string& name) { return name; });
}

// ---- names

core::CPort* CLearningRoutineRunner::Port(const std::string& name) const { return &m_project.PortNamed(name); }

// The project's own blocks are searched first, so a returned block stored under the same name is
// hidden by them. A name found in neither place gives the null handle, which Block turns into an
// error.
framework::StcHandle CLearningRoutineRunner::BlockHandle(const std::string& name) const {
    for (const CHostProject::StreamBlockEntry& entry : m_project.StreamBlocks())
        if (entry.name == name) return entry.handle;
    const auto returned = m_returned.find(name);
    return returned == m_returned.end() ? framework::NULL_STCHANDLE : returned->second;
}

// Blocks are looked up by handle on each use instead of keeping pointers, because a routine may
// delete a block between two calls. A name the project knows but whose block is gone gets its own
// message, which sets it apart from a misspelt name.
l2l3::CStreamBlock* CLearningRoutineRunner::Block(const std::string& name) const {
    l2l3::CStreamBlock* block = CHostProject::LiveBlock(BlockHandle(name));
    if (block) return block;
    if (m_project.IsStreamBlock(name)) throw framework::CZelRunTimeError("stream block \"" + name + "\" is deleted");
    throw framework::CZelRunTimeError("no stream block \"" + name + "\": no earlier call returned one by that name");
}

CLearningRoutineRunner::StreamBlockSet CLearningRoutineRunner::Blocks(const std::vector<std::string>& names) const {
    StreamBlockSet blocks;
    // Block throws for a name it cannot resolve, so the caller gets either the full set or an
    // error, never a partial set.
    for (const std::string& name : names) blocks.insert(Block(name));
    return blocks;
}

CLearningRoutineRunner::PortSet CLearningRoutineRunner::Ports(const std::vector<std::string>& names) const {
    PortSet ports;
    for (const std::string& name : names) ports.insert(Port(name));
    return ports;
}

// Describes a block made by a routine and, if the call gives a name for it, makes it available to
// later calls. Using the same name again replaces the earlier handle.
std::string CLearningRoutineRunner::Returned(const RoutineCall& call, l2l3::CStreamBlock* block) {
    if (!block) return "returned no stream block";
    if (!call.as.empty()) {
        m_returned[call.as] = block->GetObjectHandle();
        // Renaming comes before the text is made, so NameOf already gives the new name.
        block->SetName(call.as);
    }
    return "returned stream block " + NameOf(*block) + " on " + m_project.PortName(block->GetParent()->GetObjectHandle());
}

std::string CLearningRoutineRunner::NameOf(const l2l3::CStreamBlock& block) const {
    const std::string name = block.GetName();
    // A block without a name is still identifiable: with handle 42 it is shown as "handle 42".
    return name.empty() ? "handle " + std::to_string(block.GetObjectHandle()) : name;
}

std::string CLearningRoutineRunner::NamesOf(const StreamBlockSet& blocks) const {
    return List(blocks, [this](const l2l3::CStreamBlock* block) { return NameOf(*block); });
}

std::string CLearningRoutineRunner::NamesOf(const PortSet& ports) const {
    return List(ports, [this](const core::CPort* port) { return m_project.PortName(port->GetObjectHandle()); });
}

// Shows what the members hold now, including entries from earlier calls, so a wrapper must call it
// after its routine and not before.
std::string CLearningRoutineRunner::Collections() const {
    return "receive ports " + NamesOf(m_rxPorts) + "; learning blocks " + NamesOf(m_created);
}

std::string CLearningRoutineRunner::ModifierList(const std::vector<l2l3::CModifier*>& modifiers) {
    return List(modifiers, [](const l2l3::CModifier* modifier) { return modifier->GetOffsetReference(); });
}

// Reads the block's modifiers afresh through GetBaseModifier, which lets the copying and moving
// wrappers show the state after their change.
std::string CLearningRoutineRunner::BaseModifierList(l2l3::CStreamBlock* block) {
    std::vector<l2l3::CModifier*> modifiers;
    GetBaseModifier(block, modifiers);
    return ModifierList(modifiers);
}

// Makes a command for a routine to report on. Its handle is recorded at once so that the
// destructor can delete it, and the caller only borrows the reference.
framework::CCommand& CLearningRoutineRunner::NewCommand() {
    framework::CScriptable* made = framework::CScriptableCreator::Create("StreamBlockStartCommand");
    m_commands.push_back(made->GetObjectHandle());
    // A caller's command passes until a routine says otherwise.
    framework::CCommandStatusManager::Instance().SetCommandStatus(made->GetObjectHandle(), made->GetClassId(), true);
    return *framework::ScriptableCast<framework::CCommand>(made);
}

std::string CLearningRoutineRunner::CommandStatus(const framework::CCommand& command) {
    // The status is looked up by handle and class together, the same pair under which NewCommand
    // stored the initial pass. A routine that reports nothing therefore leaves the command passed.
    const bool passed =
        framework::CCommandStatusManager::Instance().GetCommandStatus(command.GetObjectHandle(), command.GetClassId());
    return std::string("command ") + (passed ? "passed" : "failed");
}

}  // namespace zel::arpnd
