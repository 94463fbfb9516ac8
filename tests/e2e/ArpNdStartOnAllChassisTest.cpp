// The two start-on-all commands run as a user's script runs them, against the simulated chassis: made by
// class name under the project, PortList set by name (or left at the project), executed; then their
// state and status, the start's user log, the ports' reports, the interfaces and stream blocks and what
// each port's chassis side sent and heard are read.
#include "e2e/ChassisFixture.h"

#include <framework/CCommand.h>
#include <framework/CSafePoint.h>
#include <framework/CScriptableCreator.h>

#include <gmock/gmock.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace zel::e2e {
namespace {

using ::testing::ElementsAre;

// The start's lines are looked up under this logger and not under the class name of the command
// being run, so a line a twin logged under its own name would not be found.
const std::string kStartUser = "user.arpnd.ArpNdStartCommand";

std::string StartInfo(const std::string& text) { return "INFO " + kStartUser + ": " + text; }

// Parameter of the suite. The name is both the class to create and the suffix of the test name;
// devices picks which half of the expectations applies.
struct Twin {
    const char* name;
    bool devices;  // else stream blocks
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Twin.
// Without it a failing parameter is printed as raw bytes.
void PrintTo(const Twin& twin, std::ostream* out) { *out << twin.name; }

// A port with an IPv4 and an IPv6 host and a stream block whose destination its device under test owns;
// a second port with one host and no stream block.
struct Scene {
    // The pointers are borrowed: the objects belong to the project, and the ports are removed in
    // TearDown.
    core::CPort* port = nullptr;
    core::CPort* other = nullptr;
    ChassisFixture::Host<core::CIpv4If> ipv4;
    ChassisFixture::Host<core::CIpv6If> ipv6;
    l2l3::CStreamBlock* block = nullptr;
    ChassisFixture::Host<core::CIpv4If> otherHost;
};

class ArpNdStartOnAllChassis : public ChassisFixture, public ::testing::WithParamInterface<Twin> {
protected:
    // Deletes the commands before the base TearDown marks the ports they were given, and collects
    // at once so that none is still pending when that starts.
    void TearDown() override {
        for (framework::CCommand* command : m_commands) command->MarkDelete(true, true);
        framework::CSafePoint::Collect();
        ChassisFixture::TearDown();
    }

