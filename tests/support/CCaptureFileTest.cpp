/*
 * Checks CCaptureFile against captures built in memory by CPcapBytes, so the expected times,
 * lengths and error texts are known exactly. Intact records are read in both byte orders and both
 * time resolutions; then a good capture is cut at chosen places or altered, and the full message
 * is compared; last, Read is given a path with no file.
 */
#include "support/CCaptureFile.h"

#include "support/HandMadePcap.h"
#include "support/ProcessTempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zel::testsupport {
namespace {

using handmade::CPcapBytes;
using Bytes = std::vector<std::uint8_t>;

TEST(CaptureFile, ReadsEachRecordsTimeLengthAndBytesInEitherByteOrderAndResolution) {
    struct Case {
        const char* what;
        std::uint32_t magic;
        bool littleEndian;
        std::int64_t secondTimeNs;
    };
    const Case cases[] = {
        {"microseconds, little-endian", handmade::kMicrosecondMagic, true, 7'000'250'000},
        {"microseconds, big-endian", handmade::kMicrosecondMagic, false, 7'000'250'000},
        {"nanoseconds, little-endian", handmade::kNanosecondMagic, true, 7'000'000'250},
        {"nanoseconds, big-endian", handmade::kNanosecondMagic, false, 7'000'000'250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPcapBytes pcap(c.magic, c.littleEndian);
        // The first record holds 3 bytes but gives 64 as its original length, so mixing up the two
        // lengths would show. The second holds none, and the third shows that the walk goes on
        // correctly after an empty record.
        pcap.Record(5, 1, {0x01, 0x02, 0x03}, 64).Record(7, 250, {}).Record(8, 0, {0xff});

        const CCaptureFile file("t.pcap", pcap.Bytes());

        ASSERT_EQ(file.Records().size(), 3u);
        // One tick after 5 s is 1 ns or 1000 ns, depending on the magic number.
        EXPECT_EQ(file.Records()[0].timeNs, c.magic == handmade::kNanosecondMagic ? 5'000'000'001 : 5'000'001'000);
        EXPECT_EQ(file.Records()[0].originalLength, 64u);
        EXPECT_EQ(file.Records()[0].bytes, (Bytes{0x01, 0x02, 0x03}));
        EXPECT_EQ(file.Records()[1].timeNs, c.secondTimeNs);
        EXPECT_EQ(file.Records()[1].bytes, Bytes{});
        EXPECT_EQ(file.Records()[2].bytes, Bytes{0xff});
    }
}

TEST(CaptureFile, AFileCutShortOrNotAnEthernetCaptureIsAnErrorNamingWhatIsWrong) {
    // The layout the cuts below rely on: 24 bytes of file header, then 16 + 60 and 16 + 20 bytes
    // of records, 136 in all. The first record ends at byte 100.
    const Bytes good = CPcapBytes().Record(1, 0, Bytes(60, 0xaa)).Record(2, 0, Bytes(20, 0xbb)).Bytes();
    // With its first byte zeroed the number matches neither magic in either byte order.
    const Bytes wrongMagic = [] {
        Bytes bytes = CPcapBytes().Bytes();
        bytes[0] = 0x00;
        return bytes;
    }();
    struct Case {
        const char* what;
        Bytes bytes;
        std::string error;
    };
    const Case cases[] = {
        {"empty", {}, "t.pcap: the file header is cut short (0 of 24 bytes)"},
        {"file header cut", Bytes(good.begin(), good.begin() + 23), "t.pcap: the file header is cut short (23 of 24 bytes)"},
        {"no pcap magic", wrongMagic, "t.pcap: not a pcap capture"},
        {"raw IP", CPcapBytes(handmade::kMicrosecondMagic, true, 101).Bytes(), "t.pcap: link type 101, not Ethernet"},
        {"record header cut", Bytes(good.begin(), good.begin() + 24 + 15),
         "t.pcap: record 1: its header is cut short (15 of 16 bytes)"},
        {"first record's bytes cut", Bytes(good.begin(), good.begin() + 24 + 16 + 59),
         "t.pcap: record 1: 60 bytes announced, 59 in the file"},
        {"second record's bytes cut", Bytes(good.begin(), good.end() - 1),
         "t.pcap: record 2: 20 bytes announced, 19 in the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            // A try block instead of EXPECT_THROW, so that the message can be compared. The
            // failure line is reached only when the constructor returns.
            CCaptureFile("t.pcap", c.bytes);
            ADD_FAILURE() << "read without an error";
        } catch (const CCaptureFileError& error) {
            EXPECT_EQ(std::string(error.what()), c.error);
        }
    }
    // The uncut capture reads well, so the errors above come from the cuts.
    EXPECT_EQ(CCaptureFile("t.pcap", good).Records().size(), 2u);
}

TEST(CaptureFile, AMissingFileIsAnError) {
    const std::filesystem::path missing = ProcessTempDir() / "no-such-capture.pcap";
    try {
        CCaptureFile::Read(missing);
        ADD_FAILURE() << "read without an error";
    } catch (const CCaptureFileError& error) {
        EXPECT_EQ(std::string(error.what()), missing.string() + ": cannot be opened");
    }
}

}  // namespace
}  // namespace zel::testsupport
