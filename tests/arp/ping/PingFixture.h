// The fixture of the ping tests: ports whose peers answer the ping's requests as the chassis would
// (IL handles for the configured interfaces, their names, a process id for ExecBg followed by the
// scripted output and exit notifications, the Quit's exit code, empty answers to DeleteInterfaces), and
// emulated devices with one IPv4 or IPv6 stack each.
#pragma once

#include "model/CPingReport.h"

#include "support/ProjectBuilder.h"
#include "support/ScopedLogCapture.h"

#include <ilwire/CommandWire.h>
#include <ilwire/LearningReplyWriter.h>
#include <ilwire/PortInterfaceWire.h>

#include <core/CRpcManager.h>
#include <framework/CTaskManager.h>
#include <framework/LogLevel.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zel::arp::test {

namespace wire = chassis::il::wire;

// The commands write to the first logger and the helper to the other two, one for diagnostics and
// one for the user. Tests ask for one exact name at a time.
inline const std::string kPingLog = "content.learning.ping";
inline const std::string kHelperLog = "content.learning.PingHelper";
inline const std::string kHelperUserLog = "user.arpnd.PingHelper";

// What the chassis does with one port's ping: the program's output, line by line 10 ms apart, then its
// exit (unless it never exits by itself).
struct ChassisPing {
    // Each entry travels as one notification and carries its own line breaks; the helper's
    // collected output is the plain concatenation.
    std::vector<std::string> output;
    // Sent in the exit notification, so it has no effect when exits is false.
    std::int32_t exitCode = 0;
    bool exits = true;
    std::uint64_t exitDelayMs = 0;  // after the last line
    // An empty list makes the helper give up before ExecBg.
    std::vector<std::string> interfaceNames = {"eth0"};
    // Read when the Quit is answered, so a test may still change it while the program runs. It
    // decides whether a stopped helper ends with or without an error.
    std::int32_t quitExitCode = 0;
    // A notification of another program on the port, sent before this one's.
    bool foreignFirst = false;
};

// The statistics line supplies the attempted, successful and failed counts, here 3, 3 and 0. The
// last line is what the report keeps as the ping's result.
inline const std::vector<std::string> kAllReplies = {
    "PING 10.0.1.1 (10.0.1.1) from 10.0.1.2 eth0: 56(84) bytes of data.\n",
    "64 bytes from 10.0.1.1: icmp_seq=1 ttl=64 time=0.100 ms\n",
    "64 bytes from 10.0.1.1: icmp_seq=2 ttl=64 time=0.100 ms\n",
    "64 bytes from 10.0.1.1: icmp_seq=3 ttl=64 time=0.100 ms\n",
    "\n--- 10.0.1.1 ping statistics ---\n",
    "3 packets transmitted, 3 received, 0% packet loss, time 2002ms\n",
    "rtt min/avg/max/mdev = 0.100/0.100/0.100/0.000 ms\n",
};

// Replies and notifications arrive while the clock runs, so a test acts, calls RunFor and then
// checks. Scripts can be set after the port is added because the peer's handlers look them up when
// they answer.
class PingFixture : public ::testing::Test {
protected:
    // Debug level is needed by tests that require a debug message to be absent: at a higher level
    // such a check would pass without proving anything.
    void SetUp() override {
        for (const std::string& name : {kPingLog, kHelperLog, kHelperUserLog})
            testsupport::ScopedLogCapture::Factory().SetLevel(name, framework::LOG_DEBUG);
    }
    // The fault injector belongs to a shared manager, so what one test injects would reach the
    // next. It is cleared before the clock runs, so that unfinished pings can still send their
    // last requests to peers that exist.
    void TearDown() override {
        core::CRpcManager::Instance().GetFaultInjector().Clear();
        RunFor(1000);
    }

