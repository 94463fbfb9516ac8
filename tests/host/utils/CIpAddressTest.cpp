/*
 * Checks the IPv4 address value through its text, number and byte forms, which must all describe
 * the same address. A table of good and bad texts is run through both the validity check and the
 * throwing constructor, so the two cannot drift apart. Later tests cover assignment from text,
 * ordering, hashing and streams, including that a failed parse keeps the previous address.
 */
#include <common/CAddressFormatError.h>
#include <common/CIpAddress.h>

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <unordered_set>

using zel::common::CAddressFormatError;
using zel::common::CIpAddress;

namespace {

struct ParseCase {
    const char* text;
    bool valid;
};

// Valid text is exactly four decimal parts from 0 to 255 with no sign, space or leading zero, so
// each address has one spelling and must format back unchanged. 4294967296 is 2^32, which would
// wrap to 0 in 32 bits and pass as a valid part if the parser did not catch it.
const ParseCase PARSE_CASES[] = {
    {"0.0.0.0", true},
    {"10.0.0.1", true},
    {"192.168.1.254", true},
    {"255.255.255.255", true},
    {"1.2.3.4", true},
    {"", false},
    {"1.2.3", false},
    {"1.2.3.4.5", false},
    {"256.1.1.1", false},
    {"1.2.3.256", false},
    {"01.2.3.4", false},
    {"1.2.3.04", false},
    {"1..3.4", false},
    {".1.2.3", false},
    {"1.2.3.4.", false},
    {"1.2.3.-4", false},
    {"+1.2.3.4", false},
    {"1.2.3.4 ", false},
    {"a.b.c.d", false},
    {"1234.1.1.1", false},
    {"4294967296.1.1.1", false},
    {"::1", false},
};

}  // namespace

TEST(CIpAddressTest, ParsesTheTableAndFormatsBackTheSameText) {
    for (const ParseCase& c : PARSE_CASES) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CIpAddress::IsValid(c.text), c.valid);
        if (c.valid) {
            EXPECT_EQ(CIpAddress(c.text).ToString(), c.text);
        } else {
            EXPECT_THROW(CIpAddress{c.text}, CAddressFormatError);
        }
    }
}

TEST(CIpAddressTest, ErrorNamesTheBadText) {
    try {
        CIpAddress ip("10.0.0.300");
        FAIL() << "no exception";
    } catch (const CAddressFormatError& e) {
        EXPECT_STREQ(e.what(), "invalid IPv4 address text \"10.0.0.300\"");
    }
}

TEST(CIpAddressTest, ValueBytesAndTextAgree) {
    EXPECT_TRUE(CIpAddress().IsZero());
    EXPECT_EQ(CIpAddress().ToString(), "0.0.0.0");
    EXPECT_EQ(CIpAddress(0u), CIpAddress("0.0.0.0"));
    const CIpAddress ip(0x0A000001u);
    EXPECT_EQ(ip.ToString(), "10.0.0.1");
    EXPECT_EQ(ip.ToU32(), 0x0A000001u);
    EXPECT_EQ(ip, CIpAddress(10, 0, 0, 1));
    EXPECT_EQ(ip.GetBytes(), (CIpAddress::Bytes_t{10, 0, 0, 1}));
    const std::uint8_t raw[] = {192, 0, 2, 1};
    EXPECT_EQ(CIpAddress::FromBytes(raw).ToString(), "192.0.2.1");
    std::uint8_t out[4] = {};
    CIpAddress("192.0.2.1").CopyTo(out);
    EXPECT_EQ(0, std::memcmp(out, raw, 4));
    EXPECT_EQ(0, std::memcmp(CIpAddress("192.0.2.1").Data(), raw, CIpAddress::Size()));
}

TEST(CIpAddressTest, CopyFromString) {
    CIpAddress ip("1.2.3.4");
    EXPECT_THROW(ip.CopyFromString("1.2.3"), CAddressFormatError);
    EXPECT_EQ(ip.ToString(), "1.2.3.4");
    // Empty text means the zero address here, although the constructor refuses it.
    ip.CopyFromString("");
    EXPECT_TRUE(ip.IsZero());
    ip.CopyFromString("0.0.0.0");
    EXPECT_TRUE(ip.IsZero());
}

TEST(CIpAddressTest, OrdersNumericallyAndHashes) {
    EXPECT_LT(CIpAddress("9.255.255.255"), CIpAddress("10.0.0.0"));
    EXPECT_LT(CIpAddress("10.0.0.2"), CIpAddress("10.0.0.10"));
    EXPECT_EQ(std::hash<CIpAddress>{}(CIpAddress("10.0.0.1")), std::hash<CIpAddress>{}(CIpAddress(0x0A000001u)));
    std::unordered_set<CIpAddress> set;
    for (std::uint32_t i = 0; i < 1000; ++i) set.insert(CIpAddress(0x0A000000u + i));
    EXPECT_EQ(set.size(), 1000u);
}

TEST(CIpAddressTest, Streams) {
    std::ostringstream out;
    out << CIpAddress("10.1.2.3");
    EXPECT_EQ(out.str(), "10.1.2.3");
    std::istringstream in("10.1.2.4 10.1.2");
    CIpAddress ip;
    EXPECT_TRUE(in >> ip);
    EXPECT_EQ(ip.ToString(), "10.1.2.4");
    in >> ip;
    // The second word has only three parts; extraction must set failbit and leave the address read
    // before it.
    EXPECT_TRUE(in.fail());
    EXPECT_EQ(ip.ToString(), "10.1.2.4");
}
