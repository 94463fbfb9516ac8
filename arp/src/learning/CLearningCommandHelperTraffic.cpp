/*
 * Runs the traffic side of learning through host commands: starting and stopping generators,
 * starting stream blocks, waiting for a stop and applying the configuration. Each of these makes a
 * command, fills in object handles where it needs them and executes it. Starting or stopping a
 * generator returns without waiting, so a caller that needs the traffic ended must call
 * WaitForGeneratorToStop. The other commands yield after executing, so that the outcome can settle
 * before it is read or reported. Failures go through FailLearning, which the code relies on not to
 * return.
 */
#include "CLearningCommandHelper.h"

#include "LearningLog.h"
#include "PortGenerator.h"
#include "model/CL2LearningConfig.h"

#include <core/CApplyToILCommand.h>
#include <core/CPort.h>
#include <framework/CCommandErrorException.h>
#include <framework/CCommandStatusManager.h>
#include <framework/CProject.h>
#include <framework/CScriptableCreator.h>
#include <framework/CTaskManager.h>
#include <framework/LogLevel.h>
#include <framework/ScriptableCast.h>
#include <l2l3/CGeneratorStartCommand.h>
#include <l2l3/CGeneratorStopCommand.h>
#include <l2l3/CGeneratorWaitForStopCommand.h>
#include <l2l3/CStreamBlock.h>
#include <l2l3/CStreamBlockStartCommand.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>
#include <string>

