/*
 * Times only the Execute call of a fresh start command in each iteration, with timing paused
 * around preparation, checking and teardown.
 */
#include "support/StartToResolved.h"

#include <framework/BLLLoggerFactory.h>
#include <framework/CCommand.h>
#include <framework/CScriptableCreator.h>
#include <framework/ScriptableCast.h>

namespace zel::bench {

void MeasureStartToResolved(benchmark::State& state, const std::function<PreparedStart()>& prepare) {
    auto& logs = *framework::BLLLoggerFactory::GetInstance();
    // Without sinks no log line is written during the runs; the former ones are put back after the
    // loop.
    const auto sinks = logs.SetSinks({});
    double interfaces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            // Lives in an inner block, so that its reference to the configuration is released
            // while timing is still paused.
            const PreparedStart prepared = prepare();
            interfaces = prepared.interfaces;
            auto* command =
                framework::ScriptableCast<framework::CCommand>(framework::CScriptableCreator::Create("ArpNdStartCommand"));
            state.ResumeTiming();
            command->Execute(false);
            state.PauseTiming();
            if (command->Get("ArpNdState") != "SUCCESSFUL") state.SkipWithError("not every interface resolved");
            command->MarkDelete(true, true);
        }
        state.ResumeTiming();
    }
    logs.SetSinks(sinks);
    state.counters["interfaces"] = interfaces;
    // An inverted rate is seconds per interface: 1000 interfaces in 0.5 s are 2000 a second,
    // reported as 0.0005 s.
    state.counters["per_interface"] = benchmark::Counter(
        interfaces, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace zel::bench
