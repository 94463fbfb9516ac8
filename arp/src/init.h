// The plug-in's entry: what the host calls once after loading the library.
#pragma once

#include <cstdint>

namespace zel::framework { class BLLLogger; }

extern "C" {
std::int32_t PluginRegister();
std::int32_t PluginUnregister();
}

namespace zel::arp {

void RegisterStringResources();
void RegisterCommands();
// The counters' result handler with the result module, the clear-all with the clear-results registry.
void RegisterResultHandlers();
framework::BLLLogger* GetEntryLogger();

}  // namespace zel::arp
