// The host's plug-in loader: opens a plug-in shared library and calls its entry functions.
//
// Load opens the library (dlopen, RTLD_NOW) and calls its exported C function `PluginRegister`, returning
// its result; Unload calls `PluginUnregister` and returns its result. A library that has been registered
// is never closed: its static objects (registrations held by the host's registries) stay valid until
// process exit. A library without `PluginRegister` is closed again at once, since nothing of it was
// registered. Failures (no such file, a missing export, loading a path twice, unloading a path not loaded)
// raise CZelRunTimeError with the dynamic loader's text where it gave one. Not thread-safe.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace zel::framework {

class CPluginLoader {
public:
    static CPluginLoader& Instance();

    std::int32_t Load(const std::string& path);
    std::int32_t Unload(const std::string& path);
    bool IsLoaded(const std::string& path) const { return m_loaded.count(path) != 0; }

private:
    std::map<std::string, void*> m_loaded;  // path -> dlopen handle, kept open for the process
};

}  // namespace zel::framework
