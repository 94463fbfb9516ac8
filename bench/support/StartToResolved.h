// The start-to-resolved measurement both start benchmarks share: every iteration prepares a
// configuration (built and applied outside the timed region), then times one ArpNdStartCommand run until
// all are resolved. Progress lines stay out of the measurement. Reports the time per resolved interface.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace zel::bench {

struct PreparedStart {
    // Kept alive for the run: the configuration the start runs on.
    std::shared_ptr<void> configuration;
    double interfaces = 0;
};

void MeasureStartToResolved(benchmark::State& state, const std::function<PreparedStart()>& prepare);

}  // namespace zel::bench
