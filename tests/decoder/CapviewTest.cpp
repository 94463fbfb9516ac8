// capview run as the user runs it, on captures written here frame by frame: its printed output, its
// errors, and a field-by-field comparison with the test capture reader's reading of the same capture.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ArpHeaderFields.h"
#include "CCaptureWriter.h"
#include "CommandResult.h"
#include "EthernetFrame.h"
#include "support/CCaptureReader.h"

namespace {

using Mac = std::array<std::uint8_t, 6>;
using Ip = std::array<std::uint8_t, 4>;

const Mac kHostA{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
const Mac kHostB{0x02, 0x00, 0x5E, 0xA0, 0xBC, 0xFF};
const Mac kZeroMac{};
const Mac kBroadcast{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Builds the ARP header first, then wraps it in an Ethernet frame. A minimumLength of 0 leaves the
// frame unpadded: 14 + 28 = 42 bytes, or 46 with one VLAN tag. Passing type 0x8035 turns the same
// layout into a RARP frame.
std::vector<unsigned char> ArpFrame(std::uint16_t operation, const Mac& sender, const Ip& senderIp,
                                    const Mac& target, const Ip& targetIp, std::size_t minimumLength,
                                    std::vector<std::uint16_t> vlanIds = {}, std::uint16_t type = 0x0806)
{
    ArpHeaderFields arp;
    arp.operation = operation;
    arp.senderMac = sender;
    arp.senderIp = senderIp;
    arp.targetMac = target;
    arp.targetIp = targetIp;
    EthernetFrame frame;
    // Operations 2 and 4 are the ARP and RARP replies, which go straight to the target; every
    // other operation is broadcast.
    frame.destination = operation == 2 || operation == 4 ? target : kBroadcast;
    frame.source = sender;
    frame.vlanIds = std::move(vlanIds);
    frame.type = type;
    frame.payload = arp.Bytes();
    frame.minimumLength = minimumLength;
    return frame.Bytes();
}

// A frame for the viewer to pass over: its type is 0x0800, and the payload is just the first four
// bytes of an IPv4 header, zero-padded to 60 bytes.
std::vector<unsigned char> Ipv4Frame()
{
    EthernetFrame frame;
    frame.type = 0x0800;
    frame.payload = {0x45, 0x00, 0x00, 0x14};
    frame.minimumLength = 60;
    return frame.Bytes();
}

// A request from host A for 10.0.0.2 whose header gives these address lengths (the layout stays 6/4).
std::vector<unsigned char> RequestWithLengths(std::uint8_t hardwareSize, std::uint8_t protocolSize)
{
    // Two 6-byte MACs and the 2-byte type come first, which holds only for an untagged frame. The
    // size bytes are the fifth and sixth of the ARP header, so they land at 18 and 19 of the
    // frame.
    constexpr std::size_t kArpStart = 14;
    std::vector<unsigned char> frame = ArpFrame(1, kHostA, {10, 0, 0, 1}, kZeroMac, {10, 0, 0, 2}, 60);
    frame[kArpStart + 4] = hardwareSize;
    frame[kArpStart + 5] = protocolSize;
    return frame;
}

// Gives each test its own temporary directory, removed with everything in it afterwards. Tests
// write a capture first and then pass its path to capview.
class CapviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place with the unique suffix, so it needs a writable string,
        // and the directory's name is read from that same string afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "capview-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }

    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // The file name is fixed, so a second call within one test overwrites the first capture; copy
    // the file first if both are needed. The writer is destroyed on return, so the capture is
    // flushed and closed before the caller can use the path.
    std::string WriteCapture(const std::vector<std::vector<unsigned char>>& frames, int linkType = DLT_EN10MB)
    {
        const std::string path = (m_dir / "frames.pcap").string();
        CCaptureWriter writer(path, linkType);
        for (const std::vector<unsigned char>& frame : frames) {
            writer.Write(frame);
        }
        return path;
    }

    // The arguments go to the shell as they are, so callers put their own single quotes around
    // paths.
    static CommandResult Capview(const std::string& arguments)
    {
        return CommandResult::Run(std::string("'") + CAPVIEW_PATH + "' " + arguments);
    }

    std::filesystem::path m_dir;
};

TEST_F(CapviewTest, PrintsSummaryAndTreeOfEachArpFrameOnly)
{
    const std::vector<unsigned char> request = ArpFrame(1, kHostA, {10, 0, 0, 1}, kZeroMac, {10, 0, 0, 2}, 0, {100});
    // The tagged frame has 18 bytes before the ARP header, and 20 of its 28 bytes are kept. Sender
    // MAC and IP end at byte 18 of the header, so just two bytes of the target MAC survive and the
    // target IP is gone.
    const std::vector<unsigned char> truncated(request.begin(), request.begin() + 18 + 20);
    const std::string capture = WriteCapture({Ipv4Frame(), request, truncated});

    const CommandResult result = Capview("'" + capture + "'");

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out,
              "Frame 2: ARP ARP请求 10.0.0.1-->10.0.0.2\n"
              "  ARP [offset 16, size 28]\n"
              "    硬件类型:0001H [offset 18, size 2]\n"
              "    协议类型:0800H [offset 20, size 2]\n"
              "    硬件地址长度:6 [offset 22, size 1]\n"
              "    协议地址长度:4 [offset 23, size 1]\n"
              "    OPCode:ARP请求(1) [offset 24, size 2]\n"
              "    发送端MAC地址:00-1A-2B-3C-4D-5E [offset 26, size 6]\n"
              "    发送端IP地址:10.0.0.1 [offset 32, size 4]\n"
              "    目的MAC地址:00-00-00-00-00-00 [offset 36, size 6]\n"
              "    目的IP地址:10.0.0.2 [offset 42, size 4]\n"
              "Frame 3: ARP ARP请求 10.0.0.1-->0.0.0.0\n"
              "  (only 20 of 28 header bytes captured)\n"
              "  ARP [offset 16, size 20]\n"
              "    硬件类型:0001H [offset 18, size 2]\n"
              "    协议类型:0800H [offset 20, size 2]\n"
              "    硬件地址长度:6 [offset 22, size 1]\n"
              "    协议地址长度:4 [offset 23, size 1]\n"
              "    OPCode:ARP请求(1) [offset 24, size 2]\n"
              "    发送端MAC地址:00-1A-2B-3C-4D-5E [offset 26, size 6]\n"
              "    发送端IP地址:10.0.0.1 [offset 32, size 4]\n");
}

TEST_F(CapviewTest, UnusableInputIsAClearErrorWithExitCodeOne)
{
    struct Case {
        const char* name;
        std::string arguments;
        std::string error;
    };
    const std::string raw = WriteCapture({{0x45, 0x00, 0x00, 0x14}}, DLT_RAW);
    // Copied aside because the next WriteCapture reuses the name frames.pcap.
    const std::string rawCopy = (m_dir / "raw.pcap").string();
    std::filesystem::copy_file(raw, rawCopy);
    const std::string garbage = (m_dir / "garbage.pcap").string();
    std::ofstream(garbage) << "not a capture";
    // A valid Ethernet capture, so that in the decoder cases the decoder is the only thing wrong.
    const std::string ethernet = WriteCapture({ArpFrame(1, kHostA, {10, 0, 0, 1}, kZeroMac, {10, 0, 0, 2}, 0)});
    const std::string missing = (m_dir / "missing.pcap").string();
    // Each error is just the start of the expected message; where it ends in a colon, the reason
    // that follows comes from the system or a library and may vary. The maths library can be
    // loaded but exports no Parse, which separates a failed load from a failed symbol lookup.
    const Case cases[] = {
        {"missing file", "'" + missing + "'", "capview: cannot read " + missing + ": "},
        {"not a capture", "'" + garbage + "'", "capview: cannot read " + garbage + ": "},
        {"raw IP capture", "'" + rawCopy + "'", "capview: " + rawCopy + " is not an Ethernet capture (link type RAW)"},
        {"missing decoder", "--decoder /nonexistent/libarp.so '" + ethernet + "'",
         "capview: cannot load the decoder /nonexistent/libarp.so: "},
        {"library without the exports", "--decoder libm.so.6 '" + ethernet + "'",
         "capview: the decoder lacks Parse: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandResult result = Capview(c.arguments);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.out, "");
        // rfind with position 0 can match only at the very start, so this is a prefix test.
        EXPECT_EQ(result.err.rfind(c.error, 0), 0u) << result.err;
    }
}

// One frame's ARP fields, each as text in one common notation.
using FieldValues = std::map<std::string, std::string>;
using FramesFields = std::map<std::string, FieldValues>;

// Newlines are dropped, a last line without one is still kept, and empty text gives no lines.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Pads to four upper-case digits, so 0x800 becomes "0800", as capview prints it.
std::string HexType(unsigned long value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04lX", value);
    return text;
}

// Turns capview's 00-1A-2B into the reader's 00:1a:2b. The lambda takes unsigned char because
// tolower is undefined for negative values other than EOF.
std::string MacFromDashed(std::string mac)
{
    std::replace(mac.begin(), mac.end(), '-', ':');
    std::transform(mac.begin(), mac.end(), mac.begin(), [](unsigned char c) { return std::tolower(c); });
    return mac;
}

// "Frame N: ARP <operation> <sender ip>--><target ip>" then tree lines "<label>:<value> [offset .., size ..]".
FramesFields ReadCapviewOutput(const std::string& output)
{
    // Maps capview's labels to the reader's field names, so both sides can be compared under the
    // same keys. A label missing here is skipped silently by the loop below, and shows up only
    // when the test looks up its field.
    const std::map<std::string, std::string> labels = {
        {"硬件类型", "arp.hw_type"},         {"协议类型", "arp.proto_type"},    {"硬件地址长度", "arp.hw_size"},
        {"协议地址长度", "arp.proto_size"},  {"OPCode", "arp.opcode"},          {"发送端MAC地址", "arp.sender_mac"},
        {"发送端IP地址", "arp.sender_ip"},   {"目的MAC地址", "arp.target_mac"}, {"目的IP地址", "arp.target_ip"},
    };
    FramesFields frames;
    FieldValues* current = nullptr;
    for (const std::string& line : SplitLines(output)) {
        if (line.rfind("Frame ", 0) == 0) {
            const std::size_t colon = line.find(':');
            // For "Frame 2: ..." the key is "2". The pointer stays valid as more frames are added,
            // since std::map does not move its elements.
            current = &frames[line.substr(6, colon - 6)];
            const std::string info = line.substr(colon + 2);
            const std::size_t blank = info.find(' ', 4);
            const std::size_t arrow = info.find("-->");
            (*current)["summary.operation"] = info.substr(4, blank - 4);
            (*current)["summary.src"] = info.substr(blank + 1, arrow - blank - 1);
            (*current)["summary.dst"] = info.substr(arrow + 3);
            continue;
        }
        const std::size_t start = line.find_first_not_of(' ');
        const std::size_t colon = line.find(':');
        // The order of the checks matters: the label is cut out only once a colon is known to
        // exist. The layer heading and the "only 20 of 28" line have no colon, and a malformed
        // note has one but no known label, so all of them are skipped.
        if (current == nullptr || colon == std::string::npos || !labels.contains(line.substr(start, colon - start))) {
            continue;
        }
        // The value lies between the first colon and the last " [", so "OPCode:ARP请求(1) [offset
        // 24, size 2]" gives "ARP请求(1)". MACs cause no trouble because capview prints them with
        // dashes.
        const std::string& field = labels.at(line.substr(start, colon - start));
        (*current)[field] = line.substr(colon + 1, line.rfind(" [") - colon - 1);
    }
    for (auto& [number, fields] : frames) {
        fields["arp.sender_mac"] = MacFromDashed(fields["arp.sender_mac"]);
        fields["arp.target_mac"] = MacFromDashed(fields["arp.target_mac"]);
        // Splits "ARP请求(1)" into the number "1", which the reader also has, and the name "ARP请求",
        // which is checked against capview's own summary. The text is copied because the next line
        // overwrites its entry. A frame without an opcode line ends up with empty strings for
        // both.
        const std::string operation = fields["arp.opcode"];
        fields["arp.opcode"] = operation.substr(operation.find('(') + 1, operation.find(')') - operation.find('(') - 1);
        fields["tree.operation"] = operation.substr(0, operation.find('('));
    }
    return frames;
}

// The fields read from the capture reader and compared one by one. The summary.* and
// tree.operation keys are left out because only capview's output supplies them.
const std::vector<std::string> kArpFields = {"arp.hw_type",    "arp.proto_type", "arp.hw_size",
                                             "arp.proto_size", "arp.opcode",     "arp.sender_mac",
                                             "arp.sender_ip",  "arp.target_mac", "arp.target_ip"};

// Every ARP frame of the capture, by number, in capview's notation.
FramesFields ReadCapture(const std::string& capture)
{
    FramesFields frames;
    const zel::testsupport::CCaptureReader reader(capture);
    for (const zel::testsupport::CDecodedFrame& frame : reader.Frames()) {
        if (!frame.Has("arp")) {
            continue;
        }
        FieldValues& fields = frames[frame.Field("frame.number")];
        for (const std::string& field : kArpFields) {
            fields[field] = frame.Field(field);
        }
        // Going through a number makes the notation irrelevant: base 16 accepts the text with or
        // without a 0x prefix, so "0x0800" and "800" both become "0800H".
        fields["arp.hw_type"] = HexType(std::stoul(fields["arp.hw_type"], nullptr, 16)) + "H";
        fields["arp.proto_type"] = HexType(std::stoul(fields["arp.proto_type"], nullptr, 16)) + "H";
        // The decoder shows the operation table's index, which stops at 5.
        fields["arp.opcode"] = std::to_string(std::min(std::stoul(fields["arp.opcode"]), 5ul));
    }
    return frames;
}

TEST_F(CapviewTest, EveryFieldAgreesWithTheCaptureReader)
{
    // Covers requests and replies, sender and target IP being equal, VLAN tags, RARP, and padding
    // to 60 or 64 bytes or none. Operations 8 and 0 lie outside the usual 1 to 4; 8 is expected as
    // 5, while 0 stays 0. The IPv4 frame is number 3 and must not appear on either side.
    const std::string capture = WriteCapture({
        ArpFrame(1, kHostA, {10, 0, 0, 1}, kZeroMac, {10, 0, 0, 2}, 0),
        ArpFrame(2, kHostB, {10, 0, 0, 2}, kHostA, {10, 0, 0, 1}, 0),
        Ipv4Frame(),
        ArpFrame(1, kHostA, {10, 0, 0, 1}, kZeroMac, {10, 0, 0, 1}, 60),
        ArpFrame(2, kHostB, {10, 0, 0, 2}, kBroadcast, {10, 0, 0, 2}, 60),
        ArpFrame(1, kHostA, {192, 168, 100, 10}, kZeroMac, {192, 168, 100, 1}, 64, {100}),
        ArpFrame(2, kHostB, {192, 168, 100, 1}, kHostA, {192, 168, 100, 10}, 0, {4094}),
        ArpFrame(3, kHostA, {0, 0, 0, 0}, kHostA, {0, 0, 0, 0}, 0, {}, 0x8035),
        ArpFrame(4, kHostB, {172, 16, 255, 254}, kHostA, {172, 16, 0, 9}, 60, {}, 0x8035),
        ArpFrame(8, kHostA, {255, 255, 255, 255}, kHostB, {1, 2, 3, 4}, 0),
        ArpFrame(0, kHostB, {10, 0, 0, 2}, kHostA, {10, 0, 0, 1}, 60),
    });

    const CommandResult capview = Capview("'" + capture + "'");

    ASSERT_EQ(capview.exitCode, 0) << capview.err;
    const FramesFields shown = ReadCapviewOutput(capview.out);
    const FramesFields expected = ReadCapture(capture);
    std::vector<std::string> shownNumbers;
    std::vector<std::string> expectedNumbers;
    for (const auto& [number, fields] : shown) {
        shownNumbers.push_back(number);
    }
    for (const auto& [number, fields] : expected) {
        expectedNumbers.push_back(number);
    }
    // The keys are text and sort as text, so "10" and "11" come before "2". Spelling the list out
    // also keeps the test from passing when both sides are empty.
    EXPECT_EQ(shownNumbers, (std::vector<std::string>{"1", "10", "11", "2", "4", "5", "6", "7", "8", "9"}));
    EXPECT_EQ(shownNumbers, expectedNumbers);
    for (const auto& [number, expectedFields] : expected) {
        SCOPED_TRACE("frame " + number);
        // at() throws if capview left out a frame or field, so a gap fails the test instead of
        // being compared as an empty string.
        const FieldValues& shownFields = shown.at(number);
        for (const std::string& field : kArpFields) {
            EXPECT_EQ(shownFields.at(field), expectedFields.at(field)) << field;
        }
        EXPECT_EQ(shownFields.at("summary.src"), expectedFields.at("arp.sender_ip"));
        EXPECT_EQ(shownFields.at("summary.dst"), expectedFields.at("arp.target_ip"));
        // The reader supplies no operation name, so capview's summary is held against its own
        // tree.
        EXPECT_EQ(shownFields.at("summary.operation"), shownFields.at("tree.operation"));
    }
}

TEST_F(CapviewTest, OtherAddressLengthsAreNotedInSummaryAndTree)
{
    const std::string capture = WriteCapture({RequestWithLengths(6, 4), RequestWithLengths(8, 16)});

    const CommandResult result = Capview("'" + capture + "'");

    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The layer size is 46 because the frame is padded to 60 bytes and 14 come before the ARP
    // header, so padding counts. With lengths 8/16 the addresses are still read at the 6/4
    // offsets, and the extra tree line points at the two size bytes, 18 and 19.
    EXPECT_EQ(result.out,
              "Frame 1: ARP ARP请求 10.0.0.1-->10.0.0.2\n"
              "  ARP [offset 12, size 46]\n"
              "    硬件类型:0001H [offset 14, size 2]\n"
              "    协议类型:0800H [offset 16, size 2]\n"
              "    硬件地址长度:6 [offset 18, size 1]\n"
              "    协议地址长度:4 [offset 19, size 1]\n"
              "    OPCode:ARP请求(1) [offset 20, size 2]\n"
              "    发送端MAC地址:00-1A-2B-3C-4D-5E [offset 22, size 6]\n"
              "    发送端IP地址:10.0.0.1 [offset 28, size 4]\n"
              "    目的MAC地址:00-00-00-00-00-00 [offset 32, size 6]\n"
              "    目的IP地址:10.0.0.2 [offset 38, size 4]\n"
              "Frame 2: ARP ARP请求 10.0.0.1-->10.0.0.2 [Malformed: address lengths 8/16, not Ethernet/IPv4 6/4]\n"
              "  ARP [offset 12, size 46]\n"
              "    硬件类型:0001H [offset 14, size 2]\n"
              "    协议类型:0800H [offset 16, size 2]\n"
              "    硬件地址长度:8 [offset 18, size 1]\n"
              "    协议地址长度:16 [offset 19, size 1]\n"
              "    OPCode:ARP请求(1) [offset 20, size 2]\n"
              "    发送端MAC地址:00-1A-2B-3C-4D-5E [offset 22, size 6]\n"
              "    发送端IP地址:10.0.0.1 [offset 28, size 4]\n"
              "    目的MAC地址:00-00-00-00-00-00 [offset 32, size 6]\n"
              "    目的IP地址:10.0.0.2 [offset 38, size 4]\n"
              "    [Malformed: address lengths 8/16, not Ethernet/IPv4 6/4] [offset 18, size 2]\n");
}

// The capture reader reads the lengths it is given, so it marks a frame malformed only when they overrun
// it; every frame it marks is noted by capview, and every note names the lengths the reader read.
TEST_F(CapviewTest, LengthNotesAgreeWithTheCaptureReader)
{
    // Only 6/4 is right; the others are wrong in one or both lengths, too small as well as too
    // large. A header needs 8 + 2 * (hardware + protocol) bytes and 46 are there: 8/4 needs 32 and
    // fits, while 6/16 needs 52 and overruns.
    const std::vector<std::pair<int, int>> lengths = {{6, 4}, {8, 4}, {6, 16}, {8, 16}, {0, 0}, {6, 6}, {255, 4}};
    std::vector<std::vector<unsigned char>> frames;
    for (const auto& [hardware, protocol] : lengths) {
        frames.push_back(RequestWithLengths(static_cast<std::uint8_t>(hardware), static_cast<std::uint8_t>(protocol)));
    }
    const std::string capture = WriteCapture(frames);

    const CommandResult capview = Capview("'" + capture + "'");
    const std::vector<std::string> readerLines = zel::testsupport::CCaptureReader(capture).Lines(
        zel::testsupport::AnyFrame(), {"arp.hw_size", "arp.proto_size", "malformed"});

    ASSERT_EQ(capview.exitCode, 0) << capview.err;
    std::vector<std::string> summaries;
    for (const std::string& line : SplitLines(capview.out)) {
        if (line.rfind("Frame ", 0) == 0) summaries.push_back(line);
    }
    // Both counts must match before the loop, which uses one index for the lengths, summaries and
    // reader lines.
    ASSERT_EQ(summaries.size(), lengths.size());
    ASSERT_EQ(readerLines.size(), lengths.size());
    int malformed = 0;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        SCOPED_TRACE(summaries[i]);
        std::istringstream columns(readerLines[i]);
        std::string hardware;
        std::string protocol;
        std::string mark;
        std::getline(columns, hardware, ',');
        std::getline(columns, protocol, ',');
        // Without a delimiter this takes the rest of the line, commas included. For a line such as
        // "8,4," nothing is left and mark stays empty, meaning the reader did not object.
        std::getline(columns, mark);
        const bool noted = summaries[i].find("[Malformed: address lengths " + hardware + "/" + protocol
                                             + ", not Ethernet/IPv4 6/4]")
                           != std::string::npos;
        EXPECT_EQ(noted, lengths[i] != std::make_pair(6, 4));
        // The check runs one way: a marked frame must be noted, but a noted one such as 8/4 may be
        // unmarked.
        EXPECT_TRUE(mark.empty() || noted) << "capture reader: " << readerLines[i];
        malformed += mark.empty() ? 0 : 1;
    }
    // The reader marks some of them, or the comparison shows nothing.
    EXPECT_GT(malformed, 0);
}

}  // namespace
