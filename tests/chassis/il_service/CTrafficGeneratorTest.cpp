/*
 * Drives the traffic generator with a hand-fed millisecond clock and compares what comes out with
 * exact lists of send times. A test defines its streams, calls Start with the starting time and
 * then Advance with a later one; the frames due up to that time reach a recording wire, which
 * reads time, stream and sequence back out of the frame bytes. The frame template tests skip wire
 * and clock: they build a template from a definition and look at the bytes it yields for a given
 * sequence number. Since the clock is just an argument, no test waits, and a time list holds to
 * the millisecond.
 */
#include "chassis/il/CTrafficGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

#include "chassis/frames/CInternetChecksum.h"
#include "chassis/il/CTrafficError.h"
#include "common/ByteOrder.h"
#include "StreamFrames.h"

namespace zel::chassis {
namespace {

using common::CIpAddress;
using common::CIpv6Address;
using common::CMacAddress;
using test::Ipv4StreamFrame;
using test::Ipv6StreamFrame;
using test::Stream;

// The last bytes matter to the modifier cases: MAC_B is the destination and ends in 00 0b, MAC_A
// is the source and ends in 00 0a.
const CMacAddress MAC_A("02:10:92:00:00:0a");
const CMacAddress MAC_B("02:10:92:00:00:0b");
const CIpAddress IP_A("10.0.0.2");
const CIpAddress IP_B("10.0.1.2");
const CIpv6Address IP6_A("2001:db8::2");
const CIpv6Address IP6_B("2001:db8:1::2");
// Offsets in an untagged IPv4 stream frame.
constexpr std::size_t IPV4_AT = 14;
// The IPv4 source takes bytes 12 to 15 of its header, so its last byte sits at 14 + 15 = 29 and
// holds the 2 of 10.0.0.2.
constexpr std::size_t IPV4_SOURCE_LAST_BYTE = IPV4_AT + 15;

// Equality lets a test compare a whole run of frames in one expectation, and the stream operator
// makes a mismatch readable in the failure message.
struct Sent {
    std::uint64_t atMs;
    std::uint32_t streamId;
    std::uint32_t sequence;
    friend bool operator==(const Sent&, const Sent&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Sent& sent) {
        return os << "{" << sent.atMs << " ms, stream " << sent.streamId << ", #" << sent.sequence << "}";
    }
};

// Takes its record from the signature inside the frame, not from the generator's own bookkeeping,
// so a frame with a wrong stamp shows up even when it was sent on time.
class RecordingWire : public IFrameWire {
public:
    void Transmit(std::uint64_t nowMs, std::vector<std::uint8_t> frame) override {
        const auto signature = CStreamSignature::ReadFrom(frame);
        // A failed ASSERT returns from Transmit here, so a frame without a signature is not
        // recorded and the empty optional is not dereferenced below.
        ASSERT_TRUE(signature.has_value());
        EXPECT_EQ(signature->sentMs, nowMs);
        sent.push_back(Sent{nowMs, signature->streamId, signature->sequence});
        // The move comes last because the signature has to be read from the bytes first.
        frames.push_back(std::move(frame));
    }
    std::vector<std::uint64_t> Times() const {
        std::vector<std::uint64_t> times;
        for (const Sent& frame : sent) {
            times.push_back(frame.atMs);
        }
        return times;
    }

