// The port's ping and ping6 run through the simulated port against the device under test: refusals,
// output text, exit codes and timing on the port's clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chassis/il/CIlRequestError.h"
#include "chassis/il/CSimulatedPort.h"

namespace zel::chassis {
namespace {

using common::CIpAddress;
using common::CIpv6Address;
using common::CMacAddress;

// Takes the learning notices that CSimulatedPort's constructor asks an observer for and drops
// them, since no test here looks at learning.
class LearningSink : public ILearningObserver {
public:
    void OnStateNotification(const StateNotice&) override {}
    void OnStatsNotification(const StatsNotice&) override {}
};

// One OnExit call. atMs is the port's clock at the call, not a duration; the two agree here
// because the runs start at 0.
struct Exit {
    std::uint32_t notifyId;
    std::int32_t processId;
    std::int32_t exitCode;
    std::uint64_t atMs;
};

// Keeps what the commands write in two forms: lines for checks by position, text for a comparison
// of the whole output. The lines carry their own newline, so text is their plain concatenation.
class Recorder : public ICommandObserver {
public:
    explicit Recorder(const CSimulatedPort& port) : m_port(port) {}
    // The ids are ignored, so the output of runs that overlap ends up mixed in the same two
    // members.
    void OnOutput(std::uint32_t, std::int32_t, const std::string& line) override {
        lines.push_back(line);
        text += line;
    }
    void OnExit(std::uint32_t notifyId, std::int32_t processId, std::int32_t exitCode) override {
        exits.push_back({notifyId, processId, exitCode, m_port.NowMs()});
    }
    std::vector<std::string> lines;
    std::string text;
    std::vector<Exit> exits;

private:
    const CSimulatedPort& m_port;
};

// An interface block with a fixed MAC address. Count and address step keep their defaults, which
// gives a block with index 0 alone; the refusal of eth1.100:1 relies on that.
InterfaceStack Stack(AnyIpAddress address, std::vector<CVlanTag> vlans = {}) {
    InterfaceStack stack;
    stack.mac = CMacAddress("02:10:92:00:00:02");
    stack.vlans = std::move(vlans);
    stack.address = address;
    return stack;
}

CNeighbourScript Gateway() {
    CNeighbourScript script;
    script.mac = CMacAddress("00:00:5e:00:01:01");
    return script;
}

class PingProgramTest : public ::testing::Test {
protected:
    // The order of the two stacks gives the names used in the commands: the first, with VLAN 100,
    // is eth1.100 and the second, untagged, is eth2. The neighbours are keyed by VLAN list and
    // address, so each must match the stack it is pinged from.
    void SetUp() override {
        m_port.ToolInterfaces().Add({Stack(CIpAddress("10.0.0.2"), {CVlanTag{CVlanTag::TPID_8021Q, 0, false, 100}}),
                                     Stack(CIpv6Address("2001:db8::2"))});
        m_dut.SetNeighbour({100}, CIpAddress("10.0.0.1"), m_script);
        m_dut.SetNeighbour({}, CIpv6Address("2001:db8::1"), m_script);
    }
    // Returns the device's own script by reference, so a change also takes effect while a ping is
    // running.
    CNeighbourScript& Script4() { return m_dut.Neighbour({100}, CIpAddress("10.0.0.1")); }
    // Starts the command with notify id 7 and its output on, then moves the port's clock to
    // untilMs, which is a point in time and not a duration. The default is well past the longest
    // run here, which ends at 12000 ms.
    void Run(const std::string& command, std::uint64_t untilMs = 60000) {
        m_port.Commands().Start(command, true, 7, m_port.NowMs());
        m_port.RunUntil(untilMs);
    }

    void ExpectOneExit(std::int32_t exitCode, std::uint64_t atMs) const {
        // An ASSERT leaves only this helper, which is enough to keep the lines below from reading
        // an empty list.
        ASSERT_EQ(m_recorder.exits.size(), 1u);
        EXPECT_EQ(m_recorder.exits[0].exitCode, exitCode);
        EXPECT_EQ(m_recorder.exits[0].atMs, atMs);
    }

