/*
 * Opens plug-in libraries and calls their PluginRegister and PluginUnregister entries, passing
 * each entry's result code back to the caller. A plug-in is remembered by its path as written, so
 * Unload needs the same text that Load was given.
 */
#include <framework/CPluginLoader.h>

#include <framework/CZelRunTimeError.h>

#include <dlfcn.h>

namespace zel::framework {
namespace {

using EntryFunction = std::int32_t (*)();

// Reading the error also clears it, so dlerror is called once and its result kept.
std::string LastLoaderError() {
    const char* text = dlerror();
    return text ? text : "unknown dynamic loader error";
}

// The exported entry `name` of an open library; CZelRunTimeError when it has none.
EntryFunction FindEntry(void* library, const std::string& path, const char* name) {
    // Drops any older error, so that the text in the exception belongs to this dlsym.
    dlerror();
    void* symbol = dlsym(library, name);
    if (!symbol) throw CZelRunTimeError("plug-in " + path + " exports no " + name + ": " + LastLoaderError());
    return reinterpret_cast<EntryFunction>(symbol);
}

}  // namespace

CPluginLoader& CPluginLoader::Instance() {
    static CPluginLoader instance;
    return instance;
}

std::int32_t CPluginLoader::Load(const std::string& path) {
    if (IsLoaded(path)) throw CZelRunTimeError("plug-in " + path + " is already loaded");
    // RTLD_NOW resolves the symbols at once: a plug-in that lacks a function fails here and not in
    // a later call.
    void* library = dlopen(path.c_str(), RTLD_NOW);
    if (!library) throw CZelRunTimeError("cannot load plug-in " + path + ": " + LastLoaderError());
    EntryFunction registerEntry = nullptr;
    try {
        registerEntry = FindEntry(library, path, "PluginRegister");
    } catch (const CZelRunTimeError&) {
        dlclose(library);
        throw;
    }
    // Recorded before the entry runs, so the plug-in can be unloaded whatever code its
    // registration returns.
    m_loaded.emplace(path, library);
    return registerEntry();
}

std::int32_t CPluginLoader::Unload(const std::string& path) {
    const auto found = m_loaded.find(path);
    if (found == m_loaded.end()) throw CZelRunTimeError("plug-in " + path + " is not loaded");
    // Looked up before the record is erased, so a library without this entry stays listed as
    // loaded.
    const EntryFunction unregisterEntry = FindEntry(found->second, path, "PluginUnregister");
    // Only the record goes. The library stays open, so pointers into its code remain valid.
    m_loaded.erase(found);
    return unregisterEntry();
}

}  // namespace zel::framework
