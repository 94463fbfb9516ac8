// Host stream blocks as the chassis's streams: their frames from frame text, their length, load,
// duration and modifier, and the destination MAC the port resolved.
#include <gtest/gtest.h>

#include <core/CIpv4If.h>
#include <framework/CScriptableCreator.h>
#include <framework/CZelRunTimeError.h>
#include <l2l3/CGenerator.h>
#include <l2l3/CGeneratorConfig.h>
#include <l2l3/CRangeModifier.h>
#include <xmlpdu/XmlFrameBuilder.h>

#include <limits>
#include <string>
#include <vector>

#include "chassis/il/CStreamDefinitionMaker.h"
#include "PortFixture.h"
#include "StreamFrames.h"
#include "support/ProjectBuilder.h"

namespace zel::chassis {
namespace {

using l2l3::CGeneratorConfig;
using l2l3::ConfigPdu;
using l2l3::CStreamBlock;

// Differs from the gateway's MAC, so a test can tell a destination taken from the frame text from
// one the port resolved. Together with SRC_MAC it is also what a block without any headers is
// expected to send.
const common::CMacAddress DST_MAC("00:00:01:00:00:01");
const common::CMacAddress SRC_MAC("02:10:92:00:00:02");
const common::CIpAddress FROM("10.0.0.2");
const common::CIpAddress TO("10.0.1.2");
const common::CIpv6Address FROM6("2001:db8::2");
const common::CIpv6Address TO6("2001:db8:1::2");

// The tags sit together under one unnamed "vlans" child, in the order given, which is the order
// they take in the frame. Without ids that child is left out altogether, giving an untagged
// header. Each tag is named after its id, so id 4096 makes a header called vlan4096, the name a
// refusal then quotes.
ConfigPdu Ethernet(const std::vector<std::uint16_t>& vlans = {}) {
    ConfigPdu ethernet{
        "eth1", "ethernet:EthernetII", {{"dstMac", DST_MAC.ToString()}, {"srcMac", SRC_MAC.ToString()}}, {}};
    std::vector<ConfigPdu> tags;
    for (std::uint16_t id : vlans)
        tags.push_back({"vlan" + std::to_string(id), "Vlan", {{"id", std::to_string(id)}, {"type", "8100"}}, {}});
    if (!tags.empty()) ethernet.children.push_back({"", "vlans", {}, std::move(tags)});
    return ethernet;
}

// Both address families share the header name ip_1 and the same two field names, so a reference
// such as ip_1.sourceAddr works for either; only the type tells them apart.
ConfigPdu Ip(const char* type, const std::string& from, const std::string& to) {
    return {"ip_1", type, {{"sourceAddr", from}, {"destAddr", to}}, {}};
}

// Turns one stream block at a time into a definition and compares the result, or the text of the
// refusal. The blocks go on a port of the project model, while the engine that resolves MACs comes
// from the base fixture.
class StreamDefinitionMakerTest : public test::PortFixture {
protected:
    // Each call adds another block to the same port, so a test that loops over cases leaves the
    // earlier blocks there. That does not disturb the load figures, because the share is worked
    // out from the block count handed to Make.
    CStreamBlock& Block(const std::vector<ConfigPdu>& headers) {
        CStreamBlock& block = builder.AddStreamBlock(port);
        block.SetFrameConfig(common::XmlFrameBuilder::WriteFrame(headers));
        return block;
    }
    // A new maker is built for each call, so changes to the generator configuration or to what the
    // engine has resolved since the last call are seen. blockCount is the number of blocks that
    // share a port-based load; 1 gives the block the whole of it.
    StreamDefinition Make(const CStreamBlock& block, std::size_t blockCount = 1) {
        return CStreamDefinitionMaker(config, Engine(), blockCount).Make(block);
    }
    // Returns the error text so that a test can compare the whole message. A block that is
    // accepted yields "no refusal", which shows up plainly in a failed comparison, and an
    // exception of another type passes through and fails the test.
    std::string Refusal(const CStreamBlock& block) {
        try {
            Make(block);
        } catch (const framework::CZelRunTimeError& error) {
            return error.what();
        }
        return "no refusal";
    }

