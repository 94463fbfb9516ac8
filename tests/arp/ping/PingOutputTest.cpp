// The ping's two texts: the command line built from the device's interfaces, and the counts read from
// the program's output into the port's PingReport.
#include "arp/ping/PingFixture.h"

#include "CPingHelper.h"
#include "CPingStartCommand.h"
#include "LearningNiUtils.h"

#include <core/CIpv4If.h>
#include <core/CIpv6If.h>
#include <framework/CScriptableCreator.h>

#include <gmock/gmock.h>

#include <sstream>

namespace zel::arp::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each table row that starts a ping gets a fresh port, so no row sees the commands or counts of
// another. PingFrom starts the ping and runs time on, and the port's script must be filled in
// before that call because the ping draws its interface names and output from it. Afterwards the
// tests read what the port recorded: the command lines in one test, the counts in its report in
// another. The source address test and the count scan start no ping and call the helper's methods
// directly.
class PingOutputTest : public PingFixture {
protected:
    // Runs a self-deleting ping from the device to its end.
    void PingFrom(const core::CEmulatedDevice& device, const common::CIpAddress& ipv4Dst = CLearningNiUtils::m_zeroIp,
                  const common::CIpv6Address& ipv6Dst = CLearningNiUtils::m_zeroIp6) {
        // The 2 and the 3 come out in the command line as -i 2 and -c 3. The last argument, true,
        // makes the helper delete itself when the ping ends, so it has to come from new.
        auto* helper = new CPingHelper(device.GetObjectHandle(), 2, 3, ipv4Dst, ipv6Dst, true);
        std::ostringstream messages;
        // A ping that did not start never reaches its end, so the helper is still owned here and
        // must be deleted. After a successful start the pointer must not be used again.
        if (!helper->StartPing(messages)) {
            delete helper;
            return;
        }
        // Lets the scripted output arrive and the ping end before the caller looks at the port.
        RunFor(1000);
    }
};

TEST_F(PingOutputTest, TheCommandLineNamesTheProgramTheOptionsAndTheDestination) {
    struct LineCase {
        const char* name;
        // A function rather than a device, because the device can only be built on the port that
        // the loop adds for its row.
        std::function<const core::CEmulatedDevice&(core::CPort&)> device;
        common::CIpAddress ipv4Dst;
        common::CIpv6Address ipv6Dst;
        std::vector<std::string> interfaceNames;
        std::vector<std::string> lines;
    };
    const std::vector<LineCase> cases = {
        {"IPv4 to the gateway", [this](core::CPort& port) -> const core::CEmulatedDevice& { return AddIpv4Device(port); },
         {}, {}, {"eth0"}, {"ping -c 3 -i 2 -I eth0 10.0.1.1"}},
        {"IPv4 to a custom destination", [this](core::CPort& port) -> const core::CEmulatedDevice& { return AddIpv4Device(port); },
         common::CIpAddress("192.0.2.9"), {}, {"eth3"}, {"ping -c 3 -i 2 -I eth3 192.0.2.9"}},
        {"IPv4 without a gateway",
         [this](core::CPort& port) -> const core::CEmulatedDevice& { return AddIpv4Device(port, "0.0.0.0"); }, {}, {},
         {"eth0"}, {"ping -c 3 -i 2 -I eth0 0.0.0.0"}},
        {"IPv6 to the gateway",
         [this](core::CPort& port) -> const core::CEmulatedDevice& { return AddIpv6Device(port, {"2001:db8::2"}); }, {},
         {}, {"eth0"}, {"ping6 -c 3 -i 2 -I eth0 2001:db8::1"}},
        {"IPv6 to a custom destination",
         [this](core::CPort& port) -> const core::CEmulatedDevice& { return AddIpv6Device(port, {"2001:db8::2"}); }, {},
         common::CIpv6Address("2001:db8::99"), {"eth0"}, {"ping6 -c 3 -i 2 -I eth0 2001:db8::99"}},
        {"a link-local interface skipped, the first name kept",
         [this](core::CPort& port) -> const core::CEmulatedDevice& {
             // The order matters: fe80::2 comes first and is passed over, so 2001:db8::2 supplies
             // the gateway 2001:db8::1, yet -I takes the first scripted name, eth0, and not eth1.
             return AddIpv6Device(port, {"fe80::2", "2001:db8::2"});
         },
         {}, {}, {"eth0", "eth1"}, {"ping6 -c 3 -i 2 -I eth0 2001:db8::1"}},
        {"only a link-local interface: no command",
         [this](core::CPort& port) -> const core::CEmulatedDevice& { return AddIpv6Device(port, {"fe80::2"}); }, {}, {},
         {"eth0"}, {}},
    };
    for (const LineCase& lineCase : cases) {
        SCOPED_TRACE(lineCase.name);
        core::CPort& port = AddPort();
        Script(port).interfaceNames = lineCase.interfaceNames;
        PingFrom(lineCase.device(port), lineCase.ipv4Dst, lineCase.ipv6Dst);
        // The whole list is compared, so an extra command on the port fails the row as much as a
        // wrong one.
        EXPECT_EQ(CommandLines(port), lineCase.lines);
    }
}

