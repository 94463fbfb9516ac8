// The fuzzer's bytes as a run of the plug-in world: steps (a step byte and its argument, or a
// notification out of the blue) and, for every request the plug-in sends meanwhile, its answer (an
// AnswerKind byte and what that kind needs). An input that is used up answers every request empty; the
// bytes past a run's sixteenth step are left unread.
// Notifications name the plug-in's ids by their position in the run's RunIds.
#pragma once

#include "PluginWorld.h"
#include "RunIds.h"
#include "host/FuzzInput.h"

#include <string>
#include <vector>

namespace zel::fuzz {

// What the plug-in sent in a run: each request's name and when, in ms after the run began.
using RequestLog = std::vector<std::string>;

class ScriptedAnswers : public PluginWorld::IAnswers {
public:
    ScriptedAnswers(FuzzInput& input, RunIds& ids) : m_input(input), m_ids(ids) {}
    void Answer(core::Messenger& port, std::span<const std::uint8_t> requestBytes) override;

private:
    FuzzInput& m_input;
    RunIds& m_ids;
};

// Step bytes past the world's steps stand for an unsolicited notification.
inline constexpr std::uint8_t kNotifyStep = static_cast<std::uint8_t>(PluginWorld::Step::Count);

void RunScriptStep(PluginWorld& world, FuzzInput& input, const RunIds& ids);

// The whole input as one run of a world of its own; log, when given, gets what the plug-in sent.
void RunInput(std::span<const std::uint8_t> bytes, RequestLog* log = nullptr);

}  // namespace zel::fuzz
