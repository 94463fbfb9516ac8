// The verification of CL2LearningStartCommand by stream-block counters: the counters subscribed, the
// command's transmit set sent, the counters unsubscribed and checked. Nothing of a learning run calls it.
#include "CL2LearningStartCommand.h"

#include "L2LearningStartCommandLog.h"

#include <core/CResultDataSet.h>
#include <core/CResultQuery.h>
#include <framework/CProject.h>
#include <framework/CScriptableCreator.h>
#include <framework/CZelException.h>
#include <framework/LogLevel.h>
#include <framework/ScriptableCast.h>
#include <l2l3/CStreamBlock.h>

#include <functional>
#include <sstream>

namespace zel::arp {
namespace {

using framework::LOG_INFO;

using l2_start_log::kDevLog;
using l2_start_log::kUserLog;

// The members are filled by position in the braced lists below, and three of them share a type, so
// two swapped texts would still compile and merely log the wrong line. Nothing is owned here: the
// texts are string literals and the logger comes from NamedLogger.
struct WrapperTexts {
    framework::BLLLogger* logger;
    const char* start;
    const char* completed;
    const char* failed;
};

// Runs the routine between its two lines; its failure, with the wrapper's text, is returned.
std::string RunWrapped(const WrapperTexts& texts, const std::function<void()>& routine) {
    // An empty result means success, because the stream is written only in the catch branch. With
    // the failed text "X - Failed" and an exception saying "no port", the result is both texts,
    // each followed by a line break. The breaks keep it from being empty even when what() has no
    // text.
    std::ostringstream errors;
    try {
        Log(texts.logger, LOG_INFO, texts.start);
        routine();
        // Reached only when the routine returned normally, so after a failure the log has a start
        // line without a completed line. Exceptions that are not a CZelException are not turned
        // into text and pass on to the caller.
        Log(texts.logger, LOG_INFO, texts.completed);
    } catch (const framework::CZelException& error) {
        errors << texts.failed << "\n" << error.what() << "\n";
    }
    return errors.str();
}

template <typename T>
T* CreateUnder(framework::CScriptable& parent) {
    return framework::ScriptableCast<T>(framework::CScriptableCreator::Create(T::CLASS_ID, &parent, true, true, 0));
}

}  // namespace

void CL2LearningStartCommand::L2LearningVerificationHandler(const StreamBlockSet& blocks, std::uint32_t frameCount,
                                                            std::uint32_t rate) {
    framework::CProject& project = framework::CProject::GetCurrentActiveInstance();
    // The data set is made first because it is the parent of both queries; when it is null, no
    // query is attempted.
    auto* dataSet = CreateUnder<core::CResultDataSet>(project);
    auto* txQuery = dataSet ? CreateUnder<core::CResultQuery>(*dataSet) : nullptr;
    auto* rxQuery = dataSet ? CreateUnder<core::CResultQuery>(*dataSet) : nullptr;
    SubscribeStreamBlockHandler(dataSet, txQuery, rxQuery);
    Log(NamedLogger<kUserLog>(), LOG_INFO, "L2 Learning Verification - just before StartStreamblock ");
    GetNumberOfActiveInactiveSb(5);
    TransmitStrmBlkSet(1);
    if (GetProgressCancelled())
        Log(NamedLogger<kUserLog>(), LOG_INFO,
            "L2 Learning Verification - command cancelled - Stop L2 Learning and clean up \n");
    // This follows a cancelled transmit as well as a finished one, so the unsubscribing is
    // attempted on both paths. The check after it gets the blocks, the count and the rate, but not
    // the data set.
    UnSubscribeStreamBlockHandler(dataSet);
    VerificationOnStreamBlockHandler(blocks, frameCount, rate);
}

void CL2LearningStartCommand::SubscribeStreamBlockHandler(core::CResultDataSet* dataSet, core::CResultQuery* txQuery,
                                                          core::CResultQuery* rxQuery) {
    // The lambda can capture its arguments by reference because RunWrapped calls it before
    // returning. The same holds for the three wrappers below.
    FailOn(RunWrapped({NamedLogger<kUserLog>(), "L2 Learning: SubscribeStreamBlockCounter ",
                       "L2 Learning: SubscribeStreamBlockCounter completed",
                       "L2 Learning: Subscribe stream block counter - Failed"},
                      [&] { SubscribeStreamBlockCounter(dataSet, txQuery, rxQuery); }));
}

void CL2LearningStartCommand::UnSubscribeStreamBlockHandler(core::CResultDataSet* dataSet) {
    FailOn(RunWrapped({NamedLogger<kUserLog>(), "L2 Learning: UnSubscribeStreamBlockHandler",
                       "L2 Learning: UnSubscribeStreamBlockHandler completed",
                       "L2 Learning: Un-subscribe stream block counter - Failed"},
                      [&] { UnSubscribeStreamBlockCounter(dataSet); }));
}

void CL2LearningStartCommand::VerificationOnStreamBlockHandler(const StreamBlockSet& blocks, std::uint32_t frameCount,
                                                               std::uint32_t rate) {
    FailOn(RunWrapped({NamedLogger<kUserLog>(), "L2 Learning: VerificationOnStreamBlockCounter",
                       "L2 Learning: VerificationOnStreamBlockCounter completed",
                       "L2 Learning: VerificationOnStreamBlockCounter - Failed"},
                      [&] { VerificationOnStreamBlockCounter(blocks, frameCount, rate); }));
}

void CL2LearningStartCommand::UpdateTransmitForL2LearningVerification(std::uint32_t currentCount,
                                                                      std::uint32_t currentRate,
                                                                      std::uint32_t newCount, std::uint32_t newRate) {
    // Logs to kDevLog, unlike the three wrappers above, which use kUserLog.
    FailOn(RunWrapped({NamedLogger<kDevLog>(), "L2 Learning: UpdateTransmitForL2LearningVerification",
                       "L2 Learning: UpdateTransmitForL2LearningVerification completed",
                       "L2 Learning: UpdateTransmitForL2LearningVerification - Failed"},
                      [&] {
                          UpdateGeneratorConfig(m_savedGeneratorConfigs, currentCount, currentRate, newCount,
                                                newRate);
                      }));
}

// Relies on the convention of RunWrapped that empty text is success. Other text is put into a
// stream because CommandErrorWrapper is called with one.
void CL2LearningStartCommand::FailOn(const std::string& errors) {
    if (errors.empty()) return;
    std::ostringstream stream;
    stream << errors;
    CommandErrorWrapper(stream);
}

}  // namespace zel::arp
