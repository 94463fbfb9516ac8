// The plug-in as the host sees it: loaded from its library file, then registered.
#include "init.h"
#include "stats/ClearAllArpNdHandler.h"
#include "support/ScopedLogCapture.h"

#include <core/ApplyContext.h>
#include <core/ApplyToILHandlerRegistry.h>
#include <core/CClearResultHandlerRegistry.h>
#include <core/CResultModule.h>
#include <framework/CCommandStatusManager.h>
#include <framework/CPluginLoader.h>
#include <framework/CResourceManager.h>
#include <framework/LogLevel.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace zel;
using framework::CCommandStatusManager;
using Registration = CCommandStatusManager::Registration;

framework::CPluginLoader& Loader() { return framework::CPluginLoader::Instance(); }

// Each test loads the plug-in as the host does and unloads it afterwards, so that every test can load it
// again within one process. The host keeps registrations from earlier loads; a test reads those of its
// own load.
class PluginEntry : public ::testing::Test {
protected:
    // Some tests unload the library themselves and others never load it, so the loader is asked
    // first.
    void TearDown() override {
        if (Loader().IsLoaded(ARP_PLUGIN_PATH)) Loader().Unload(ARP_PLUGIN_PATH);
    }

    std::int32_t LoadPlugin() {
        // The count has to be taken before the load, since it marks where this load's
        // registrations begin in the host's list. Returns the loader's result, which is 0 on
        // success.
        m_registrationsBefore = CCommandStatusManager::Instance().GetRegistrations().size();
        return Loader().Load(ARP_PLUGIN_PATH);
    }

    // Copies the tail of the host's list, from the count noted by LoadPlugin to the end. With 18
    // entries from an earlier load the copy starts at index 18. Call LoadPlugin first; otherwise
    // the mark is still 0 and entries of earlier loads come back too.
    std::vector<Registration> RegistrationsOfLoad() const {
        const auto& all = CCommandStatusManager::Instance().GetRegistrations();
        return {all.begin() + static_cast<std::ptrdiff_t>(m_registrationsBefore), all.end()};
    }

private:
    std::size_t m_registrationsBefore = 0;
};

TEST_F(PluginEntry, RegisterReturnsZeroAndUnregisterLeavesEverythingInPlace) {
    EXPECT_EQ(LoadPlugin(), 0);
    // Plain auto makes a copy here, which is what lets the comparison after the unload notice a
    // removed or changed entry.
    const auto registrations = CCommandStatusManager::Instance().GetRegistrations();
    EXPECT_EQ(Loader().Unload(ARP_PLUGIN_PATH), 0);
    EXPECT_EQ(CCommandStatusManager::Instance().GetRegistrations(), registrations);
    EXPECT_TRUE(framework::CResourceManager::Instance().HasStringResource(0x09000001));
}

TEST_F(PluginEntry, RegistersTheTwentyOneStringResources) {
    // The ids run from 0x09000000 to 0x09000013, which makes twenty, and then skip to 0x09000015
    // for the twenty-first.
    const std::vector<std::pair<std::uint64_t, std::string>> expected = {
        {0x09000000, "{1}"},
        {0x09000001, "Registering Arp..."},
        {0x09000002, "Error: {1}"},
        {0x09000003, "Failed: {1}"},
        {0x09000004, "Succeeded: {1}"},
        {0x09000005, "{1}"},
        {0x09000006, "StartArp Cache On Device"},
        {0x09000007, "StartArpCacheOnPort: Wrong command type"},
        {0x09000008, "Validate on StartArpCacheOnDevice: devArpState object is NULL"},
        {0x09000009, "Validate on HandleArpCacheOnDevice: intfList.size() is zero"},
        {0x0900000A, "Validate on StartArpCacheOnPort: intfList.size() is zero"},
        {0x0900000B, "Stop arp cache on device is NOT implemented"},
        {0x0900000C, "Stop arp cache on stream"},
        {0x0900000D, "Validate on StartArpCacheOnStream: streamBlockArpState object is NULL"},
        {0x0900000E, "Validate on StartArpCacheOnStream: streamIndexList.size() is zero"},
        {0x0900000F, "Stop arp cache on stream is NOT implemented"},
        {0x09000010, "StartArp Cache On Port"},
        {0x09000011, "Stop arp cache on port is NOT implemented"},
        {0x09000012, "GetStreamIndexForArpCache"},
        {0x09000013, "GetDeviceInterfaceForArpCache"},
        {0x09000015, "StopArpOnDevice: devArpState object is NULL"},
    };
    LoadPlugin();
    const auto& resources = framework::CResourceManager::Instance();
    for (const auto& [id, text] : expected) {
        // A fatal check, so that the text is not asked for under an id that is not there; the
        // formatted id tells which one failed.
        ASSERT_TRUE(resources.HasStringResource(id)) << framework::CResourceManager::FormatId(id);
        EXPECT_EQ(resources.GetStringResource(id), text);
    }
    // The gap in the numbering and the id just past the last one must both stay free.
    EXPECT_FALSE(resources.HasStringResource(0x09000014));
    EXPECT_FALSE(resources.HasStringResource(0x09000016));
}

