/*
 * Builds a scenario's objects in the framework's active project, joins them to a simulated chassis
 * and takes them down again. Build makes ports, devices, stream blocks, settings and connections
 * in that order, as later steps look up what earlier ones made. Names are found through m_named,
 * pairs of name hash and handle sorted by hash. That list can be released after the build and is
 * made again at the next lookup. TearDown serves the destructor and a build that failed midway.
 */
#include "arpnd/CHostProject.h"

#include "arpnd/CScenarioError.h"
#include "arpnd/CScenarioReader.h"
#include "arpnd/CTrafficSetup.h"

#include <core/CApplyToILCommand.h>
#include <core/CEthernetPhy.h>
#include <core/CPhy.h>
#include <core/CSerialPhy.h>
#include <framework/CHandleRegistry.h>
#include <framework/CProject.h>
#include <framework/CScriptableCreator.h>
#include <framework/CZelException.h>
#include <framework/ScriptableCast.h>
#include <l2l3/CGenerator.h>
#include <l2l3/CGeneratorConfig.h>
#include <l2l3/CStreamBlock.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>

namespace zel::arpnd {

// Keeps a scenario the reader has accepted from failing only later, in AddPort.
static_assert(CScenarioReader::MAX_PORTS <= CHostProject::MAX_PORTS,
              "the reader lets more ports through than a project holds");

namespace {

framework::CProject& Project() { return framework::CProject::GetCurrentActiveInstance(); }

// Different names can share a 32-bit hash, so a match is only a candidate until the names are
// compared, as FindNamed does.
std::uint32_t NameHash(const std::string& name) { return static_cast<std::uint32_t>(std::hash<std::string>{}(name)); }

l2l3::CGeneratorConfig& GeneratorConfig(const core::CPort& port) {
    const l2l3::CGenerator* generator = l2l3::CGenerator::OfPort(port);
    l2l3::CGeneratorConfig* config = generator ? generator->GetGeneratorConfig() : nullptr;
    if (!config) throw framework::CZelRunTimeError("Port " + port.GetName() + " has no generator configuration");
    return *config;
}

// The class asked for may be derived from T: AddPort requests an Ethernet or serial PHY and gets
// it as a CPhy. The object is made under its parent, and callers do not delete it through the
// reference.
template <typename T>
T& Create(framework::CScriptable& parent, framework::ClassId classId = T::CLASS_ID) {
    T* made = framework::ScriptableCast<T>(framework::CScriptableCreator::Create(classId, &parent));
    if (!made) throw framework::CZelRunTimeError("The host made another class than " + T::GetMetaClassStatic().GetName());
    return *made;
}

// VLAN 0 stands for untagged: 0 gives an empty stack, 10 gives {10}.
std::vector<std::uint16_t> VlanStack(std::uint16_t vlan) {
    return vlan == 0 ? std::vector<std::uint16_t>{} : std::vector<std::uint16_t>{vlan};
}

// What the chassis needs to resolve for a stream block: its source's stack and its destinations.
chassis::StreamBlockDefinition Definition(const StreamBlock& block, const Device& source) {
    chassis::StreamBlockDefinition definition;
    chassis::InterfaceStack& stack = definition.source;
    stack.mac = source.mac;
    if (source.vlan != 0) stack.vlans.push_back(chassis::CVlanTag{.vlanId = source.vlan});
    // The first destination sets the address family for the whole block. Reading the source's
    // layer is valid because AddStreamBlock has run before and throws when the source lacks it.
    if (chassis::IsIpv6(block.destinations.front())) {
        stack.address = source.ipv6->address;
        stack.addressStep = stack.gatewayStep = common::CIpv6Address();
    } else {
        stack.address = source.ipv4->address;
    }
    definition.destinations = block.destinations;
    return definition;
}

}  // namespace

// Only the stream blocks' sources: a scenario may hold many more devices than blocks.
CHostProject::DeviceSpecs CHostProject::StreamSources(const Scenario& scenario) {
    // The names go in first with null, then one pass over the devices fills them in. The pointers
    // lead into scenario.devices, so the map must not outlive that list.
    DeviceSpecs sources;
    for (const StreamBlock& block : scenario.streamBlocks) sources.emplace(block.source, nullptr);
    for (const Device& device : scenario.devices)
        if (const auto source = sources.find(device.name); source != sources.end()) source->second = &device;
    // A source no device is named by stays unknown, so that its block is refused, not read through null.
    std::erase_if(sources, [](const auto& source) { return source.second == nullptr; });
    return sources;
}

// A constructor that throws gets no destructor call, so the objects already made in the shared
// project are taken down here before the error goes on.
CHostProject::CHostProject(const Scenario& scenario) : m_chassis(std::make_unique<chassis::CSimulatedChassis>()) {
    try {
        Build(scenario);
    } catch (...) {
        TearDown();
        throw;
    }
}

CHostProject::~CHostProject() { TearDown(); }

void CHostProject::Build(const Scenario& scenario) {
    m_named.reserve(scenario.ports.size() + scenario.devices.size() + scenario.streamBlocks.size());
    m_interfaces.reserve(scenario.InterfaceCount());
    for (const Port& port : scenario.ports) AddPort(port);
    for (const Device& device : scenario.devices) AddDevice(device);
    // The stream blocks find their devices by name.
    IndexNamesFrom(0);
    // New names are added behind the sorted part, where lookups do not see them until they are
    // merged in. With 2 ports and 3 devices the blocks start at index 5, and the later
    // IndexNamesFrom sorts only from there.
    const std::size_t blocksFrom = m_named.size();
    const DeviceSpecs devices = StreamSources(scenario);
    for (const StreamBlock& block : scenario.streamBlocks) {
        AddModifiers(AddStreamBlock(block, *devices.at(block.source)), block, scenario.file);
    }
    IndexNamesFrom(blocksFrom);
    // A block of one member gets no entry, so Handles looks its name up as that of a single
    // object.
    for (const auto& [block, members] : scenario.deviceBlocks)
        if (members.size() > 1) m_blockHandles[block] = framework::HandleRuns::Of(Handles(members));
    Configure(scenario.file, "ArpNdConfig", scenario.arpNdConfig);
    Configure(scenario.file, "L2LearningConfig", scenario.l2LearningConfig);
    Connect(scenario, devices);
    // Set last, because it tells TearDown that the lists of ports, interfaces and stream blocks
    // cover the whole build. Until then only m_named is relied on.
    m_built = true;
}

void CHostProject::ReleaseNames() {
    // Assigned anew, as clear() would keep its storage.
    m_named = std::vector<NamedHandle>();
    // FindNamed adds this to the start of m_named, so it must not stay above the size of the
    // emptied list.
    m_indexed = 0;
}

// The entry is added unsorted and FindNamed misses it until IndexNamesFrom runs. A failed build is
// taken down by these entries, so a new object should be remembered before any step that can
// throw.
framework::CScriptable& CHostProject::Remember(framework::CScriptable& object, const std::string& name) {
    object.SetName(name);
    m_named.push_back({NameHash(name), object.GetObjectHandle()});
    return object;
}

// Entries before first must already be in order: only the tail is sorted, then merged with them.
// With first at 0 this is a plain full sort.
void CHostProject::IndexNamesFrom(std::size_t first) const {
    const auto from = m_named.begin() + static_cast<std::ptrdiff_t>(first);
    std::sort(from, m_named.end());
    std::inplace_merge(m_named.begin(), from, m_named.end());
    m_indexed = m_named.size();
}

// Restores the list after ReleaseNames from the handles kept elsewhere, reading each name from the
// live object. Handles no longer registered are left out.
void CHostProject::IndexMadeNames() const {
    const std::vector<framework::StcHandle> made = MadeHandles();
    std::vector<NamedHandle> named;
    named.reserve(made.size());
    for (const framework::StcHandle handle : made)
        if (const framework::CScriptable* object = framework::CHandleRegistry::Instance().Find(handle))
            named.push_back({NameHash(object->GetName()), handle});
    std::sort(named.begin(), named.end());
    m_named.swap(named);
    m_indexed = m_named.size();
}

// A device with both IP layers has two neighbouring entries but is listed once: entries of devices
// 7, 7, 8 give 7, 8. Needs no names, so it works after ReleaseNames.
std::vector<framework::StcHandle> CHostProject::MadeHandles() const {
    std::vector<framework::StcHandle> made;
    made.reserve(m_ports.size() + m_interfaces.size() + m_streamBlocks.size());
    for (const PortEntry& entry : m_ports) made.push_back(entry.port->GetObjectHandle());
    // A device's layers are listed one after the other.
    for (const InterfaceEntry& entry : m_interfaces)
        if (made.empty() || made.back() != entry.device) made.push_back(entry.device);
    for (const StreamBlockEntry& entry : m_streamBlocks) made.push_back(entry.handle);
    return made;
}

// A handle that is no longer registered is passed over, so one object already gone does not stop
// the rest from being deleted.
void CHostProject::Delete(framework::StcHandle handle) {
    if (framework::CScriptable* object = framework::CHandleRegistry::Instance().Find(handle))
        object->MarkDelete(true, true);
}

// Null covers three cases: the object is gone, it is marked deleted but still registered, or it is
// no stream block.
l2l3::CStreamBlock* CHostProject::LiveBlock(framework::StcHandle handle) {
    framework::CScriptable* found = framework::CHandleRegistry::Instance().Find(handle);
    return found && !found->IsDeleted() ? framework::ScriptableCast<l2l3::CStreamBlock>(found) : nullptr;
}

framework::CScriptable& CHostProject::Made(framework::StcHandle handle) {
    framework::CScriptable* object = framework::CHandleRegistry::Instance().Find(handle);
    if (!object) throw framework::CZelRunTimeError("Object " + std::to_string(handle) + " of the project is gone");
    return *object;
}

void CHostProject::AddPort(const Port& spec) {
    if (m_ports.size() == MAX_PORTS)
        throw framework::CZelRunTimeError("A project holds at most " + std::to_string(MAX_PORTS) + " ports");
    auto& port = Create<core::CPort>(Project());
    Remember(port, spec.name);
    port.SetLocation(spec.location);
    port.SetOnline(spec.online);
    port.SetLinkUp(spec.linkUp);
    port.SetActivePhy(Create<core::CPhy>(port, spec.learningPhy ? core::CEthernetPhy::CLASS_ID : core::CSerialPhy::CLASS_ID));
    // No generator is made here; GeneratorConfig throws if the new port did not come with one.
    CTrafficSetup::Apply(spec.generator, GeneratorConfig(port));
    // Taken before the push, so the size is the index the new entry will get: 0 for the first
    // port. Swapping these two lines would shift each place by one.
    m_portPlaces[spec.name] = static_cast<std::uint32_t>(m_ports.size());
    m_ports.push_back({spec.name, &port});
}

void CHostProject::CheckDevice(const Device& spec) {
    // Every device made is found again through its layers' entries.
    if (!spec.ipv4 && !spec.ipv6) throw framework::CZelRunTimeError("Device " + spec.name + " has no IP layer");
    if (spec.vlan > MAX_VLAN)
        throw framework::CZelRunTimeError("Device " + spec.name + " has VLAN id " + std::to_string(spec.vlan) +
                                          ", above " + std::to_string(MAX_VLAN));
}

void CHostProject::AddDevice(const Device& spec) {
    // Comes before Create, so a refused device leaves no object behind.
    CheckDevice(spec);
    auto& device = Create<core::CEmulatedDevice>(Project());
    Remember(device, spec.name);
    const framework::StcHandle handle = device.GetObjectHandle();
    // An unknown port makes at() throw. The device is already remembered by then, so the teardown
    // finds it.
    const std::uint32_t place = m_portPlaces.at(spec.port);
    device.SetPort(*m_ports[place].port);
    core::CNetworkInterface& link = m_stacks.AddLinkLayers(device, spec.mac, spec.vlan);
    // Both IP layers stand on the same link layer, and their entries are pushed one after the
    // other, which MadeHandles needs to list the device once.
    if (spec.ipv4)
        m_interfaces.push_back(
            {m_stacks.AddIpv4(device, link, spec.ipv4->address, spec.ipv4->gateway).GetObjectHandle(), handle,
             place, spec.vlan, false});
    if (spec.ipv6)
        m_interfaces.push_back(
            {m_stacks.AddIpv6(device, link, spec.ipv6->address, spec.ipv6->gateway).GetObjectHandle(), handle,
             place, spec.vlan, true});
}

chassis::AnyIpAddress CHostProject::Gateway(const InterfaceEntry& entry) const {
    return VisitIpLayer(entry, [](const auto& layer) { return chassis::AnyIpAddress(layer.GetGateway()); });
}

l2l3::CStreamBlock& CHostProject::AddStreamBlock(const StreamBlock& spec, const Device& source) {
    auto& block = Create<l2l3::CStreamBlock>(PortNamed(spec.port));
    Remember(block, spec.name);
    m_streamBlocks.push_back({spec.name, spec.port, block.GetObjectHandle()});
    // Numbers the blocks per port, from 0: a port's second block gets 1, whatever blocks other
    // ports have.
    block.SetStreamBlockIndex(m_blockCounts[spec.port]++);
    CTrafficSetup::Apply(spec, source, block);
    // Must choose the family as Definition does, by the first destination, or the chassis would
    // resolve for another layer than the one bound here.
    const bool ipv6 = chassis::IsIpv6(spec.destinations.front());
    // Looked up for raw blocks as well, so a source without this layer is refused even where the
    // result is not used.
    framework::CScriptable& from = IpLayer(Interface(source.name, ipv6));
    // A named destination device gives a path between two layers, otherwise the source alone is
    // bound. A raw block without a destination device gets neither.
    if (!spec.destination.empty())
        block.AddTrafficPath(from, IpLayer(Interface(spec.destination, ipv6)));
    else if (!spec.raw)
        block.AddSourceBinding(from);
    for (const std::string& port : spec.expectedRxPorts)
        block.AddObject(PortNamed(port), {0, l2l3::CStreamBlock::RELATION_EXPECTED_RX_PORT});
    return block;
}

void CHostProject::AddModifiers(framework::CScriptable& block, const StreamBlock& spec, const std::string& file) {
    for (const Modifier& modifier : spec.modifiers) {
        framework::CScriptable& made = *framework::CScriptableCreator::Create("RangeModifier", &block);
        // The framework's error does not tell where the value stood in the scenario, so it is
        // thrown anew with the modifier's place.
        try {
            made.Set("OffsetReference", modifier.field);
            made.Set("Data", modifier.data);
            made.Set("RecycleCount", std::to_string(modifier.recycleCount));
        } catch (const framework::CZelException& error) {
            throw CScenarioError(file, modifier.place, error.what());
        }
    }
}

const CHostProject::InterfaceEntry& CHostProject::Interface(const std::string& device, bool ipv6) const {
    const framework::StcHandle handle = FindNamed(device);
    // An unknown device name gives the null handle, which must match no entry; both that and a
    // missing layer end in the throw below.
    for (const InterfaceEntry& entry : m_interfaces)
        if (entry.ipv6 == ipv6 && entry.device == handle && handle != framework::NULL_STCHANDLE) return entry;
    throw std::out_of_range("device \"" + device + "\" has no such IP layer");
}

framework::CScriptable& CHostProject::Config(const std::string& className) {
    framework::CScriptable* config = Project().GetObject(className);
    if (!config) throw framework::CZelRunTimeError("The project has no " + className + ": is the plug-in loaded?");
    return *config;
}

void CHostProject::Configure(const std::string& file, const std::string& className,
                             const std::vector<Setting>& settings) {
    if (settings.empty()) return;
    framework::CScriptable& config = Config(className);
    for (const Setting& setting : settings) {
        try {
            // Read before Set overwrites it, but recorded only after Set succeeds, so that
            // TearDown restores just the settings that were changed.
            const std::string previous = config.Get(setting.name);
            config.Set(setting.name, setting.text);
            m_previousSettings.push_back({className, setting.name, previous});
        } catch (const framework::CZelException& error) {
            throw CScenarioError(file, setting.place, error.what());
        }
    }
}

void CHostProject::Connect(const Scenario& scenario, const DeviceSpecs& devices) {
    for (const Port& spec : scenario.ports) {
        core::CPort& port = PortNamed(spec.name);
        // Comes first in the loop, as the DUT used next is that of the connected port. The stream
        // blocks wait for a loop of their own, when all ports are connected.
        m_chassis->Connect(port);
        chassis::CDut& dut = m_chassis->Dut(port);
        dut.Reserve(spec.neighbours.size());
        for (const Neighbour& neighbour : spec.neighbours)
            dut.SetNeighbour(VlanStack(neighbour.vlan), neighbour.address, neighbour.script);
    }
    for (const StreamBlock& block : scenario.streamBlocks)
        m_chassis->Endpoint(PortNamed(block.port))
            .DefineStreamBlock(HandleNamed(block.name), Definition(block, *devices.at(block.source)));
}

// Keeps the order of the names and drops no duplicates. If "a" has handle 3 and block "B" holds 5
// to 7, {"a", "B"} gives 3, 5, 6, 7. A block's name is tried before an object's.
std::vector<std::uint32_t> CHostProject::Handles(const std::vector<std::string>& names) const {
    std::vector<std::uint32_t> handles;
    for (const std::string& name : names) {
        if (const auto block = m_blockHandles.find(name); block != m_blockHandles.end())
            block->second.ForEach([&handles](framework::StcHandle handle) { handles.push_back(handle); });
        else
            handles.push_back(HandleNamed(name));
    }
    return handles;
}

framework::StcHandle CHostProject::FindNamed(const std::string& name) const {
    // An empty list means released names only once the build is done; during it, nothing has been
    // named yet.
    if (m_built && m_named.empty()) IndexMadeNames();
    const std::uint32_t hash = NameHash(name);
    const auto indexed = m_named.begin() + static_cast<std::ptrdiff_t>(m_indexed);
    // Finds the first entry of this hash in the sorted part; the loop then walks all entries
    // sharing it until a live object bears the name.
    auto found = std::lower_bound(m_named.begin(), indexed, hash,
                                  [](const NamedHandle& entry, std::uint32_t key) { return entry.hash < key; });
    for (; found != indexed && found->hash == hash; ++found)
        // A gone object is not the one sought, whatever others of the hash are.
        if (const framework::CScriptable* object = framework::CHandleRegistry::Instance().Find(found->handle);
            object && object->GetName() == name)
            return found->handle;
    return framework::NULL_STCHANDLE;
}

framework::StcHandle CHostProject::HandleNamed(const std::string& name) const {
    const framework::StcHandle handle = FindNamed(name);
    if (handle == framework::NULL_STCHANDLE) throw framework::CZelRunTimeError("No object is named \"" + name + "\"");
    return handle;
}

// Goes through m_portPlaces instead of m_named, so it works after ReleaseNames without building
// the list again, and gives null for an unknown name.
core::CPort* CHostProject::FindPort(const std::string& name) const {
    const auto found = m_portPlaces.find(name);
    return found == m_portPlaces.end() ? nullptr : m_ports[found->second].port;
}

bool CHostProject::IsStreamBlock(const std::string& name) const {
    return std::any_of(m_streamBlocks.begin(), m_streamBlocks.end(),
                       [&name](const StreamBlockEntry& entry) { return entry.name == name; });
}

std::string CHostProject::PortName(framework::StcHandle handle) const {
    for (const PortEntry& entry : m_ports)
        if (entry.port->GetObjectHandle() == handle) return entry.name;
    return "handle " + std::to_string(handle);
}

// Gives access to the chassis's own script, so a change made through the result takes effect
// there.
chassis::CNeighbourScript& CHostProject::NeighbourScript(const std::string& port, std::uint16_t vlan,
                                                   const chassis::AnyIpAddress& address) const {
    return m_chassis->Dut(PortNamed(port)).Neighbour(VlanStack(vlan), address);
}

chassis::CNeighbourScript CHostProject::Script(const std::string& port, std::uint16_t vlan,
                                               const chassis::AnyIpAddress& address) const {
    return m_chassis->Dut(PortNamed(port)).Script(VlanStack(vlan), address);
}

std::optional<chassis::CNeighbourTraffic> CHostProject::Traffic(const std::string& port, std::uint16_t vlan,
                                                                const chassis::AnyIpAddress& address) const {
    return m_chassis->Dut(PortNamed(port)).Traffic(VlanStack(vlan), address);
}

// Each port gets its own file named after it: port "p1" is written to p1.pcap in the directory.
void CHostProject::CaptureTo(const std::string& directory) {
    std::filesystem::create_directories(directory);
    for (const PortEntry& entry : m_ports)
        m_chassis->Endpoint(*entry.port).Port().Capture((std::filesystem::path(directory) / (entry.name + ".pcap")).string());
}

void CHostProject::TearDown() noexcept {
    try {
        // Ports go offline, and that is applied, before they are disconnected and their objects
        // deleted. The deletions need the second ApplyConfiguration further down.
        for (const PortEntry& entry : m_ports) entry.port->SetOnline(false);
        core::CApplyToILCommand::ApplyConfiguration();
        for (const PortEntry& entry : m_ports)
            if (m_chassis->IsConnected(*entry.port)) m_chassis->Disconnect(*entry.port);
        // The last made, of the highest handle, goes first.
        if (m_built) {
            std::vector<framework::StcHandle> made = MadeHandles();
            std::sort(made.begin(), made.end(), std::greater<>());
            for (const framework::StcHandle handle : made) Delete(handle);
        } else {
            // A build cut short is known by the objects it named.
            std::sort(m_named.begin(), m_named.end(),
                      [](const NamedHandle& a, const NamedHandle& b) { return a.handle > b.handle; });
            // Sorting by handle has broken the order by hash, so no name may be looked up from
            // here on.
            for (const NamedHandle& named : m_named) Delete(named.handle);
        }
        core::CApplyToILCommand::ApplyConfiguration();
        // Backwards, so that a setting changed twice ends at its first value: 5 set to 10 and then
        // to 20 has 5 and 10 recorded, and gets 10, then 5.
        for (auto previous = m_previousSettings.rbegin(); previous != m_previousSettings.rend(); ++previous)
            Config(previous->config).Set(previous->name, previous->text);
    } catch (const std::exception&) {
        // Taking a project down must not throw; what is left goes with the process.
    }
}

}  // namespace zel::arpnd