    // The order of these three members matters: port is made by builder, and config is looked up
    // from port, so each needs the one before it to exist already.
    testsupport::ProjectBuilder builder;
    core::CPort& port = builder.AddPort("//1/1/1");
    CGeneratorConfig& config = *l2l3::CGenerator::OfPort(port)->GetGeneratorConfig();
};

// Compares whole frames byte for byte, so a wrong EtherType, tag order or checksum fails as surely
// as a wrong address. The last case uses 4095, the largest VLAN id that is accepted.
TEST_F(StreamDefinitionMakerTest, FrameTextBecomesTheFrameItDescribes) {
    const struct {
        const char* what;
        std::vector<ConfigPdu> headers;
        std::vector<std::uint8_t> frame;
    } cases[] = {
        {"untagged IPv4",
         {Ethernet(), Ip("ipv4:IPv4", "10.0.0.2", "10.0.1.2")},
         test::Ipv4StreamFrame(DST_MAC, SRC_MAC, {}, FROM, TO)},
        {"tagged IPv4",
         {Ethernet({100}), Ip("ipv4:IPv4", "10.0.0.2", "10.0.1.2")},
         test::Ipv4StreamFrame(DST_MAC, SRC_MAC, {100}, FROM, TO)},
        {"untagged IPv6",
         {Ethernet(), Ip("ipv6:IPv6", "2001:db8::2", "2001:db8:1::2")},
         test::Ipv6StreamFrame(DST_MAC, SRC_MAC, {}, FROM6, TO6)},
        {"two tags, IPv6",
         {Ethernet({100, 4095}), Ip("ipv6:IPv6", "2001:db8::2", "2001:db8:1::2")},
         test::Ipv6StreamFrame(DST_MAC, SRC_MAC, {100, 4095}, FROM6, TO6)},
    };
    for (const auto& c : cases) {
        const CStreamBlock& block = Block(c.headers);
        const StreamDefinition stream = Make(block);
        EXPECT_EQ(stream.frame, c.frame) << c.what;
        // The definition carries the block's own stream index, the same key under which the engine
        // knows the block.
        EXPECT_EQ(stream.streamId, block.GetStreamIndex()) << c.what;
        EXPECT_FALSE(stream.modifier) << c.what;
    }
}

// Covers the two fallbacks when no frame text is set: header objects created under the block, or,
// without those, a lone Ethernet header with default addresses.
TEST_F(StreamDefinitionMakerTest, ABlockWithoutFrameTextSendsItsHeadersOrTheDefaultEthernetHeader) {
    CStreamBlock& bare = builder.AddStreamBlock(port);
    std::vector<std::uint8_t> expected;
    CEthernetHeader{DST_MAC, SRC_MAC, {}, 0x88B5}.Serialize(expected);
    EXPECT_EQ(Make(bare).frame, expected);

    // Only the destination MAC is set on this Ethernet header. The expected frame still has
    // SRC_MAC as its source, so a field left alone must keep its default.
    CStreamBlock& withHeaders = builder.AddStreamBlock(port);
    framework::CScriptable* ethernet = framework::CScriptableCreator::Create("ethernet:EthernetII", &withHeaders);
    ethernet->Set("dstMac", "00:00:5e:00:01:01");
    framework::CScriptable* ipv4 = framework::CScriptableCreator::Create("ipv4:IPv4", &withHeaders);
    ipv4->Set("sourceAddr", "10.0.0.2");
    ipv4->Set("destAddr", "10.0.1.2");
    EXPECT_EQ(Make(withHeaders).frame, test::Ipv4StreamFrame(test::GATEWAY_MAC, SRC_MAC, {}, FROM, TO));
}

TEST_F(StreamDefinitionMakerTest, WhatTheGeneratorCannotSendIsRefusedNamingTheBlock) {
    CStreamBlock& text = builder.AddStreamBlock(port);
    text.SetName("text");
    text.SetFrameConfig("<frame><config>");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // What follows the prefix is the reason the text could not be read, whose wording is left
    // open.
    EXPECT_EQ(Refusal(text).rfind("Stream block text cannot be sent: its frame text is no frame: ", 0), 0u)
        << Refusal(text);

    // Each row has a good Ethernet header or a single fault, so the message can come from one
    // cause only. It must name the block, the header and, for a bad value, the field with the
    // value as written. 4096 is the first VLAN id past the limit.
    const struct {
        const char* what;
        std::vector<ConfigPdu> headers;
        std::string refusal;
    } cases[] = {
        {"a header the chassis does not send",
         {Ethernet(), {"w", "wimax:wimax", {}, {}}},
         "Stream block b cannot be sent: Header w: a wimax:wimax header is not sent"},
        {"an address that is none",
         {Ethernet(), Ip("ipv4:IPv4", "10.0.0.256", "10.0.1.2")},
         "Stream block b cannot be sent: Header ip_1: sourceAddr \"10.0.0.256\" is no address"},
        {"a VLAN id too large",
         {Ethernet({4096})},
         "Stream block b cannot be sent: Header vlan4096: id \"4096\" is not a number of at most 4095"},
    };
    for (const auto& c : cases) {
        CStreamBlock& block = Block(c.headers);
        block.SetName("b");
        EXPECT_EQ(Refusal(block), c.refusal) << c.what;
    }
}

TEST_F(StreamDefinitionMakerTest, LengthLoadAndDurationFollowTheBlockAndTheGeneratorSaturatingWhatDoesNotFit) {
    constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    // On the wire each Ethernet frame takes 20 bytes more than its length, for the preamble and
    // the gap between frames. A 128-byte frame thus costs 148 * 8 = 1184 bits, and 10 Gbit/s
    // carries about 8.45 million of them a second.
    const double lineRate128 = 10e9 / (148 * 8);
    // The fields up to burstSize are settings and those from frameLength on are expected results.
    // Three bursts of 4 frames give a burstCount of 12, and 2.5 seconds give 2500 ms. A count the
    // duration mode does not use keeps its plain value: durationMs stays 1000 in the burst rows
    // and burstCount stays 1 in the timed ones. 1e10 bursts of 4294967295 frames come to about
    // 4.3e19, above the 64-bit limit of about 1.8e19, so the result must stop at that limit rather
    // than wrap.
    const struct {
        const char* what;
        std::uint8_t lengthMode;
        std::uint8_t scheduling;
        std::uint8_t unit;
        double load;
        std::size_t blockCount;
        std::uint8_t durationMode;
        double duration;
        std::uint32_t burstSize;
        std::uint16_t frameLength;
        double loadFps;
        DurationMode mode;
        std::uint64_t burstCount;
        std::uint64_t durationMs;
    } cases[] = {
        {"fixed length, frames per second, bursts", CStreamBlock::FRAME_LENGTH_FIXED,
         CGeneratorConfig::SCHEDULING_RATE_BASED, CStreamBlock::LOAD_FRAMES_PER_SECOND, 1000, 1,
         CGeneratorConfig::DURATION_BURSTS, 3, 4, 128, 1000, DurationMode::Bursts, 12, 1000},
        {"another length mode sends the minimum", CStreamBlock::FRAME_LENGTH_INCR,
         CGeneratorConfig::SCHEDULING_RATE_BASED, CStreamBlock::LOAD_FRAMES_PER_SECOND, 10, 1,
         CGeneratorConfig::DURATION_SECONDS, 2.5, 1, 200, 10, DurationMode::Time, 1, 2500},
        {"percent of the line rate", CStreamBlock::FRAME_LENGTH_FIXED, CGeneratorConfig::SCHEDULING_RATE_BASED,
         CStreamBlock::LOAD_PERCENT_LINE_RATE, 50, 1, CGeneratorConfig::DURATION_CONTINUOUS, 1, 1, 128, lineRate128 / 2,
         DurationMode::Continuous, 1, 1000},
        {"above the line rate", CStreamBlock::FRAME_LENGTH_FIXED, CGeneratorConfig::SCHEDULING_RATE_BASED,
         CStreamBlock::LOAD_FRAMES_PER_SECOND, 1e12, 1, CGeneratorConfig::DURATION_CONTINUOUS, 1, 1, 128, lineRate128,
         DurationMode::Continuous, 1, 1000},
        {"port-based load shared by the blocks", CStreamBlock::FRAME_LENGTH_FIXED,
         CGeneratorConfig::SCHEDULING_PORT_BASED, CStreamBlock::LOAD_FRAMES_PER_SECOND, 30, 3,
         CGeneratorConfig::DURATION_CONTINUOUS, 1, 1, 128, 10, DurationMode::Continuous, 1, 1000},
        {"bursts beyond 64 bits", CStreamBlock::FRAME_LENGTH_FIXED, CGeneratorConfig::SCHEDULING_RATE_BASED,
         CStreamBlock::LOAD_FRAMES_PER_SECOND, 10, 1, CGeneratorConfig::DURATION_BURSTS, 1e10, 4294967295u, 128, 10,
         DurationMode::Bursts, most, 1000},
        {"seconds beyond 64 bits of milliseconds", CStreamBlock::FRAME_LENGTH_FIXED,
         CGeneratorConfig::SCHEDULING_RATE_BASED, CStreamBlock::LOAD_FRAMES_PER_SECOND, 10, 1,
         CGeneratorConfig::DURATION_SECONDS, 1e300, 1, 128, 10, DurationMode::Time, 1, most},
    };
    // The configuration is shared by all rows, so each row sets every value it depends on and
    // nothing carries over from the row before.
    for (const auto& c : cases) {
        CStreamBlock& block = Block({Ethernet(), Ip("ipv4:IPv4", "10.0.0.2", "10.0.1.2")});
        block.SetFrameLengthMode(c.lengthMode);
        block.SetFixedFrameLength(128);
        // Kept different from the fixed length of 128, so the resulting frame length shows which
        // of the two settings was used.
        block.SetMinFrameLength(200);
        config.SetSchedulingMode(c.scheduling);
        // The same load and unit on both sides: the scheduling mode picks one.
        block.SetLoadUnit(c.unit);
        config.SetLoadUnit(c.unit);
        // The side that the scheduling mode should ignore gets a load of 1. In the port-based row
        // the generator holds 30 for 3 blocks, so the result must be 10; reading the block's load
        // instead could not give that.
        block.SetLoad(c.scheduling == CGeneratorConfig::SCHEDULING_RATE_BASED ? c.load : 1);
        config.SetFixedLoad(c.scheduling == CGeneratorConfig::SCHEDULING_PORT_BASED ? c.load : 1);
        config.SetDurationMode(c.durationMode);
        config.SetDuration(c.duration);
        config.SetBurstSize(c.burstSize);
        // The largest 32-bit value must arrive as the same number, which shows that the delay is
        // not narrowed on the way.
        config.SetStartDelay(4294967295u);
        const StreamDefinition stream = Make(block, c.blockCount);
        EXPECT_EQ(stream.frameLength, c.frameLength) << c.what;
        EXPECT_DOUBLE_EQ(stream.loadFps, c.loadFps) << c.what;
        EXPECT_EQ(stream.durationMode, c.mode) << c.what;
        EXPECT_EQ(stream.burstCount, c.burstCount) << c.what;
        EXPECT_EQ(stream.durationMs, c.durationMs) << c.what;
        EXPECT_EQ(stream.startDelayMs, 4294967295u) << c.what;
    }
}

// The offset counts from the start of the untagged frame. The source MAC follows the 6-byte
// destination, so it is at 6; the IPv4 destination is 16 bytes into its header, at 14 + 16 = 30.
// An IPv6 source starts at 14 + 8 = 22 but is 16 bytes long, so only its last eight, from 30, are
// stepped. The step is read in the field's own notation or as a number: 00:00:00:00:01:00 is
// 0x100.
TEST_F(StreamDefinitionMakerTest, ARangeModifierStartsItsFieldAtItsDataAndStepsItsLastEightBytes) {
    const struct {
        const char* what;
        ConfigPdu ip;
        const char* reference;
        const char* data;
        const char* step;
        std::size_t offset;
        std::uint8_t width;
        std::uint64_t stepValue;
        std::vector<std::uint8_t> frame;
    } cases[] = {
        {"a MAC by a MAC step", Ip("ipv4:IPv4", "10.0.0.2", "10.0.1.2"), "eth1.srcMac", "02:10:92:00:00:10",
         "00:00:00:00:01:00", 6, 6, 0x100,
         test::Ipv4StreamFrame(DST_MAC, common::CMacAddress("02:10:92:00:00:10"), {}, FROM, TO)},
        {"an IPv4 address by a number", Ip("ipv4:IPv4", "10.0.0.2", "10.0.1.2"), "ip_1.destAddr", "10.0.9.1", "2", 30,
         4, 2, test::Ipv4StreamFrame(DST_MAC, SRC_MAC, {}, FROM, common::CIpAddress("10.0.9.1"))},
        {"an IPv6 address", Ip("ipv6:IPv6", "2001:db8::2", "2001:db8:1::2"), "ip_1.sourceAddr", "2001:db8::100", "::1",
         14 + 8 + 8, 8, 1, test::Ipv6StreamFrame(DST_MAC, SRC_MAC, {}, common::CIpv6Address("2001:db8::100"), TO6)},
    };
    for (const auto& c : cases) {
        CStreamBlock& block = Block({Ethernet(), c.ip});
        // The cast is unchecked and relies on the class id passed to Create, which decides the
        // type of the object made. Passing the block as parent is what attaches the modifier to
        // it.
        auto* modifier = static_cast<l2l3::CRangeModifier*>(
            framework::CScriptableCreator::Create(l2l3::CRangeModifier::CLASS_ID, &block));
        modifier->SetOffsetReference(c.reference);
        modifier->SetData(c.data);
        modifier->SetStepValue(c.step);
        modifier->SetRecycleCount(5);
        // Not const, because the IPv4 checksum is recomputed in place below. The modifier's data
        // has replaced an address after the 14-byte Ethernet header, while the expected frame
        // carries a checksum that fits the new address.
        StreamDefinition stream = Make(block);
        // Has to stop the test here, since the checks below dereference the modifier.
        ASSERT_TRUE(stream.modifier) << c.what;
        // The generator seals the IPv4 header of each frame it sends.
        if (c.ip.type == "ipv4:IPv4") CIpv4Header::Reseal(std::span<std::uint8_t>(stream.frame).subspan(14));
        EXPECT_EQ(stream.modifier->offset, c.offset) << c.what;
        EXPECT_EQ(stream.modifier->width, c.width) << c.what;
        EXPECT_EQ(stream.modifier->step, c.stepValue) << c.what;
        EXPECT_EQ(stream.modifier->count, 5u) << c.what;
        EXPECT_EQ(stream.frame, c.frame) << c.what;
    }

    // The header eth1 exists but has no field of this name in the frame text, so the reference
    // leads nowhere and the block is refused instead of being sent unmodified.
    CStreamBlock& block = Block({Ethernet()});
    block.SetName("b");
    auto* modifier = static_cast<l2l3::CRangeModifier*>(
        framework::CScriptableCreator::Create(l2l3::CRangeModifier::CLASS_ID, &block));
    modifier->SetOffsetReference("eth1.etherType");
    EXPECT_EQ(Refusal(block), "Stream block b cannot be sent: The frame has no field \"eth1.etherType\"");
}

TEST_F(StreamDefinitionMakerTest, ABlockThePortResolvedGoesToTheResolvedMac) {
    // Gives the device under test a neighbour at the gateway address, so that the learning further
    // down has someone to answer it. This alone resolves nothing, as the first comparison shows.
    m_dut.SetNeighbour(test::VLANS, test::GATEWAY_IP, Gateway());
    CStreamBlock& block = Block({Ethernet({100}), Ip("ipv4:IPv4", "10.0.0.2", "10.0.1.2")});
    EXPECT_EQ(Make(block).frame, test::Ipv4StreamFrame(DST_MAC, SRC_MAC, {100}, FROM, TO)) << "not resolved yet";

    // The engine is told of the block under its stream index, with the gateway as the address to
    // resolve. Learning then runs on the port's simulated clock, so nothing is sent or answered
    // until RunUntil moves it on.
    Engine().DefineStreamBlock(block.GetStreamIndex(), StreamBlockDefinition{Stack(test::HOST_IP), {test::GATEWAY_IP}});
    Engine().StartLearning({block.GetStreamIndex()}, {}, false, 0, 1000, m_port.NowMs());
    m_port.RunUntil(m_port.NowMs() + 1000);
    // Stops the test if learning failed; the comparison after it would otherwise report a wrong
    // MAC when the real trouble lies in the resolution.
    ASSERT_EQ(Engine().CurrentState(true, block.GetStreamIndex()).state, LearningState::Successful);
    // Only the destination MAC differs from the frame made before learning. The block's text is
    // untouched and still says DST_MAC, so the resolved address takes precedence over it.
    EXPECT_EQ(Make(block).frame, test::Ipv4StreamFrame(test::GATEWAY_MAC, SRC_MAC, {100}, FROM, TO));
}

}  // namespace
}  // namespace zel::chassis
