// The plug-in, loaded into the host, on whatever its port's IL answers: every reply body, fault, lost
// reply and notification between applies, the ARP/ND and ping commands, the counters' subscription and
// time passing. Nothing crashes or reads out of bounds, and at the end no request is left waiting.
#include "PluginScript.h"

#include <cstddef>
#include <cstdint>

// A run makes thousands of allocations, and recording each one's stack (30 frames by default) was a
// tenth of a run's time. Three frames still show where a bad block was allocated and freed; the checks
// are the same. A found input replays with ASAN_OPTIONS=malloc_context_size=30 for the whole stacks.
extern "C" const char* __asan_default_options() { return "malloc_context_size=3"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    zel::fuzz::RunInput({bytes, size});
    return 0;
}
