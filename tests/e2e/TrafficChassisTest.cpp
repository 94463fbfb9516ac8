// The host's generators driving the simulated chassis's traffic, as a user's script drives them: the
// generator start, stop and wait-for-stop and stream-block start commands made by class name, the frames
// sent on the virtual clock through the device under test, which floods what it has not learned and
// forwards what it has, and the traffic results the host reads back.
#include "e2e/ChassisFixture.h"
#include "e2e/FrameTap.h"
#include "e2e/StreamBlockResults.h"

#include <framework/CClock.h>
#include <framework/CCommandErrorException.h>
#include <framework/CScriptableCreator.h>
#include <framework/CZelRunTimeError.h>
#include <l2l3/CAnalyzerPortResults.h>
#include <l2l3/CGenerator.h>
#include <l2l3/CGeneratorCommand.h>
#include <l2l3/CGeneratorConfig.h>
#include <l2l3/CGeneratorWaitForStopCommand.h>
#include <l2l3/CStreamBlockStartCommand.h>
#include <l2l3/CTxStreamBlockResults.h>
#include <xmlpdu/XmlFrameBuilder.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace zel::e2e {
namespace {

using l2l3::CGenerator;
using l2l3::CGeneratorConfig;
using l2l3::CStreamBlock;

// Each test builds its ports, configures stream blocks and generators, runs commands by class
// name, then moves the clock with Advance and reads the counters. No frame is due to leave between
// two Advance calls unless a command itself moves the clock.
class TrafficChassis : public ChassisFixture {
protected:
    // Runs after every test, so Detach is also called when Tap() never attached anything. The tap
    // is taken off before the base fixture tears down, because m_tap belongs to this class and is
    // destroyed before the base is.
    void TearDown() override {
        Chassis().Fabric().Detach(FrameTap::PORT);
        ChassisFixture::TearDown();
    }

    // Dereferences the result of OfPort unchecked, so the port must already have a generator.
    static CGenerator& GeneratorOf(const core::CPort& port) { return *CGenerator::OfPort(port); }
    static CGeneratorConfig& ConfigOf(const core::CPort& port) { return *GeneratorOf(port).GetGeneratorConfig(); }

    // A raw block of frames from src to dst (MACs), IPv4 from 10.0.0.2 to 10.0.1.2, at fps.
    CStreamBlock& RawBlock(core::CPort& port, const std::string& dst, const std::string& src, double fps = 10) {
        CStreamBlock& block = Builder().AddStreamBlock(port);
        block.SetFrameConfig(common::XmlFrameBuilder::WriteFrame(
            {{"eth1", "ethernet:EthernetII", {{"dstMac", dst}, {"srcMac", src}}, {}},
             {"ip_1", "ipv4:IPv4", {{"sourceAddr", "10.0.0.2"}, {"destAddr", "10.0.1.2"}}, {}}}));
        // The load is a bare number that takes its meaning from the unit. At the default of 10
        // frames per second the frames leave 100 ms apart.
        block.SetLoadUnit(CStreamBlock::LOAD_FRAMES_PER_SECOND);
        block.SetLoad(fps);
        return block;
    }
    // Bursts of frames by the generator's own rate-based settings.
    static void Bursts(const core::CPort& port, double bursts, std::uint32_t size, std::uint32_t startDelayMs = 0) {
        // Sends bursts times size frames on each active block, so 2 bursts of 5 make 10 frames.
        // The spacing comes from the block's load, not from here. A caller may change the duration
        // mode afterwards, and the same duration number is then read in the new mode.
        CGeneratorConfig& config = ConfigOf(port);
        config.SetSchedulingMode(CGeneratorConfig::SCHEDULING_RATE_BASED);
        config.SetDurationMode(CGeneratorConfig::DURATION_BURSTS);
        config.SetDuration(bursts);
        config.SetBurstSize(size);
        config.SetStartDelay(startDelayMs);
    }