    std::vector<Sent> sent;
    std::vector<std::vector<std::uint8_t>> frames;
};

// Untagged, from A to B. The default of 10 frames per second puts a frame every 100 ms, which
// keeps the expected times easy to read.
StreamDefinition Ipv4Stream(std::uint32_t streamId, double loadFps = 10) {
    return Stream(streamId, Ipv4StreamFrame(MAC_B, MAC_A, {}, IP_A, IP_B), loadFps);
}

// Works on its own copy, so the caller's definition keeps its duration mode. The count is in
// frames.
StreamDefinition Bursts(StreamDefinition stream, std::uint64_t frames) {
    stream.durationMode = DurationMode::Bursts;
    stream.burstCount = frames;
    return stream;
}

// The wire is declared before the generator because members are initialised in that order and the
// generator is handed the wire.
class TrafficGeneratorTest : public ::testing::Test {
protected:
    RecordingWire m_wire;
    CTrafficGenerator m_generator{m_wire};
};

// Frame n is due at start + delay + n * 1000 / load, rounded down. At 3 per second that is 0, 333,
// 666 and 1000; adding up a rounded interval of 333 would give 999 for the last one and drift
// further with every frame.
TEST_F(TrafficGeneratorTest, SendsEachFrameAtItsLoadFromTheStartDelayUntilTheDurationEnds) {
    struct Case {
        const char* what;
        double loadFps;
        DurationMode mode;
        std::uint64_t burstCount;
        std::uint64_t durationMs;
        std::uint32_t startDelayMs;
        std::uint64_t startMs;
        std::vector<std::uint64_t> times;
        // Left out in the cases whose stream has finished by the end of the window; just the
        // continuous one sets it.
        bool stillSending = false;
    };
    // At 2500 per second the exact times are 0, 0.4, 0.8, 1.2, 1.6 and 2.0 ms, hence three frames
    // in millisecond 0. A duration excludes its end: 200 ms allows 0 and 100 but not 200. It runs
    // from the first frame, so start 1000, delay 300 and 600 ms end at 1900, after the frame at
    // 1800.
    const std::vector<Case> cases{
        {"continuous until stopped", 10, DurationMode::Continuous, 0, 0, 0, 0,
         {0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200, 1300, 1400, 1500}, true},
        {"a load so low that its second frame never comes", 1e-300, DurationMode::Continuous, 0, 0, 0, 0, {0}},
        {"a burst of four at 3 per second", 3, DurationMode::Bursts, 4, 0, 0, 0, {0, 333, 666, 1000}},
        {"above 1000 per second several share a millisecond", 2500, DurationMode::Bursts, 6, 0, 0, 0,
         {0, 0, 0, 1, 1, 2}},
        {"a burst of none", 10, DurationMode::Bursts, 0, 0, 0, 0, {}},
        {"for 250 ms", 10, DurationMode::Time, 0, 250, 0, 0, {0, 100, 200}},
        {"for 200 ms ends before the frame due at 200", 10, DurationMode::Time, 0, 200, 0, 0, {0, 100}},
        {"after a delay of 500 ms", 10, DurationMode::Bursts, 3, 0, 500, 0, {500, 600, 700}},
        {"a delay counts from the start", 4, DurationMode::Bursts, 2, 0, 50, 1000, {1050, 1300}},
        {"a time counts from the first frame", 4, DurationMode::Time, 0, 600, 300, 1000, {1300, 1550, 1800}},
    };
    for (const Case& c : cases) {
        // A new wire and generator per case, so that neither counts nor a running stream carry
        // over.
        RecordingWire wire;
        CTrafficGenerator generator(wire);
        StreamDefinition stream = Ipv4Stream(1, c.loadFps);
        stream.durationMode = c.mode;
        stream.burstCount = c.burstCount;
        stream.durationMs = c.durationMs;
        stream.startDelayMs = c.startDelayMs;
        generator.DefineStream(stream);
        generator.Start(c.startMs);
        // The end of the window is included: the continuous case has its sixteenth frame at
        // exactly 1500. The finite cases have their last frame well before it.
        generator.Advance(c.startMs + 1500);
        EXPECT_EQ(wire.Times(), c.times) << c.what;
        EXPECT_EQ(generator.IsTransmitting(), c.stillSending) << c.what;
        EXPECT_EQ(generator.Transmitted(1), c.times.size()) << c.what;
    }
}

TEST_F(TrafficGeneratorTest, StreamsGoOutInTimeOrderThenByStreamIdAndAnInactiveOneStaysSilent) {
    // Stream 2 is defined first on purpose: at 0 and 100 both streams are due, and stream 1 must
    // still go first.
    m_generator.DefineStream(Bursts(Ipv4Stream(2, 10), 2));
    m_generator.DefineStream(Bursts(Ipv4Stream(1, 20), 3));
    StreamDefinition inactive = Ipv4Stream(3, 1000);
    // At 1000 per second this stream would flood the record if the flag were ignored.
    inactive.active = false;
    m_generator.DefineStream(inactive);

    m_generator.Start(0);
    // Start sends nothing by itself: the frame at 0 stays due until Advance is called.
    EXPECT_EQ(m_generator.NextEventMs(), 0u);
    // One millisecond short of stream 1's second frame, so both frames at 0 are out and 50 is the
    // next event.
    m_generator.Advance(49);
    EXPECT_EQ(m_generator.NextEventMs(), 50u);
    m_generator.Advance(1000);

    EXPECT_EQ(m_wire.sent, (std::vector<Sent>{{0, 1, 0}, {0, 2, 0}, {50, 1, 1}, {100, 1, 2}, {100, 2, 1}}));
    EXPECT_FALSE(m_generator.IsTransmitting());
    // Having nothing left to send is an empty optional, which a caller can tell apart from an
    // event at time 0.
    EXPECT_EQ(m_generator.NextEventMs(), std::nullopt);
    EXPECT_EQ(m_generator.Transmitted(3), 0u);
}

TEST_F(TrafficGeneratorTest, StopEndsEveryStreamAndStartBeginsThemAnewWhileCountsAddUp) {
    m_generator.DefineStream(Ipv4Stream(1, 10));
    m_generator.Start(0);
    m_generator.Advance(250);
    m_generator.Stop();
    EXPECT_FALSE(m_generator.IsTransmitting());
    // Advancing far past the stop must not deliver the frames that would have fallen due
    // meanwhile.
    m_generator.Advance(2000);
    EXPECT_EQ(m_wire.Times(), (std::vector<std::uint64_t>{0, 100, 200}));

    // The second run sends at 2000 and 2100 with sequences 0 and 1. The count spans both runs: 3 +
    // 2 = 5.
    m_generator.Start(2000);
    m_generator.Advance(2100);
    EXPECT_EQ(m_wire.sent.back(), (Sent{2100, 1, 1})) << "a new run numbers its frames from 0";
    EXPECT_EQ(m_generator.Transmitted(1), 5u);

    // Clearing touches the counters alone; the stream goes on sending.
    m_generator.ClearCounts();
    EXPECT_EQ(m_generator.Transmitted(1), 0u);
    EXPECT_TRUE(m_generator.IsTransmitting());
}

TEST_F(TrafficGeneratorTest, AStreamRedefinedOrRemovedWhileSendingStopsUntilTheNextStart) {
    m_generator.DefineStream(Ipv4Stream(1, 10));
    m_generator.DefineStream(Ipv4Stream(2, 10));
    m_generator.Start(0);
    // Lets both streams send their frame at 0, so that the changes below hit streams already under
    // way.
    m_generator.Advance(0);
    // The new load of 20 per second has no effect until the next Start, which then gives 1000,
    // 1050 and 1100.
    m_generator.DefineStream(Ipv4Stream(1, 20));
    EXPECT_TRUE(m_generator.RemoveStream(2));
    EXPECT_FALSE(m_generator.RemoveStream(2));
    m_generator.Advance(500);
    EXPECT_FALSE(m_generator.IsTransmitting());
    EXPECT_EQ(m_generator.Transmitted(1), 1u) << "redefining keeps the count";

    m_generator.Start(1000);
    m_generator.Advance(1100);
    EXPECT_EQ(m_wire.Times(), (std::vector<std::uint64_t>{0, 0, 1000, 1050, 1100}));
}

TEST_F(TrafficGeneratorTest, RefusesAStreamItCannotSendAndKeepsTheOneDefinedBefore) {
    struct Case {
        // Spoils one property of an otherwise valid stream, so the error can come from that
        // property alone.
        std::function<void(StreamDefinition&)> change;
        std::string error;
    };
    const std::string loadRange = " frames per second is not above 0 and at most 14880952";
    // NaN fails every comparison, so a check written as "at or below 0, or above the maximum"
    // would let it through. Length 103 is one short of 80 header bytes + 20 of signature + 4. The
    // field at 33 with width 2 ends at 35, past 34. With the largest offset, offset + width wraps
    // to 0, so a plain sum would look as if it fitted.
    const std::vector<Case> cases{
        {[](StreamDefinition& s) { s.loadFps = 0; }, "stream 1: load 0" + loadRange},
        {[](StreamDefinition& s) { s.loadFps = -5; }, "stream 1: load -5" + loadRange},
        {[](StreamDefinition& s) { s.loadFps = std::nan(""); }, "stream 1: load nan" + loadRange},
        {[](StreamDefinition& s) { s.loadFps = std::numeric_limits<double>::infinity(); }, "stream 1: load inf" + loadRange},
        {[](StreamDefinition& s) { s.loadFps = 2e7; }, "stream 1: load 2e+07" + loadRange},
        {[](StreamDefinition& s) { s.frameLength = 63; },
         "stream 1: frame length 63 cannot hold 34 bytes of headers and the signature"},
        {[](StreamDefinition& s) { s.frame.resize(80); s.frameLength = 103; },
         "stream 1: frame length 103 cannot hold 80 bytes of headers and the signature"},
        {[](StreamDefinition& s) { s.frame.resize(5); },
         "stream 1: no Ethernet header: truncated: Ethernet destination needs 6 bytes at offset 0, 5 left"},
        {[](StreamDefinition& s) { s.modifier = FrameModifier{0, 0, 1, 1}; }, "stream 1: modifier width 0 is not 1 to 8 bytes"},
        {[](StreamDefinition& s) { s.modifier = FrameModifier{0, 9, 1, 1}; }, "stream 1: modifier width 9 is not 1 to 8 bytes"},
        {[](StreamDefinition& s) { s.modifier = FrameModifier{0, 1, 1, 0}; }, "stream 1: modifier count is 0"},
        {[](StreamDefinition& s) { s.modifier = FrameModifier{33, 2, 1, 1}; },
         "stream 1: modifier field at 33 lies outside the 34 bytes of headers"},
        {[](StreamDefinition& s) { s.modifier = FrameModifier{std::numeric_limits<std::size_t>::max(), 1, 1, 1}; },
         "stream 1: modifier field at 18446744073709551615 lies outside the 34 bytes of headers"},
    };
    // A burst of one, while the refused definitions ask for 1000 per second: had one of them
    // replaced it, the send times at the end would differ.
    m_generator.DefineStream(Bursts(Ipv4Stream(1, 10), 1));
    for (const Case& c : cases) {
        StreamDefinition stream = Ipv4Stream(1, 1000);
        c.change(stream);
        try {
            m_generator.DefineStream(stream);
            // Reached only when DefineStream did not throw.
            ADD_FAILURE() << "accepted, expected: " << c.error;
        } catch (const CTrafficError& error) {
            EXPECT_EQ(error.what(), c.error);
        }
    }
    m_generator.Start(0);
    m_generator.Advance(1000);
    EXPECT_EQ(m_wire.Times(), (std::vector<std::uint64_t>{0})) << "the first definition still holds";
}

// The value is the field's original content + step * (sequence modulo count), cut to the field's
// width. With step 127 and one byte: 2, 129, 256 which wraps to 0, then 383 which wraps to 127,
// and frame 4 starts over at 2.
TEST(FrameTemplateTest, TheModifierStepsItsFieldPerFrameAndStartsOverAfterItsCount) {
    struct Case {
        const char* what;
        // Given in the order offset, width, step, count.
        FrameModifier modifier;
        std::vector<std::uint64_t> values;  // of frames 0, 1, 2, ...
    };
    // The field's value in the frame: IPv4 source 10.0.0.2, destination MAC ending 0x000b.
    const std::vector<Case> cases{
        {"counts up and starts over", {IPV4_SOURCE_LAST_BYTE, 1, 1, 3}, {2, 3, 4, 2, 3}},
        {"steps of 16", {IPV4_SOURCE_LAST_BYTE, 1, 16, 4}, {2, 18, 34, 50, 2}},
        {"wraps at the field's width", {IPV4_SOURCE_LAST_BYTE, 1, 127, 4}, {2, 129, 0, 127, 2}},
        {"a step of 2^16 - 1 counts two bytes down", {4, 2, 0xFFFF, 3}, {0x000b, 0x000a, 0x0009, 0x000b}},
        {"a count of one keeps the value", {4, 2, 5, 1}, {0x000b, 0x000b}},
        {"six bytes: the whole source MAC", {6, 6, 0x0100, 2}, {0x02109200000a, 0x02109200010a, 0x02109200000a}},
        {"eight bytes wrap at 2^64", {0, 8, 0xFFFF'FFFF'FFFF'FFFF, 2}, {0x02109200000b0210, 0x02109200000b020f}},
    };
    for (const Case& c : cases) {
        StreamDefinition stream = Ipv4Stream(7);
        stream.modifier = c.modifier;
        // One constant template serves all sequence numbers, so a frame depends on its number and
        // not on the frames built before it.
        const CFrameTemplate frame(stream);
        for (std::uint32_t sequence = 0; sequence < c.values.size(); ++sequence) {
            EXPECT_EQ(frame.ModifiedValue(sequence), c.values[sequence]) << c.what << ", frame " << sequence;
            const std::vector<std::uint8_t> bytes = frame.Frame(sequence, 0);
            // Reads the field back as a big-endian number, so bytes 00 0b give 0x000b. This checks
            // the bytes really written, beside the value the template reports.
            std::uint64_t written = 0;
            for (std::uint8_t i = 0; i < c.modifier.width; ++i) {
                written = (written << 8) | bytes[c.modifier.offset + i];
            }
            EXPECT_EQ(written, c.values[sequence]) << c.what << ", frame " << sequence;
        }
    }
}

TEST(FrameTemplateTest, FillsToTheFrameLengthEndsWithTheSignatureAndSealsTheIpHeader) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> headers;
        std::uint16_t frameLength;
        std::size_t networkAt;
        bool ipv6;
    };
    // The IP header starts at 14 plus 4 for each tag. The shortest IPv6 frame is 14 + 40 of
    // headers + 20 of signature + 4 = 78, which leaves no fill at all; IPv4 at 64 leaves 6 bytes.
    const std::vector<Case> cases{
        {"IPv4 untagged at the minimum length", Ipv4StreamFrame(MAC_B, MAC_A, {}, IP_A, IP_B), 64, 14, false},
        {"IPv4 behind two tags", Ipv4StreamFrame(MAC_B, MAC_A, {100, 200}, IP_A, IP_B), 128, 22, false},
        {"IPv6 tagged", Ipv6StreamFrame(MAC_B, MAC_A, {100}, IP6_A, IP6_B), 256, 18, true},
        {"IPv6 at its shortest", Ipv6StreamFrame(MAC_B, MAC_A, {}, IP6_A, IP6_B), 78, 14, true},
    };
    for (const Case& c : cases) {
        StreamDefinition stream = Stream(9, c.headers);
        stream.frameLength = c.frameLength;
        // The last byte of the IP source (2) steps: the IPv4 checksum must follow it.
        const std::size_t sourceLastByte = c.networkAt + (c.ipv6 ? 23 : 15);
        stream.modifier = FrameModifier{sourceLastByte, 1, 1, 10};
        // Sequence 3 steps the source byte from 2 to 5, and 4321 is the send time expected in the
        // signature.
        const std::vector<std::uint8_t> bytes = CFrameTemplate(stream).Frame(3, 4321);

        // The frame length counts 4 bytes that are not in the buffer. It is an ASSERT because the
        // checks below index into the buffer.
        ASSERT_EQ(bytes.size(), c.frameLength - 4u) << c.what;
        const auto networkAt = static_cast<std::ptrdiff_t>(c.networkAt);
        EXPECT_TRUE(std::equal(c.headers.begin(), c.headers.begin() + networkAt, bytes.begin())) << c.what;
        EXPECT_EQ(bytes[sourceLastByte], 5) << c.what;
        // With no fill the range is empty and the check holds trivially.
        EXPECT_TRUE(std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(c.headers.size()), bytes.end() - 20,
                                [](std::uint8_t byte) { return byte == 0; }))
            << c.what << ": the fill is zeros";
        EXPECT_EQ(CStreamSignature::ReadFrom(bytes), (CStreamSignature{9, 3, 4321})) << c.what;
        const std::uint8_t* ip = bytes.data() + c.networkAt;
        const std::size_t ipBytes = bytes.size() - c.networkAt;
        if (c.ipv6) {
            // IPv6 counts what follows its fixed 40-byte header, while the IPv4 total length below
            // includes the header.
            EXPECT_EQ(common::read_be<std::uint16_t>(ip + 4), ipBytes - 40) << c.what;
        } else {
            EXPECT_EQ(common::read_be<std::uint16_t>(ip + 2), ipBytes) << c.what;
            // Summing an IPv4 header together with its own checksum gives 0 when they agree. The
            // source byte was stepped, so a checksum left over from the original header would fail
            // here.
            EXPECT_EQ(CInternetChecksum::Of(std::span<const std::uint8_t>(ip, 20)), 0) << c.what;
        }
    }
}

}  // namespace
}  // namespace zel::chassis