// The source is the interface's own address, never its gateway or the ping's custom destination.
TEST_F(PingOutputTest, TheSourceIsTheInterfacesOwnAddress) {
    core::CEmulatedDevice& device = AddIpv4Device(AddPort());
    // The helper lives on the stack, so it gets false and must not delete itself. Both custom
    // destinations are set so that a mix-up of source and destination would show in the result.
    const CPingHelper helper(device.GetObjectHandle(), 1, 1, common::CIpAddress("192.0.2.9"),
                             common::CIpv6Address("2001:db8::99"), false);
    const core::CIpv4If& ipv4 = Builder().AddIpv4Stack(device, common::CIpAddress("10.0.1.3"),
                                                       common::CIpAddress("10.0.1.1"), common::CMacAddress("02:10:92:00:00:03"));
    const core::CIpv4If& unnumbered = Builder().AddIpv4Stack(device, common::CIpAddress(), common::CIpAddress("10.0.1.1"),
                                                             common::CMacAddress("02:10:92:00:00:04"));
    const core::CIpv6If& ipv6 = Builder().AddIpv6Stack(device, common::CIpv6Address("2001:db8::2"),
                                                       common::CIpv6Address("2001:db8::1"), common::CMacAddress("02:10:92:00:00:06"));
    const core::CIpv6If& unnumbered6 = Builder().AddIpv6Stack(device, common::CIpv6Address(), common::CIpv6Address("2001:db8::1"),
                                                              common::CMacAddress("02:10:92:00:00:07"));
    struct SourceCase {
        const char* name;
        const core::CNetworkInterface* interface;
        std::string source;
    };
    // The IPv6 row without an address takes its expected text from a default address, so the test
    // does not fix how that is spelled. The link layer is neither IPv4 nor IPv6 and yields the
    // IPv4 zero address.
    const std::vector<SourceCase> cases = {
        {"IPv4", &ipv4, "10.0.1.3"},
        {"IPv4 without an address", &unnumbered, "0.0.0.0"},
        {"IPv6", &ipv6, "2001:db8::2"},
        {"IPv6 without an address", &unnumbered6, common::CIpv6Address().ToString()},
        {"a link layer", ipv4.GetStackedOnInterface(), "0.0.0.0"},
    };
    for (const SourceCase& sourceCase : cases) {
        SCOPED_TRACE(sourceCase.name);
        // The link layer comes from a lookup that returns a pointer; the assertion ends the test
        // before a null one is dereferenced below.
        ASSERT_NE(sourceCase.interface, nullptr);
        EXPECT_EQ(helper.GetSrcAddress(*sourceCase.interface), sourceCase.source);
    }
}

