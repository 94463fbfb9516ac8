// The learning command helper's building blocks as a caller of the plug-in's exported learning interface
// meets them against the simulated chassis: the fixture derives from the helper to reach its protected
// statics, and reads what they did from the frames the chassis sent (a tap on the device under test's
// switch, a capture read by tshark), the host's traffic results and the device under test's MAC table.
#include "e2e/ChassisFixture.h"
#include "e2e/FrameTap.h"
#include "e2e/StreamBlockResults.h"

#include "learning/CLearningCommandHelper.h"
#include "model/CL2LearningConfig.h"

#include "support/Tshark.h"

#include <framework/CClock.h>
#include <framework/CZelRunTimeError.h>
#include <framework/LogLevel.h>
#include <l2l3/CGenerator.h>
#include <l2l3/CGeneratorConfig.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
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

constexpr int kL2Only = 1;
constexpr int kWithIpHeader = 2;
constexpr int kIpv4 = 1;
constexpr int kIpv6 = 2;

class LearningBuildingBlocksChassis : public ChassisFixture, public CLearningCommandHelper {
protected:
    void SetUp() override {
        ChassisFixture::SetUp();
        Chassis().Fabric().Attach(FrameTap::PORT, m_tap);
    }
    void TearDown() override {
        Chassis().Fabric().Detach(FrameTap::PORT);
        ChassisFixture::TearDown();
    }

    static l2l3::CGenerator& GeneratorOf(const core::CPort& port) { return *l2l3::CGenerator::OfPort(port); }
    static CGeneratorConfig& ConfigOf(const core::CPort& port) { return *GeneratorOf(port).GetGeneratorConfig(); }
    static std::uint64_t NowMs() { return framework::CClock::NowMs(); }