    // Builds the same scene for both twins, so that the kind a twin must leave alone is present
    // too. Neither this nor the tests call Apply, so the command meets a configuration the test
    // has not applied.
    Scene Build() {
        Scene scene;
        scene.port = &AddPort();
        scene.ipv4 = AddIpv4Host(*scene.port, {"10.0.0.2", "10.0.0.1"});
        scene.ipv6 = AddIpv6Host(*scene.port, {"2001:db8::2", "2001:db8::1", 200});
        // AddStreamBlock defines only the sending side. Unlike a host's gateway, the destination
        // has to be given an owner here, or nobody would answer the block's ARP request.
        ScriptNeighbour(*scene.port, "10.0.8.1");
        scene.block = &AddStreamBlock(*scene.port, "10.0.8.2", {"10.0.8.1"});
        scene.other = &AddPort();
        scene.otherHost = AddIpv4Host(*scene.other, {"10.1.0.2", "10.1.0.1"});
        return scene;
    }
    // Hides the fixture's NewCommand, which takes a class name; these commands are therefore kept
    // in this class's own list and deleted by its TearDown.
    framework::CCommand& NewCommand() {
        auto* command = dynamic_cast<framework::CCommand*>(
            framework::CScriptableCreator::Create(GetParam().name, &Builder().Project()));
        if (!command) throw std::logic_error(std::string(GetParam().name) + " is not a command");
        m_commands.push_back(command);
        return *command;
    }
    std::vector<std::string> StartLines() {
        std::vector<std::string> lines;
        for (const framework::LogRecord& record : Log().Records())
            if (record.logger == kStartUser) lines.push_back(record.FormatLine());
        return lines;
    }
    // The count is read from the simulated chassis and not from the plug-in, so it shows what was
    // really sent. Each test has its own chassis, so a count needs no earlier value subtracted.
    std::uint32_t ArpRequests(const core::CPort& port) { return Engine(port).Counters().txArpRequests; }
    std::uint32_t Solicitations(const core::CPort& port) { return Engine(port).Counters().txNeighborSolicitations; }

private:
    std::vector<framework::CCommand*> m_commands;
};

// With PortList left unset the command works on the project. One body serves both twins: what one
// must resolve, the other must leave untouched.
TEST_P(ArpNdStartOnAllChassis, ResolvesTheKindOnEveryActivePortAndNothingElse) {
    const bool devices = GetParam().devices;
    const Scene scene = Build();
    framework::CCommand& command = NewCommand();
    command.Execute(false);

    EXPECT_EQ(command.Get("ArpNdState"), "SUCCESSFUL");
    EXPECT_EQ(command.GetStatus(), "");
    // The run fills the property with the ports it chose, in the order they were created. The port
    // without a stream block is listed for the stream-block twin as well.
    EXPECT_EQ(command.Get("PortList"),
              std::to_string(scene.port->GetObjectHandle()) + " " + std::to_string(scene.other->GetObjectHandle()));
    // Comparing with the flag checks both directions: the state must be resolved for the device
    // twin and must not be for the other.
    EXPECT_EQ(scene.ipv4.ip->GetGatewayMacResolveState() == core::CIpv4If::GATEWAY_MAC_RESOLVED, devices);
    EXPECT_EQ(scene.ipv6.ip->GetGatewayMacResolveState() == core::CIpv6If::GATEWAY_MAC_RESOLVED, devices);
    EXPECT_EQ(scene.otherHost.ip->GetGatewayMac() == scene.otherHost.gatewayMac, devices);
    EXPECT_EQ(scene.block->GetIsArpResolved(), !devices);
    // The device twin attempts the IPv4 and the IPv6 gateway, giving 2/2/0; the stream-block twin
    // attempts the one destination, giving 1/1/0.
    EXPECT_EQ(CountsOf(*scene.port), (ReportCounts{"SUCCESSFUL", devices ? 2u : 1u, devices ? 2u : 1u, 0}));
    EXPECT_EQ(CountsOf(*scene.other),
              devices ? (ReportCounts{"SUCCESSFUL", 1, 1, 0}) : (ReportCounts{"IDLE", 0, 0, 0}));
    // One request is right for either twin. If both kinds had run on this port there would be two,
    // one for the gateway and one for the destination.
    EXPECT_EQ(ArpRequests(*scene.port), 1u) << "the IPv4 gateway or the stream block's destination";
    EXPECT_EQ(Solicitations(*scene.port), devices ? 1u : 0u);
    EXPECT_EQ(ArpRequests(*scene.other), devices ? 1u : 0u);
    EXPECT_THAT(StartLines(), ElementsAre(StartInfo("Checking link on ports..."), StartInfo("Starting ARP/ND..."),
                                          StartInfo("All attempted Arps resolved successfully")));
}

// The port without a stream block, for the stream-block twin; a port with no device, for the other.
TEST_P(ArpNdStartOnAllChassis, APortWithoutTheKindStartsNothing) {
    // The second port has a host, so it lacks the kind only for the stream-block twin; the device
    // twin needs the bare port.
    const Scene scene = Build();
    core::CPort& bare = AddPort();
    core::CPort& chosen = GetParam().devices ? bare : *scene.other;
    framework::CCommand& command = NewCommand();
    command.Set("PortList", std::to_string(chosen.GetObjectHandle()));
    command.Execute(false);

    // Having nothing to start counts as success; only the status text tells the script why no run
    // took place.
    EXPECT_EQ(command.Get("ArpNdState"), "SUCCESSFUL");
    EXPECT_EQ(command.GetStatus(), GetParam().devices ? "No device on the chosen ports: nothing to start"
                                                      : "No stream block on the chosen ports: nothing to start");
    EXPECT_TRUE(StartLines().empty());
    // The ports that were not chosen are checked as well, since they do hold items that a run
    // ignoring PortList would resolve.
    for (const core::CPort* port : {scene.port, scene.other, &bare}) {
        EXPECT_EQ(ArpRequests(*port) + Solicitations(*port), 0u);
        EXPECT_EQ(CountsOf(*port), (ReportCounts{"IDLE", 0, 0, 0}));
    }
}

TEST_P(ArpNdStartOnAllChassis, AnEntryThatIsNotAPortEndsTheRunInFailure) {
    const Scene scene = Build();
    framework::CCommand& command = NewCommand();
    // The handle belongs to an existing object of another class, so the entry is refused for what
    // it is and not because the lookup finds nothing.
    const std::string device = std::to_string(scene.ipv4.device->GetObjectHandle());
    // The good port comes first, so a command that started ports while still reading the list
    // would already have sent requests for it.
    command.Set("PortList", std::to_string(scene.port->GetObjectHandle()) + " " + device);
    command.Execute(false);

    EXPECT_EQ(command.Get("ArpNdState"), "FAILURE");
    EXPECT_EQ(command.GetStatus(), "Not a valid Port" + device);
    EXPECT_EQ(ArpRequests(*scene.port) + Solicitations(*scene.port), 0u) << "nothing started, not even the good port";
}

// Each test runs once for each twin. The class names serve as suffixes because GoogleTest wants
// unique names of letters and digits.
INSTANTIATE_TEST_SUITE_P(Twins, ArpNdStartOnAllChassis,
                         ::testing::Values(Twin{"ArpNdStartOnAllDevicesCommand", true},
                                           Twin{"ArpNdStartOnAllStreamBlocksCommand", false}),
                         [](const ::testing::TestParamInfo<Twin>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zel::e2e