    template <typename Command>
    Command& Run(const char* className, const std::vector<const framework::CScriptable*>& objects) {
        // The cast to a reference throws std::bad_cast when className makes a command of another
        // type, so a wrong pairing fails the test at once. Exceptions from Execute also pass
        // through to the caller, which the offline and disconnected cases depend on.
        auto& command = dynamic_cast<Command&>(NewCommand(className));
        for (const framework::CScriptable* object : objects) List(command).Add(object->GetObjectHandle());
        command.Execute(false);
        return command;
    }
    // Run picks between these overloads by its Command type at compile time, so a command class
    // derived from CGeneratorCommand gets the generator list.
    static auto& List(l2l3::CGeneratorCommand& command) { return command.GetGeneratorList(); }
    static auto& List(l2l3::CStreamBlockStartCommand& command) { return command.GetStreamBlockList(); }
    void StartGenerators(const std::vector<const framework::CScriptable*>& generators) {
        Run<l2l3::CGeneratorCommand>("GeneratorStartCommand", generators);
    }
    void StopGenerators(const std::vector<const framework::CScriptable*>& generators) {
        Run<l2l3::CGeneratorCommand>("GeneratorStopCommand", generators);
    }

    // The total runs on over all the traffic the port has received in a test, so a check of one
    // run must subtract the value from before it.
    static std::uint64_t AnalyzerTotal(const core::CPort& port) {
        return l2l3::CAnalyzerPortResults::OfPort(port)->GetTotalFrameCount();
    }
    // The tap joins the fabric only on request, so tests that compare exact receivers run without
    // it.
    FrameTap& Tap() {
        Chassis().Fabric().Attach(FrameTap::PORT, m_tap);
        return m_tap;
    }

