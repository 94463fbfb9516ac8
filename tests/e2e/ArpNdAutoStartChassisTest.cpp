// The automatic ARP/ND as a user's script meets it, against the simulated chassis: ArpNdConfig's
// EnableAutoArp set by name, then the host's generator start or stream-block start command made by class
// name under the project and executed; what the interfaces and stream blocks hold when the command
// returns, and what the ports' chassis sides sent, are read.
#include "e2e/ChassisFixture.h"

#include "CArpNdStartCommand.h"

#include <framework/CCommandErrorException.h>
#include <framework/CHandleRegistry.h>
#include <l2l3/CGenerator.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace zel::e2e {
namespace {

constexpr std::uint8_t RESOLVED = core::CIpv4If::GATEWAY_MAC_RESOLVED;
constexpr std::uint8_t RESOLVE_NEEDED = core::CIpv4If::GATEWAY_MAC_RESOLVE_NEEDED;
constexpr std::uint8_t RESOLVE_FAILED = core::CIpv4If::GATEWAY_MAC_RESOLVE_FAILED;

template <typename IpIf>
void ExpectGateway(const ChassisFixture::Host<IpIf>& host, bool resolved) {
    SCOPED_TRACE(host.ip->GetAddress().ToString());
    EXPECT_EQ(host.ip->GetGatewayMac(), resolved ? host.gatewayMac : common::CMacAddress());
    EXPECT_EQ(host.ip->GetGatewayMacResolveState(), resolved ? RESOLVED : RESOLVE_NEEDED);
}

std::size_t LiveStartCommands() {
    std::size_t live = 0;
    framework::CHandleRegistry::Instance().ForEach([&live](framework::CScriptable& object) {
        if (object.IsTypeOf(arp::CArpNdStartCommand::CLASS_ID) && !object.IsDeleted()) ++live;
    });
    return live;
}

// A port with an IPv4 and a tagged IPv6 host and a raw stream block whose destination its device under
// test owns; a second port with two hosts, the first of them the source of a bound stream block.
struct Scene {
    core::CPort* port = nullptr;
    ChassisFixture::Host<core::CIpv4If> ipv4;
    ChassisFixture::Host<core::CIpv6If> ipv6;
    l2l3::CStreamBlock* raw = nullptr;
    core::CPort* other = nullptr;
    ChassisFixture::Host<core::CIpv4If> boundSource;
    ChassisFixture::Host<core::CIpv4If> unbound;
    l2l3::CStreamBlock* bound = nullptr;
};

class ArpNdAutoStartChassis : public ChassisFixture {
protected:
    void TearDown() override {
        Config().Set("EnableAutoArp", "false");
        Config().SetIgnoreFailures(true);
        ChassisFixture::TearDown();
    }

