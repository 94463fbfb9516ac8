/*
 * Checks IPv6 parsing and the single canonical text written for each address, using the system's
 * inet_pton and inet_ntop as an independent reference. A table covers chosen spellings and
 * refusals, and a seeded random run compares many more addresses with the C library in both
 * directions. The other tests cover raw bytes, address classes, ordering, hashing and streams.
 * Assignment from text takes empty text as zero and keeps the old value when parsing fails.
 */
#include <common/CAddressFormatError.h>
#include <common/CIpv6Address.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <random>
#include <sstream>
#include <unordered_set>

using zel::common::CAddressFormatError;
using zel::common::CIpv6Address;

namespace {

struct ParseCase {
    const char* text;
    const char* canonical;  // nullptr: the text is refused
};

const ParseCase PARSE_CASES[] = {
    // RFC 5952 section 4: one text per address.
    {"2001:db8:0:0:1:0:0:1", "2001:db8::1:0:0:1"},
    {"2001:0db8:0:0:0:0:2:1", "2001:db8::2:1"},
    {"2001:db8::0:1", "2001:db8::1"},
    {"2001:db8:0:1:1:1:1:1", "2001:db8:0:1:1:1:1:1"},
    {"2001:0:0:1:0:0:0:1", "2001:0:0:1::1"},
    {"2001:DB8::ABCD", "2001:db8::abcd"},
    {"2001:db8:aaaa:bbbb:cccc:dddd:eeee:0001", "2001:db8:aaaa:bbbb:cccc:dddd:eeee:1"},
    {"0:0:0:0:0:0:0:0", "::"},
    {"::", "::"},
    {"::1", "::1"},
    {"1::", "1::"},
    {"1:0:0:0:0:0:0:0", "1::"},
    {"fe80::1", "fe80::1"},
    {"FE80:0000:0000:0000:0212:34FF:FE56:789A", "fe80::212:34ff:fe56:789a"},
    {"1:2:3:4:5:6:7::", "1:2:3:4:5:6:7:0"},
    {"::2:3:4:5:6:7:8", "0:2:3:4:5:6:7:8"},
    {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"},
    {"1:0:0:2:0:0:0:3", "1:0:0:2::3"},
    {"1:0:0:0:2:0:0:0", "1::2:0:0:0"},
    // Embedded IPv4 tails; only the IPv4-mapped prefix is written back with one.
    {"::ffff:192.0.2.1", "::ffff:192.0.2.1"},
    {"::FFFF:c000:0201", "::ffff:192.0.2.1"},
    {"0:0:0:0:0:ffff:10.0.0.1", "::ffff:10.0.0.1"},
    {"::192.0.2.1", "::c000:201"},
    {"64:ff9b::192.0.2.33", "64:ff9b::c000:221"},
    {"1:2:3:4:5:6:1.2.3.4", "1:2:3:4:5:6:102:304"},
    {"1::255.255.255.255", "1::ffff:ffff"},
    // Refused.
    {"", nullptr},
    {":", nullptr},
    {":::", nullptr},
    {"1:2:3:4:5:6:7", nullptr},
    {"1:2:3:4:5:6:7:8:9", nullptr},
    {"1:2:3:4:5:6:7:8::", nullptr},
    {"::1:2:3:4:5:6:7:8", nullptr},
    {"1::2::3", nullptr},
    {"12345::", nullptr},
    {"g::", nullptr},
    {":1::", nullptr},
    {"::1:", nullptr},
    {"1:::2", nullptr},
    {"1::2:", nullptr},
    {":1:2:3:4:5:6:7:8", nullptr},
    {"1:2:3:4:5:6:7:8:", nullptr},
    {"::1.2.3", nullptr},
    {"::1.2.3.4:5", nullptr},
    {"1.2.3.4::", nullptr},
    {"1.2.3.4", nullptr},
    {"::256.0.0.1", nullptr},
    {"::01.2.3.4", nullptr},
    {"1:2:3:4:5:6:7:1.2.3.4", nullptr},
    {"::ffff:1.2.3.4.5", nullptr},
    {"fe80::1%eth0", nullptr},
    {"[::1]", nullptr},
    {"::1/128", nullptr},
    {" ::1", nullptr},
    {"::1 ", nullptr},
    {"-1::", nullptr},
};

}  // namespace

TEST(CIpv6AddressTest, ParsesTheTableAndWritesTheCanonicalText) {
    for (const ParseCase& c : PARSE_CASES) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CIpv6Address::IsValid(c.text), c.canonical != nullptr);
        if (c.canonical == nullptr) {
            EXPECT_THROW(CIpv6Address{c.text}, CAddressFormatError);
            // Refused rows have no canonical text, so the comparisons below would have nothing to
            // compare with.
            continue;
        }
        const CIpv6Address ip(c.text);
        EXPECT_EQ(ip.ToString(), c.canonical);
        // The canonical text parses back to the same address, and agrees with the system's parser.
        EXPECT_EQ(CIpv6Address(ip.ToString()), ip);
        std::uint8_t system[16] = {};
        // inet_pton returns 1 only when it accepts the text; the assertion stops here otherwise,
        // before its output buffer is compared.
        ASSERT_EQ(inet_pton(AF_INET6, c.text, system), 1);
        EXPECT_EQ(0, std::memcmp(system, ip.Data(), 16));
    }
}

