/*
 * Supports learning runs with modifier copying, checks made before a start, withdrawal of state
 * notifications and cloning of stream block sets. Modifiers are gathered from a block in two
 * passes, range modifiers and then chained ones, joined without duplicates and copied through one
 * clone command. Both cloning paths work on handles in a clone command's source and return lists,
 * and both delete what was made when a later step fails. The start check and the notifier
 * withdrawal share the CLearningCommon instance, where the status of the calling command is
 * recorded.
 */
#include "CLearningCommandHelper.h"

#include "LearningLog.h"
#include "PortGenerator.h"
#include "il/Learning1Messages.h"
#include "model/CArpNdConfig.h"
#include "model/CL2LearningConfig.h"

#include <core/CPort.h>
#include <core/CRpcManager.h>
#include <framework/CCloneCommand.h>
#include <framework/CCommand.h>
#include <framework/CHandleRegistry.h>
#include <framework/CProject.h>
#include <framework/CScriptableCreator.h>
#include <framework/CScriptableHolder.h>
#include <framework/CZelException.h>
#include <framework/LogLevel.h>
#include <l2l3/CModifier.h>
#include <l2l3/CRangeModifier.h>
#include <l2l3/CStreamBlock.h>
#include <wynrpc/Message.h>
#include <wynrpc/Rv_exception.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zel::arp {
namespace {

using framework::LOG_DEBUG;
using framework::LOG_ERROR;
using framework::LOG_INFO;
using l2l3::CModifier;

// The mode that makes StartLearningOnStreamBlock write an extra line to the user log; the checks
// are the same for other modes.
constexpr int kL3LearningMode = 2;
constexpr framework::RelationType kModifierChaining{0, CModifier::RELATION_MODIFIER_CHAINING};

const char* const kNullBaseBlock = "arp:Validate on GetBaseModifier: streamBlock object is NULL";
const char* const kNullBaseModifier = "arp:Validate on GetBaseModifier: modifier object is NULL";
const char* const kNullChainingBlock = "arp:Validate on GetChainingModifier: streamBlock object is NULL";
const char* const kNullChainingModifier = "arp:Validate on GetChainingModifier: modifier object is NULL";
const char* const kNullInput = "arp:Validate on SetModifierOnStreamBlock: inputStreamBlock object is NULL";
const char* const kNullOutput = "arp:Validate on SetModifierOnStreamBlock: outputStreamBlock object is NULL";
const char* const kNoModifier = "There is no modifier on this input streamBlock";
const char* const kNullStartPort = "arp:Validate on StartLearningOnStreamBlock: port object is NULL";
const char* const kNullStartCommand = "arp:Validate on StartLearningOnStreamBlock: command object is NULL";
const char* const kNullArpNdConfig = "arp:Validate on StartLearningOnStreamBlock: arpNdConfig object is NULL";
const char* const kNullL2LearningConfig = "arp:Validate on StartLearningOnStreamBlock: l2LearningConfig object is NULL";
const char* const kNullGenerator = "arp:Validate on StartLearningOnStreamBlock: generator object is NULL";
const char* const kNullIndexBlock = "arp:Validate on ConvertStreamBlockIndexList: streamBlock object is NULL";
const char* const kNullNotifierPort = "arp:Validate on DeleteStateNotifierFromBLLAndIL: port object is NULL";
const char* const kNullNotifierCommand = "arp:Validate on DeleteStateNotifierFromBLLAndIL: command object is NULL";
// The texts from here on go to FailLearning and carry their own line end. Those above go to
// ValidateNullObject or, for kNoModifier, to the log.
const char* const kNotDeregistered = "Could not deregister notification for DeleteStateNotifier message\n";
const char* const kNullClone = "LearningCommandHelper:CloneStreamBlockSet: clone command object is NULL\n";
const char* const kNullCloneSource = "LearningCommandHelper:CloneStreamBlockSet: streamBlock object is NULL\n";
const char* const kCloneIncomplete = "LearningCommandHelper:CloneStreamBlockSet: Clone streamBlock status incomplete\n";
const char* const kCloneCount =
    "LearningCommandHelper:CloneStreamBlockSet: Number of cloned streamBlock is not correct\n";

// A child that does not cast to CModifier stays in the result as a null entry and is not dropped,
// so that GetBaseModifier can refuse it.
std::vector<CModifier*> ModifiersOf(const l2l3::CStreamBlock& streamBlock) {
    framework::ScriptableVec children;
    streamBlock.GetObjects(children, CModifier::CLASS_ID);
    std::vector<CModifier*> modifiers;
    for (framework::CScriptable* child : children) modifiers.push_back(dynamic_cast<CModifier*>(child));
    return modifiers;
}

// Each modifier once, in the order first met.
std::vector<CModifier*> Distinct(std::vector<CModifier*> modifiers) {
    // A linear search keeps the order of the input, which a set of pointers would lose: A, B, B, C
    // becomes A, B, C.
    std::vector<CModifier*> distinct;
    for (CModifier* modifier : modifiers)
        if (std::find(distinct.begin(), distinct.end(), modifier) == distinct.end()) distinct.push_back(modifier);
    return distinct;
}

// The clone run finished with its state; a run that raises ends in a state other than completed.
void RunClone(framework::CCloneCommand& clone) {
    // A CZelException is swallowed here, so the caller has to read the command's state to learn
    // how the run ended. Other exceptions pass through.
    try {
        clone.Execute(false);
    } catch (const framework::CZelException&) {
    }
}

// The objects of the clone's return list are deleted and the list emptied.
void DeleteClones(framework::CCloneCommand& clone) {
    // The list holds handles, not pointers. A handle that no longer resolves is skipped, and the
    // list is cleared after the loop because the loop indexes into it.
    framework::CollectionProperty<std::uint32_t>& clones = clone.GetReturnList();
    for (std::size_t i = 0; i < clones.Count(); ++i)
        if (framework::CScriptable* made = framework::CHandleRegistry::Instance().Find(clones.GetAt(i)))
            made->MarkDelete(true, true);
    clones.Clear();
}

// Deletes first, because FailLearning does not return. The caller can therefore go on after its
// check as if the clone had succeeded.
[[noreturn]] void FailClone(framework::CCloneCommand& clone, const char* text) {
    DeleteClones(clone);
    FailLearning(LOG_ERROR, Through::Error, text);
}

// Copies of the modifiers, chained among themselves as the modifiers are, under the stream block; a
// failure leaves no copy.
void CopyModifiersTo(const std::vector<CModifier*>& modifiers, l2l3::CStreamBlock& streamBlock) {
    // All the modifiers go into one command, so that a single run sees both ends of a chain
    // between them. The command is held for the length of this function.
    framework::CScriptableHolder<framework::CCloneCommand> clone =
        framework::CScriptableCreator::CreateOwned<framework::CCloneCommand>(nullptr, true, true, 0);
    for (const CModifier* modifier : modifiers) clone->GetSrcList().Add(modifier->GetObjectHandle());
    // Called directly and not through RunClone, so an exception from the run reaches the caller.
    clone->Execute(false);
    try {
        framework::CollectionProperty<std::uint32_t>& copies = clone->GetReturnList();
        for (std::size_t i = 0; i < copies.Count(); ++i)
            streamBlock.AddObject(*framework::CHandleRegistry::Instance().Find(copies.GetAt(i)));
    } catch (...) {
        // The return list names every copy, so those already added to the stream block are deleted
        // along with those still waiting.
        DeleteClones(*clone);
        throw;
    }
}

}  // namespace