    core::CPort& AddPort(testsupport::ProjectBuilder::PortOptions options = {}) {
        // The counter is raised first, so ports are numbered from 1 and no two ports of a test
        // share a location.
        core::CPort& port = m_builder.AddPort("//10.0.0.1/1/" + std::to_string(++m_portCount), options);
        // A port made without a peer has nobody to answer for it and gets no handlers.
        if (options.withPeer) AnswerLikeTheChassis(port);
        return port;
    }
    // The gateway is also the host that gets pinged when the helper is given no destination, so it
    // appears at the end of the expected command line.
    core::CEmulatedDevice& AddIpv4Device(core::CPort& port, const std::string& gateway = "10.0.1.1") {
        core::CEmulatedDevice& device = m_builder.AddDevice(port);
        m_builder.AddIpv4Stack(device, common::CIpAddress("10.0.1.2"), common::CIpAddress(gateway),
                               common::CMacAddress("02:10:92:00:00:02"));
        return device;
    }
    // Every address becomes a stack of its own on the same device, so several addresses give one
    // device with several stacks.
    core::CEmulatedDevice& AddIpv6Device(core::CPort& port, const std::vector<std::string>& addresses) {
        core::CEmulatedDevice& device = m_builder.AddDevice(port);
        for (const std::string& address : addresses)
            m_builder.AddIpv6Stack(device, common::CIpv6Address(address), common::CIpv6Address("2001:db8::1"),
                                   common::CMacAddress("02:10:92:00:00:06"));
        return device;
    }

    // The first use creates a default script. A map keeps its elements in place, so the reference
    // stays valid when more ports are added.
    ChassisPing& Script(const core::CPort& port) { return m_scripts[&port]; }
    testsupport::ScriptedRpcPeer& Peer(const core::CPort& port) { return m_builder.Peer(port); }
    testsupport::ProjectBuilder& Builder() { return m_builder; }
    framework::CapturingLogSink& Log() { return m_log.Sink(); }
    static core::CRpcFaultInjector& Injector() { return core::CRpcManager::Instance().GetFaultInjector(); }

    // Advances in steps of 100 ms and so rounds up: 250 becomes 300. Zero or less does not run the
    // clock at all.
    static void RunFor(int milliseconds) {
        for (int passed = 0; passed < milliseconds; passed += 100) framework::CTaskManager::Instance().CtmYield(100);
    }
    // The port must already hold its ping report, because the result of the lookup is used
    // directly.
    static CPingReport& Report(const core::CPort& port) {
        return *dynamic_cast<CPingReport*>(port.GetObject(CPingReport::CLASS_ID));
    }
    // In order of arrival at the peer. A request that was refused or answered by an injected fault
    // does not appear.
    std::vector<std::string> Requests(const core::CPort& port) { return Peer(port).GetRequestNames(); }
    // The command lines the port was asked to run.
    std::vector<std::string> CommandLines(const core::CPort& port) {
        std::vector<std::string> lines;
        for (const wynrpc::Message& request : Peer(port).GetRequests())
            if (request.get_request_name() == "command_2.ExecBg") lines.push_back(wire::ReadExecBgRequest(request).command);
        return lines;
    }
    // The level has to match exactly; asking for errors does not bring in anything more or less
    // severe.
    std::vector<std::string> Lines(const std::string& logger, int level) {
        std::vector<std::string> lines;
        for (const framework::LogRecord& record : Log().Records())
            if (record.logger == logger && record.level == level) lines.push_back(record.text);
        return lines;
    }

private:
    template <typename Write>
    static void Rewrite(wynrpc::Message& answer, Write write) {
        // Writing a response may replace the header, and the sequence number is what ties an
        // answer to its request. It is saved before the write and put back afterwards.
        const std::uint32_t seqNo = answer.get_header().get_seq_no();
        write(answer);
        answer.get_header().set_seq_no(seqNo);
    }
    void AnswerLikeTheChassis(const core::CPort& port);
    void RunProgram(const core::CPort& port, std::uint32_t notifyId, std::int32_t processId);

    // Declared first, so it is destroyed last and still captures what is logged while the project
    // is taken down.
    testsupport::ScopedLogCapture m_log;
    testsupport::ProjectBuilder m_builder;
    std::map<const core::CPort*, ChassisPing> m_scripts;
    int m_portCount = 0;
    // Counts on across all ports of a test, so two ports do not receive the same handle.
    std::uint32_t m_nextIlHandle = 2001;
    // The first program of a test gets process 100, the second 101. The stop tests rely on this
    // when they check which process a Quit names.
    std::int32_t m_nextProcessId = 100;
};