    CNeighbourScript m_script = Gateway();
    CDut m_dut;
    LearningSink m_learning;
    // The port and the recorder refer to each other. The port is built first and is handed a
    // recorder that does not exist yet, so its constructor may bind the reference but must not
    // call through it.
    CSimulatedPort m_port{m_dut, m_learning, m_recorder};
    Recorder m_recorder{m_port};
};

// A command line that ends without sending, with its exact output and exit code.
struct Refused {
    const char* name;
    const char* command;
    const char* output;
    std::int32_t exitCode;
};

// Bad arguments and failed lookups end with 2, an unknown program with 127 as in a shell, and a
// blank command with 0 and no output. The names become test names, so they must be unique and hold
// letters, digits or underscores only.
const Refused kRefused[] = {
    {"UnknownOption", "ping -x 10.0.0.1", "ping: invalid option -- 'x'\n\nUsage\n  ping [options] <destination>\n", 2},
    {"OptionWithoutValue", "ping -c",
     "ping: option requires an argument -- 'c'\n\nUsage\n  ping [options] <destination>\n", 2},
    {"CountNotANumber", "ping -c abc -I eth1.100 10.0.0.1", "ping: invalid argument: 'abc'\n", 2},
    {"CountZero", "ping -c 0 -I eth1.100 10.0.0.1",
     "ping: invalid argument: '0': out of range: 1 <= value <= 4294967295\n", 2},
    {"IntervalNotANumber", "ping -i 0.5x -I eth1.100 10.0.0.1", "ping: bad timing interval: 0.5x\n", 2},
    {"NoDestination", "ping -c 1 -I eth1.100", "ping: usage error: Destination address required\n", 2},
    {"DestinationNoAddress", "ping -c 1 -I eth1.100 gateway", "ping: gateway: Name or service not known\n", 2},
    {"Ipv4DestinationForPing6", "ping6 -c 1 -I eth2 10.0.0.1",
     "ping6: 10.0.0.1: Address family for hostname not supported\n", 2},
    {"UnknownInterface", "ping -c 1 -I eth9 10.0.0.1", "ping: SO_BINDTODEVICE eth9: No such device\n", 2},
    {"BlockIndexPastTheBlock", "ping -c 1 -I eth1.100:1 10.0.0.1",
     "ping: SO_BINDTODEVICE eth1.100:1: No such device\n", 2},
    {"InterfaceOfTheOtherFamily", "ping -c 1 -I eth2 10.0.0.1", "ping: connect: Network is unreachable\n", 2},
    {"NotPing", "traceroute 10.0.0.1", "sh: 1: traceroute: not found\n", 127},
    {"Empty", "  ", "", 0},
};

class PingRefusal : public PingProgramTest, public ::testing::WithParamInterface<Refused> {};

TEST_P(PingRefusal, WritesTheMessageSendsNothingAndExitsWithItsCode) {
    Run(GetParam().command);
    EXPECT_EQ(m_recorder.text, GetParam().output);
    // The exit is stamped 0 although Run moves the clock to 60000, so a refusal is decided at the
    // start and not after a wait.
    ExpectOneExit(GetParam().exitCode, 0);
    EXPECT_EQ(m_port.FramesSent(), 0u);
    EXPECT_EQ(m_port.Commands().Running(), 0u);
}

INSTANTIATE_TEST_SUITE_P(CommandLines, PingRefusal, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PingProgramTest, EveryReplyIsALineAndTheStatisticsEndTheRun) {
    Script4().answerDelayMs = 5;
    // The count is attached to its option here, while the other tests write it as a separate word;
    // both forms must parse.
    Run("ping -c3 -i 1 -I eth1.100 10.0.0.1");
    // 56 data bytes and the 8 byte ICMP header make the 64 of a reply; the 20 byte IPv4 header
    // brings it to 84. The third request leaves at 2000 and is answered at 2005, which is both the
    // total time and the moment of the exit.
    EXPECT_EQ(m_recorder.lines, (std::vector<std::string>{
                                    "PING 10.0.0.1 (10.0.0.1) from 10.0.0.2 eth1.100: 56(84) bytes of data.\n",
                                    "64 bytes from 10.0.0.1: icmp_seq=1 ttl=64 time=5.00 ms\n",
                                    "64 bytes from 10.0.0.1: icmp_seq=2 ttl=64 time=5.00 ms\n",
                                    "64 bytes from 10.0.0.1: icmp_seq=3 ttl=64 time=5.00 ms\n",
                                    "\n",
                                    "--- 10.0.0.1 ping statistics ---\n",
                                    "3 packets transmitted, 3 received, 0% packet loss, time 2005ms\n",
                                    "rtt min/avg/max/mdev = 5.000/5.000/5.000/0.000 ms\n",
                                }));
    ExpectOneExit(0, 2005u);
    EXPECT_EQ(m_port.FramesSent(), 3u);
    EXPECT_EQ(m_port.FramesReceived(), 3u);
}

TEST_F(PingProgramTest, ALostRequestShowsInTheCountsAndTheRunWaitsAnIntervalForIt) {
    Script4().answerDelayMs = 150;
    Script4().loseEveryNth = 3;
    Run("ping -c 3 -i 1 -I eth1.100 10.0.0.1");
    // The requests leave at 0, 1000 and 2000 and the third gets no answer. The total time stops at
    // the last request, 2000, and leaves out the wait that follows.
    EXPECT_EQ(m_recorder.text,
              "PING 10.0.0.1 (10.0.0.1) from 10.0.0.2 eth1.100: 56(84) bytes of data.\n"
              "64 bytes from 10.0.0.1: icmp_seq=1 ttl=64 time=150 ms\n"
              "64 bytes from 10.0.0.1: icmp_seq=2 ttl=64 time=150 ms\n"
              "\n"
              "--- 10.0.0.1 ping statistics ---\n"
              "3 packets transmitted, 2 received, 33.3333% packet loss, time 2000ms\n"
              "rtt min/avg/max/mdev = 150.000/150.000/150.000/0.000 ms\n");
    // 2000 plus one interval of 1000. Twice the longest trip would have ended the run at 2300. The
    // code is 0 because some replies came.
    ExpectOneExit(0, 3000u);
}

TEST_F(PingProgramTest, TheRoundTripLineSumsUpTripsOfDifferentLengths) {
    Script4().answerDelayMs = 1;
    m_port.Commands().Start("ping -c 2 -i 1 -I eth1.100 10.0.0.1", true, 7, 0);
    // Stops between the first reply, at 1 ms, and the second request, at 1000 ms, so that the new
    // delay applies to the second trip alone.
    m_port.RunUntil(500);
    Script4().answerDelayMs = 3;
    m_port.RunUntil(5000);
    EXPECT_EQ(m_recorder.lines.at(1), "64 bytes from 10.0.0.1: icmp_seq=1 ttl=64 time=1.00 ms\n");
    EXPECT_EQ(m_recorder.lines.at(2), "64 bytes from 10.0.0.1: icmp_seq=2 ttl=64 time=3.00 ms\n");
    // For trips of 1 and 3 the mean is 2 and the mean of the squares is 5, so the deviation is the
    // root of 5 - 4, which is 1.
    EXPECT_EQ(m_recorder.lines.back(), "rtt min/avg/max/mdev = 1.000/2.000/3.000/1.000 ms\n");
    ExpectOneExit(0, 1003);
}

TEST_F(PingProgramTest, AFloodSendsEveryMillisecondAndWaitsTwiceTheLongestTripForALostReply) {
    Script4().answerDelayMs = 150;
    Script4().loseEveryNth = 2;
    Run("ping -c 2 -i 0 -I eth1.100 10.0.0.1");
    // The line before the last holds the counts, as the round trip line follows it. The only reply
    // arrives at 150, after the second request at 1, and so sets the total time.
    EXPECT_EQ(m_recorder.lines.at(m_recorder.lines.size() - 2),
              "2 packets transmitted, 1 received, 50% packet loss, time 150ms\n");
    // The lost request left at 1 ms, and twice the trip of 150 ms is added: 1 + 300.
    ExpectOneExit(0, 301);
}

TEST_F(PingProgramTest, NoReplyExitsWithOneAfterTenSeconds) {
    Script4().answers = false;
    Run("ping -c 2 -i 2 -I eth1.100 10.0.0.1");
    // With nothing received there is no round trip line, so the counts come last.
    EXPECT_EQ(m_recorder.text,
              "PING 10.0.0.1 (10.0.0.1) from 10.0.0.2 eth1.100: 56(84) bytes of data.\n"
              "\n"
              "--- 10.0.0.1 ping statistics ---\n"
              "2 packets transmitted, 0 received, 100% packet loss, time 2000ms\n");
    // The last request leaves at 2000 and the wait without any reply is 10000. Code 1 tells
    // silence from a refused command, which gives 2.
    ExpectOneExit(1, 12000u);
}

TEST_F(PingProgramTest, Ping6EchoesOverIcmpv6) {
    m_dut.Neighbour({}, CIpv6Address("2001:db8::1")).answerDelayMs = 12;
    Run("ping6 -c 1 -i 1 -I eth2 2001:db8::1");
    // The IPv6 heading has no total size and no space before the bracket. Times show three
    // significant digits: 12.0 here, 5.00 and 150 in the tests above.
    EXPECT_EQ(m_recorder.text,
              "PING 2001:db8::1(2001:db8::1) from 2001:db8::2 eth2: 56 data bytes\n"
              "64 bytes from 2001:db8::1: icmp_seq=1 ttl=64 time=12.0 ms\n"
              "\n"
              "--- 2001:db8::1 ping statistics ---\n"
              "1 packets transmitted, 1 received, 0% packet loss, time 12ms\n"
              "rtt min/avg/max/mdev = 12.000/12.000/12.000/0.000 ms\n");
    ExpectOneExit(0, 12);
}

TEST_F(PingProgramTest, RequestsFollowTheIntervalAndQuitEndsTheRunWithTheStatistics) {
    // Without a count the run has no end of its own, so the test keeps the process id to quit it.
    const std::int32_t pid = m_port.Commands().Start("ping -i 3 -I eth1.100 10.0.0.1", true, 7, 0);
    m_port.RunUntil(7000);
    EXPECT_EQ(m_port.FramesSent(), 3u);  // at 0, 3000 and 6000
    // Quit writes the statistics and reports the exit before it returns; the clock is not moved
    // again before the checks.
    EXPECT_EQ(m_port.Commands().Quit(pid), 0);
    EXPECT_EQ(m_recorder.lines.at(m_recorder.lines.size() - 2),
              "3 packets transmitted, 3 received, 0% packet loss, time 6000ms\n");
    ASSERT_EQ(m_recorder.exits.size(), 1u);
    EXPECT_EQ(m_recorder.exits[0].processId, pid);
    EXPECT_EQ(m_recorder.exits[0].notifyId, 7u);
    EXPECT_EQ(m_port.Commands().Running(), 0u);
    // The process id is gone once its run has ended, so a second Quit is refused.
    EXPECT_THROW(m_port.Commands().Quit(pid), CIlRequestError);
}

TEST_F(PingProgramTest, TwoRunsTakeOnlyTheirOwnReplies) {
    // Both runs ping the same address from the same interface at the same moment with sequence
    // number 1, so address and sequence cannot tell their replies apart.
    m_port.Commands().Start("ping -c 1 -I eth1.100 10.0.0.1", true, 1, 0);
    m_port.Commands().Start("ping -c 1 -I eth1.100 10.0.0.1", false, 2, 0);
    m_port.RunUntil(1000);
    // The search from the front and the one from the back meet at one place unless the line occurs
    // twice.
    EXPECT_EQ(m_recorder.text.find("1 packets transmitted, 1 received"),
              m_recorder.text.rfind("1 packets transmitted, 1 received"));  // the second writes nothing
    // The silent run still reports its exit, and code 0 shows that it got a reply too.
    ASSERT_EQ(m_recorder.exits.size(), 2u);
    EXPECT_EQ(m_recorder.exits[0].exitCode, 0);
    EXPECT_EQ(m_recorder.exits[1].exitCode, 0);
}

}  // namespace
}  // namespace zel::chassis
