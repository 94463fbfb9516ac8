// What the plug-in registers while it loads, and in which order. Built twice: against the plug-in and
// against a copy whose units are linked in the reverse order, since the order must not follow the link.
#include "model/CArpNdConfig.h"

#include <core/ApplyObjectHandler.h>
#include <core/ApplyToILHandlerRegistry.h>
#include <framework/CMetaClass.h>
#include <framework/CMetaClassManager.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using namespace zel;

TEST(StartUpOrder, ClassesRegisterInTheClassTableOrder) {
    // The order is that of the table and not of the ids: 0x09004000 comes first and 0x09003000
    // last. Sorting either list would hide the very thing the test checks.
    const std::vector<std::pair<std::uint32_t, std::string>> expected = {
        {0x09004000, "ArpCache"},
        {0x09002000, "ArpNdConfig"},
        {0x09005000, "ArpNdReport"},
        {0x0900B000, "ArpNdStartCommand"},
        {0x0900C000, "ArpNdStartOnAllDevicesCommand"},
        {0x0900D000, "ArpNdStartOnAllStreamBlocksCommand"},
        {0x0900E000, "ArpNdStopCommand"},
        {0x0900F000, "ArpNdUpdateArpCacheCommand"},
        {0x09010000, "ArpNdVerifyResolvedCommand"},
        {0x09001000, "L2LearningConfig"},
        {0x09007000, "L2LearningStartCommand"},
        {0x09008000, "L2LearningStopCommand"},
        {0x09006000, "PingReport"},
        {0x09009000, "PingStartCommand"},
        {0x0900A000, "PingStopCommand"},
        {0x09011000, "PingVerifyConnectivityCommand"},
        {0x09003000, "ArpNdResults"},
    };
    std::vector<std::pair<std::uint32_t, std::string>> pluginClasses;
    // The top byte of a class id tells whose class it is: 0x09004000 shifted right by 24 gives
    // 0x09 and is kept, while 0x01028000 gives 0x01 and is left out.
    for (const auto* metaClass : framework::CMetaClassManager::Instance().GetClasses())
        if ((metaClass->GetClassId() >> 24) == 0x09) pluginClasses.emplace_back(metaClass->GetClassId(), metaClass->GetName());
    EXPECT_EQ(pluginClasses, expected);
}

using Handler = std::tuple<std::string, std::string, std::uint32_t>;

// Picks the two handlers by name out of a list shared with others and keeps their relative order,
// so that the result can be compared as a sequence.
std::vector<Handler> PluginHandlersOf(const core::ApplyToILHandlerRegistry::Handlers& list) {
    std::vector<Handler> found;
    for (const auto* handler : list)
        if (handler->GetName() == "ApplyL2LearningConfig" || handler->GetName() == "ArpNd:LearningDb")
            found.emplace_back(handler->GetName(), handler->GetSecondName(), handler->GetClassId());
    return found;
}

TEST(StartUpOrder, BothApplyHandlersAreOnTheOnApplyListInTheClassTableOrder) {
    const std::vector<Handler> expected = {
        {"ApplyL2LearningConfig", "DEFAULT", 0x01028000},
        {"ArpNd:LearningDb", "Learning", 0x00003000},
    };
    const auto& registry = core::ApplyToILHandlerRegistry::Instance();
    // The order matters on the first list; the second must hold neither handler, or it would run
    // in the wrong phase.
    EXPECT_EQ(PluginHandlersOf(registry.GetOnApplyObjectHandlers()), expected);
    EXPECT_TRUE(PluginHandlersOf(registry.GetPostApplyObjectHandlers()).empty());
}

// So that the first ArpNdConfig, whenever it is made, makes the automatic ARP/ND manager.
TEST(StartUpOrder, TheConfigurationsConstructionHookIsInPlaceAtLoad) {
    // The hook can only be read by replacing it, as the setter returns the previous one. It is put
    // back before the check, so a failure does not leave later code without it, and no
    // configuration may be made in between.
    const arp::CArpNdConfig::ConstructionHook installed = arp::CArpNdConfig::SetConstructionHook(nullptr);
    arp::CArpNdConfig::SetConstructionHook(installed);
    EXPECT_NE(installed, nullptr);
}

}  // namespace
