#include "PluginScript.h"

#include "IlAnswer.h"

namespace zel::fuzz {
namespace {

constexpr std::uint8_t kMaxNotifications = 4;

void DeliverNotifications(core::Messenger& port, FuzzInput& input, std::uint8_t count)
{
    for (std::uint8_t i = 0; i < count; ++i) {
        const std::uint8_t name = input.Byte();
        DeliverNotification(port, name, input.Chunk());
    }
}

}  // namespace

void ScriptedAnswers::Answer(core::Messenger& port, std::span<const std::uint8_t> requestBytes)
{
    const RequestId request = ReadRequestId(requestBytes);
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
        return DeliverNotifications(port, m_input, m_input.Byte() % (kMaxNotifications + 1));
    }
}

void RunScriptStep(PluginWorld& world, FuzzInput& input)
{
    const std::uint8_t step = input.Byte() % (kNotifyStep + 1);
    if (step == kNotifyStep) {
        return DeliverNotifications(world.Port(), input, 1);
    }
    world.Run(static_cast<PluginWorld::Step>(step), input.Byte());
}

}  // namespace zel::fuzz