TEST_F(PluginEntry, RegistersEighteenCommandsInOrder) {
    // The first three values are the classes a command is registered for, the others the commands
    // themselves.
    constexpr std::uint32_t port = 0x01028000, device = 0x01004000, block = 0x04002000;
    constexpr std::uint32_t l2Start = 0x09007000, l2Stop = 0x09008000, arpStart = 0x0900B000,
                            arpStop = 0x0900E000, verify = 0x09010000, pingStart = 0x09009000,
                            pingStop = 0x0900A000, cache = 0x0900F000;
    // Vectors compare element by element, so a swapped pair fails just as a missing entry does.
    // The flag is false for the stop commands and true for the rest. Port has eight entries, block
    // six and device four; L2 learning is not registered for devices, and ping for ports alone.
    const std::vector<Registration> expected = {
        {port, l2Start, true},     {port, l2Stop, false},     {block, l2Start, true},
        {block, l2Stop, false},    {port, arpStart, true},    {port, arpStop, false},
        {port, verify, true},      {device, arpStart, true},  {device, arpStop, false},
        {device, verify, true},    {block, arpStart, true},   {block, arpStop, false},
        {block, verify, true},     {port, pingStart, true},   {port, pingStop, false},
        {port, cache, true},       {device, cache, true},     {block, cache, true},
    };
    LoadPlugin();
    EXPECT_EQ(RegistrationsOfLoad(), expected);
}

// Loaded again, the plug-in registers its same handlers again: the host keeps one of each.
TEST_F(PluginEntry, RegistersTheCountersResultHandlerAndTheClearAllOnce) {
    // The second load is the point of the test: it makes the plug-in register again what the host
    // already holds from the first.
    LoadPlugin();
    Loader().Unload(ARP_PLUGIN_PATH);
    LoadPlugin();
    std::vector<core::CResultModule::Registration> counters;
    // The result module is shared by the whole process, so the entries are picked by handler name
    // before they are counted.
    for (const auto& registration : core::CResultModule::Instance().GetRegistrations())
        if (registration.handler->GetName() == "CLearningResultsHandler") counters.push_back(registration);
    // Fatal, because the checks below index the first element.
    ASSERT_EQ(counters.size(), 1u);
    EXPECT_FALSE(counters[0].flag);
    EXPECT_EQ(counters[0].handler->GetResultTypeVector(),
              (std::vector<core::ResultType>{{0x01028000, 0x09003000}}));
    const auto& clearers = core::CClearResultHandlerRegistry::Instance().GetHandlers();
    // Built from the same static function the plug-in registers, so Contains looks for an equal
    // handler. Together with the size of 1 this shows that the second load added no duplicate.
    const core::CClearResultHandlerRegistry::Handler clearAll(&arp::CClearAllArpNdHandler::ClearAllArpNdResults);
    EXPECT_TRUE(clearers.Contains(clearAll));
    EXPECT_EQ(clearers.size(), 1u);
}

TEST_F(PluginEntry, LogsRegisteringOnceAtInfo) {
    // The capture has to be in place before the load, since the line is written while the plug-in
    // registers.
    testsupport::ScopedLogCapture capture;
    LoadPlugin();
    const auto lines = capture.Sink().Find("content.arp", framework::LOG_INFO);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "Registering Arp...");
    // Counts the records of every logger and level, so a stray line under another name fails here
    // although the search above would miss it.
    EXPECT_EQ(capture.Sink().Records().size(), 1u);
}

TEST_F(PluginEntry, LogsNothingWhenInfoIsOff) {
    testsupport::ScopedLogCapture capture;
    // The level is raised before the load so that it already applies when the plug-in registers.
    // The count of 18 at the end shows that registration does not depend on the line being logged.
    capture.Factory().SetLevel("content.arp", framework::LOG_WARN);
    EXPECT_EQ(LoadPlugin(), 0);
    EXPECT_TRUE(capture.Sink().Records().empty());
    EXPECT_EQ(RegistrationsOfLoad().size(), 18u);
}

// The library's start-up code registers the handler; PluginRegister adds no second one.
TEST_F(PluginEntry, ApplyL2LearningConfigIsRegisteredAtLoadAndDoesNothing) {
    // Collects pointers rather than names, so that two lists are equal only when they hold the
    // very same handler objects.
    const auto handlersNamed = [] {
        std::vector<const core::ApplyObjectHandler*> found;
        for (const auto* handler : core::ApplyToILHandlerRegistry::Instance().GetOnApplyObjectHandlers())
            if (handler->GetName() == "ApplyL2LearningConfig") found.push_back(handler);
        return found;
    };
    // Read before LoadPlugin, so what is found here came from start-up code. The equal list after
    // the load then shows that nothing was added or replaced.
    const auto atLoad = handlersNamed();
    ASSERT_EQ(atLoad.size(), 1u);
    EXPECT_EQ(LoadPlugin(), 0);
    EXPECT_EQ(handlersNamed(), atLoad);
    EXPECT_EQ(atLoad[0]->GetSecondName(), "DEFAULT");
    EXPECT_EQ(atLoad[0]->GetClassId(), 0x01028000u);
    // The handler is invoked directly on a fresh context; having no processed and no current
    // object afterwards is the evidence that it did nothing.
    core::ApplyContext context(1);
    atLoad[0]->Invoke(context);
    EXPECT_TRUE(context.GetProcessedObjects().empty());
    EXPECT_EQ(context.GetCurrentObject(), nullptr);
}

TEST_F(PluginEntry, EntryLoggerIsCreatedOnceAndNamed) {
    // The getter is called without LoadPlugin, so the logger must be available without
    // registration having run in this test.
    framework::BLLLogger* logger = arp::GetEntryLogger();
    ASSERT_NE(logger, nullptr);
    EXPECT_EQ(logger->GetName(), "content.arp");
    EXPECT_EQ(arp::GetEntryLogger(), logger);
}

}  // namespace
