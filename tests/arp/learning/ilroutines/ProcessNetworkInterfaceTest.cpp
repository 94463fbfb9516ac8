// ProcessNetworkInterface: the gateway target and IP version of an IPv4 or IPv6 interface, the refusal
// of a zero gateway with nothing appended, and an interface of another class that adds its stack only.
// The out lists start with an entry of the caller's, which must stay.
#include "IlRoutinesFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace zel::arp::test {
namespace {

using test::PrintTo;

// The kind and the sixteen address bytes in hex: "0 0a000001000000000000000000000000".
std::string TargetText(const learning_1_bll::targetAddress_t& target) {
    // Sixteen zero bytes with kind 9 give "9 " and thirty-two zeros, the text the test expects for
    // the caller's own entry.
    std::string text = std::to_string(target.kind) + " ";
    for (const std::uint8_t byte : target.address) {
        // Two digits and the terminating null; the padding to two digits keeps byte 0x0a as "0a",
        // so the text has the same length for every address.
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", byte);
        text += digits;
    }
    return text;
}

// How many IPv4, IPv6 and Ethernet II layers a stack describes: "ipv4 1 ipv6 0 ethII 1".
std::string StackShape(const IFSETUP_1_bll::NetworkInterfaceStack_t& stack) {
    return "ipv4 " + std::to_string(stack.Ipv4InterfaceList.size()) + " ipv6 " +
           std::to_string(stack.Ipv6InterfaceList.size()) + " ethII " + std::to_string(stack.EthIIInterfaceList.size());
}

// The interface is made by a function because it needs the running test's fixture and port, which
// do not exist when the table is built. The optional fields are independent: the Ethernet case
// expects a stack but neither target nor version.
struct ProcessCase {
    const char* name;
    std::function<core::CNetworkInterface&(IlRoutinesFixture&, core::CPort&)> make;
    // Nothing for a refused interface.
    std::optional<std::string> stackShape;
    // The target appended and the version written; nothing when none is.
    std::optional<std::string> target;
    std::optional<std::int32_t> ipVersion;
    std::optional<std::string> raised;
};

// Compared in full, so the trailing newline counts; the IPv4 and the IPv6 refusal must both give
// exactly this text.
const char* const kZeroGateway =
    "arp:Validate on ProcessNetworkInterface: the gateway ip is zero. Please set the gateway ip\n";

const ProcessCase kCases[] = {
    {"Ipv4Gateway",
     [](IlRoutinesFixture& test, core::CPort& port) -> core::CNetworkInterface& {
         return test.AddIpv4(port, "10.0.0.2", "10.0.0.1");
     },
     "ipv4 1 ipv6 0 ethII 1", "0 0a000001000000000000000000000000", 1, std::nullopt},
    {"Ipv6Gateway",
     [](IlRoutinesFixture& test, core::CPort& port) -> core::CNetworkInterface& {
         return test.AddIpv6(port, "2001:db8::2", "2001:db8::a:1");
     },
     "ipv4 0 ipv6 1 ethII 1", "1 20010db80000000000000000000a0001", 2, std::nullopt},
    {"Ipv4ZeroGateway",
     [](IlRoutinesFixture& test, core::CPort& port) -> core::CNetworkInterface& {
         return test.AddIpv4(port, "10.0.0.2", "0.0.0.0");
     },
     std::nullopt, std::nullopt, std::nullopt, kZeroGateway},
    {"Ipv6ZeroGateway",
     [](IlRoutinesFixture& test, core::CPort& port) -> core::CNetworkInterface& {
         return test.AddIpv6(port, "2001:db8::2", "::");
     },
     std::nullopt, std::nullopt, std::nullopt, kZeroGateway},
    {"EthernetLayer",
     [](IlRoutinesFixture& test, core::CPort& port) -> core::CNetworkInterface& {
         // Takes the layer beneath the IPv4 interface. Its IPv4 neighbour has the zero gateway
         // that is refused when passed itself, so this case also shows that the gateway above
         // plays no part here.
         return *test.AddIpv4(port, "10.0.0.2", "0.0.0.0").GetStackedOnInterface();
     },
     "ipv4 0 ipv6 0 ethII 1", std::nullopt, std::nullopt, std::nullopt},
};

class ProcessNetworkInterfaceTest : public IlRoutinesFixture, public ::testing::WithParamInterface<ProcessCase> {};

TEST_P(ProcessNetworkInterfaceTest, AppendsWhatTheInterfaceGives) {
    const ProcessCase& c = GetParam();
    core::CPort& port = AddPort();
    core::CNetworkInterface& interface = c.make(*this, port);
    learning_1_bll::targetAddress_t callersTarget;
    // The table expects kinds 0 and 1 only, so 9 marks the caller's entry beyond confusion.
    callersTarget.kind = 9;
    std::vector<core::CNetworkInterface*> interfaces{nullptr};
    std::vector<IFSETUP_1_bll::NetworkInterfaceStack_t> stacks(1);
    std::vector<learning_1_bll::targetAddress_t> targets{callersTarget};
    // No case writes -1, so finding it afterwards shows that the routine left the version alone.
    std::int32_t ipVersion = -1;

    // Wrapped in a lambda so that RaisedText can turn an exception into text; the lists are
    // captured by reference and can still be examined after a refusal.
    const auto process = [&] { m_common.ProcessNetworkInterface(&interface, interfaces, stacks, targets, &ipVersion); };
    EXPECT_EQ(RaisedText(process), c.raised);

    std::vector<core::CNetworkInterface*> expectedInterfaces{nullptr};
    std::vector<std::string> expectedShapes{"ipv4 0 ipv6 0 ethII 0"};
    // A refusal must leave both lists with the caller's entry alone: the interface and its stack
    // are appended together or not at all.
    if (c.stackShape) {
        expectedInterfaces.push_back(&interface);
        expectedShapes.push_back(*c.stackShape);
    }
    std::vector<std::string> expectedTargets{"9 00000000000000000000000000000000"};
    if (c.target) expectedTargets.push_back(*c.target);
    // Comparing texts instead of structures makes a mismatch print as readable counts and hex
    // digits.
    std::vector<std::string> shapes, targetTexts;
    for (const auto& stack : stacks) shapes.push_back(StackShape(stack));
    for (const auto& target : targets) targetTexts.push_back(TargetText(target));
    EXPECT_EQ(interfaces, expectedInterfaces);
    EXPECT_EQ(shapes, expectedShapes);
    EXPECT_EQ(targetTexts, expectedTargets);
    EXPECT_EQ(ipVersion, c.ipVersion.value_or(-1));
    // A refusal is logged once, with the raised text behind the prefix; success must log nothing,
    // even with the logger at debug level.
    EXPECT_EQ(LearningLines(), c.raised ? std::vector<std::string>{"ERROR content.learning.arp: Error: " + *c.raised}
                                        : std::vector<std::string>{});
}

// GoogleTest accepts only unique names of letters and digits here, so a new case needs such a
// name.
INSTANTIATE_TEST_SUITE_P(Interfaces, ProcessNetworkInterfaceTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zel::arp::test