    Scene Build() {
        Scene scene;
        scene.port = &AddPort();
        scene.ipv4 = AddIpv4Host(*scene.port, {"10.0.0.2", "10.0.0.1"});
        scene.ipv6 = AddIpv6Host(*scene.port, {"2001:db8::2", "2001:db8::1", 200});
        ScriptNeighbour(*scene.port, "10.0.8.1");
        scene.raw = &AddStreamBlock(*scene.port, "10.0.8.2", {"10.0.8.1"});
        scene.other = &AddPort();
        scene.boundSource = AddIpv4Host(*scene.other, {"10.1.0.2", "10.1.0.1"});
        scene.unbound = AddIpv4Host(*scene.other, {"10.1.1.2", "10.1.1.1"});
        scene.bound = &AddStreamBlock(*scene.other, "10.1.0.2", {"10.0.0.2"});
        scene.bound->AddTrafficPath(*scene.boundSource.ip, *scene.ipv4.ip);
        Apply();
        return scene;
    }
    framework::CCommand& GeneratorStart(const core::CPort& port) {
        framework::CCommand& start = NewCommand("GeneratorStartCommand");
        start.Set("GeneratorList", HandleText({Generator(port)}));
        return start;
    }
    static l2l3::CGenerator* Generator(const core::CPort& port) { return l2l3::CGenerator::OfPort(port); }
    std::uint32_t Requests(const core::CPort& port) {
        const chassis::LearningCounters& counters = Engine(port).Counters();
        return counters.txArpRequests + counters.txNeighborSolicitations;
    }
};

struct Setting {
    const char* enableAutoArp;
    bool resolved;
};

void PrintTo(const Setting& setting, std::ostream* out) { *out << "EnableAutoArp " << setting.enableAutoArp; }

class ArpNdAutoStartSetting : public ArpNdAutoStartChassis, public ::testing::WithParamInterface<Setting> {};

TEST_P(ArpNdAutoStartSetting, AGeneratorStartResolvesItsPortFirstOnlyWhenAsked) {
    const Scene scene = Build();
    Config().Set("EnableAutoArp", GetParam().enableAutoArp);
    GeneratorStart(*scene.port).Execute(false);

    ExpectGateway(scene.ipv4, GetParam().resolved);
    ExpectGateway(scene.ipv6, GetParam().resolved);
    EXPECT_EQ(scene.raw->GetIsArpResolved(), GetParam().resolved);
    EXPECT_EQ(Requests(*scene.port) != 0, GetParam().resolved);
    EXPECT_TRUE(Generator(*scene.port)->IsRunning());
    ExpectGateway(scene.boundSource, false);
    EXPECT_EQ(Requests(*scene.other), 0u) << "the other port was not started";
    EXPECT_EQ(LiveStartCommands(), 0u);
}

INSTANTIATE_TEST_SUITE_P(OnAndOff, ArpNdAutoStartSetting,
                         ::testing::Values(Setting{"true", true}, Setting{"false", false}),
                         [](const ::testing::TestParamInfo<Setting>& info) {
                             return info.param.resolved ? std::string("On") : std::string("Off");
                         });

TEST_F(ArpNdAutoStartChassis, AStreamBlockStartResolvesTheBoundBlocksDevicesAndTheRawBlock) {
    const Scene scene = Build();
    Config().Set("EnableAutoArp", "true");
    framework::CCommand& start = NewCommand("StreamBlockStartCommand");
    start.Set("StreamBlockList", HandleText({scene.bound, scene.raw}));
    start.Execute(false);

    ExpectGateway(scene.boundSource, true);
    EXPECT_FALSE(scene.bound->GetIsArpResolved()) << "a bound block is resolved through its devices";
    EXPECT_TRUE(scene.raw->GetIsArpResolved());
    ExpectGateway(scene.unbound, false);
    ExpectGateway(scene.ipv4, false);
    ExpectGateway(scene.ipv6, false);
    EXPECT_TRUE(Generator(*scene.port)->IsRunning());
    EXPECT_TRUE(Generator(*scene.other)->IsRunning());
}

TEST_F(ArpNdAutoStartChassis, AFailedResolutionStartsNoTrafficAndLeavesNoCommand) {
    core::CPort& port = AddPort();
    const Host<core::CIpv4If> silent = AddIpv4Host(port, {"10.0.0.2", "10.0.0.1", 0, false});
    Apply();
    Config().Set("EnableAutoArp", "true");
    Config().SetIgnoreFailures(false);
    framework::CCommand& start = GeneratorStart(port);
    try {
        start.Execute(false);
        ADD_FAILURE() << "the failed resolution did not fail the start";
    } catch (const framework::CCommandErrorException& failure) {
        EXPECT_STREQ(failure.what(), "Some Arps failed to resolve.");
    }
    EXPECT_EQ(silent.ip->GetGatewayMacResolveState(), RESOLVE_FAILED);
    EXPECT_FALSE(Generator(port)->IsRunning());
    EXPECT_EQ(LiveStartCommands(), 0u);
}

}  // namespace
}  // namespace zel::e2e