    // A raw IPv4 block written as frame text by the helper, sent at fps of its own.
    static CStreamBlock& RawBlock(core::CPort& port, const std::string& srcMac, const std::string& dstMac,
                                  double fps = 10) {
        CStreamBlock& block =
            *CreateStreamBlockWithXML(&port, srcMac, dstMac, "10.0.0.2", "10.0.1.2", "10.0.0.1", kWithIpHeader, kIpv4,
                                      false);
        block.SetLoadUnit(CStreamBlock::LOAD_FRAMES_PER_SECOND);
        block.SetLoad(fps);
        return block;
    }
    // The generator sends each active block's frames by the block's own rate.
    static void Bursts(const core::CPort& port, double bursts, std::uint32_t size) {
        CGeneratorConfig& config = ConfigOf(port);
        config.SetSchedulingMode(CGeneratorConfig::SCHEDULING_RATE_BASED);
        config.SetDurationMode(CGeneratorConfig::DURATION_BURSTS);
        config.SetDuration(bursts);
        config.SetBurstSize(size);
    }
    // The tap's frames whose text starts with the prefix, with their arrival times from startMs.
    std::vector<std::uint64_t> TimesOf(const std::string& prefix, std::uint64_t startMs) const {
        std::vector<std::uint64_t> times;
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
    WaitForGeneratorToStop({{&port1, {}}, {&port2, {}}});

    EXPECT_EQ(NowMs() - start, 300u + 500u) << "the wait looks every 100 ms, then settles 500 ms";
    EXPECT_FALSE(GeneratorOf(port1).IsRunning());
    EXPECT_FALSE(GeneratorOf(port2).IsRunning());
    EXPECT_EQ(TimesOf("eth 02:00:00:00:01:01", start), (std::vector<std::uint64_t>{0, 50, 100, 150, 200, 250}));
    EXPECT_EQ(TimesOf("eth 02:00:00:00:02:01", start), (std::vector<std::uint64_t>{0, 100, 200, 300}));
}

TEST_F(LearningBuildingBlocksChassis, AWaitOnAContinuousGeneratorRaisesNamingItsPortAndAStopEndsIt) {
    core::CPort& bursting = AddPort();
    core::CPort& continuous = AddPort();
    continuous.SetName("Endless port");
    RawBlock(bursting, "02:00:00:00:01:01", "02:00:00:00:0f:01");
    CStreamBlock& endless = RawBlock(continuous, "02:00:00:00:02:01", "02:00:00:00:0f:01", 0.001);
    Bursts(bursting, 1, 1);
    ConfigOf(continuous).SetSchedulingMode(CGeneratorConfig::SCHEDULING_RATE_BASED);
    ConfigOf(continuous).SetDurationMode(CGeneratorConfig::DURATION_CONTINUOUS);
    StartGeneratorOnPort(&bursting);
    StartGeneratorOnPort(&continuous);
    const std::uint64_t start = NowMs();

    try {
        WaitForGeneratorToStop({{&bursting, {}}, {&continuous, {}}});
        ADD_FAILURE() << "the continuous generator outlived the wait";
    } catch (const framework::CZelRunTimeError& error) {
        EXPECT_STREQ(error.what(), "L2 Learning: WaitForGeneratorToStop: Generator is still running on "
                                   "Endless port (//10.0.0.1/1/2) - after GeneratorWaitForStopCommand call\n");
    }
    EXPECT_EQ(NowMs() - start, 604800u * 1000) << "the week's wait time-out; a failed wait does not settle";
    EXPECT_TRUE(Log().Contains("user.command", framework::LOG_INFO, "L2 Learning: GeneratorWaitForStopCommand - Failed"));
    EXPECT_TRUE(GeneratorOf(continuous).IsRunning());
    const std::uint64_t sent = Sent(endless);
    EXPECT_EQ(sent, 605u) << "one frame every 1000 s from the start";

    StopGeneratorOnPort(&continuous);
    EXPECT_FALSE(GeneratorOf(continuous).IsRunning());
    Advance(5000 * 1000);
    EXPECT_EQ(Sent(endless), sent);
}

TEST_F(LearningBuildingBlocksChassis, AStreamBlockSetSendsOnlyItsBlocksAfterTheLearningDelayAndDeletedBlocksNoMore) {
    core::CPort& port = AddPort();
    AddPort();
    auto* config = dynamic_cast<arp::CL2LearningConfig*>(Builder().Project().GetObject(arp::CL2LearningConfig::CLASS_ID));
    ASSERT_NE(config, nullptr);
    config->SetLearningStartDelay(2);
    CStreamBlock& first = RawBlock(port, "02:00:00:00:01:01", "02:00:00:00:0f:01");
    CStreamBlock& left = RawBlock(port, "02:00:00:00:01:02", "02:00:00:00:0f:01");
    CStreamBlock& second = RawBlock(port, "02:00:00:00:01:03", "02:00:00:00:0f:01");
    Bursts(port, 1, 2);
    const StreamBlockSet set{&first, &second};
    const std::uint64_t start = NowMs();

    StartStreamBlockSet(set, L2LearningDelayInMs());

    EXPECT_EQ(NowMs() - start, 2000u + 500u);
    EXPECT_EQ(TimesOf("eth 02:00:00:00:01:01", start), (std::vector<std::uint64_t>{2000, 2100}));
    EXPECT_EQ(TimesOf("eth 02:00:00:00:01:03", start), (std::vector<std::uint64_t>{2000, 2100}));
    EXPECT_EQ(Sent(left), 0u);

    DeleteStreamBlocks(set);
    EXPECT_EQ(set.size(), 2u);
    EXPECT_TRUE(first.IsDeleted());
    EXPECT_TRUE(second.IsDeleted());
    m_tap.frames.clear();
    m_tap.arrivedMs.clear();
    StartGeneratorOnPort(&port);
    Advance(1000);
    EXPECT_EQ(m_tap.frames, (std::vector<std::string>(2, "eth 02:00:00:00:01:02 > 02:00:00:00:0f:01 type 0x0800 ip "
                                                         "10.0.0.2 > 10.0.1.2 len 124")))
        << "only the block that was left";
}

// ---- the user's settings saved, changed by learning and restored

// The generator settings learning saves of a port, as it reads them.
GeneratorSettings SettingsOf(const CGeneratorConfig& config) {
    return {config.GetDurationMode(), config.GetDuration(), config.GetSchedulingMode(),
            config.GetLoadUnit(),     config.GetFixedLoad(), config.GetBurstSize()};
}

// A port of the user's: its generator settings and one block's frame-length settings and load.
struct UserPort {
    const char* srcMac;
    GeneratorSettings generator;
    FrameSettings frame;
    std::uint16_t minFrameLength;
    double blockFps;
};

TEST_F(LearningBuildingBlocksChassis, RestoredSettingsAreTheUsersPropertyByPropertyAndTheChassisSendsThem) {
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
        RawBlock(port, user.srcMac, "02:00:00:00:0f:02").SetActive(false);
        block.SetFrameLengthMode(user.frame.frameLengthMode);
        block.SetFixedFrameLength(user.frame.fixedFrameLength);
        block.SetMinFrameLength(user.minFrameLength);
        CGeneratorConfig& config = ConfigOf(port);
        config.SetDurationMode(user.generator.durationMode);
        config.SetDuration(user.generator.duration);
        config.SetSchedulingMode(user.generator.schedulingMode);
        config.SetLoadUnit(user.generator.loadUnit);
        config.SetFixedLoad(user.generator.fixedLoad);
        config.SetBurstSize(user.generator.burstSize);
        savedGenerators[&port] = SettingsOf(config);
        savedFrames[&block] = {block.GetFrameLengthMode(), block.GetFixedFrameLength()};
        ports.push_back(&port);
        blocks.push_back(&block);
    }
    StreamBlockActiveStateMap savedActive;
    SaveActiveStateOfStrmBlkOnAllPorts(savedActive);
    ASSERT_EQ(savedActive.size(), 4u);

