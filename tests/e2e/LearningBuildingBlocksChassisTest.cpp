// The learning command helper's building blocks as a caller of the plug-in's exported learning interface
// meets them against the simulated chassis: the fixture derives from the helper to reach its protected
// statics, and reads what they did from the frames the chassis sent (a tap on the device under test's
// switch, a capture read by the test capture reader), the host's traffic results and the device under test's MAC table.
#include "e2e/ChassisFixture.h"
#include "e2e/FrameTap.h"
#include "e2e/StreamBlockResults.h"

#include "learning/CLearningCommandHelper.h"
#include "model/CL2LearningConfig.h"

#include "support/CCaptureReader.h"
#include "support/CapturePath.h"

#include <framework/CClock.h>
#include <framework/CZelRunTimeError.h>
#include <framework/LogLevel.h>
#include <l2l3/CGenerator.h>
#include <l2l3/CGeneratorConfig.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace zel::e2e {
namespace {

using arp::CLearningCommandHelper;
using l2l3::CGeneratorConfig;
using l2l3::CStreamBlock;
using GeneratorSettings = arp::CLearningCommon::GeneratorConfigLearning_t;
using FrameSettings = arp::CLearningCommon::StreamBlockConfigLearning_t;
using Counts = std::map<framework::StcHandle, std::uint64_t>;

// The first pair is the l3Mode argument of the helper's XML calls and the second pair their IP
// version. With kL2Only the frame carries no IP header: the "Ethernet alone" case leaves as type
// 0x88b5, while kWithIpHeader gives 0x0800 or 0x86dd by version.
constexpr int kL2Only = 1;
constexpr int kWithIpHeader = 2;
constexpr int kIpv4 = 1;
constexpr int kIpv6 = 2;

// A test adds ports, writes blocks on them through the helper, shapes the port's generator and
// then starts it, either directly or through StartStreamBlockSet. The tap is one more port of the
// switch, so it sees a frame as long as the destination MAC is unknown and the frame is flooded.
// The tests therefore send to MACs that have not been learned whenever they read the tap.
class LearningBuildingBlocksChassis : public ChassisFixture, public CLearningCommandHelper {
protected:
    // The fabric is reached through the base fixture, so the base is set up before the tap is
    // attached, and TearDown undoes the two in reverse order.
    void SetUp() override {
        ChassisFixture::SetUp();
        Chassis().Fabric().Attach(FrameTap::PORT, m_tap);
    }
    void TearDown() override {
        Chassis().Fabric().Detach(FrameTap::PORT);
        ChassisFixture::TearDown();
    }

    // Both accessors dereference what they are given, so the port must already have a generator
    // with a configuration, as the ports from AddPort do.
    static l2l3::CGenerator& GeneratorOf(const core::CPort& port) { return *l2l3::CGenerator::OfPort(port); }
    static CGeneratorConfig& ConfigOf(const core::CPort& port) { return *GeneratorOf(port).GetGeneratorConfig(); }
    // Time is the framework's simulated clock, which is why the tests can compare elapsed
    // milliseconds exactly and sit through a week's time-out.
    static std::uint64_t NowMs() { return framework::CClock::NowMs(); }