// Appends the block's range modifiers to the list without clearing it. Modifiers of other types
// are passed over; they are picked up by GetChainingModifier if something chains to them.
void CLearningCommandHelper::GetBaseModifier(l2l3::CStreamBlock* streamBlock, std::vector<CModifier*>& out) {
    LogLearning(GetDevLogger(), LOG_DEBUG, Through::Text, "GetBaseModifier");
    ValidateNullObject(streamBlock, kNullBaseBlock, nullptr);
    for (CModifier* modifier : ModifiersOf(*streamBlock)) {
        ValidateNullObject(modifier, kNullBaseModifier, nullptr);
        if (modifier->IsTypeOf(l2l3::CRangeModifier::CLASS_ID)) out.push_back(modifier);
    }
}

// Appends what each of the block's modifiers chains to, one link deep. A modifier further along is
// found when the one before it is itself a child of the block. One that two modifiers chain to is
// appended twice.
void CLearningCommandHelper::GetChainingModifier(l2l3::CStreamBlock* streamBlock, std::vector<CModifier*>& out) {
    LogLearning(GetDevLogger(), LOG_DEBUG, Through::Text, "GetChainingModifier");
    ValidateNullObject(streamBlock, kNullChainingBlock, nullptr);
    for (const CModifier* modifier : ModifiersOf(*streamBlock)) {
        framework::ScriptableVec chained;
        modifier->GetObjects(chained, CModifier::CLASS_ID, kModifierChaining);
        for (framework::CScriptable* next : chained) {
            auto* chainedModifier = dynamic_cast<CModifier*>(next);
            ValidateNullObject(chainedModifier, kNullChainingModifier, nullptr);
            out.push_back(chainedModifier);
        }
    }
}