namespace zel::arp {
namespace {

using framework::LOG_DEBUG;
using framework::LOG_ERROR;
using framework::LOG_INFO;
using framework::LOG_WARN;

// What a run of traffic or an apply is given to settle before its outcome is read.
constexpr int kSettleMs = 500;
// One week: 7 * 24 * 3600 seconds.
constexpr std::uint32_t kWaitForStopTimeoutSeconds = 604800;
// Both analyzer queries ask about the one analyzer command class.
constexpr framework::ClassId kAnalyzerCommandClass = 0x0403F000;

void Yield(int milliseconds) { framework::CTaskManager::Instance().CtmYield(milliseconds, nullptr, false); }

// A host command made for one call, with no parent. Its holder marks it deleted when the call ends,
// also by an error; a creator that gives no command of the class fails with the routine's text.
template <typename Command>
framework::CScriptableHolder<Command> MakeHostCommand(const std::string& routine) {
    // The text of a failure is the caller's prefix followed by the command class's name. As in
    // other places that change holders, the first one releases the object before the typed one
    // takes it.
    framework::CScriptableHolder<> made =
        framework::CScriptableCreator::CreateOwned(Command::CLASS_ID, nullptr, true, true, 0);
    auto* command = framework::ScriptableCast<Command>(made.Get());
    if (!command)
        FailLearning(LOG_ERROR, Through::Error,
                     routine + Command::GetMetaClassStatic().GetName() + " object is NULL\n");
    made.Release();
    return framework::CScriptableHolder<Command>(command);
}

// Starts or stops the port's generator; nothing waits for it.
template <typename Command>
void RunOnPortGenerator(framework::BLLLogger* dev, core::CPort* port, const std::string& routine) {
    LogLearning(dev, LOG_DEBUG, Through::Text, routine);
    const std::string prefix = "arp:" + routine + ": ";
    // A null port and a port without a generator end in the same failure. For a start it reads
    // "arp:StartGeneratorOnPort: generator object is NULL".
    l2l3::CGenerator* generator = port ? FindPortGenerator(*port) : nullptr;
    if (!generator) FailLearning(LOG_ERROR, Through::Error, prefix + "generator object is NULL\n");
    framework::CScriptableHolder<Command> command = MakeHostCommand<Command>(prefix);
    // The command takes the generator's handle, not its pointer.
    command->GetGeneratorList().Add(generator->GetObjectHandle());
    command->Execute(false);
}

// A host command's failure: the user reads what failed, the returned text adds why.
std::string ReportFailed(framework::BLLLogger* user, const std::string& what, const std::exception& error) {
    // The log gets only the short sentence. The returned text has the reason as well, and the
    // caller decides whether to log it or to fail with it.
    Log(user, LOG_INFO, what);
    return what + "\n" + error.what() + "\n";
}

// A status query logs its own name.
bool CommandStatusOf(framework::BLLLogger* dev, const char* query, std::uint32_t handle,
                     framework::ClassId commandClass) {
    Log(dev, LOG_DEBUG, query);
    return framework::CCommandStatusManager::Instance().GetCommandStatus(handle, commandClass);
}

}  // namespace

void CLearningCommandHelper::StartGeneratorOnPort(core::CPort* port) {
    RunOnPortGenerator<l2l3::CGeneratorStartCommand>(GetDevLogger(), port, "StartGeneratorOnPort");
}

void CLearningCommandHelper::StopGeneratorOnPort(core::CPort* port) {
    RunOnPortGenerator<l2l3::CGeneratorStopCommand>(GetDevLogger(), port, "StopGeneratorOnPort");
}

// Asks for the status of the start command recorded for this handle. WaitForGeneratorToStop reads
// the generator's own state instead.
bool CLearningCommandHelper::IsGeneratorRunningOnPort(std::uint32_t handle) {
    return CommandStatusOf(GetDevLogger(), "IsGeneratorRunningOnPort", handle, l2l3::CGeneratorStartCommand::CLASS_ID);
}

bool CLearningCommandHelper::IsGeneratorStopOnPort(std::uint32_t handle) {
    return CommandStatusOf(GetDevLogger(), "IsGeneratorStopOnPort", handle, l2l3::CGeneratorStopCommand::CLASS_ID);
}

bool CLearningCommandHelper::IsAnalyzerRunningOnPort(std::uint32_t handle) {
    return CommandStatusOf(GetDevLogger(), "IsAnalyzerRunningOnPort", handle, kAnalyzerCommandClass);
}

bool CLearningCommandHelper::IsAnalyzerStopOnPort(std::uint32_t handle) {
    return CommandStatusOf(GetDevLogger(), "IsAnalyzerStopOnPort", handle, kAnalyzerCommandClass);
}

// Waits for all the listed ports' generators with a single command, then checks every port's
// state. Null ports are skipped in both loops.
void CLearningCommandHelper::WaitForGeneratorToStop(const GeneratorConfigMap& ports) {
    framework::CScriptableHolder<l2l3::CGeneratorWaitForStopCommand> command =
        MakeHostCommand<l2l3::CGeneratorWaitForStopCommand>("L2 Learning: WaitForGeneratorToStop: ");
    command->SetWaitTimeout(kWaitForStopTimeoutSeconds);
    for (const auto& entry : ports)
        if (entry.first) command->GetGeneratorList().Add(PortGeneratorOf(*entry.first).GetObjectHandle());
    // A failed wait is only reported: the generators' states decide.
    try {
        // The yield comes before the status is read, so the user log gets the status after the
        // settling time. When the command throws, both are skipped and the states are checked at
        // once.
        command->Execute(false);
        Yield(kSettleMs);
        LogLearning(GetUserLogger(), LOG_INFO, Through::Text, command->GetStatus(), "\n");
    } catch (const framework::CZelException& error) {
        LogLearning(GetDevLogger(), LOG_WARN, Through::Error,
                    ReportFailed(GetUserLogger(), "L2 Learning: GeneratorWaitForStopCommand - Failed", error));
    }
    // This check decides the outcome, whether the wait succeeded or not. The first generator still
    // running fails the call with its port's name, and later ports are not looked at.
    for (const auto& entry : ports)
        if (entry.first && PortGeneratorOf(*entry.first).GetState() == l2l3::CGenerator::STATE_RUNNING)
            FailLearning(LOG_ERROR, Through::Error,
                         "L2 Learning: WaitForGeneratorToStop: Generator is still running on " +
                             entry.first->GetDisplayName() + " - after GeneratorWaitForStopCommand call\n");
}

void CLearningCommandHelper::StartStreamBlockSet(const StreamBlockSet& blocks, std::int32_t delayMs) {
    framework::CScriptableHolder<l2l3::CStreamBlockStartCommand> command =
        MakeHostCommand<l2l3::CStreamBlockStartCommand>("L2 Learning: StartStreamBlockSet: ");
    framework::CollectionProperty<std::uint32_t>& list = command->GetStreamBlockList();
    list.Clear();
    for (l2l3::CStreamBlock* block : blocks)
        if (block) list.Add(block->GetObjectHandle());
    // The delay is spent before the start, with the command already filled. Zero or a negative
    // value means no delay.
    if (delayMs > 0) Yield(delayMs);
    try {
        // Here a command error ends the call, unlike in the wait above, where it is only a
        // warning. Exceptions of other types pass through to the caller unchanged.
        command->Execute(false);
        Yield(kSettleMs);
    } catch (const framework::CCommandErrorException& error) {
        FailLearning(LOG_ERROR, Through::Error,
                     ReportFailed(GetUserLogger(), "L2 Learning: StreamBlockStartCommand - Failed", error));
    }
}

void CLearningCommandHelper::DeleteStreamBlocks(const StreamBlockSet& blocks) {
    // The set is not emptied, so afterwards its pointers refer to blocks marked as deleted and
    // must not be used to start traffic.
    for (l2l3::CStreamBlock* block : blocks)
        if (block) block->MarkDelete(true, true);
}

// Returns true or fails with an error; it has no path that returns false.
bool CLearningCommandHelper::ApplyToIL() {
    LogLearning(GetDevLogger(), LOG_DEBUG, Through::Text, "ApplyToIL");
    framework::CScriptableHolder<core::CApplyToILCommand> command =
        MakeHostCommand<core::CApplyToILCommand>("ApplyToIL: ");
    try {
        command->Execute(false);
    } catch (const framework::CCommandErrorException& error) {
        FailLearning(LOG_ERROR, Through::Error, std::string("ApplyToIL Command error: \n") + error.what() + "\n");
    }
    // The settling time passes before success is reported, so a caller can continue right after
    // the return.
    Yield(kSettleMs);
    LogLearning(GetDevLogger(), LOG_INFO, Through::Succeeded, "    ApplyToIL Command successful\n");
    return true;
}

// The delay is read from the project's learning configuration at each call. A project without that
// object fails the call instead of giving a default.
std::uint32_t CLearningCommandHelper::GetL2LearningDelayInSecond() {
    auto* config = framework::ScriptableCast<CL2LearningConfig>(
        framework::CProject::GetCurrentActiveInstance().GetObject(CL2LearningConfig::CLASS_ID));
    if (!config) FailLearning(LOG_WARN, Through::Plain, "L2 learning:Validate: l2LearningConfig object is NULL\n");
    return config->GetLearningStartDelay();
}

std::int32_t CLearningCommandHelper::L2LearningDelayInMs() {
    constexpr std::uint64_t most = std::numeric_limits<std::int32_t>::max();
    // The product is formed in 64 bits because 5,000,000 s would be 5,000,000,000 ms, which wraps
    // to 705,032,704 in 32 bits. Here it is limited to 2,147,483,647, while 3 s gives 3000. The
    // result fits the delay parameter of StartStreamBlockSet.
    return static_cast<std::int32_t>(std::min<std::uint64_t>(std::uint64_t{GetL2LearningDelayInSecond()} * 1000, most));
}

}  // namespace zel::arp