TEST_F(PingOutputTest, TheReportCountsTheSummaryLinesOfTheOutput) {
    struct OutputCase {
        const char* name;
        // Each string is one chunk of output, which need not be a whole line.
        std::vector<std::string> output;
        std::uint32_t attempted, successful, failed;
    };
    // Failed is attempted minus received, 4 - 2 = 2 in the loss row; the "+3 errors" text adds
    // nothing to it. The split row cuts "transmitted" in two, so its 3 is only found when the
    // chunks are searched as one text. Two summaries are summed: 3 + 5 = 8 attempted and 3 + 1 = 4
    // successful. With 2 sent and 3 received the unsigned difference would wrap, so failed stays
    // 0.
    const std::vector<OutputCase> cases = {
        {"every reply", kAllReplies, 3, 3, 0},
        {"loss",
         {"PING 10.0.1.1 (10.0.1.1) from 10.0.1.2 eth0: 56(84) bytes of data.\n",
          "64 bytes from 10.0.1.1: icmp_seq=1 ttl=64 time=0.100 ms\n",
          "64 bytes from 10.0.1.1: icmp_seq=3 ttl=64 time=0.100 ms\n", "\n--- 10.0.1.1 ping statistics ---\n",
          "4 packets transmitted, 2 received, 50% packet loss, time 3003ms\n",
          "rtt min/avg/max/mdev = 0.100/0.100/0.100/0.000 ms\n"},
         4, 2, 2},
        {"no reply",
         {"PING 10.0.1.1 (10.0.1.1) from 10.0.1.2 eth0: 56(84) bytes of data.\n",
          "\n--- 10.0.1.1 ping statistics ---\n", "3 packets transmitted, 0 received, 100% packet loss, time 2048ms\n"},
         3, 0, 3},
        {"no reply, with errors",
         {"From 10.0.1.2 icmp_seq=1 Destination Host Unreachable\n", "\n--- 10.0.1.1 ping statistics ---\n",
          "3 packets transmitted, 0 received, +3 errors, 100% packet loss, time 2030ms\n"},
         3, 0, 3},
        {"IPv6",
         {"PING 2001:db8::1(2001:db8::1) from 2001:db8::2 eth0: 56 data bytes\n",
          "64 bytes from 2001:db8::1: icmp_seq=1 ttl=64 time=0.100 ms\n", "\n--- 2001:db8::1 ping statistics ---\n",
          "2 packets transmitted, 1 received, 50% packet loss, time 1001ms\n"},
         2, 1, 1},
        {"a refused option: no summary", {"ping: invalid option -- 'z'\n"}, 0, 0, 0},
        {"the summary split over two chunks",
         {"\n--- 10.0.1.1 ping statistics ---\n3 packets transmi", "tted, 1 received, 66% packet loss\n"}, 3, 1, 2},
        {"two summary lines add up",
         {"3 packets transmitted, 3 received, 0% packet loss\n", "5 packets transmitted, 1 received, 80% packet loss\n"},
         8, 4, 4},
        {"more received than transmitted: no failed count below zero",
         {"2 packets transmitted, 3 received, +1 duplicates, 0% packet loss\n"}, 2, 3, 0},
    };
    for (const OutputCase& outputCase : cases) {
        SCOPED_TRACE(outputCase.name);
        core::CPort& port = AddPort();
        Script(port).output = outputCase.output;
        PingFrom(AddIpv4Device(port));
        const CPingReport& report = Report(port);
        EXPECT_EQ(report.GetAttemptedPingCount(), outputCase.attempted);
        EXPECT_EQ(report.GetSuccessfulPingCount(), outputCase.successful);
        EXPECT_EQ(report.GetFailedPingCount(), outputCase.failed);
        // The result text is the last chunk alone: in the split row it starts with "tted, 1
        // received" and is not the joined line.
        EXPECT_EQ(report.GetPingResult(), outputCase.output.back());
        // The status stays 0 even when no reply came or the option was refused, so these outcomes
        // show only in the counts and the text.
        EXPECT_EQ(report.GetPingStatus(), 0u);
    }
}

TEST(PingCountScan, EachMarkerGivesTheNumberJustBeforeIt) {
    struct ScanCase {
        std::string text;
        std::string marker;
        std::vector<int> counts;
    };
    // A marker at the start of a longer text counts as 0, while a text that is nothing but the
    // marker gives no count. The space before the marker is optional, as "9received," shows. A
    // number too large for an int ends at 2147483647, the largest 32-bit value, instead of
    // wrapping.
    const std::vector<ScanCase> cases = {
        {"5 packets transmitted, 5 received,", CPingHelper::PINGTX_STR, {5}},
        {"x\n12 packets transmitted, 7 received, 41% packet loss", CPingHelper::PINGRX_STR, {7}},
        {"1 packets transmitted,\n2 packets transmitted,", CPingHelper::PINGTX_STR, {1, 2}},
        {"no summary here", CPingHelper::PINGTX_STR, {}},
        {"x", "x", {}},
        // A marker at the very start has nothing before it to read.
        {"received, then 4 received,", CPingHelper::PINGRX_STR, {0, 4}},
        {"9received,", CPingHelper::PINGRX_STR, {9}},
        {"99999999999 received,", CPingHelper::PINGRX_STR, {2147483647}},
    };
    for (const ScanCase& scanCase : cases) {
        SCOPED_TRACE(scanCase.text);
        // A new vector for each row, so that counts found in an earlier text cannot mix with
        // these.
        std::vector<int> counts;
        CPingHelper::FindCounts(scanCase.text, scanCase.marker, counts);
        EXPECT_EQ(counts, scanCase.counts);
    }
}

}  // namespace
}  // namespace zel::arp::test