    // A raw IPv4 block written as frame text by the helper, sent at fps of its own.
    static CStreamBlock& RawBlock(core::CPort& port, const std::string& srcMac, const std::string& dstMac,
                                  double fps = 10) {
        // Blocks from here share the same IP addresses, so tests tell them apart by MAC: a prefix
        // such as "eth 02:00:00:00:01:01" picks out one block's frames at the tap.
        CStreamBlock& block =
            *CreateStreamBlockWithXML(&port, srcMac, dstMac, "10.0.0.2", "10.0.1.2", "10.0.0.1", kWithIpHeader, kIpv4,
                                      false);
        // With rate-based scheduling the load sets the gap between the block's own frames: the
        // default 10 gives one every 100 ms, 20 gives one every 50 ms.
        block.SetLoadUnit(CStreamBlock::LOAD_FRAMES_PER_SECOND);
        block.SetLoad(fps);
        return block;
    }
    // The generator sends each active block's frames by the block's own rate.
    static void Bursts(const core::CPort& port, double bursts, std::uint32_t size) {
        // The duration counts bursts and the size counts frames in a burst, and each active block
        // sends the whole product. Bursts(port, 2, 3) makes a block send 6 frames; with two active
        // blocks, Bursts(port, 1, 2) makes each of them send 2.
        CGeneratorConfig& config = ConfigOf(port);
        config.SetSchedulingMode(CGeneratorConfig::SCHEDULING_RATE_BASED);
        config.SetDurationMode(CGeneratorConfig::DURATION_BURSTS);
        config.SetDuration(bursts);
        config.SetBurstSize(size);
    }
    // The tap's frames whose text starts with the prefix, with their arrival times from startMs.
    std::vector<std::uint64_t> TimesOf(const std::string& prefix, std::uint64_t startMs) const {
        // The subtraction is unsigned, so a matching frame that arrived before startMs would wrap
        // to a huge number. Callers read the clock before they start sending, and clear the tap
        // first if an earlier phase sent frames with the same prefix.
        std::vector<std::uint64_t> times;
        // Frames and arrival times are parallel lists, paired by index. Calling rfind with
        // position 0 can match only at the start of the text, so a MAC that appears later, as a
        // destination, does not count.
        for (std::size_t i = 0; i < m_tap.frames.size(); ++i)
            if (m_tap.frames[i].rfind(prefix, 0) == 0) times.push_back(m_tap.arrivedMs[i] - startMs);
        return times;
    }

