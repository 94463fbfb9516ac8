/*
 * Builds a project and its simulated network side by side, and tears both down so that the
 * process-wide singletons start the next test without leftovers. Each adder creates the project's
 * object and tells the chassis or the port's device under test the matching facts, with addresses,
 * VLANs and MACs passed to both from one place. Nothing reaches the plug-in through these adders
 * alone: a test applies or runs a command, then lets virtual time pass. The readers then look at
 * the chassis and the learning database separately, so a test can compare the two. Ports are
 * remembered by handle and commands by pointer, and TearDown relies on both lists.
 */
#include "e2e/ChassisFixture.h"

#include <chassis/frames/AnyIpAddress.h>
#include <chassis/frames/CVlanTag.h>
#include <core/CApplyToILCommand.h>
#include <core/CRpcManager.h>
#include <framework/CHandleRegistry.h>
#include <framework/CPluginLoader.h>
#include <framework/CSafePoint.h>
#include <framework/CScriptableCreator.h>
#include <framework/CTaskManager.h>
#include <framework/LogLevel.h>

#include <stdexcept>

namespace zel::e2e {
namespace {

// The loggers of the learning database and its records, written at every level so tests can read them.
const char* const LEARNING_LOGGERS[] = {"content.learning.db", "user.arpnd.db", "content.learning.PortIfCfgMgr",
                                        "user.arpnd.PortIfCfgMgr"};

// The static makes the load happen once in the process, while its status is checked for each test.
// After a failed load every test therefore fails in SetUp, and GoogleTest skips its body.
void LoadPluginOnce() {
    static const std::int32_t status = framework::CPluginLoader::Instance().Load(ARP_PLUGIN_PATH);
    ASSERT_EQ(status, 0) << "loading " << ARP_PLUGIN_PATH;
}

// A colon occurs in every textual IPv6 address and in no IPv4 one, so it is enough to tell them
// apart.
chassis::AnyIpAddress ParseAddress(const std::string& text) {
    if (text.find(':') != std::string::npos) return common::CIpv6Address(text);
    return common::CIpAddress(text);
}

// Turns the single VLAN of a host into the tag list the device under test is keyed by: 0 gives an
// empty list, 200 gives a list holding 200.
std::vector<std::uint16_t> VlanIds(std::uint16_t vlanId) {
    return vlanId == 0 ? std::vector<std::uint16_t>{} : std::vector<std::uint16_t>{vlanId};
}

}  // namespace

void ChassisFixture::SetUp() {
    LoadPluginOnce();
    for (const char* name : LEARNING_LOGGERS) testsupport::ScopedLogCapture::Factory().SetLevel(name, framework::LOG_DEBUG);
}

void ChassisFixture::TearDown() {
    // Faults go first, because the apply below sends requests of its own and one left over from
    // the test could make it fail.
    core::CRpcManager::Instance().GetFaultInjector().Clear();
    for (framework::CCommand* command : m_commands) command->MarkDelete(true, true);
    framework::CSafePoint::Collect();
    // A test may have deleted a port already; the apply removes the records of the others.
    for (std::uint32_t handle : m_ports) {
        // The lookup by handle gives null for a port the test has deleted, where a stored pointer
        // would dangle.
        if (framework::CScriptable* port = framework::CHandleRegistry::Instance().Find(handle))
            port->MarkDelete(true, true);
    }
    Apply();
    for (std::uint32_t handle : m_ports) EXPECT_FALSE(Db().HasPort(handle)) << "port " << handle;
    // An update that reports no work does not wait for its re-requested port notifier; the answer
    // comes in here and reaches nothing, since the record is gone.
    core::CRpcManager::Instance().Wait();
    EXPECT_EQ(core::CRpcManager::Instance().GetOutstandingCount(), 0u);
}

void ChassisFixture::Apply() { core::CApplyToILCommand::ApplyConfiguration(); }

void ChassisFixture::Advance(int milliseconds) { framework::CTaskManager::Instance().CtmYield(milliseconds); }

// The returned command stays in m_commands until TearDown marks it for deletion, so a test must
// not delete it itself.
framework::CCommand& ChassisFixture::NewCommand(const char* className) {
    auto* command =
        dynamic_cast<framework::CCommand*>(framework::CScriptableCreator::Create(className, &m_builder.Project()));
    if (!command) throw std::logic_error(std::string(className) + " is not a command");
    m_commands.push_back(command);
    return *command;
}

// Handles 5 and 9 give the text "5 9"; an empty list gives an empty text.
std::string ChassisFixture::HandleText(const std::vector<const framework::CScriptable*>& objects) {
    std::string text;
    for (const framework::CScriptable* object : objects)
        text += (text.empty() ? "" : " ") + std::to_string(object->GetObjectHandle());
    return text;
}

core::CPort& ChassisFixture::AddPort(testsupport::ProjectBuilder::PortOptions options) {
    // The simulated chassis takes the place of the peer, so the option is overridden whatever the
    // caller passed.
    options.withPeer = false;
    // The last part of the location counts up from 1. m_ports never shrinks during a test, so a
    // deleted port's location is not given out again.
    core::CPort& port = m_builder.AddPort("//10.0.0.1/1/" + std::to_string(m_ports.size() + 1), options);
    m_chassis.Connect(port);
    m_ports.push_back(port.GetObjectHandle());
    return port;
}

// The first byte marks a locally administered unicast address. The kind fills the fourth byte and
// the counter the last two: a count of 258 ends in 01 02. The counter is shared by all kinds, so
// two addresses differ even within one kind, until its 16 bits wrap.
common::CMacAddress ChassisFixture::NextMac(std::uint8_t kind) {
    ++m_macs;
    return common::CMacAddress(common::CMacAddress::Bytes_t{0x02, 0x10, 0x92, kind, static_cast<std::uint8_t>(m_macs >> 8),
                                                            static_cast<std::uint8_t>(m_macs & 0xFF)});
}

// The MAC is returned even when the neighbour is scripted not to answer. The port must come from
// AddPort, which connects it and so gives it a device under test.
common::CMacAddress ChassisFixture::ScriptNeighbour(core::CPort& port, const std::string& address,
                                                    std::uint16_t vlanId, bool answers, std::uint32_t loseEveryNth) {
    chassis::CNeighbourScript script;
    script.mac = NextMac(0x5e);
    script.answers = answers;
    script.loseEveryNth = loseEveryNth;
    Dut(port).SetNeighbour(VlanIds(vlanId), ParseAddress(address), script);
    return script.mac;
}

// One body for both IP versions: the caller names the address and interface types and passes the
// builder's member function that creates the stack. The host draws its MAC before its gateway
// does, so the first host of a test gets count 1 and the gateway count 2.
template <typename Address, typename IpIf, typename AddStack>
ChassisFixture::Host<IpIf> ChassisFixture::AddHost(core::CPort& port, const HostSpec& spec, AddStack addStack) {
    Host<IpIf> host;
    host.mac = NextMac(0x00);
    host.gatewayMac = ScriptNeighbour(port, spec.gateway, spec.vlanId, spec.gatewayAnswers, spec.loseEveryNth);
    host.device = &m_builder.AddDevice(port);
    // The parentheses around the member-pointer expression are required, since a call binds
    // tighter than the .* operator.
    host.ip = &(m_builder.*addStack)(*host.device, Address(spec.address), Address(spec.gateway), host.mac, spec.vlanId);
    return host;
}

ChassisFixture::Host<core::CIpv4If> ChassisFixture::AddIpv4Host(core::CPort& port, const HostSpec& spec) {
    return AddHost<common::CIpAddress, core::CIpv4If>(port, spec, &testsupport::ProjectBuilder::AddIpv4Stack);
}

ChassisFixture::Host<core::CIpv6If> ChassisFixture::AddIpv6Host(core::CPort& port, const HostSpec& spec) {
    return AddHost<common::CIpv6Address, core::CIpv6If>(port, spec, &testsupport::ProjectBuilder::AddIpv6Stack);
}

// Only the source gets a MAC here. A destination that should answer needs its own ScriptNeighbour
// call on the same VLAN.
l2l3::CStreamBlock& ChassisFixture::AddStreamBlock(core::CPort& port, const std::string& source,
                                                   const std::vector<std::string>& destinations,
                                                   std::uint16_t vlanId) {
    l2l3::CStreamBlock& block = m_builder.AddStreamBlock(port);
    chassis::StreamBlockDefinition definition;
    definition.source.mac = NextMac(0x01);
    if (vlanId != 0) definition.source.vlans = {chassis::CVlanTag{chassis::CVlanTag::TPID_8021Q, 0, false, vlanId}};
    definition.source.address = ParseAddress(source);
    for (const std::string& destination : destinations) definition.destinations.push_back(ParseAddress(destination));
    // The stream index is what ties the chassis's definition to the project's block, so it must be
    // taken from the block just created.
    Endpoint(port).DefineStreamBlock(block.GetStreamIndex(), definition);
    return block;
}

// Returns the project's own object, so a value set through it applies to later runs in the test.
arp::CArpNdConfig& ChassisFixture::Config() {
    framework::ScriptableVec configs;
    m_builder.Project().GetObjects(configs, arp::CArpNdConfig::CLASS_ID);
    if (configs.empty()) throw std::logic_error("the project has no ArpNdConfig");
    return *dynamic_cast<arp::CArpNdConfig*>(configs.front());
}

// Throwing ends the test with a readable message where a null report would crash the whole test
// program.
arp::CArpNdReport& ChassisFixture::ArpNdReport(const core::CPort& port) {
    auto* report = dynamic_cast<arp::CArpNdReport*>(port.GetObject(arp::CArpNdReport::CLASS_ID));
    if (!report) throw std::logic_error("the port has no ArpNdReport");
    return *report;
}

// The status is read through the property as text, the way a script sees it, so tests compare it
// with names such as SUCCESSFUL.
ChassisFixture::ReportCounts ChassisFixture::CountsOf(const core::CPort& port) {
    const arp::CArpNdReport& report = ArpNdReport(port);
    return {report.Get("ArpNdStatus"), report.GetAttemptedArpNdCount(), report.GetSuccessfulArpNdCount(),
            report.GetFailedArpNdCount()};
}

std::vector<std::uint32_t> ChassisFixture::ChassisIlHandles(const core::CPort& port) {
    std::vector<std::uint32_t> handles;
    for (const auto& [handle, stack] : Engine(port).Interfaces().All()) handles.push_back(handle);
    return handles;
}

// The three lists run in parallel: the entries at one index describe the same interface, which
// IlHandleOf depends on.
ChassisFixture::PortItems ChassisFixture::Interfaces(const core::CPort& port) {
    PortItems items;
    Db().GetAllInterfacesOnPort(port.GetObjectHandle(), items.handles, items.ilHandles, items.notifiers);
    return items;
}

ChassisFixture::PortItems ChassisFixture::StreamBlocks(const core::CPort& port) {
    PortItems items;
    Db().GetAllStreamBlocksOnPort(port.GetObjectHandle(), items.handles, items.ilHandles, items.notifiers);
    return items;
}

// Searches the port's lists by object handle. With handles 7 and 9 and IL handles 3 and 4, the
// interface with handle 9 gives 4.
std::uint32_t ChassisFixture::IlHandleOf(const core::CPort& port, const core::CNetworkInterface& interface) {
    const PortItems items = Interfaces(port);
    for (std::size_t i = 0; i < items.handles.size(); ++i)
        if (items.handles[i] == interface.GetObjectHandle()) return items.ilHandles[i];
    return 0;
}

}  // namespace zel::e2e