void CLearningCommandHelper::SetModifierOnStreamBlock(l2l3::CStreamBlock* input, l2l3::CStreamBlock* output) {
    LogLearning(GetDevLogger(), LOG_INFO, Through::Text, "SetModifierOnStreamBlock");
    ValidateNullObject(input, kNullInput, nullptr);
    ValidateNullObject(output, kNullOutput, nullptr);
    // An input without modifiers is no error: the output block is left as it was.
    if (ModifiersOf(*input).empty()) {
        LogLearning(GetDevLogger(), LOG_DEBUG, Through::Error, kNoModifier);
        return;
    }
    std::vector<CModifier*> modifiers;
    GetBaseModifier(input, modifiers);
    std::vector<CModifier*> chaining;
    GetChainingModifier(input, chaining);
    // A range modifier that is also chained to lands in both lists. If R1 chains to R2 and both
    // are range modifiers of the block, the lists are R1, R2 and R2, and Distinct reduces R1, R2,
    // R2 to R1, R2. Without that step R2's handle would be given to the clone command twice.
    modifiers.insert(modifiers.end(), chaining.begin(), chaining.end());
    CopyModifiersTo(Distinct(std::move(modifiers)), *output);
}

// Goes through the preconditions in turn: port, command, the two project configs and a generator
// that is not running. The configs are checked for presence and not read. The parameters without
// names play no part in the result.
void CLearningCommandHelper::StartLearningOnStreamBlock(core::CPort* port, framework::CCommand* command,
                                                        StreamBlockSet&, PortSet&, StreamBlockSet&,
                                                        PortStreamBlockSetMap&, int, int mode, bool) {
    LogLearning(GetDevLogger(), LOG_DEBUG, Through::Text, "StartLearningOnStreamBlock");
    ValidateNullObject(port, kNullStartPort, nullptr);
    ValidateNullObject(command, kNullStartCommand, nullptr);
    const framework::CProject& project = framework::CProject::GetCurrentActiveInstance();
    ValidateNullObject(project.GetObject(CArpNdConfig::CLASS_ID), kNullArpNdConfig, nullptr);
    ValidateNullObject(project.GetObject(CL2LearningConfig::CLASS_ID), kNullL2LearningConfig, nullptr);
    const l2l3::CGenerator* generator = FindPortGenerator(*port);
    ValidateNullObject(generator, kNullGenerator, nullptr);
    const std::string portName = port->GetDisplayName();
    if (generator->GetState() == l2l3::CGenerator::STATE_RUNNING)
        FailLearning(LOG_ERROR, Through::Error,
                     "Start learning: Generator is running on " + portName +
                         " - it should be stopped before start L2 learning \n");
    if (mode == kL3LearningMode)
        LogLearning(GetUserLogger(), LOG_INFO, Through::Text, "Start L3 learning: Start generator on ", portName,
                    "\n");
    // Reached when all the checks above have passed; a failed check leaves the recorded status
    // untouched.
    CLearningCommon::Instance().SetCommandStatus(command->GetObjectHandle(), command->GetClassId(), false);
}

