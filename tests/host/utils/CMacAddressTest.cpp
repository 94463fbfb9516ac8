/*
 * Checks the MAC address value through its text and its six raw bytes. A table feeds the validity
 * check and the throwing constructor, which must give the same verdict, and accepted spellings
 * must come out in one normal form. Further tests cover the details carried by the parse error,
 * the two ways of writing text into a caller's storage, assignment from text, ordering, hashing
 * and streams. A failed assignment or stream read must leave the earlier address intact.
 */
#include <common/CAddressFormatError.h>
#include <common/CMacAddress.h>

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <unordered_set>

using zel::common::CAddressFormatError;
using zel::common::CMacAddress;

namespace {

struct ParseCase {
    const char* text;
    const char* formatted;  // nullptr: the text is refused
};

// Input takes six pairs of hex digits in either case, separated all by colons or all by dashes;
// mixing the two is refused, as is a missing leading zero. Output has lower-case digits and
// colons, so the formatted text may differ from the input.
const ParseCase PARSE_CASES[] = {
    {"00:11:22:33:44:55", "00:11:22:33:44:55"},
    {"00-11-22-33-44-55", "00:11:22:33:44:55"},
    {"AA:bb:Cc:dD:ee:FF", "aa:bb:cc:dd:ee:ff"},
    {"ff-ff-ff-ff-ff-ff", "ff:ff:ff:ff:ff:ff"},
    {"00:00:00:00:00:00", "00:00:00:00:00:00"},
    {"", nullptr},
    {"00:11:22:33:44", nullptr},
    {"00:11:22:33:44:55:66", nullptr},
    {"00:11:22:33:44:5", nullptr},
    {"0:11:22:33:44:55", nullptr},
    {"00:11-22:33:44:55", nullptr},
    {"00.11.22.33.44.55", nullptr},
    {"00:11:22:33:44:5g", nullptr},
    {"001122334455", nullptr},
    {" 00:11:22:33:44:55", nullptr},
    {"00:11:22:33:44:55 ", nullptr},
    {"00::11:22:33:44:55", nullptr},
};

}  // namespace

TEST(CMacAddressTest, ParsesAndFormatsTheTable) {
    for (const ParseCase& c : PARSE_CASES) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CMacAddress::IsValid(c.text), c.formatted != nullptr);
        if (c.formatted != nullptr) {
            EXPECT_EQ(CMacAddress(c.text).ToString(), c.formatted);
        } else {
            EXPECT_THROW(CMacAddress{c.text}, CAddressFormatError);
        }
    }
}

TEST(CMacAddressTest, ErrorNamesTheBadText) {
    try {
        CMacAddress mac("00:11:zz:33:44:55");
        FAIL() << "no exception";
    } catch (const CAddressFormatError& e) {
        EXPECT_STREQ(e.what(), "invalid MAC address text \"00:11:zz:33:44:55\"");
        // The offending text and the kind of address are also available separately, so a handler
        // need not pick them out of the message.
        EXPECT_EQ(e.Text(), "00:11:zz:33:44:55");
        EXPECT_EQ(e.Kind(), "MAC address");
    }
    // An invalid_argument, for callers that do not know the type.
    EXPECT_THROW(CMacAddress("x"), std::invalid_argument);
}

TEST(CMacAddressTest, DefaultIsZeroAndBytesRoundTrip) {
    const CMacAddress zero;
    EXPECT_TRUE(zero.IsZero());
    EXPECT_EQ(zero.ToString(), "00:00:00:00:00:00");

    const std::uint8_t raw[] = {0x02, 0x10, 0x92, 0x00, 0x00, 0x02};
    const CMacAddress mac = CMacAddress::FromBytes(raw);
    EXPECT_EQ(mac.ToString(), "02:10:92:00:00:02");
    EXPECT_EQ(mac.Size(), 6u);
    EXPECT_EQ(0, std::memcmp(mac.Data(), raw, 6));
    EXPECT_EQ(mac.GetBytes(), (CMacAddress::Bytes_t{0x02, 0x10, 0x92, 0x00, 0x00, 0x02}));
    std::uint8_t out[6] = {};
    mac.CopyTo(out);
    EXPECT_EQ(0, std::memcmp(out, raw, 6));
    EXPECT_EQ(CMacAddress(mac.GetBytes()), mac);
    // The lowest bit of the first byte marks a group address: it is clear in 0x02 and set in 0x01.
    EXPECT_FALSE(mac.IsMulticast());
    EXPECT_TRUE(CMacAddress("ff:ff:ff:ff:ff:ff").IsBroadcast());
    EXPECT_TRUE(CMacAddress("01:00:5e:00:00:01").IsMulticast());
}