    FrameTap m_tap;
};

// Frame k, counted from 0, is due at the start delay plus k intervals. Three frames at 10 per
// second after 250 ms leave at 250, 350 and 450 ms, and 1.5 seconds at that rate gives 15 frames,
// the last at 1400 ms. Frames due within one millisecond go out together: at 2000 per second, two
// leave in each of milliseconds 0, 1 and 2, and the seventh in millisecond 3.
TEST_F(TrafficChassis, AGeneratorSendsItsDurationModeOnTheVirtualClockThenStops) {
    core::CPort& tx = AddPort();
    core::CPort& rx = AddPort();
    const struct {
        const char* what;
        std::uint8_t mode;
        double duration;
        std::uint32_t burstSize;
        std::uint8_t loadUnit;
        double load;
        std::uint32_t startDelayMs;
        std::uint64_t frames;
        // From the start to the last frame, when the generator stops, and the frames sent before it.
        std::uint64_t lastFrameMs;
        std::uint64_t framesBeforeLastMs;
    } cases[] = {
        {"two bursts of five", CGeneratorConfig::DURATION_BURSTS, 2, 5, CStreamBlock::LOAD_FRAMES_PER_SECOND, 10, 0, 10,
         900, 9},
        {"one and a half seconds", CGeneratorConfig::DURATION_SECONDS, 1.5, 1, CStreamBlock::LOAD_FRAMES_PER_SECOND, 10,
         0, 15, 1400, 14},
        {"a burst after a start delay", CGeneratorConfig::DURATION_BURSTS, 1, 3, CStreamBlock::LOAD_FRAMES_PER_SECOND,
         10, 250, 3, 450, 2},
        {"several frames a millisecond", CGeneratorConfig::DURATION_BURSTS, 1, 7, CStreamBlock::LOAD_FRAMES_PER_SECOND,
         2000, 0, 7, 3, 6},
        // 84,459 frames a second of 128 bytes: 85 of them in the first millisecond.
        {"one percent of the line rate", CGeneratorConfig::DURATION_BURSTS, 1, 100, CStreamBlock::LOAD_PERCENT_LINE_RATE,
         1, 0, 100, 1, 85},
    };
    for (const auto& c : cases) {
        // All cases share one generator, which sends every active block. Without this the blocks
        // of earlier cases would send again and add to the analyzer total.
        for (CStreamBlock* earlier : GeneratorOf(tx).GetActiveStreamBlocks()) earlier->SetActive(false);
        CStreamBlock& block = RawBlock(tx, "00:00:01:00:00:01", "02:10:92:00:00:02", c.load);
        // RawBlock set frames per second; only the unit changes here, so a load of 1 becomes one
        // percent of the line rate.
        block.SetLoadUnit(c.loadUnit);
        Bursts(tx, c.duration, c.burstSize, c.startDelayMs);
        // Must follow Bursts, which sets the burst mode. In the seconds case this turns the
        // duration of 1.5 from bursts into seconds.
        ConfigOf(tx).SetDurationMode(c.mode);
        const std::uint64_t totalBefore = AnalyzerTotal(rx);

        StartGenerators({&GeneratorOf(tx)});
        EXPECT_TRUE(GeneratorOf(tx).IsRunning()) << c.what;
        // Stops one millisecond short of the last frame. For the line-rate case this is
        // Advance(0), so the 85 frames expected there are those sent at the start itself.
        Advance(static_cast<int>(c.lastFrameMs) - 1);
        EXPECT_TRUE(GeneratorOf(tx).IsRunning()) << c.what;
        EXPECT_EQ(Sent(block), c.framesBeforeLastMs) << c.what;
        Advance(1);
        EXPECT_FALSE(GeneratorOf(tx).IsRunning()) << c.what;
        EXPECT_EQ(Sent(block), c.frames) << c.what;
        // The whole map is compared, so an entry for the sending port would fail too. The
        // destination MAC never appears as a source, so it is not learned in any case and flooding
        // goes on.
        EXPECT_EQ(Received(block), (std::map<framework::StcHandle, std::uint64_t>{{rx.GetObjectHandle(), c.frames}}))
            << c.what << ": flooded to the only other port";
        EXPECT_EQ(AnalyzerTotal(rx) - totalBefore, c.frames) << c.what;
        // A further second shows that the generator has really ended and is not just pausing
        // between bursts.
        Advance(1000);
        EXPECT_EQ(Sent(block), c.frames) << c.what;
    }
}

TEST_F(TrafficChassis, WaitForStopEndsWithTheLastBurstAndAStopEndsAContinuousRun) {
    core::CPort& tx = AddPort();
    AddPort();
    CStreamBlock& block = RawBlock(tx, "00:00:01:00:00:01", "02:10:92:00:00:02", 100);
    // 20 frames at 100 per second leave 10 ms apart, the last at 19 x 10 = 190 ms. A wait that
    // looks every 100 ms first finds the generator stopped at 200 ms, hence the two bounds below.
    Bursts(tx, 1, 20);
    StartGenerators({&GeneratorOf(tx)});
    const std::uint64_t start = framework::CClock::NowMs();
    // There is no Advance before the checks: the clock has to move while the wait command runs.
    auto& wait = Run<l2l3::CGeneratorWaitForStopCommand>("GeneratorWaitForStopCommand", {&GeneratorOf(tx)});
    EXPECT_EQ(wait.GetState(), framework::CCommand::COMMAND_STATE_COMPLETED);
    EXPECT_GE(framework::CClock::NowMs() - start, 190u);
    EXPECT_LE(framework::CClock::NowMs() - start, 200u) << "the wait looks every 100 ms";
    EXPECT_EQ(Sent(block), 20u);

    ConfigOf(tx).SetDurationMode(CGeneratorConfig::DURATION_CONTINUOUS);
    StartGenerators({&GeneratorOf(tx)});
    // Frames at 0, 10, up to 990 ms make 100. Ending at 995 keeps clear of the frame due at 1000.
    // The count goes on from the first run's 20, as a new start does not reset it.
    Advance(995);
    EXPECT_TRUE(GeneratorOf(tx).IsRunning());
    EXPECT_EQ(Sent(block), 20u + 100u);
    StopGenerators({&GeneratorOf(tx)});
    EXPECT_FALSE(GeneratorOf(tx).IsRunning());
    EXPECT_FALSE(Endpoint(tx).IsTransmitting());
    Advance(1000);
    EXPECT_EQ(Sent(block), 20u + 100u);
}

TEST_F(TrafficChassis, AStreamBlockStartSendsOnlyTheListedBlocks) {
    core::CPort& tx = AddPort();
    AddPort();
    CStreamBlock& listed = RawBlock(tx, "00:00:01:00:00:01", "02:10:92:00:00:02");
    CStreamBlock& left = RawBlock(tx, "00:00:01:00:00:01", "02:10:92:00:00:03");
    Bursts(tx, 1, 2);
    // Both blocks are active on the same generator, so only the list given to the command can keep
    // the second one silent.
    Run<l2l3::CStreamBlockStartCommand>("StreamBlockStartCommand", {&listed});
    Advance(1000);
    EXPECT_EQ(Sent(listed), 2u);
    // Sent() would give 0 both for missing results and for a count of zero, so the test looks for
    // the results object itself.
    EXPECT_EQ(left.GetObject(l2l3::CTxStreamBlockResults::CLASS_ID), nullptr) << "never sent";
    EXPECT_FALSE(GeneratorOf(tx).IsRunning());
}

TEST_F(TrafficChassis, TheDeviceUnderTestFloodsUntilItLearnsTheDestinationFromTrafficThenForwards) {
    core::CPort& port1 = AddPort();
    core::CPort& port2 = AddPort();
    core::CPort& port3 = AddPort();
    const std::string mac1 = "02:10:92:00:01:01";
    const std::string mac2 = "02:10:92:00:02:02";
    CStreamBlock& toMac2 = RawBlock(port1, mac2, mac1);
    CStreamBlock& toMac1 = RawBlock(port2, mac1, mac2);
    // One burst of one frame: each start below sends a single frame at once, and 10 ms is ample
    // for it.
    Bursts(port1, 1, 1);
    Bursts(port2, 1, 1);
    using Counts = std::map<framework::StcHandle, std::uint64_t>;
    const framework::StcHandle at1 = port1.GetObjectHandle(), at2 = port2.GetObjectHandle(),
                               at3 = port3.GetObjectHandle();

    StartGenerators({&GeneratorOf(port1)});
    Advance(10);
    EXPECT_EQ(Received(toMac2), (Counts{{at2, 1}, {at3, 1}})) << "mac2 unknown: flooded";

    StartGenerators({&GeneratorOf(port2)});
    Advance(10);
    EXPECT_EQ(Received(toMac1), (Counts{{at1, 1}})) << "mac1 learned on port 1 from its traffic";

    // The same block is sent again and its counts add up: port 2 goes from 1 to 2, while port 3
    // stays at the 1 from the flood.
    StartGenerators({&GeneratorOf(port1)});
    Advance(10);
    EXPECT_EQ(Received(toMac2), (Counts{{at2, 2}, {at3, 1}})) << "mac2 learned on port 2: forwarded";

    std::vector<chassis::CMacTable::Entry> learned = Chassis().Fabric().MacTable().Entries(framework::CClock::NowMs());
    ASSERT_EQ(learned.size(), 2u);
    EXPECT_EQ(learned[0].mac.ToString(), mac1);
    EXPECT_EQ(learned[0].port, at1);
    EXPECT_EQ(learned[1].mac.ToString(), mac2);
    EXPECT_EQ(learned[1].port, at2);
    // Port 3 saw only the first, flooded frame. The second went to port 1 alone and the third to
    // port 2 alone.
    EXPECT_EQ(AnalyzerTotal(port3), 1u);
}

TEST_F(TrafficChassis, ARangeModifierVariesTheSourceTheDeviceUnderTestLearns) {
    core::CPort& tx = AddPort();
    AddPort();
    CStreamBlock& block = RawBlock(tx, "00:00:01:00:00:01", "02:10:92:00:00:02", 1000);
    framework::CScriptable& modifier = *framework::CScriptableCreator::Create("RangeModifier", &block);
    // The modifier takes over the source MAC written by RawBlock. With a recycle count of 3, the
    // six frames carry endings 10, 11, 12, 10, 11, 12, so three addresses are learned and the
    // block's own, ending in 02, is not.
    modifier.Set("OffsetReference", "eth1.srcMac");
    modifier.Set("Data", "02:10:92:00:00:10");
    modifier.Set("RecycleCount", "3");
    Bursts(tx, 1, 6);
    StartGenerators({&GeneratorOf(tx)});
    Advance(100);
    std::vector<std::string> sources;
    for (const chassis::CMacTable::Entry& entry : Chassis().Fabric().MacTable().Entries(framework::CClock::NowMs()))
        sources.push_back(entry.mac.ToString());
    EXPECT_EQ(sources, (std::vector<std::string>{"02:10:92:00:00:10", "02:10:92:00:00:11", "02:10:92:00:00:12"}));
}

TEST_F(TrafficChassis, BoundBlocksLeaveFromTheirSourceInterfaceToTheResolvedGatewayOnceTheIlResolvedIt) {
    core::CPort& port1 = AddPort();
    core::CPort& port2 = AddPort();
    const Host<core::CIpv4If> from4 = AddIpv4Host(port1, {"10.0.0.2", "10.0.0.1", 100});
    // The far hosts differ in gateway and VLAN from the near ones, so the frame text shows which
    // side each field came from. The 200 given to the IPv6 destination must not appear, as tagging
    // follows the source.
    const Host<core::CIpv4If> to4 = AddIpv4Host(port2, {"10.0.1.2", "10.0.1.1"});
    const Host<core::CIpv6If> from6 = AddIpv6Host(port1, {"2001:db8::2", "2001:db8::1"});
    const Host<core::CIpv6If> to6 = AddIpv6Host(port2, {"2001:db8:1::2", "2001:db8:1::1", 200});
    CStreamBlock& block4 = Builder().AddStreamBlock(port1);
    block4.AddTrafficPath(*from4.ip, *to4.ip);
    CStreamBlock& block6 = Builder().AddStreamBlock(port1);
    block6.AddTrafficPath(*from6.ip, *to6.ip);
    Bursts(port1, 1, 1);
    Apply();
    FrameTap& tap = Tap();
    // What the tap saw of one frame of each block.
    const auto sentOnce = [&](const common::CMacAddress& to4Mac, const common::CMacAddress& to6Mac) {
        tap.Clear();
        StartGenerators({&GeneratorOf(port1)});
        Advance(10);
        EXPECT_EQ(tap.frames, (std::vector<std::string>{
                                  "eth " + from4.mac.ToString() + " > " + to4Mac.ToString() +
                                      " [vlan 100 pri 0 tpid 0x8100] type 0x0800 ip 10.0.0.2 > 10.0.1.2 len 124",
                                  "eth " + from6.mac.ToString() + " > " + to6Mac.ToString() +
                                      " type 0x86dd ip6 2001:db8::2 > 2001:db8:1::2 len 124"}));
    };

    // A scoped trace lasts until the test ends, so a failure in the second call prints both
    // messages; the later one tells which step failed.
    SCOPED_TRACE("nothing resolved: to the destination interfaces");
    sentOnce(to4.mac, to6.mac);

    auto& arp = NewCommand("ArpNdStartCommand");
    arp.Set("HandleList", HandleText({&port1}));
    arp.Execute(false);
    // An assertion that ends the test, since the frames checked next mean nothing if the gateway
    // was not resolved.
    ASSERT_EQ(from4.ip->GetGatewayMacResolveState(), core::CIpv4If::GATEWAY_MAC_RESOLVED);
    SCOPED_TRACE("the port fills the gateway MACs it resolved");
    // The blocks are not touched between the two calls. Only the destination MAC changes, from the
    // far host's to the gateway's; the IP addresses stay end to end.
    sentOnce(from4.gatewayMac, from6.gatewayMac);
}

TEST_F(TrafficChassis, AnOfflineOrDisconnectedPortSendsNothingAndItsGeneratorStops) {
    core::CPort& tx = AddPort();
    AddPort();
    CStreamBlock& block = RawBlock(tx, "00:00:01:00:00:01", "02:10:92:00:00:02");
    // 100 frames at 10 per second take 9.9 seconds, so the generator is still busy whenever the
    // port is taken away below.
    Bursts(tx, 1, 100);

    tx.SetOnline(false);
    try {
        StartGenerators({&GeneratorOf(tx)});
        FAIL() << "an offline port sends nothing";
    } catch (const framework::CZelRunTimeError& error) {
        EXPECT_EQ(error.what(), "Port " + tx.GetName() + " is offline");
    }
    // The refused start must not leave the generator marked as running.
    EXPECT_FALSE(GeneratorOf(tx).IsRunning());

    tx.SetOnline(true);
    StartGenerators({&GeneratorOf(tx)});
    Advance(250);
    tx.SetOnline(false);
    EXPECT_FALSE(GeneratorOf(tx).IsRunning());
    Advance(1000);
    EXPECT_EQ(Sent(block), 3u) << "frames at 0, 100 and 200 ms; none after the port went offline";

    tx.SetOnline(true);
    StartGenerators({&GeneratorOf(tx)});
    // Losing the connection stops the run just as going offline does, but a new start is then
    // refused with a different exception type and text.
    Chassis().Disconnect(tx);
    EXPECT_FALSE(GeneratorOf(tx).IsRunning());
    try {
        StartGenerators({&GeneratorOf(tx)});
        FAIL() << "a disconnected port sends nothing";
    } catch (const framework::CCommandErrorException& error) {
        EXPECT_EQ(error.what(),
                  "The generator of port " + tx.GetName() + " has lost its traffic port: the port is not connected");
    }
    // Gives the port back connected, as AddPort handed it out, before teardown.
    Chassis().Connect(tx);
}

}  // namespace
}  // namespace zel::e2e
