/*
 * Loads real test libraries and checks what the loader returns, reports and leaves mapped. Marks
 * written to the shared resource manager show which plug-in entry ran last.
 */
#include <framework/CPluginLoader.h>
#include <framework/CResourceManager.h>
#include <framework/CZelRunTimeError.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <functional>

namespace zel::framework {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

constexpr std::uint64_t kMarkId = 0x7E100000;  // written by the test plug-in's entries
const std::string kPlugin = TEST_PLUGIN_PATH;
const std::string kWithoutEntry = TEST_PLUGIN_WITHOUT_ENTRY_PATH;

bool IsMapped(const std::string& path) {
    // RTLD_NOLOAD gives a handle only if the library is already mapped, and does not load it. The
    // handle counts as a reference, so it is closed again.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const CZelRunTimeError& error) {
        return error.what();
    }
    // Returned when nothing is thrown, so that the caller's substring check fails with a readable
    // text.
    return "no CZelRunTimeError";
}

TEST(CPluginLoaderTest, LoadCallsRegisterAndUnloadCallsUnregister) {
    CPluginLoader loader;

    // The loader hands back the plug-in's own return values, 17 from registering and 23 from
    // unregistering.
    EXPECT_EQ(loader.Load(kPlugin), 17);
    EXPECT_TRUE(loader.IsLoaded(kPlugin));
    EXPECT_EQ(CResourceManager::Instance().GetStringResource(kMarkId), "registered");

    EXPECT_EQ(loader.Unload(kPlugin), 23);
    EXPECT_FALSE(loader.IsLoaded(kPlugin));
    EXPECT_EQ(CResourceManager::Instance().GetStringResource(kMarkId), "unregistered");
}

// Static registrations of a plug-in must outlive its unregistration: the library is never closed.
TEST(CPluginLoaderTest, RegisteredLibraryStaysMappedAfterUnload) {
    CPluginLoader loader;
    loader.Load(kPlugin);
    loader.Unload(kPlugin);
    EXPECT_TRUE(IsMapped(kPlugin));
}

TEST(CPluginLoaderTest, LoadingTwiceOrUnloadingWhatIsNotLoadedIsRefused) {
    CPluginLoader loader;
    EXPECT_THAT(ErrorOf([&] { loader.Unload(kPlugin); }), HasSubstr("is not loaded"));
    loader.Load(kPlugin);
    EXPECT_THAT(ErrorOf([&] { loader.Load(kPlugin); }), HasSubstr("is already loaded"));
    // The refused second load must leave the first one intact and able to unload.
    EXPECT_EQ(loader.Unload(kPlugin), 23);
}

TEST(CPluginLoaderTest, MissingFileGivesTheLoaderText) {
    CPluginLoader loader;
    const std::string path = "/nonexistent/libno_such_plugin.so";
    EXPECT_THAT(ErrorOf([&] { loader.Load(path); }),
                AllOf(HasSubstr("cannot load plug-in " + path), HasSubstr("No such file or directory")));
    EXPECT_FALSE(loader.IsLoaded(path));
}

TEST(CPluginLoaderTest, MissingRegisterEntryGivesTheLoaderTextAndClosesTheLibrary) {
    CPluginLoader loader;
    EXPECT_THAT(ErrorOf([&] { loader.Load(kWithoutEntry); }),
                AllOf(HasSubstr("exports no PluginRegister"), HasSubstr("undefined symbol: PluginRegister")));
    EXPECT_FALSE(loader.IsLoaded(kWithoutEntry));
    // A library without the entry has registered nothing, so here it is closed, unlike one that
    // was registered.
    EXPECT_FALSE(IsMapped(kWithoutEntry));
}

TEST(CPluginLoaderTest, InstanceIsOneObject) { EXPECT_EQ(&CPluginLoader::Instance(), &CPluginLoader::Instance()); }

}  // namespace
}  // namespace zel::framework