TEST(CMacAddressTest, AppendsItsTextAfterWhatIsThere) {
    std::string text = "mac ";
    CMacAddress("0a:0b:0c:fd:fe:ff").AppendTo(text);
    // A second append to the same string shows that nothing is cleared and no separator is added
    // between the addresses.
    CMacAddress().AppendTo(text);
    EXPECT_EQ(text, "mac 0a:0b:0c:fd:fe:ff00:00:00:00:00:00");
}

TEST(CMacAddressTest, WritesItsTextAndNothingBeyondIt) {
    // Leaves one guard character on each side of the text, which is six pairs and five colons, 17
    // characters.
    char buffer[CMacAddress::TEXT_SIZE + 2];
    std::memset(buffer, '#', sizeof buffer);
    char* end = CMacAddress("f0:0e:d1:2c:b3:a5").WriteText(buffer + 1);
    // The returned pointer is one past the last character written, so a caller can go on writing
    // from there.
    EXPECT_EQ(end, buffer + 1 + CMacAddress::TEXT_SIZE);
    // The length is passed explicitly because WriteText adds no terminating NUL; one would have
    // overwritten the closing '#'.
    EXPECT_EQ(std::string(buffer, sizeof buffer), "#f0:0e:d1:2c:b3:a5#");
}

TEST(CMacAddressTest, CopyFromStringTakesTheEmptyTextAsZeroAndKeepsTheValueOnError) {
    CMacAddress mac("00:11:22:33:44:55");
    EXPECT_THROW(mac.CopyFromString("bad"), CAddressFormatError);
    EXPECT_EQ(mac.ToString(), "00:11:22:33:44:55");
    // Empty text clears the address here, while the constructor refuses it.
    mac.CopyFromString("");
    EXPECT_TRUE(mac.IsZero());
    mac.CopyFromString("00:00:00:00:00:00");
    EXPECT_TRUE(mac.IsZero());
    mac.CopyFromString("0a-0b-0c-0d-0e-0f");
    EXPECT_EQ(mac.ToString(), "0a:0b:0c:0d:0e:0f");
}

TEST(CMacAddressTest, OrdersByBytesAndHashes) {
    const CMacAddress a("00:00:00:00:00:ff");
    // The fifth byte decides, 0 against 1, even though a has the larger last byte; earlier bytes
    // weigh more.
    const CMacAddress b("00:00:00:00:01:00");
    EXPECT_LT(a, b);
    EXPECT_GT(b, a);
    EXPECT_NE(a, b);
    // Case and separator are gone after parsing, so they play no part in equality.
    EXPECT_EQ(a, CMacAddress("00-00-00-00-00-FF"));
    EXPECT_EQ(std::hash<CMacAddress>{}(a), std::hash<CMacAddress>{}(CMacAddress("00:00:00:00:00:ff")));

    std::unordered_set<CMacAddress> set;
    for (int i = 0; i < 256; ++i) {
        CMacAddress::Bytes_t bytes{0x02, 0x10, 0x92, 0, 0, static_cast<std::uint8_t>(i)};
        set.insert(CMacAddress(bytes));
    }
    // Repeats the loop's first address from text; the set must still hold 256.
    set.insert(CMacAddress("02:10:92:00:00:00"));
    EXPECT_EQ(set.size(), 256u);
}

TEST(CMacAddressTest, StreamsAndSetsFailbitOnBadText) {
    std::ostringstream out;
    out << CMacAddress("00:11:22:33:44:55");
    EXPECT_EQ(out.str(), "00:11:22:33:44:55");

    std::istringstream in("00-aa-bb-cc-dd-ee nonsense");
    CMacAddress mac;
    in >> mac;
    EXPECT_TRUE(in);
    EXPECT_EQ(mac.ToString(), "00:aa:bb:cc:dd:ee");
    in >> mac;
    EXPECT_TRUE(in.fail());
    EXPECT_EQ(mac.ToString(), "00:aa:bb:cc:dd:ee");
}
