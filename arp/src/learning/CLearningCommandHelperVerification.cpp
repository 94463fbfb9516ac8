#include "CLearningCommandHelper.h"

#include "LearningLog.h"

#include <core/CResultDataSet.h>
#include <core/CResultDataSetSubscribeCommand.h>
#include <core/CResultDataSetUnsubscribeCommand.h>
#include <core/CResultQuery.h>
#include <framework/CProject.h>
#include <framework/CScriptableCreator.h>
#include <framework/LogLevel.h>
#include <l2l3/CAnalyzer.h>
#include <l2l3/CRxStreamBlockResults.h>
#include <l2l3/CStreamBlock.h>
#include <l2l3/CTxStreamBlockResults.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zel::arp {
namespace {

using framework::LOG_ERROR;
using framework::LOG_WARN;

const std::string kFailedFor = "L2 learning:Validate: L2 verification failed for ";

// The query asks for one result class of one configuration class under the project, which it names once
// however often it is set up.
void AskUnderProject(core::CResultQuery& query, framework::ClassId configClass, framework::ClassId resultClass) {
    query.SetConfigClassId(configClass);
    query.SetResultClassId(resultClass);
    const framework::StcHandle project = framework::CProject::GetCurrentActiveInstance().GetObjectHandle();
    framework::CollectionProperty<std::uint32_t>& roots = query.GetResultRootList();
    if (!roots.Contains(project)) roots.Add(project);
}

// Made for this call and marked deleted when it ends, also when the command fails.
template <typename Command>
void RunOnDataSet(const core::CResultDataSet& dataSet) {
    framework::CScriptableHolder<Command> command =
        framework::CScriptableCreator::CreateOwned<Command>(nullptr, true, true, 0);
    command->SetResultDataSet(dataSet.GetObjectHandle());
    command->Execute(false);
}

void WarnFailedFor(framework::BLLLogger* dev, Through format, const char* what) {
    LogLearning(dev, LOG_WARN, format, kFailedFor, what, "\n");
}

// Each mismatch is logged as it is found; whether every receive counter matched.
bool VerifyRxCounters(framework::BLLLogger* dev, const l2l3::CTxStreamBlockResults& tx, std::uint64_t expected) {
    const std::vector<l2l3::CRxStreamBlockResults*> received = tx.GetRxResults();
    bool matched = !received.empty();
    if (!matched) WarnFailedFor(dev, Through::Plain, "null Rx stream block result");
    for (const l2l3::CRxStreamBlockResults* rx : received) {
        if (rx->GetFrameCount() == expected) continue;
        WarnFailedFor(dev, Through::Plain, "incorrect Rx counter of stream block");
        matched = false;
    }
    return matched;
}

// Whether every counter of the block matched; a result of another block index fails at once.
bool VerifyCounters(framework::BLLLogger* dev, const l2l3::CStreamBlock& block, std::uint32_t frameCount) {
    // Whole in 64 bits, as the counters are: a product past 32 bits is not wrapped into a false mismatch.
    const std::uint64_t expected = std::uint64_t{block.GetFlowCount()} * frameCount;
    framework::ScriptableVec sent;
    block.GetObjects(sent, l2l3::CTxStreamBlockResults::CLASS_ID);
    bool matched = !sent.empty();
    if (!matched) WarnFailedFor(dev, Through::Error, "null Tx stream block result");
    for (const framework::CScriptable* object : sent) {
        const auto& tx = static_cast<const l2l3::CTxStreamBlockResults&>(*object);
        if (tx.GetBlockId() != block.GetStreamBlockIndex())
            FailLearning(LOG_ERROR, Through::Error, kFailedFor + "incorrect stream block index\n");
        const bool txMatched = tx.GetFrameCount() == expected;
        if (!txMatched) WarnFailedFor(dev, Through::Plain, "incorrect Tx counter of stream block");
        // Every receive counter is looked at, also when the transmit one is already wrong.
        matched = VerifyRxCounters(dev, tx, expected) && txMatched && matched;
    }
    return matched;
}

}  // namespace

void CLearningCommandHelper::SubscribeStreamBlockCounter(core::CResultDataSet* dataSet, core::CResultQuery* txQuery,
                                                         core::CResultQuery* rxQuery) {
    const std::string prefix = "arp:Validate on SubscribeStreamBlockCounter: ";
    ValidateNullObject(dataSet, prefix + "result data set object is NULL", nullptr);
    ValidateNullObject(txQuery, prefix + "first result query object is NULL", nullptr);
    ValidateNullObject(rxQuery, prefix + "second result query object is NULL", nullptr);
    AskUnderProject(*txQuery, l2l3::CStreamBlock::CLASS_ID, l2l3::CTxStreamBlockResults::CLASS_ID);
    AskUnderProject(*rxQuery, l2l3::CAnalyzer::CLASS_ID, l2l3::CRxStreamBlockResults::CLASS_ID);
    RunOnDataSet<core::CResultDataSetSubscribeCommand>(*dataSet);
}

void CLearningCommandHelper::UnSubscribeStreamBlockCounter(core::CResultDataSet* dataSet) {
    ValidateNullObject(dataSet, "arp:Validate on UnSubscribeStreamBlockCounter: result data set object is NULL",
                       nullptr);
    RunOnDataSet<core::CResultDataSetUnsubscribeCommand>(*dataSet);
}

void CLearningCommandHelper::VerificationOnStreamBlockCounter(const StreamBlockSet& blocks, std::uint32_t frameCount,
                                                              std::uint32_t) {
    std::string failed;
    for (const l2l3::CStreamBlock* block : blocks)
        if (block && !VerifyCounters(GetDevLogger(), *block, frameCount))
            failed += (failed.empty() ? "" : ", ") + block->GetName();
    // Lost or extra frames are a failed verification, never a success with warnings.
    if (!failed.empty()) FailLearning(LOG_ERROR, Through::Error, kFailedFor + "stream blocks " + failed + "\n");
}

}  // namespace zel::arp