    // Learning: the user's blocks off, one learning frame of 64 bytes a port at the port's rate.
    DisableOriginalStrmBlkOnAllPorts(savedActive);
    StreamBlockSet learning;
    for (core::CPort* port : ports) {
        CGeneratorConfig& config = ConfigOf(*port);
        config.SetDurationMode(CGeneratorConfig::DURATION_BURSTS);
        config.SetDuration(1);
        config.SetSchedulingMode(CGeneratorConfig::SCHEDULING_PORT_BASED);
        config.SetLoadUnit(CGeneratorConfig::LOAD_FRAMES_PER_SECOND);
        config.SetFixedLoad(1000);
        config.SetBurstSize(1);
        learning.insert(&RawBlock(*port, "02:00:00:00:0e:01", "02:00:00:00:0f:01"));
    }
    for (CStreamBlock* block : blocks) {
        block->SetFrameLengthMode(CStreamBlock::FRAME_LENGTH_FIXED);
        block->SetFixedFrameLength(64);
    }
    StartStreamBlockSet(learning, 0);
    EXPECT_EQ(m_tap.frames, (std::vector<std::string>(2, "eth 02:00:00:00:0e:01 > 02:00:00:00:0f:01 type 0x0800 ip "
                                                         "10.0.0.2 > 10.0.1.2 len 124")))
        << "learning sends its own blocks alone";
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

    m_tap.frames.clear();
    m_tap.arrivedMs.clear();
    const std::uint64_t start = NowMs();
    for (core::CPort* port : ports) StartGeneratorOnPort(port);
    WaitForGeneratorToStop(savedGenerators);
    EXPECT_EQ(TimesOf("eth 02:00:00:00:01:01 > 02:00:00:00:0f:01 type 0x0800 ip 10.0.0.2 > 10.0.1.2 len 146", start),
              (std::vector<std::uint64_t>{0, 50, 100, 150, 200, 250}));
    std::vector<std::uint64_t> every25Ms;
    for (std::uint64_t at = 0; at < 500; at += 25) every25Ms.push_back(at);
    EXPECT_EQ(TimesOf("eth 02:00:00:00:02:01 > 02:00:00:00:0f:01 type 0x0800 ip 10.0.0.2 > 10.0.1.2 len 296", start),
              every25Ms);
    EXPECT_EQ(m_tap.frames.size(), 6u + 20u) << "nothing else: the user's inactive blocks stay off";
}

}  // namespace
}  // namespace zel::e2e
