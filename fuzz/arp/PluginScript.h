// The fuzzer's bytes as a run of the plug-in world: steps (a step byte and its argument, or a
// notification out of the blue) and, for every request the plug-in sends meanwhile, its answer (an
// AnswerKind byte and what that kind needs). An input that is used up answers every request empty.
#pragma once

#include "PluginWorld.h"
#include "host/FuzzInput.h"

namespace zel::fuzz {

class ScriptedAnswers : public PluginWorld::IAnswers {
public:
    explicit ScriptedAnswers(FuzzInput& input) : m_input(input) {}
    void Answer(core::Messenger& port, std::span<const std::uint8_t> requestBytes) override;

private:
    FuzzInput& m_input;
};

// Step bytes past the world's steps stand for an unsolicited notification.
inline constexpr std::uint8_t kNotifyStep = static_cast<std::uint8_t>(PluginWorld::Step::Count);

void RunScriptStep(PluginWorld& world, FuzzInput& input);

}  // namespace zel::fuzz
