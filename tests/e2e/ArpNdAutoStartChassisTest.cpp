// The automatic ARP/ND as a user's script meets it, against the simulated chassis: ArpNdConfig's
// EnableAutoArp set by name, then the host's generator start or stream-block start command made by class
// name under the project and executed; what the interfaces and stream blocks hold when the command
// returns, and what the ports' chassis sides sent, are read.
#include "e2e/ChassisFixture.h"

#include "CArpNdStartCommand.h"

#include "support/LiveObjects.h"
#include "support/CCaptureReader.h"
#include "support/CapturePath.h"

#include <framework/CCommandErrorException.h>
#include <l2l3/CGenerator.h>
#include <l2l3/CGeneratorConfig.h>
#include <xmlpdu/XmlFrameBuilder.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace zel::e2e {
namespace {

// Starts traffic by script command with automatic ARP/ND switched on or off, and checks which
// gateways and stream blocks were resolved before the command returned. Scenes are built and
// applied first, the configuration is set next, and the start command runs last. Interface states,
// request counters and generator states tell who was resolved and who was left alone; a second
// group of tests captures the frames themselves and compares their destination MACs. The
// configuration is put back in teardown.
constexpr std::uint8_t RESOLVED = core::CIpv4If::GATEWAY_MAC_RESOLVED;
// The IPv4 constants serve both families: ExpectGateway compares IPv6 interfaces with them too.
constexpr std::uint8_t RESOLVE_NEEDED = core::CIpv4If::GATEWAY_MAC_RESOLVE_NEEDED;
constexpr std::uint8_t RESOLVE_FAILED = core::CIpv4If::GATEWAY_MAC_RESOLVE_FAILED;

// Unresolved here means untouched: a default MAC and the state RESOLVE_NEEDED. A host that was
// tried without an answer is in RESOLVE_FAILED and would not pass this check.
template <typename IpIf>
void ExpectGateway(const ChassisFixture::Host<IpIf>& host, bool resolved) {
    SCOPED_TRACE(host.ip->GetAddress().ToString());
    EXPECT_EQ(host.ip->GetGatewayMac(), resolved ? host.gatewayMac : common::CMacAddress());
    EXPECT_EQ(host.ip->GetGatewayMacResolveState(), resolved ? RESOLVED : RESOLVE_NEEDED);
}

// The port a generator start is made on: an IPv4 and a tagged IPv6 host, and a raw stream block whose
// destination its device under test owns.
struct StartedPort {
    core::CPort* port = nullptr;
    ChassisFixture::Host<core::CIpv4If> ipv4;
    ChassisFixture::Host<core::CIpv6If> ipv6;
    l2l3::CStreamBlock* raw = nullptr;
};

// Another port: two hosts, the first of them the source of a stream block bound to it.
struct BoundPort {
    core::CPort* port = nullptr;
    ChassisFixture::Host<core::CIpv4If> source;
    ChassisFixture::Host<core::CIpv4If> unbound;
    l2l3::CStreamBlock* block = nullptr;
};

class ArpNdAutoStartChassis : public ChassisFixture {
protected:
    // Both settings go back before the base teardown, whichever of them the test changed, so no
    // test depends on the one that ran before it.
    void TearDown() override {
        Config().Set("EnableAutoArp", "false");
        Config().SetIgnoreFailures(true);
        ChassisFixture::TearDown();
    }

