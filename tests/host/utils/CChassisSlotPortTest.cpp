/*
 * Checks the text form //chassis/slot/port in both directions, along with the comparison, hashing
 * and streaming of the parsed value. One table drives the parser: each row goes through the
 * validity check and the throwing constructor, which must agree, and accepted rows must format
 * back to the identical text. The remaining tests cover building from parts, assigning from text,
 * where empty text resets the value, and the rule that a failed parse leaves the old value in
 * place.
 */
#include <common/CAddressFormatError.h>
#include <common/CChassisSlotPort.h>

#include <gtest/gtest.h>

#include <sstream>
#include <unordered_set>

using zel::common::CAddressFormatError;
using zel::common::CChassisSlotPort;

namespace {

struct ParseCase {
    const char* text;
    const char* chassis;  // nullptr: the text is refused
    // Refused rows carry 0 for slot and port as filler, because the loop moves on before comparing
    // them.
    std::uint32_t slot;
    std::uint32_t port;
};

// Accepted numbers have one spelling, which is why the text can round-trip: 01 is refused, while a
// plain 0 is fine. 4294967295 is the largest 32-bit value and passes; 4294967296 is one more and
// must be refused, not wrapped to 0.
const ParseCase PARSE_CASES[] = {
    {"//10.0.0.1/1/1", "10.0.0.1", 1, 1},
    {"//192.168.10.20/12/4", "192.168.10.20", 12, 4},
    {"//chassis-1.lab_b/0/0", "chassis-1.lab_b", 0, 0},
    {"//0.0.0.0/4294967295/7", "0.0.0.0", 4294967295u, 7},
    {"", nullptr, 0, 0},
    {"10.0.0.1/1/1", nullptr, 0, 0},
    {"/10.0.0.1/1/1", nullptr, 0, 0},
    {"//10.0.0.1/1", nullptr, 0, 0},
    {"//10.0.0.1/1/1/1", nullptr, 0, 0},
    {"///1/1", nullptr, 0, 0},
    {"//10.0.0.1//1", nullptr, 0, 0},
    {"//10.0.0.1/1/", nullptr, 0, 0},
    {"//10.0.0.1/01/1", nullptr, 0, 0},
    {"//10.0.0.1/1/-1", nullptr, 0, 0},
    {"//10.0.0.1/4294967296/1", nullptr, 0, 0},
    {"//10.0.0 .1/1/1", nullptr, 0, 0},
    {"//10.0.0.1/a/1", nullptr, 0, 0},
};

}  // namespace

TEST(CChassisSlotPortTest, ParsesTheTableAndFormatsBackTheSameText) {
    for (const ParseCase& c : PARSE_CASES) {
        // Adds the row's text to a failure message, since the line number alone would not tell
        // which row failed.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CChassisSlotPort::IsValid(c.text), c.chassis != nullptr);
        if (c.chassis == nullptr) {
            EXPECT_THROW(CChassisSlotPort{c.text}, CAddressFormatError);
            continue;
        }
        const CChassisSlotPort csp(c.text);
        EXPECT_EQ(csp.GetChassis(), c.chassis);
        EXPECT_EQ(csp.GetSlot(), c.slot);
        EXPECT_EQ(csp.GetPort(), c.port);
        EXPECT_EQ(csp.ToString(), c.text);
    }
}

TEST(CChassisSlotPortTest, DefaultAndParts) {
    EXPECT_EQ(CChassisSlotPort().ToString(), "//0.0.0.0/0/0");
    EXPECT_EQ(CChassisSlotPort("10.1.1.1", 1, 1).ToString(), "//10.1.1.1/1/1");
    EXPECT_EQ(CChassisSlotPort("10.1.1.1", 1, 1), CChassisSlotPort("//10.1.1.1/1/1"));
    EXPECT_THROW(CChassisSlotPort("", 1, 1), CAddressFormatError);
    EXPECT_THROW(CChassisSlotPort("a/b", 1, 1), CAddressFormatError);
    try {
        CChassisSlotPort csp("//10.0.0.1/x/1");
        FAIL() << "no exception";
    } catch (const CAddressFormatError& e) {
        EXPECT_STREQ(e.what(), "invalid chassis location text \"//10.0.0.1/x/1\"");
    }
}

TEST(CChassisSlotPortTest, CopyFromString) {
    CChassisSlotPort csp;
    csp.CopyFromString("//10.0.0.1/1/1");
    EXPECT_EQ(csp.ToString(), "//10.0.0.1/1/1");
    EXPECT_THROW(csp.CopyFromString("//10.0.0.1/1"), CAddressFormatError);
    // The failed call above must not have changed any part of the value.
    EXPECT_EQ(csp.ToString(), "//10.0.0.1/1/1");
    csp.CopyFromString("");
    EXPECT_EQ(csp, CChassisSlotPort());
}

TEST(CChassisSlotPortTest, OrdersByChassisSlotPortAndHashes) {
    // The slot decides before the port: 1/2 sorts below 2/1 although its port is larger.
    EXPECT_LT(CChassisSlotPort("//10.0.0.1/1/2"), CChassisSlotPort("//10.0.0.1/2/1"));
    EXPECT_LT(CChassisSlotPort("//10.0.0.1/2/1"), CChassisSlotPort("//10.0.0.1/2/2"));
    EXPECT_LT(CChassisSlotPort("//10.0.0.1/9/9"), CChassisSlotPort("//10.0.0.2/1/1"));
    std::unordered_set<CChassisSlotPort> set;
    for (std::uint32_t slot = 1; slot <= 10; ++slot) {
        for (std::uint32_t port = 1; port <= 10; ++port) set.insert(CChassisSlotPort("10.0.0.1", slot, port));
    }
    // Equal to an element built from parts in the loop, so the set stays at 10 * 10 = 100.
    set.insert(CChassisSlotPort("//10.0.0.1/1/1"));
    EXPECT_EQ(set.size(), 100u);
}

TEST(CChassisSlotPortTest, Streams) {
    std::ostringstream out;
    out << CChassisSlotPort("10.0.0.1", 2, 3);
    EXPECT_EQ(out.str(), "//10.0.0.1/2/3");
    std::istringstream in("//10.0.0.1/1/1 //10.0.0.1/1");
    CChassisSlotPort csp;
    EXPECT_TRUE(in >> csp);
    EXPECT_EQ(csp.ToString(), "//10.0.0.1/1/1");
    in >> csp;
    EXPECT_TRUE(in.fail());
    EXPECT_EQ(csp.ToString(), "//10.0.0.1/1/1");
}