TEST(CIpv6AddressTest, AgreesWithTheSystemOnRandomAddresses) {
    // Groups are zero half of the time, so that runs of every length and position turn up. Addresses whose
    // first six groups are zero are left out: the C library writes those with an IPv4 tail.
    std::mt19937 random(4291);
    // The generator has a fixed seed and mt19937's sequence is set by the standard, so a failure
    // repeats on the next run.
    for (int n = 0; n < 20000; ++n) {
        CIpv6Address::Bytes_t bytes{};
        bool leadingZero = true;
        for (int g = 0; g < 8; ++g) {
            // One draw decides whether the group is zero, and a second supplies the value from its
            // low 16 bits.
            const std::uint16_t value = (random() & 1) ? 0 : static_cast<std::uint16_t>(random());
            bytes[2 * g] = static_cast<std::uint8_t>(value >> 8);
            bytes[2 * g + 1] = static_cast<std::uint8_t>(value);
            // Only groups 0 to 5 count; the last two may hold anything, as they would form the
            // IPv4 tail.
            if (g < 6 && value != 0) leadingZero = false;
        }
        // For c0 00 02 01 after twelve zero bytes the table expects ::c000:201, where the C
        // library writes ::192.0.2.1. About one address in 64 is dropped.
        if (leadingZero) continue;
        const CIpv6Address ip(bytes);
        char system[INET6_ADDRSTRLEN] = {};
        ASSERT_NE(inet_ntop(AF_INET6, bytes.data(), system, sizeof system), nullptr);
        // ASSERT ends the test at the first mismatch, so a broken formatter does not report
        // thousands of failures.
        ASSERT_EQ(ip.ToString(), system);
        ASSERT_EQ(CIpv6Address(system), ip);
    }
}

TEST(CIpv6AddressTest, ErrorNamesTheBadText) {
    try {
        CIpv6Address ip("1::2::3");
        FAIL() << "no exception";
    } catch (const CAddressFormatError& e) {
        EXPECT_STREQ(e.what(), "invalid IPv6 address text \"1::2::3\"");
    }
}

TEST(CIpv6AddressTest, ZeroBytesAndLinkLocal) {
    const CIpv6Address zero;
    EXPECT_TRUE(zero.IsZero());
    EXPECT_EQ(zero.ToString(), "::");
    const CIpv6Address ip("2001:db8::1");
    const std::uint8_t raw[16] = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(CIpv6Address::FromBytes(raw), ip);
    EXPECT_EQ(0, std::memcmp(ip.Data(), raw, CIpv6Address::Size()));
    std::uint8_t out[16] = {};
    ip.CopyTo(out);
    EXPECT_EQ(0, std::memcmp(out, raw, 16));
    EXPECT_EQ(CIpv6Address(ip.GetBytes()), ip);

    EXPECT_TRUE(CIpv6Address("fe80::1").IsLinkLocalAddr());
    // Link-local is fe80::/10, so only the top ten bits count: febf & ffc0 is fe80, the last group
    // inside the range, while fec0 & ffc0 stays fec0 and falls outside.
    EXPECT_TRUE(CIpv6Address("febf:ffff::1").IsLinkLocalAddr());
    EXPECT_FALSE(CIpv6Address("fec0::1").IsLinkLocalAddr());
    EXPECT_FALSE(ip.IsLinkLocalAddr());
    EXPECT_TRUE(CIpv6Address("ff02::1").IsMulticast());
}

TEST(CIpv6AddressTest, CopyFromStringTakesTheEmptyTextAsZero) {
    CIpv6Address ip("2001:db8::1");
    // The constructor would refuse empty text too, but CopyFromString treats it as the zero
    // address; other bad text throws and changes nothing.
    EXPECT_THROW(ip.CopyFromString(":::"), CAddressFormatError);
    EXPECT_EQ(ip.ToString(), "2001:db8::1");
    ip.CopyFromString("");
    EXPECT_TRUE(ip.IsZero());
    ip.CopyFromString("::1");
    EXPECT_EQ(ip.ToString(), "::1");
}

TEST(CIpv6AddressTest, OrdersByBytesAndHashes) {
    EXPECT_LT(CIpv6Address("::1"), CIpv6Address("::2"));
    // Byte 13 decides: it is 0 in ::ffff and 1 in ::1:0. Comparing the texts would give the
    // opposite order.
    EXPECT_LT(CIpv6Address("::ffff"), CIpv6Address("::1:0"));
    EXPECT_LT(CIpv6Address("fe80::"), CIpv6Address("ff00::"));
    EXPECT_EQ(CIpv6Address("2001:db8::1"), CIpv6Address("2001:0db8:0:0:0:0:0:1"));
    EXPECT_EQ(std::hash<CIpv6Address>{}(CIpv6Address("2001:db8::1")),
              std::hash<CIpv6Address>{}(CIpv6Address("2001:db8:0::1")));
    std::unordered_set<CIpv6Address> set;
    for (int i = 0; i < 1000; ++i) {
        CIpv6Address::Bytes_t bytes{0x20, 0x01, 0x0d, 0xb8};
        bytes[15] = static_cast<std::uint8_t>(i);
        // The counter is split over both halves of the address: 999 gives byte 7 = 3 and byte 15 =
        // 231, or 2001:db8:0:3::e7. Without the high part only 256 addresses would differ.
        bytes[7] = static_cast<std::uint8_t>(i >> 8);
        set.insert(CIpv6Address(bytes));
    }
    EXPECT_EQ(set.size(), 1000u);
}

TEST(CIpv6AddressTest, Streams) {
    std::ostringstream out;
    out << CIpv6Address("2001:0db8::0001");
    EXPECT_EQ(out.str(), "2001:db8::1");
    // The g in the second word is no hex digit, so that read must fail and leave fe80::2 in place.
    std::istringstream in("fe80::2 fe80::g");
    CIpv6Address ip;
    EXPECT_TRUE(in >> ip);
    EXPECT_EQ(ip.ToString(), "fe80::2");
    in >> ip;
    EXPECT_TRUE(in.fail());
    EXPECT_EQ(ip.ToString(), "fe80::2");
}
