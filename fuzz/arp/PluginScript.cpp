#include "PluginScript.h"

#include "IlAnswer.h"

#include <framework/CClock.h>

namespace zel::fuzz {
namespace {

constexpr std::uint8_t kMaxNotifications = 4;
// A run's steps past this reach the edges the first ones did, only more often; libFuzzer keeps each
// higher hit count as a new feature, so unbounded the corpus drifts to the inputs of the most steps,
// and every step costs the requests it makes the plug-in send.
constexpr int kMaxSteps = 16;

void DeliverNotifications(core::Messenger& port, FuzzInput& input, std::uint8_t count, const RunIds& ids)
{
    for (std::uint8_t i = 0; i < count; ++i) {
        const std::uint8_t name = input.Byte();
        DeliverNotification(port, name, input.Chunk(), ids);
    }
}

// Writes what the plug-in sends to a log before it is answered.
class LoggedAnswers : public PluginWorld::IAnswers {
public:
    LoggedAnswers(PluginWorld::IAnswers& answers, RequestLog& log)
        : m_answers(answers), m_log(log), m_startMs(framework::CClock::NowMs())
    {
    }

    void Answer(core::Messenger& port, std::span<const std::uint8_t> requestBytes) override
    {
        m_log.push_back(ReadRequestId(requestBytes).name + " +" +
                        std::to_string(framework::CClock::NowMs() - m_startMs) + " ms");
        m_answers.Answer(port, requestBytes);
    }

private:
    PluginWorld::IAnswers& m_answers;
    RequestLog& m_log;
    std::uint64_t m_startMs;
};

void RunWorld(PluginWorld::IAnswers& answers, FuzzInput& input, const RunIds& ids)
{
    PluginWorld world(answers);
    for (int step = 0; step < kMaxSteps && !input.Empty(); ++step) RunScriptStep(world, input, ids);
    // The world's end is answered empty, as when the steps use the input up.
    input = FuzzInput(nullptr, 0);
}

}  // namespace

void ScriptedAnswers::Answer(core::Messenger& port, std::span<const std::uint8_t> requestBytes)
{
    const RequestId request = ReadRequestId(requestBytes);
    m_ids.Record(request, requestBytes);
    switch (static_cast<AnswerKind>(m_input.Byte() % static_cast<std::uint8_t>(AnswerKind::Count))) {
    case AnswerKind::Empty:
        return DeliverEmpty(port, request);
    case AnswerKind::Body:
        return DeliverAnswer(port, request, m_input.Chunk());
    case AnswerKind::Fault:
        return DeliverFault(port, request, m_input.Byte());
    case AnswerKind::None:
        return;
    default:  // AnswerKind::BodyThenNotifications
        DeliverAnswer(port, request, m_input.Chunk());
        return DeliverNotifications(port, m_input, m_input.Byte() % (kMaxNotifications + 1), m_ids);
    }
}

void RunScriptStep(PluginWorld& world, FuzzInput& input, const RunIds& ids)
{
    const std::uint8_t step = input.Byte() % (kNotifyStep + 1);
    if (step == kNotifyStep) {
        return DeliverNotifications(world.Port(), input, 1, ids);
    }
    world.Run(static_cast<PluginWorld::Step>(step), input.Byte());
}

void RunInput(std::span<const std::uint8_t> bytes, RequestLog* log)
{
    FuzzInput input(bytes.data(), bytes.size());
    RunIds ids;
    ScriptedAnswers answers(input, ids);
    if (log == nullptr) return RunWorld(answers, input, ids);
    LoggedAnswers logged(answers, *log);
    RunWorld(logged, input, ids);
}

}  // namespace zel::fuzz
