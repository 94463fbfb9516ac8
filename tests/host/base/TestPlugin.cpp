// A plug-in for the loader's tests: its entries leave a mark in the host's resources and return a number
// of their own, so a test sees that they ran inside the host and that their results came back.
#include <framework/CResourceManager.h>

#include <cstdint>

namespace {
constexpr std::uint64_t kMarkId = 0x7E100000;
}

extern "C" std::int32_t PluginRegister() {
    zel::framework::CResourceManager::Instance().AddStringResource(kMarkId, "registered");
    return 17;
}

extern "C" std::int32_t PluginUnregister() {
    zel::framework::CResourceManager::Instance().AddStringResource(kMarkId, "unregistered");
    return 23;
}