    StartedPort BuildStartedPort() {
        core::CPort& port = AddPort();
        ScriptNeighbour(port, "10.0.8.1");
        // Braced initialisers are evaluated left to right, so the IPv4 host, the IPv6 host and the
        // block are created in that order.
        return {&port, AddIpv4Host(port, {"10.0.0.2", "10.0.0.1"}),
                AddIpv6Host(port, {"2001:db8::2", "2001:db8::1", 200}),
                &AddStreamBlock(port, "10.0.8.2", {"10.0.8.1"})};
    }
    BoundPort BuildBoundPort(core::CNetworkInterface& destination) {
        core::CPort& port = AddPort();
        BoundPort built{&port, AddIpv4Host(port, {"10.1.0.2", "10.1.0.1"}),
                        AddIpv4Host(port, {"10.1.1.2", "10.1.1.1"}),
                        &AddStreamBlock(port, "10.1.0.2", {"10.0.0.2"})};
        // Binding the block to the source host is what sets it apart from the raw block. The
        // second host is on no path and shows whether a start resolves more than it should.
        built.block->AddTrafficPath(*built.source.ip, destination);
        return built;
    }
    struct Scene {
        StartedPort started;
        BoundPort bound;
    };
    // The started port comes first because its IPv4 interface is the destination of the other
    // port's bound block. Apply follows once both ports are complete.
    Scene Build() {
        Scene scene;
        scene.started = BuildStartedPort();
        scene.bound = BuildBoundPort(*scene.started.ipv4.ip);
        Apply();
        return scene;
    }
    framework::CCommand& GeneratorStart(const core::CPort& port) {
        framework::CCommand& start = NewCommand("GeneratorStartCommand");
        start.Set("GeneratorList", HandleText({Generator(port)}));
        return start;
    }
    static l2l3::CGenerator* Generator(const core::CPort& port) { return l2l3::CGenerator::OfPort(port); }
    // Adds up both families, so 0 means that the port sent neither an ARP request nor a neighbour
    // solicitation.
    std::uint32_t Requests(const core::CPort& port) {
        const chassis::LearningCounters& counters = Engine(port).Counters();
        return counters.txArpRequests + counters.txNeighborSolicitations;
    }
};

struct Setting {
    const char* enableAutoArp;
    bool resolved;
};

// GoogleTest finds this by argument lookup and uses it to print the parameter of a failing test.
void PrintTo(const Setting& setting, std::ostream* out) { *out << "EnableAutoArp " << setting.enableAutoArp; }

class ArpNdAutoStartSetting : public ArpNdAutoStartChassis, public ::testing::WithParamInterface<Setting> {};

TEST_P(ArpNdAutoStartSetting, AGeneratorStartResolvesItsPortFirstOnlyWhenAsked) {
    const Scene scene = Build();
    Config().Set("EnableAutoArp", GetParam().enableAutoArp);
    GeneratorStart(*scene.started.port).Execute(false);

    ExpectGateway(scene.started.ipv4, GetParam().resolved);
    ExpectGateway(scene.started.ipv6, GetParam().resolved);
    EXPECT_EQ(scene.started.raw->GetIsArpResolved(), GetParam().resolved);
    EXPECT_EQ(Requests(*scene.started.port) != 0, GetParam().resolved);
    // The generator has to run with either setting; only the resolution before it differs.
    EXPECT_TRUE(Generator(*scene.started.port)->IsRunning());
    ExpectGateway(scene.bound.source, false);
    EXPECT_EQ(Requests(*scene.bound.port), 0u) << "the other port was not started";
    // The start must not leave behind an ARP/ND start command made for it.
    EXPECT_EQ(testsupport::CountLiveObjects(arp::CArpNdStartCommand::CLASS_ID), 0u);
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
    // The two blocks are on different ports, so one command has to resolve and start both.
    start.Set("StreamBlockList", HandleText({scene.bound.block, scene.started.raw}));
    start.Execute(false);

    ExpectGateway(scene.bound.source, true);
    EXPECT_FALSE(scene.bound.block->GetIsArpResolved()) << "a bound block is resolved through its devices";
    EXPECT_TRUE(scene.started.raw->GetIsArpResolved());
    ExpectGateway(scene.bound.unbound, false);
    // This host is the destination of the bound block and still stays unresolved: only the sending
    // side of a path needs its gateway.
    ExpectGateway(scene.started.ipv4, false);
    ExpectGateway(scene.started.ipv6, false);
    EXPECT_TRUE(Generator(*scene.started.port)->IsRunning());
    EXPECT_TRUE(Generator(*scene.bound.port)->IsRunning());
}

TEST_F(ArpNdAutoStartChassis, AFailedResolutionStartsNoTrafficAndLeavesNoCommand) {
    core::CPort& port = AddPort();
    const Host<core::CIpv4If> silent = AddIpv4Host(port, {"10.0.0.2", "10.0.0.1", 0, false});
    Apply();
    Config().Set("EnableAutoArp", "true");
    // With failures ignored the start would go ahead; switching that off turns an unanswered
    // gateway into an exception.
    Config().SetIgnoreFailures(false);
    framework::CCommand& start = GeneratorStart(port);
    try {
        start.Execute(false);
        // Reached only if nothing was thrown. It does not end the test, so the states below are
        // still checked.
        ADD_FAILURE() << "the failed resolution did not fail the start";
    } catch (const framework::CCommandErrorException& failure) {
        EXPECT_STREQ(failure.what(), "Some Arps failed to resolve.");
    }
    // FAILED and not NEEDED shows that resolution was really tried before the start gave up.
    EXPECT_EQ(silent.ip->GetGatewayMacResolveState(), RESOLVE_FAILED);
    EXPECT_FALSE(Generator(port)->IsRunning());
    EXPECT_EQ(testsupport::CountLiveObjects(arp::CArpNdStartCommand::CLASS_ID), 0u);
}

// ---- the frames on the wire

// One frame of each block of a port: a bound block from its IPv4 host to a host of another port, and a raw
// block whose frame text leaves the destination MAC to the port.
struct TrafficScene {
    core::CPort* port = nullptr;
    ChassisFixture::Host<core::CIpv4If> source;
    ChassisFixture::Host<core::CIpv4If> destination;
    common::CMacAddress rawNeighbourMac;
};

class ArpNdAutoStartFrames : public ArpNdAutoStartSetting {
protected:
    // The bound block's frame goes to a host on another port. The raw block's frame text has an
    // all-zero destination MAC, so the capture shows whether the port filled it in.
    TrafficScene BuildTraffic() {
        TrafficScene scene;
        scene.port = &AddPort();
        core::CPort& far = AddPort();
        scene.source = AddIpv4Host(*scene.port, {"10.0.0.2", "10.0.0.1", 100});
        scene.destination = AddIpv4Host(far, {"10.0.1.2", "10.0.1.1"});
        AddStreamBlock(*scene.port, "10.0.0.2", {"10.0.1.2"}).AddTrafficPath(*scene.source.ip, *scene.destination.ip);
        scene.rawNeighbourMac = ScriptNeighbour(*scene.port, "10.0.8.1");
        AddStreamBlock(*scene.port, "10.0.8.2", {"10.0.8.1"})
            .SetFrameConfig(common::XmlFrameBuilder::WriteFrame(
                {{"eth1", "ethernet:EthernetII", {{"dstMac", "00:00:00:00:00:00"}, {"srcMac", "02:00:00:08:00:02"}}, {}},
                 {"ip_1", "ipv4:IPv4", {{"sourceAddr", "10.0.8.2"}, {"destAddr", "10.0.8.1"}}, {}}}));
        l2l3::CGeneratorConfig& config = *Generator(*scene.port)->GetGeneratorConfig();
        config.SetSchedulingMode(l2l3::CGeneratorConfig::SCHEDULING_RATE_BASED);
        config.SetDurationMode(l2l3::CGeneratorConfig::DURATION_BURSTS);
        // One burst of one frame makes each block send a single frame, two in all, and lets the
        // generator stop by itself, which the wait command in the test relies on.
        config.SetDuration(1);
        config.SetBurstSize(1);
        Apply();
        return scene;
    }
    // The destination MAC and address of every IPv4 frame the capture holds, sorted.
    static std::vector<std::string> SentFrames(const std::filesystem::path& capture) {
        std::vector<std::string> frames =
            testsupport::CCaptureReader(capture).Lines(testsupport::WithLayer("ip"), {"eth.dst", "ip.dst"});
        std::sort(frames.begin(), frames.end());
        return frames;
    }
};

TEST_P(ArpNdAutoStartFrames, TheFramesLeaveWithTheMacsTheStartResolvedFirst) {
    const TrafficScene scene = BuildTraffic();
    const std::filesystem::path capture = testsupport::CapturePath("e2e-auto-arp");
    Config().Set("EnableAutoArp", GetParam().enableAutoArp);
    // Capturing starts before the generator and ends after the wait, so no frame is missed and the
    // file is finished before it is read.
    Endpoint(*scene.port).Port().Capture(capture.string());
    GeneratorStart(*scene.port).Execute(false);
    framework::CCommand& wait = NewCommand("GeneratorWaitForStopCommand");
    wait.Set("GeneratorList", HandleText({Generator(*scene.port)}));
    wait.Execute(false);
    Endpoint(*scene.port).Port().StopCapture();

    // When resolved, the bound frame carries the source's gateway MAC and the raw one its
    // neighbour's. Otherwise the bound frame falls back to the destination host's own MAC, and the
    // raw one keeps its zeros.
    std::vector<std::string> expected =
        GetParam().resolved
            ? std::vector<std::string>{scene.source.gatewayMac.ToString() + ",10.0.1.2",
                                       scene.rawNeighbourMac.ToString() + ",10.0.8.1"}
            : std::vector<std::string>{scene.destination.mac.ToString() + ",10.0.1.2", "00:00:00:00:00:00,10.0.8.1"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(SentFrames(capture), expected);
    std::filesystem::remove(capture);
}

// Parameters belong to the suite they are instantiated for, so this derived fixture needs its own
// list even though its base already has one.
INSTANTIATE_TEST_SUITE_P(OnAndOff, ArpNdAutoStartFrames,
                         ::testing::Values(Setting{"true", true}, Setting{"false", false}),
                         [](const ::testing::TestParamInfo<Setting>& info) {
                             return info.param.resolved ? std::string("On") : std::string("Off");
                         });

}  // namespace
}  // namespace zel::e2e
