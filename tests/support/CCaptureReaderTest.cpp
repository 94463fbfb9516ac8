/*
 * Checks CCaptureReader from a file on disk to the lines it gives. Each test builds a capture from
 * hand-made frames, writes it to the fixture's path and reads it back; the fixture removes the
 * file afterwards. The cases cover columns, filters, times that run backwards and a capture cut
 * short.
 */
#include "support/CCaptureReader.h"

#include "support/CCaptureFile.h"
#include "support/CapturePath.h"
#include "support/HandMadeFrames.h"
#include "support/HandMadePcap.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace zel::testsupport {
namespace {

using namespace handmade;

class CaptureReader : public ::testing::Test {
protected:
    // Removing a file that doesn't exist isn't an error, so a test that wrote nothing passes here
    // too.
    void TearDown() override { std::filesystem::remove(m_path); }

    const std::filesystem::path& Write(const std::vector<std::uint8_t>& bytes) {
        // The stream is a temporary and closes at the end of this statement, so the bytes are in
        // the file before a reader opens the path.
        std::ofstream(m_path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return m_path;
    }

    std::filesystem::path m_path = CapturePath("capture-reader");
};

TEST_F(CaptureReader, GivesTheNamedFieldsOfTheKeptFramesWithEmptyColumnsForFieldsAFrameLacks) {
    CPcapBytes pcap;
    // The first frame starts at 100.9 s, so the second at 101 s is 0.1 s later and the last, at
    // 102.900001 s, 2.000001 s. The 50 is the original length that frame.len gives.
    pcap.Record(100, 900'000, TaggedArpRequest(), 50)
        .Record(101, 0, Ipv4EchoRequest())
        .Record(101, 600'000, NeighbourSolicitation())
        .Record(102, 900'001, Ipv6EchoRequest());
    const CCaptureReader reader(Write(pcap.Bytes()));

    EXPECT_EQ(reader.Lines(AnyFrame(), {"frame.number", "frame.time", "frame.len", "vlan.id", "ip.src", "ipv6.src"}),
              (std::vector<std::string>{"1,0.000000000,50,100,,", "2,0.100000000,60,,10.0.0.2,",
                                        "3,0.700000000,86,,,2001:db8::2", "4,2.000001000,65,,,2001:db8::2"}));
    EXPECT_EQ(reader.Text(WithLayer("arp"), {"arp.opcode", "arp.sender_ip"}), "1,10.0.0.2\n");
    EXPECT_EQ(reader.Text(WithLayer("icmpv6"), {"frame.number", "icmpv6.type"}), "3,135\n4,128\n");
    EXPECT_EQ(reader.Text(WithField("icmpv6.type", {"128", "129"}), {"icmpv6.id", "icmpv6.seq"}), "0x0002,1\n");
    EXPECT_EQ(reader.Text(WithField("icmpv6.type", {"136"}), {"frame.number"}), "");
    // Only a neighbour advertisement sets nd.router, and the capture holds just a solicitation.
    EXPECT_EQ(reader.Text(WithField("nd.router", {""}), {"frame.number"}), "")
        << "a field a frame lacks is not one with an empty value";
    EXPECT_EQ(reader.Frames().size(), 4u);
}

TEST_F(CaptureReader, TimesBeforeTheFirstFramesAreNegative) {
    CPcapBytes pcap(kNanosecondMagic);
    // 9.999999999 s is 6 ns before 10.000000005 s.
    pcap.Record(10, 5, Ipv4EchoRequest()).Record(9, 999'999'999, Ipv4EchoRequest());
    EXPECT_EQ(CCaptureReader(Write(pcap.Bytes())).Lines(AnyFrame(), {"frame.time"}),
              (std::vector<std::string>{"0.000000000", "-0.000000006"}));
}

TEST_F(CaptureReader, ACaptureCutShortIsAnErrorAndNoFramesAreGiven) {
    std::vector<std::uint8_t> bytes = CPcapBytes().Record(1, 0, Ipv4EchoRequest()).Bytes();
    // Leaves the only record one byte short of the length it announces.
    bytes.pop_back();
    EXPECT_THROW(CCaptureReader{Write(bytes)}, CCaptureFileError);
}

}  // namespace
}  // namespace zel::testsupport
