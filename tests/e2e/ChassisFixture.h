// The fixture of the end-to-end tests: the plug-in loaded into the host from its library file, a
// project built with ProjectBuilder whose ports are connected to a simulated chassis (each with its own
// device under test), applies through the host's apply command, and virtual time moved on by the test.
//
// Helpers add IPv4 and IPv6 hosts (an emulated device with one IP stack, optionally VLAN-tagged) whose
// gateway the port's device under test owns, and stream blocks the chassis is told about. Readers give
// what the chassis holds and what the plug-in's learning database holds. TearDown removes every port and
// applies again, so no learning record outlives the test, and checks that no request is left unanswered.
#pragma once

#include "ArpNdIlEventHandler.h"
#include "LearningDb.h"
#include "model/CArpNdConfig.h"
#include "model/CArpNdReport.h"

#include "support/ProjectBuilder.h"
#include "support/ScopedLogCapture.h"

#include <chassis/il/CSimulatedChassis.h>

#include <common/CIpAddress.h>
#include <common/CIpv6Address.h>
#include <common/CMacAddress.h>
#include <core/CIpv4If.h>
#include <core/CIpv6If.h>
#include <core/CPort.h>
#include <framework/CCommand.h>
#include <l2l3/CStreamBlock.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace zel::e2e {

class ChassisFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

public:
    // One emulated host: its address, its gateway, the VLAN it sits on (0: untagged), whether the
    // device under test answers for the gateway and which of the gateway's requests it loses (every Nth,
    // ARP/ND and echo alike; 0: none).
    struct HostSpec {
        std::string address;
        std::string gateway;
        std::uint16_t vlanId = 0;
        bool gatewayAnswers = true;
        std::uint32_t loseEveryNth = 0;
    };
    template <typename IpIf>
    struct Host {
        core::CEmulatedDevice* device = nullptr;
        IpIf* ip = nullptr;
        common::CMacAddress mac;
        // The MAC the device under test answers for the gateway with.
        common::CMacAddress gatewayMac;
    };
    // The items of a port as the learning database lists them.
    struct PortItems {
        arp::CLearningDb::HandleVec handles, ilHandles, notifiers;
    };

    static arp::CLearningDb& Db() { return arp::CLearningDb::Instance(); }
    static arp::CArpNdIlEventHandler& Handler() { return arp::CArpNdIlEventHandler::Instance(); }
    static void Apply();
    // Lets virtual time pass: the chassis sends, the device under test answers, notifications come in.
    static void Advance(int milliseconds);

    // ---- building; ports are connected to the chassis (withPeer is ignored)
    core::CPort& AddPort(testsupport::ProjectBuilder::PortOptions options = {});
    Host<core::CIpv4If> AddIpv4Host(core::CPort& port, const HostSpec& spec);
    Host<core::CIpv6If> AddIpv6Host(core::CPort& port, const HostSpec& spec);
    // Makes the port's device under test own the address behind the VLAN (0: untagged); its MAC.
    common::CMacAddress ScriptNeighbour(core::CPort& port, const std::string& address, std::uint16_t vlanId = 0,
                                        bool answers = true, std::uint32_t loseEveryNth = 0);
    // A stream block of the port, defined to the chassis as sent from source (an address with a MAC of
    // its own, on the VLAN) to the destinations.
    l2l3::CStreamBlock& AddStreamBlock(core::CPort& port, const std::string& source,
                                       const std::vector<std::string>& destinations, std::uint16_t vlanId = 0);
    testsupport::ProjectBuilder& Builder() { return m_builder; }
    // A command as the host makes it for a script: by class name, under the project; deleted, and the
    // RPC fault injector cleared, at TearDown.
    framework::CCommand& NewCommand(const char* className);
    // The objects' handles as the text of a handle-list property.
    static std::string HandleText(const std::vector<const framework::CScriptable*>& objects);
    arp::CArpNdConfig& Config();
    // The port's report of its most recent ARP/ND run.
    static arp::CArpNdReport& ArpNdReport(const core::CPort& port);
    // What that report says: its ArpNdStatus and its attempted, successful and failed counts.
    struct ReportCounts {
        std::string status;
        std::uint32_t attempted, successful, failed;
        friend bool operator==(const ReportCounts&, const ReportCounts&) = default;
        friend std::ostream& operator<<(std::ostream& out, const ReportCounts& c) {
            return out << c.status << " " << c.attempted << "/" << c.successful << "/" << c.failed;
        }
    };
    static ReportCounts CountsOf(const core::CPort& port);

    // ---- what the chassis holds
    chassis::CSimulatedChassis& Chassis() { return m_chassis; }
    chassis::CLearningEndpoint& Endpoint(const core::CPort& port) { return m_chassis.Endpoint(port); }
    const chassis::CLearningEngine& Engine(const core::CPort& port) { return Endpoint(port).Port().Engine(); }
    chassis::CDut& Dut(const core::CPort& port) { return m_chassis.Dut(port); }
    // The IL handles of the interfaces configured on the port's chassis side, ascending.
    std::vector<std::uint32_t> ChassisIlHandles(const core::CPort& port);
    // How many requests of that name the port's chassis side answered.
    std::size_t Served(const core::CPort& port, const std::string& requestName) {
        return Endpoint(port).Served(requestName);
    }

    // ---- what the plug-in holds
    static PortItems Interfaces(const core::CPort& port);
    static PortItems StreamBlocks(const core::CPort& port);
    // The IL handle the learning database holds for the interface; 0 when it has none.
    static std::uint32_t IlHandleOf(const core::CPort& port, const core::CNetworkInterface& interface);

    framework::CapturingLogSink& Log() { return m_log.Sink(); }

private:
    template <typename Address, typename IpIf, typename AddStack>
    Host<IpIf> AddHost(core::CPort& port, const HostSpec& spec, AddStack addStack);
    common::CMacAddress NextMac(std::uint8_t first);

    testsupport::ScopedLogCapture m_log;
    testsupport::ProjectBuilder m_builder;
    chassis::CSimulatedChassis m_chassis;
    std::vector<std::uint32_t> m_ports;
    std::vector<framework::CCommand*> m_commands;
    std::uint16_t m_macs = 0;
};

}  // namespace zel::e2e
