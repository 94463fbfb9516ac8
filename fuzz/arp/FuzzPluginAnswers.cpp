// The plug-in, loaded into the host, on whatever its port's IL answers: every reply body, fault, lost
// reply and notification between applies, the ARP/ND and ping commands, the counters' subscription and
// time passing. Nothing crashes or reads out of bounds, and at the end no request is left waiting.
#include "PluginScript.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    zel::fuzz::RunInput({bytes, size});
    return 0;
}