// Appends one index and does not clear the list, so a caller can build it up block by block.
void CLearningCommandHelper::ConvertStreamBlockIndexList(l2l3::CStreamBlock* streamBlock,
                                                         std::vector<std::uint32_t>& out) {
    LogLearning(GetDevLogger(), LOG_DEBUG, Through::Text, "ConvertStreamBlockIndexList");
    ValidateNullObject(streamBlock, kNullIndexBlock, nullptr);
    out.push_back(streamBlock->GetStreamIndex());
}

void CLearningCommandHelper::DeleteStateNotifierFromBLLAndIL(core::CPort* port, std::int32_t notifierId,
                                                             framework::CCommand* command) {
    LogLearning(GetDevLogger(), LOG_DEBUG, Through::Text, "DeleteStateNotifierFromBLLAndIL");
    ValidateNullObject(port, kNullNotifierPort, nullptr);
    ValidateNullObject(command, kNullNotifierCommand, nullptr);
    CLearningCommon& common = CLearningCommon::Instance();
    // Notifier ids come from a wrapping 32-bit counter: one of 2^31 or above arrives here negative.
    const auto notifier = static_cast<std::uint32_t>(notifierId);
    // The map is searched by the unsigned id: -1 becomes 4294967295 and -2147483648 becomes
    // 2147483648. Searching with the signed value would mix the two forms of one id.
    const std::int32_t registrationId = common.FindRegisteredNotifyId(notifier);
    // Zero stands for no registration, so an unknown or already withdrawn notifier is a quiet
    // success and no request is sent.
    if (registrationId == 0) return;
    wynrpc::Message request;
    BuildDeleteStateNotifierRequest(request, notifier);
    // Starts as not sent, so that an Rv_exception from the call below ends in the same failure
    // branch as a bad status.
    core::CRpcManager::Status status = core::CRpcManager::STATUS_NOT_SENT;
    try {
        status = core::CRpcManager::Instance().DeregisterForNotification(*port, request, registrationId);
    } catch (const wynrpc::Rv_exception&) {
    }
    if (status != core::CRpcManager::STATUS_OK) {
        // Recorded before FailLearning, which does not return. The map entry is kept on this path,
        // so the withdrawal can be tried again.
        common.SetCommandStatus(command->GetObjectHandle(), command->GetClassId(), false);
        FailLearning(LOG_ERROR, Through::Error, kNotDeregistered);
    }
    // Withdrawn: a later call finds nothing to withdraw.
    common.m_registeredNotifyIdMap.erase(notifier);
}

// Adds the blocks to the given command, runs it and leaves the handles of the clones in its return
// list for the caller. The command should arrive with an empty source list, since handles already
// there would be cloned too and upset the count.
void CLearningCommandHelper::CloneStreamBlockSet(StreamBlockSet& streamBlocks, framework::CCloneCommand* clone) {
    LogLearning(GetDevLogger(), LOG_DEBUG, Through::Text, "CloneStreamBlockSet");
    if (!clone) FailLearning(LOG_ERROR, Through::Error, kNullClone);
    // A null entry sorts first: it fails before any handle goes to the command.
    for (const l2l3::CStreamBlock* streamBlock : streamBlocks) {
        if (!streamBlock) FailLearning(LOG_ERROR, Through::Error, kNullCloneSource);
        clone->GetSrcList().Add(streamBlock->GetObjectHandle());
    }
    // One copy per source is what makes the size of the set the expected count below: 3 blocks
    // must return 3 handles.
    clone->SetCloneCount(1);
    RunClone(*clone);
    // The state is tested first because RunClone hides the exception of a failed run. A completed
    // run can still return the wrong number of clones, so the count is tested as well.
    if (clone->GetState() != framework::CCommand::COMMAND_STATE_COMPLETED) FailClone(*clone, kCloneIncomplete);
    if (clone->GetReturnList().Count() != streamBlocks.size()) FailClone(*clone, kCloneCount);
}

}  // namespace zel::arp