    FrameTap m_tap;
};

// ---- generators and stream-block sets

TEST_F(LearningBuildingBlocksChassis, GeneratorsStartedOnPortsSendTheirBurstsAndTheWaitEndsWhenTheLastIsSent) {
    core::CPort& port1 = AddPort();
    core::CPort& port2 = AddPort();
    AddPort();
    RawBlock(port1, "02:00:00:00:01:01", "02:00:00:00:0f:01", 20);
    RawBlock(port2, "02:00:00:00:02:01", "02:00:00:00:0f:01", 10);
    Bursts(port1, 2, 3);
    Bursts(port2, 1, 4);
    const std::uint64_t start = NowMs();

    StartGeneratorOnPort(&port1);
    StartGeneratorOnPort(&port2);
    EXPECT_TRUE(GeneratorOf(port1).IsRunning());
    EXPECT_TRUE(GeneratorOf(port2).IsRunning());
    // The argument has the type of the saved generator settings, keyed by port. Its values are
    // left at their defaults here, since this test has saved nothing.
    WaitForGeneratorToStop({{&port1, {}}, {&port2, {}}});

    // Port 1 sends its last frame at 250 ms and port 2 at 300 ms, so the look at 300 ms is the
    // first to find both stopped. With the settling time the call takes 800 ms.
    EXPECT_EQ(NowMs() - start, 300u + 500u) << "the wait looks every 100 ms, then settles 500 ms";
    EXPECT_FALSE(GeneratorOf(port1).IsRunning());
    EXPECT_FALSE(GeneratorOf(port2).IsRunning());
    // Two bursts of three at 20 a second are six frames 50 ms apart, with no extra gap between the
    // bursts; port 2's one burst of four at 10 a second runs from 0 to 300 ms.
    EXPECT_EQ(TimesOf("eth 02:00:00:00:01:01", start), (std::vector<std::uint64_t>{0, 50, 100, 150, 200, 250}));
    EXPECT_EQ(TimesOf("eth 02:00:00:00:02:01", start), (std::vector<std::uint64_t>{0, 100, 200, 300}));
}

TEST_F(LearningBuildingBlocksChassis, AWaitOnAContinuousGeneratorRaisesNamingItsPortAndAStopEndsIt) {
    core::CPort& bursting = AddPort();
    core::CPort& continuous = AddPort();
    continuous.SetName("Endless port");
    RawBlock(bursting, "02:00:00:00:01:01", "02:00:00:00:0f:01");
    // One frame every 1000 s keeps the simulated week small: at the default 10 a second the same
    // wait would have to carry 6,048,000 frames.
    CStreamBlock& endless = RawBlock(continuous, "02:00:00:00:02:01", "02:00:00:00:0f:01", 0.001);
    Bursts(bursting, 1, 1);
    ConfigOf(continuous).SetSchedulingMode(CGeneratorConfig::SCHEDULING_RATE_BASED);
    ConfigOf(continuous).SetDurationMode(CGeneratorConfig::DURATION_CONTINUOUS);
    StartGeneratorOnPort(&bursting);
    StartGeneratorOnPort(&continuous);
    const std::uint64_t start = NowMs();

    try {
        // The finished port is waited for together with the endless one, so the message also shows
        // that the port still running is the one named.
        WaitForGeneratorToStop({{&bursting, {}}, {&continuous, {}}});
        ADD_FAILURE() << "the continuous generator outlived the wait";
    } catch (const framework::CZelRunTimeError& error) {
        EXPECT_STREQ(error.what(), "L2 Learning: WaitForGeneratorToStop: Generator is still running on "
                                   "Endless port (//10.0.0.1/1/2) - after GeneratorWaitForStopCommand call\n");
    }
    // The week is 604,800,000 ms. A settling time after the failure would show here as 500 ms
    // more.
    EXPECT_EQ(NowMs() - start, 604800u * 1000) << "the week's wait time-out; a failed wait does not settle";
    EXPECT_TRUE(
        Log().Contains("user.command", framework::LOG_INFO, "L2 Learning: GeneratorWaitForStopCommand - Failed"));
    EXPECT_TRUE(GeneratorOf(continuous).IsRunning());
    // Frames leave at 0, 1000, 2000 and so on up to 604,000 s, which makes 605 within the 604,800
    // s. The count is kept to compare with after the stop.
    const std::uint64_t sent = Sent(endless);
    EXPECT_EQ(sent, 605u) << "one frame every 1000 s from the start";

    StopGeneratorOnPort(&continuous);
    EXPECT_FALSE(GeneratorOf(continuous).IsRunning());
    // Another 5000 s would bring five more frames, at 605,000 to 609,000 s, if the stop had not
    // taken effect.
    Advance(5000 * 1000);
    EXPECT_EQ(Sent(endless), sent);
}

TEST_F(LearningBuildingBlocksChassis, AStreamBlockSetSendsOnlyItsBlocksAfterTheLearningDelayAndDeletedBlocksNoMore) {
    core::CPort& port = AddPort();
    AddPort();
    auto* config =
        dynamic_cast<arp::CL2LearningConfig*>(Builder().Project().GetObject(arp::CL2LearningConfig::CLASS_ID));
    // The configuration object is used straight away, so a missing one has to end the test here.
    ASSERT_NE(config, nullptr);
    // The delay is set in seconds, while L2LearningDelayInMs reads it back in milliseconds: 2
    // becomes the 2000 that the times below start from.
    config->SetLearningStartDelay(2);
    CStreamBlock& first = RawBlock(port, "02:00:00:00:01:01", "02:00:00:00:0f:01");
    // This block sits on the same port and is active like the other two, so only its absence from
    // the set can keep it silent.
    CStreamBlock& left = RawBlock(port, "02:00:00:00:01:02", "02:00:00:00:0f:01");
    CStreamBlock& second = RawBlock(port, "02:00:00:00:01:03", "02:00:00:00:0f:01");
    Bursts(port, 1, 2);
    const StreamBlockSet set{&first, &second};
    const std::uint64_t start = NowMs();

    StartStreamBlockSet(set, L2LearningDelayInMs());

    // The call returns 500 ms after the delay ends. Each block's two frames, 100 ms apart, leave
    // at 2000 and 2100 ms and so fall inside that time.
    EXPECT_EQ(NowMs() - start, 2000u + 500u);
    EXPECT_EQ(TimesOf("eth 02:00:00:00:01:01", start), (std::vector<std::uint64_t>{2000, 2100}));
    EXPECT_EQ(TimesOf("eth 02:00:00:00:01:03", start), (std::vector<std::uint64_t>{2000, 2100}));
    EXPECT_EQ(Sent(left), 0u);

    DeleteStreamBlocks(set);
    // Deleting marks the blocks and leaves the caller's set as it was. Its pointers can still be
    // read, which the next two checks rely on.
    EXPECT_EQ(set.size(), 2u);
    EXPECT_TRUE(first.IsDeleted());
    EXPECT_TRUE(second.IsDeleted());
    m_tap.Clear();
    // The generator is started directly this time, so what it sends depends on the blocks' own
    // state. The block that was left out must be active again to send its two frames, and the
    // deleted ones must be gone.
    StartGeneratorOnPort(&port);
    Advance(1000);
    EXPECT_EQ(m_tap.frames, (std::vector<std::string>(2, "eth 02:00:00:00:01:02 > 02:00:00:00:0f:01 type 0x0800 ip "
                                                         "10.0.0.2 > 10.0.1.2 len 124")))
        << "only the block that was left";
}

// ---- the user's settings saved, changed by learning and restored

// The generator settings learning saves of a port, as it reads them.
GeneratorSettings SettingsOf(const CGeneratorConfig& config) {
    // The braces fill the structure by position, so the order here has to follow its fields:
    // duration mode, duration, scheduling mode, load unit, fixed load, burst size.
    return {config.GetDurationMode(), config.GetDuration(), config.GetSchedulingMode(),
            config.GetLoadUnit(),     config.GetFixedLoad(), config.GetBurstSize()};
}

void Write(CGeneratorConfig& config, const GeneratorSettings& settings) {
    // This is the inverse of SettingsOf over the same six properties. The test uses it both to set
    // up the user's port and to overwrite it with learning's settings.
    config.SetDurationMode(settings.durationMode);
    config.SetDuration(settings.duration);
    config.SetSchedulingMode(settings.schedulingMode);
    config.SetLoadUnit(settings.loadUnit);
    config.SetFixedLoad(settings.fixedLoad);
    config.SetBurstSize(settings.burstSize);
}

// A port of the user's: its generator settings and one block's frame-length settings and load.
struct UserPort {
    const char* srcMac;
    GeneratorSettings generator;
    FrameSettings frame;
    // The minimum length and the block's rate are not among the saved settings. Learning must
    // leave them alone, and the frames sent after the restore depend on both.
    std::uint16_t minFrameLength;
    double blockFps;
};

TEST_F(LearningBuildingBlocksChassis, RestoredSettingsAreTheUsersPropertyByPropertyAndTheChassisSendsThem) {
    // Each port also holds values its own mode does not use, such as the fixed length 900 and load
    // 12.5 on the first, or burst size 7 and 99 frames a second on the second. They send nothing,
    // yet they must come back too, so the test compares properties as well as traffic.
    const UserPort users[] = {
        // Three bursts of two by the block's 20 frames a second, lengths growing from 150 bytes.
        {"02:00:00:00:01:01",
         {CGeneratorConfig::DURATION_BURSTS, 3, CGeneratorConfig::SCHEDULING_RATE_BASED,
          CGeneratorConfig::LOAD_PERCENT_LINE_RATE, 12.5, 2},
         {CStreamBlock::FRAME_LENGTH_INCR, 900},
         150,
         20},
        // Half a second at the port's 40 frames a second, 300-byte frames.
        {"02:00:00:00:02:01",
         {CGeneratorConfig::DURATION_SECONDS, 0.5, CGeneratorConfig::SCHEDULING_PORT_BASED,
          CGeneratorConfig::LOAD_FRAMES_PER_SECOND, 40, 7},
         {CStreamBlock::FRAME_LENGTH_FIXED, 300},
         128,
         99},
    };
    GeneratorConfigMap savedGenerators;
    StreamBlockConfigMap savedFrames;
    std::vector<core::CPort*> ports;
    std::vector<CStreamBlock*> blocks;
    for (const UserPort& user : users) {
        core::CPort& port = AddPort();
        CStreamBlock& block = RawBlock(port, user.srcMac, "02:00:00:00:0f:01", user.blockFps);
        // Each port gets a second block that the user had switched off. Recovery must bring back
        // that state rather than switch everything on, and the separate destination MAC would make
        // a wrongly sent frame stand out.
        RawBlock(port, user.srcMac, "02:00:00:00:0f:02").SetActive(false);
        block.SetFrameLengthMode(user.frame.frameLengthMode);
        block.SetFixedFrameLength(user.frame.fixedFrameLength);
        block.SetMinFrameLength(user.minFrameLength);
        Write(ConfigOf(port), user.generator);
        // The snapshots are taken before learning writes anything; taken later, they would hold
        // learning's values and the restore would do nothing useful.
        savedGenerators[&port] = SettingsOf(ConfigOf(port));
        savedFrames[&block] = {block.GetFrameLengthMode(), block.GetFixedFrameLength()};
        ports.push_back(&port);
        blocks.push_back(&block);
    }
    StreamBlockActiveStateMap savedActive;
    // Active states are saved before the learning blocks exist, so the map holds just the user's
    // blocks, two on each of two ports. The disable and recover calls work from this same map.
    SaveActiveStateOfStrmBlkOnAllPorts(savedActive);
    ASSERT_EQ(savedActive.size(), 4u);

    // Learning: the user's blocks off, one learning frame of 64 bytes a port at the port's rate.
    DisableOriginalStrmBlkOnAllPorts(savedActive);
    StreamBlockSet learning;
    for (core::CPort* port : ports) {
        // This replaces the whole set of six generator properties, so every one of them has to be
        // restored from the saved map later.
        Write(ConfigOf(*port), {CGeneratorConfig::DURATION_BURSTS, 1, CGeneratorConfig::SCHEDULING_PORT_BASED,
                                CGeneratorConfig::LOAD_FRAMES_PER_SECOND, 1000, 1});
        learning.insert(&RawBlock(*port, "02:00:00:00:0e:01", "02:00:00:00:0f:01"));
    }
    for (CStreamBlock* block : blocks) {
        // For the first port both saved frame properties change, from incrementing and 900 to
        // fixed and 64. For the second only the length does, from 300 to 64.
        block->SetFrameLengthMode(CStreamBlock::FRAME_LENGTH_FIXED);
        block->SetFixedFrameLength(64);
    }
    StartStreamBlockSet(learning, 0);
    EXPECT_EQ(m_tap.frames, (std::vector<std::string>(2, "eth 02:00:00:00:0e:01 > 02:00:00:00:0f:01 type 0x0800 ip "
                                                         "10.0.0.2 > 10.0.1.2 len 124")))
        << "learning sends its own blocks alone";
    // The learning blocks go before the user's settings return; if they stayed, the restart below
    // could send from them too and upset the frame count.
    DeleteStreamBlocks(learning);

    SetGeneratorConfigToSavedConfig(savedGenerators);
    SetStreamBlockConfigToSavedConfig(savedFrames);
    RecoverOriginalStrmBlkActiveOnAllPorts(savedActive);
    for (std::size_t i = 0; i < ports.size(); ++i) {
        SCOPED_TRACE(users[i].srcMac);
        const CGeneratorConfig& config = ConfigOf(*ports[i]);
        EXPECT_EQ(config.GetDurationMode(), users[i].generator.durationMode);
        EXPECT_EQ(config.GetDuration(), users[i].generator.duration);
        EXPECT_EQ(config.GetSchedulingMode(), users[i].generator.schedulingMode);
        EXPECT_EQ(config.GetLoadUnit(), users[i].generator.loadUnit);
        EXPECT_EQ(config.GetFixedLoad(), users[i].generator.fixedLoad);
        EXPECT_EQ(config.GetBurstSize(), users[i].generator.burstSize);
        EXPECT_EQ(blocks[i]->GetFrameLengthMode(), users[i].frame.frameLengthMode);
        EXPECT_EQ(blocks[i]->GetFixedFrameLength(), users[i].frame.fixedFrameLength);
    }
    for (const auto& [block, active] : savedActive) EXPECT_EQ(block->GetActive(), active) << block->GetName();

    // Learning's frames are dropped and the start time is read again, so that the times and the
    // total below cover the user's traffic alone.
    m_tap.Clear();
    const std::uint64_t start = NowMs();
    for (core::CPort* port : ports) StartGeneratorOnPort(port);
    WaitForGeneratorToStop(savedGenerators);
    // The tap's length is four bytes below the configured one, so 150 shows as 146 and 300 as 296.
    // A block left at learning's 64 bytes would not match either prefix.
    EXPECT_EQ(TimesOf("eth 02:00:00:00:01:01 > 02:00:00:00:0f:01 type 0x0800 ip 10.0.0.2 > 10.0.1.2 len 146", start),
              (std::vector<std::uint64_t>{0, 50, 100, 150, 200, 250}));
    std::vector<std::uint64_t> every25Ms;
    // Half a second at 40 frames a second is 20 frames, from 0 to 475 ms. The end at 500 ms is
    // excluded, and the block's own 99 a second plays no part under port-based scheduling.
    for (std::uint64_t at = 0; at < 500; at += 25) every25Ms.push_back(at);
    EXPECT_EQ(TimesOf("eth 02:00:00:00:02:01 > 02:00:00:00:0f:01 type 0x0800 ip 10.0.0.2 > 10.0.1.2 len 296", start),
              every25Ms);
    EXPECT_EQ(m_tap.frames.size(), 6u + 20u) << "nothing else: the user's inactive blocks stay off";
}

// ---- the device under test's MAC table

TEST_F(LearningBuildingBlocksChassis, TheDeviceUnderTestLearnsFromTheBlocksTrafficAndThenForwardsInsteadOfFlooding) {
    core::CPort& port1 = AddPort();
    core::CPort& port2 = AddPort();
    core::CPort& port3 = AddPort();
    const std::string mac1 = "02:00:00:00:01:01";
    const std::string mac2 = "02:00:00:00:02:01";
    CStreamBlock& toMac2 = RawBlock(port1, mac1, mac2);
    // RawBlock writes IPv4 only, so the block for the way back is created directly. It carries
    // IPv6, as the switch learns from the source MAC whatever the frame holds.
    CStreamBlock& toMac1 = *CreateStreamBlockWithXML(&port2, mac2, mac1, "2001:db8:1::2", "2001:db8::2",
                                                     "2001:db8:1::1", kWithIpHeader, kIpv6, false);
    Bursts(port1, 1, 1);
    Bursts(port2, 1, 1);
    const framework::StcHandle at1 = port1.GetObjectHandle(), at2 = port2.GetObjectHandle(),
                               at3 = port3.GetObjectHandle();
    const std::map<framework::StcHandle, std::string> names{{at1, "port 1"}, {at2, "port 2"}, {at3, "port 3"}};
    // The table is read as of the current simulated time. An entry on a port missing from the
    // names makes at() throw, so an address learned somewhere unexpected fails the test.
    const auto learned = [&] {
        std::vector<std::string> entries;
        for (const chassis::CMacTable::Entry& entry : Chassis().Fabric().MacTable().Entries(NowMs()))
            entries.push_back(entry.mac.ToString() + " on " + names.at(entry.port));
        return entries;
    };

    StartStreamBlockSet({&toMac2}, 0);
    // The counts are the host ports' receptions, keyed by port handle. The sending port is not
    // among them, and the tap is no host port, so it is checked by its own frames.
    EXPECT_EQ(Received(toMac2), (Counts{{at2, 1}, {at3, 1}})) << "mac2 unknown: flooded to every other port";
    EXPECT_EQ(m_tap.frames.size(), 1u) << "the tap is one of them";
    EXPECT_EQ(learned(), (std::vector<std::string>{"02:00:00:00:01:01 on port 1"}));

    StartStreamBlockSet({&toMac1}, 0);
    EXPECT_EQ(Received(toMac1), (Counts{{at1, 1}})) << "mac1 learned on port 1: forwarded there only";
    EXPECT_EQ(m_tap.frames.size(), 1u);

    // Neither the traffic results nor the tap is cleared between sends, so the numbers add up:
    // port 2 goes from 1 to 2, while port 3 and the tap stay at the one flooded frame.
    StartStreamBlockSet({&toMac2}, 0);
    EXPECT_EQ(Received(toMac2), (Counts{{at2, 2}, {at3, 1}})) << "mac2 learned on port 2: forwarded there only";
    EXPECT_EQ(m_tap.frames.size(), 1u);
    EXPECT_EQ(learned(), (std::vector<std::string>{"02:00:00:00:01:01 on port 1", "02:00:00:00:02:01 on port 2"}));
}

// ---- stream blocks written from XML frame text

// What is written into a block and what reading it back gives.
struct FrameValues {
    // The test compares the values written with the values read back as a whole. The defaults
    // matter for that: the Ethernet-only case gives no IP version and expects 0 back, along with
    // empty addresses.
    std::string srcMac, dstMac, srcAddr, dstAddr, gateway;
    int ipVersion = 0;
    bool bound = false;
    friend bool operator==(const FrameValues&, const FrameValues&) = default;
    friend std::ostream& operator<<(std::ostream& out, const FrameValues& v) {
        return out << v.srcMac << " > " << v.dstMac << ", " << v.srcAddr << " > " << v.dstAddr << " via " << v.gateway
                   << ", IP version " << v.ipVersion << (v.bound ? ", bound" : "");
    }
};

struct FrameCase {
    const char* what;
    FrameValues written;
    int l3Mode;
    // Bound blocks are sent from a host of the source MAC and address, on this VLAN (0: untagged), to a host
    // of the destination's on the other port.
    std::uint16_t vlanId;
    const char* atTap;
    // eth.src, eth.dst, vlan.id, ip.src, ip.dst, ipv6.src, ipv6.dst
    const char* captured;
};

class LearningFrameText : public LearningBuildingBlocksChassis {
protected:
    // A host of that MAC and address; the device under test owns its gateway behind the VLAN.
    framework::CScriptable& AddStation(core::CPort& port, const FrameValues& values, bool source,
                                       std::uint16_t vlanId) {
        // The flag picks which end of the frame the host stands for. Both ends use the case's one
        // gateway and VLAN, scripted on the port the host is added to.
        const std::string& address = source ? values.srcAddr : values.dstAddr;
        const common::CMacAddress mac(source ? values.srcMac : values.dstMac);
        ScriptNeighbour(port, values.gateway, vlanId);
        core::CEmulatedDevice& device = Builder().AddDevice(port);
        if (values.ipVersion == kIpv6)
            return Builder().AddIpv6Stack(device, common::CIpv6Address(address), common::CIpv6Address(values.gateway),
                                          mac, vlanId);
        return Builder().AddIpv4Stack(device, common::CIpAddress(address), common::CIpAddress(values.gateway), mac,
                                      vlanId);
    }
    static FrameValues ReadBack(CStreamBlock& block, int l3Mode) {
        // Reading starts from the defaults, so a value the helper does not fill in stays empty, 0
        // or false. The mode must be the one the block was written with.
        FrameValues read;
        GetStreamBlockInfoFromXML(&block, read.srcMac, read.dstMac, read.srcAddr, read.dstAddr, read.gateway, l3Mode,
                                  &read.ipVersion, read.bound);
        return read;
    }
    static std::vector<std::string> Captured(const std::filesystem::path& capture) {
        // A field the frame lacks comes out empty but keeps its comma, so each expected line has
        // six commas: an untagged IPv4 frame has nothing between its MACs and IP addresses and
        // ends in two commas.
        return testsupport::CCaptureReader(capture).Lines(
            testsupport::AnyFrame(), {"eth.src", "eth.dst", "vlan.id", "ip.src", "ip.dst", "ipv6.src", "ipv6.dst"});
    }
};

TEST_F(LearningFrameText, FramesWrittenAsXmlLeaveWithTheirAddressesAndReadBackAsWritten) {
    // Each case has MAC addresses of its own. That keeps the destinations unknown to the switch,
    // so the tap gets every frame, and it gives the MAC table one entry a case to check at the
    // end.
    const FrameCase cases[] = {
        {"raw IPv4",
         {"02:00:00:00:01:01", "02:00:00:00:0f:01", "10.0.0.2", "10.0.1.2", "10.0.0.1", kIpv4},
         kWithIpHeader, 0,
         "eth 02:00:00:00:01:01 > 02:00:00:00:0f:01 type 0x0800 ip 10.0.0.2 > 10.0.1.2 len 124",
         "02:00:00:00:01:01,02:00:00:00:0f:01,,10.0.0.2,10.0.1.2,,"},
        {"raw IPv6",
         {"02:00:00:00:01:02", "02:00:00:00:0f:02", "2001:db8::2", "2001:db8:1::2", "2001:db8::1", kIpv6},
         kWithIpHeader, 0,
         "eth 02:00:00:00:01:02 > 02:00:00:00:0f:02 type 0x86dd ip6 2001:db8::2 > 2001:db8:1::2 len 124",
         "02:00:00:00:01:02,02:00:00:00:0f:02,,,,2001:db8::2,2001:db8:1::2"},
        {"raw, Ethernet alone",
         {"02:00:00:00:01:03", "02:00:00:00:0f:03", "", "", ""},
         kL2Only, 0,
         "eth 02:00:00:00:01:03 > 02:00:00:00:0f:03 type 0x88b5 len 124",
         "02:00:00:00:01:03,02:00:00:00:0f:03,,,,,"},
        {"bound IPv4, untagged",
         {"02:00:00:00:01:04", "02:00:00:00:0f:04", "10.0.4.2", "10.0.5.2", "10.0.4.1", kIpv4, true},
         kWithIpHeader, 0,
         "eth 02:00:00:00:01:04 > 02:00:00:00:0f:04 type 0x0800 ip 10.0.4.2 > 10.0.5.2 len 124",
         "02:00:00:00:01:04,02:00:00:00:0f:04,,10.0.4.2,10.0.5.2,,"},
        {"bound IPv4, tagged",
         {"02:00:00:00:01:05", "02:00:00:00:0f:05", "10.0.6.2", "10.0.7.2", "10.0.6.1", kIpv4, true},
         kWithIpHeader, 100,
         "eth 02:00:00:00:01:05 > 02:00:00:00:0f:05 [vlan 100 pri 0 tpid 0x8100] type 0x0800 ip 10.0.6.2 > 10.0.7.2 "
         "len 124",
         "02:00:00:00:01:05,02:00:00:00:0f:05,100,10.0.6.2,10.0.7.2,,"},
        {"bound IPv6, tagged",
         {"02:00:00:00:01:06", "02:00:00:00:0f:06", "2001:db8:6::2", "2001:db8:7::2", "2001:db8:6::1", kIpv6, true},
         kWithIpHeader, 200,
         "eth 02:00:00:00:01:06 > 02:00:00:00:0f:06 [vlan 200 pri 0 tpid 0x8100] type 0x86dd ip6 2001:db8:6::2 > "
         "2001:db8:7::2 len 124",
         "02:00:00:00:01:06,02:00:00:00:0f:06,200,,,2001:db8:6::2,2001:db8:7::2"},
    };
    core::CPort& tx = AddPort();
    core::CPort& rx = AddPort();
    Bursts(tx, 1, 1);
    const std::filesystem::path capture = testsupport::CapturePath("e2e-learning-xml");
    // One capture on the sending port runs across all the cases, so its lines are compared at the
    // end, in case order, after the capture is stopped.
    Endpoint(tx).Port().Capture(capture.string());
    std::vector<std::string> captured;
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.what);
        const FrameValues& w = c.written;
        // Blocks from earlier cases remain on the port, and the generator sends whatever is
        // active. Without this the second case would send two frames instead of one.
        for (CStreamBlock* earlier : GeneratorOf(tx).GetActiveStreamBlocks()) earlier->SetActive(false);
        CStreamBlock& block = *CreateStreamBlockWithXML(&tx, w.srcMac, w.dstMac, w.srcAddr, w.dstAddr, w.gateway,
                                                         c.l3Mode, w.ipVersion, false);
        if (w.bound) {
            // Binding ties the block to a source host on the sending port and a destination host
            // on the other. The apply must follow before the start, so that the hosts and the path
            // are in place.
            block.AddTrafficPath(AddStation(tx, w, true, c.vlanId), AddStation(rx, w, false, c.vlanId));
            Apply();
        }
        // Clearing comes after the apply, so that the single expected frame is compared with what
        // this start sent and nothing before it.
        m_tap.Clear();
        StartGeneratorOnPort(&tx);
        Advance(10);
        EXPECT_EQ(m_tap.frames, std::vector<std::string>{c.atTap});
        captured.push_back(c.captured);

