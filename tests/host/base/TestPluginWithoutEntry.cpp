// A library that is no plug-in: it exports an unregister entry but no PluginRegister.
#include <cstdint>

extern "C" std::int32_t PluginUnregister() { return 0; }