inline void PingFixture::AnswerLikeTheChassis(const core::CPort& port) {
    testsupport::ScriptedRpcPeer& peer = Peer(port);
    peer.Answer("PortInterface_1.ConfigInterfaces", [this](const wynrpc::Message& request, wynrpc::Message& answer) {
        // One handle per interface in the request: the first request with two interfaces would get
        // 2001 and 2002.
        std::vector<std::uint32_t> ilHandles(wire::ReadPortInterfaceConfigInterfacesRequest(request).size());
        for (std::uint32_t& ilHandle : ilHandles) ilHandle = m_nextIlHandle++;
        Rewrite(answer, [&](wynrpc::Message& m) {
            wire::WriteIlHandleListResponse(m, "PortInterface_1.ConfigInterfaces", ilHandles);
        });
    });
    peer.Answer("PortInterface_1.MapIfBlockIndexToIfName", [this, &port](const wynrpc::Message&, wynrpc::Message& answer) {
        Rewrite(answer, [&](wynrpc::Message& m) { wire::WriteMapIfBlockIndexToIfNameResponse(m, Script(port).interfaceNames); });
    });
    peer.Answer("PortInterface_1.DeleteInterfaces", [](const wynrpc::Message&, wynrpc::Message& answer) {
        Rewrite(answer, [](wynrpc::Message& m) { wire::WriteEmptyResponse(m, "PortInterface_1.DeleteInterfaces"); });
    });
    peer.Answer("command_2.ExecBg", [this, &port](const wynrpc::Message& request, wynrpc::Message& answer) {
        const std::int32_t processId = m_nextProcessId++;
        Rewrite(answer, [&](wynrpc::Message& m) { wire::WriteExecBgResponse(m, processId); });
        // Begins after the answer is written, with the first notification 10 ms later. Unless a
        // test holds the answer back, the helper thus knows its process before any output comes.
        RunProgram(port, wire::ReadExecBgRequest(request).notifyId, processId);
    });
    // The exit code travels in the answer itself. No exit notification follows, so a helper that
    // is stopped has to end on this answer.
    peer.Answer("command_2.Quit", [this, &port](const wynrpc::Message&, wynrpc::Message& answer) {
        Rewrite(answer, [&](wynrpc::Message& m) { wire::WriteQuitResponse(m, Script(port).quitExitCode); });
    });
}

inline void PingFixture::RunProgram(const core::CPort& port, std::uint32_t notifyId, std::int32_t processId) {
    const ChassisPing& script = Script(port);
    testsupport::ScriptedRpcPeer& peer = Peer(port);
    // The time of the latest notification, counted from now. Raising it by 10 for each message
    // keeps them in order.
    std::uint64_t at = 0;
    // Each message differs from the real program in the notify id, the process id or both. A
    // receiver that compared just one of the two would take some of them, including an exit with
    // code 1. The real output then begins at 50 ms.
    if (script.foreignFirst) {
        wynrpc::Message output, exit;
        wire::WriteOutputNotify(output, notifyId + 1, processId + 1000, "from another program\n");
        peer.Notify("command_2.OutputNotify", output, at += 10);
        wire::WriteOutputNotify(output, notifyId, processId + 1000, "from another process\n");
        peer.Notify("command_2.OutputNotify", output, at += 10);
        wire::WriteExitNotify(exit, notifyId, processId + 1000, 1);
        peer.Notify("command_2.ExitNotify", exit, at += 10);
        wire::WriteExitNotify(exit, notifyId + 1, processId, 1);
        peer.Notify("command_2.ExitNotify", exit, at += 10);
    }
    for (const std::string& line : script.output) {
        wynrpc::Message output;
        wire::WriteOutputNotify(output, notifyId, processId, line);
        peer.Notify("command_2.OutputNotify", output, at += 10);
    }
    // From here on the program counts as running until a Quit is answered.
    if (!script.exits) return;
    wynrpc::Message exit;
    wire::WriteExitNotify(exit, notifyId, processId, script.exitCode);
    // With seven lines and no delay this is 70 + 10 = 80 ms; without any output it is 10 ms.
    peer.Notify("command_2.ExitNotify", exit, at + 10 + script.exitDelayMs);
}

}  // namespace zel::arp::test