        FrameValues expected = w;
        // A bound block gives no MAC addresses when read back, although its frame at the tap
        // carries those of the two hosts. Its IP addresses, gateway and version do come back.
        if (w.bound) expected.srcMac = expected.dstMac = "";
        EXPECT_EQ(ReadBack(block, c.l3Mode), expected);
    }
    Endpoint(tx).Port().StopCapture();
    EXPECT_EQ(Captured(capture), captured);
    // The checks above do not end the test when they fail, so the capture file is removed in that
    // case as well.
    std::filesystem::remove(capture);
    std::vector<std::string> learned;
    for (const chassis::CMacTable::Entry& entry : Chassis().Fabric().MacTable().Entries(NowMs()))
        learned.push_back(std::to_string(entry.vlanId) + " " + entry.mac.ToString() +
                          (entry.port == tx.GetObjectHandle() ? " on the sending port" : " elsewhere"));
    // Only source addresses are learned, each under its frame's VLAN, with 0 for untagged ones.
    // The receiving port's hosts sent nothing and have no entry, which is why the frames kept
    // being flooded to the tap.
    EXPECT_EQ(learned, (std::vector<std::string>{
                           "0 02:00:00:00:01:01 on the sending port", "0 02:00:00:00:01:02 on the sending port",
                           "0 02:00:00:00:01:03 on the sending port", "0 02:00:00:00:01:04 on the sending port",
                           "100 02:00:00:00:01:05 on the sending port", "200 02:00:00:00:01:06 on the sending port"}));
}

}  // namespace
}  // namespace zel::e2e
