#include "arpnd/CScenarioReader.h"

#include "arpnd/CAddressStep.h"
#include "arpnd/CEventReader.h"
#include "arpnd/CScenarioError.h"

#include <fstream>
#include <map>
#include <sstream>

namespace zel::arpnd {

namespace {

using nlohmann::json;

// "line:column" of the byte at offset (1-based, as the parser counts it).
std::string LineColumn(const std::string& text, std::size_t offset) {
    std::size_t line = 1;
    std::size_t column = 0;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 0;
        } else {
            ++column;
        }
    }
    return std::to_string(line) + ":" + std::to_string(column);
}

// The parser's own words, without its exception id and position prefix.
std::string ParseReason(const json::parse_error& error) {
    const std::string what = error.what();
    const auto colon = what.find(": ");
    return colon == std::string::npos ? what : what.substr(colon + 2);
}

const std::map<std::string, chassis::NdFault>& NdFaults() {
    using chassis::NdFault;
    static const std::map<std::string, NdFault> faults = {
        {"none", NdFault::None},          {"hopLimit", NdFault::HopLimit},
        {"checksum", NdFault::Checksum},  {"code", NdFault::Code},
        {"length", NdFault::Length},      {"payloadLength", NdFault::PayloadLength},
        {"destAddress", NdFault::DestAddress}, {"targetAddress", NdFault::TargetAddress},
        {"option", NdFault::Option},
    };
    return faults;
}

chassis::AnyIpAddress AnyIp(const CJsonNode& node) {
    const std::string text = node.String();
    if (const auto ipv4 = common::CIpAddress::TryParse(text)) return *ipv4;
    if (const auto ipv6 = common::CIpv6Address::TryParse(text)) return *ipv6;
    node.Fail("\"" + text + "\" is not an IPv4 or IPv6 address");
}

// An address of the same family as like.
chassis::AnyIpAddress AnyIpLike(const CJsonNode& node, const chassis::AnyIpAddress& like) {
    const chassis::AnyIpAddress address = AnyIp(node);
    if (address.index() != like.index())
        node.Fail(std::string("expected an ") + (chassis::IsIpv6(like) ? "IPv6" : "IPv4") + " address");
    return address;
}

chassis::AnyIpAddress OneStep(const chassis::AnyIpAddress& like) {
    if (chassis::IsIpv6(like)) return common::CIpv6Address(std::string_view("::1"));
    return common::CIpAddress(1u);
}

std::uint16_t VlanId(const CJsonNode& node) {
    const auto vlan = node.Find("vlan");
    return static_cast<std::uint16_t>(vlan ? vlan->Unsigned(4095) : 0);
}

common::CMacAddress MacStep(const CJsonNode& node) {
    return node.Get("macStep", &CJsonNode::Mac, common::CMacAddress(std::string_view("00:00:00:00:00:01")));
}

std::uint32_t Count(const CJsonNode& node) {
    const auto count = node.Find("count");
    if (!count) return 1;
    const std::uint32_t value = count->Unsigned(CScenarioReader::MAX_BLOCK_COUNT);
    if (value == 0) count->Fail("a block needs a count of at least 1");
    return value;
}

std::string MemberName(const std::string& block, std::uint32_t count, std::uint32_t n) {
    return count == 1 ? block : block + "-" + std::to_string(n + 1);
}

template <typename Address>
struct IpBlock {
    Address address, addressStep, gateway, gatewayStep;

    IpLayer<Address> At(std::uint32_t n) const {
        return {CAddressStep::Ip(address, addressStep, n), CAddressStep::Ip(gateway, gatewayStep, n)};
    }
};

template <typename Address>
IpBlock<Address> ReadIpBlock(const CJsonNode& node, Address (CJsonNode::*read)() const, const Address& one) {
    node.ExpectObject({"address", "addressStep", "gateway", "gatewayStep"});
    return {(node.Member("address").*read)(), node.Get("addressStep", read, one), (node.Member("gateway").*read)(),
            node.Get("gatewayStep", read, Address{})};
}

}  // namespace

Scenario CScenarioReader::ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw CScenarioError(path, "", "cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    return Read(text.str(), path);
}

Scenario CScenarioReader::Read(const std::string& text, const std::string& file) {
    json document;
    try {
        document = json::parse(text);
    } catch (const json::parse_error& error) {
        throw CScenarioError(file, LineColumn(text, error.byte), ParseReason(error));
    }
    Scenario scenario;
    scenario.file = file;
    CScenarioReader reader(scenario);
    reader.ReadTop(CJsonNode(document, scenario.file, ""));
    return scenario;
}

void CScenarioReader::ReadTop(const CJsonNode& top) {
    top.ExpectObject({"ports", "devices", "streamBlocks", "arpNdConfig", "commands", "events"});
    const auto ports = top.Member("ports").Elements();
    for (std::size_t i = 0; i < ports.size(); ++i) ReadPort(ports[i], i);
    if (const auto devices = top.Find("devices"))
        for (const CJsonNode& device : devices->Elements()) ReadDeviceBlock(device);
    if (const auto blocks = top.Find("streamBlocks"))
        for (const CJsonNode& block : blocks->Elements()) ReadStreamBlock(block);
    if (const auto config = top.Find("arpNdConfig")) m_scenario.arpNdConfig = ReadSettings(*config);
    if (const auto commands = top.Find("commands")) {
        for (const CJsonNode& command : commands->Elements()) ReadCommand(command);
    } else {
        m_scenario.commands.push_back({"ArpNdStartCommand", std::nullopt, {}, top.Pointer()});
    }
    if (const auto events = top.Find("events")) m_scenario.events = CEventReader::Read(*events, m_scenario.ports);
}

void CScenarioReader::ReadPort(const CJsonNode& node, std::size_t index) {
    node.ExpectObject({"name", "location", "phy", "online", "linkUp", "neighbours"});
    Port port;
    port.place = node.Pointer();
    port.name = node.Member("name").String();
    AddName(port.name, node.Member("name"));
    CheckFileName(port.name, node.Member("name"));
    m_portNames.insert(port.name);
    port.location = node.Get("location", &CJsonNode::String, "//10.0.0.1/1/" + std::to_string(index + 1));
    if (const auto phy = node.Find("phy")) {
        const std::string kind = phy->String();
        if (kind != "ethernet" && kind != "serial") phy->Fail("expected \"ethernet\" or \"serial\", found \"" + kind + "\"");
        port.learningPhy = kind == "ethernet";
    }
    port.online = node.Get("online", &CJsonNode::Bool, true);
    port.linkUp = node.Get("linkUp", &CJsonNode::Bool, true);
    if (const auto neighbours = node.Find("neighbours")) ReadNeighbours(*neighbours, port);
    m_scenario.ports.push_back(std::move(port));
}

void CScenarioReader::ReadNeighbours(const CJsonNode& node, Port& port) const {
    for (const CJsonNode& entry : node.Elements()) {
        entry.ExpectObject({"address", "addressStep", "mac", "macStep", "count", "vlan", "answers", "answerDelayMs",
                            "loseEveryNth", "secondMac", "ndFault"});
        const chassis::AnyIpAddress first = AnyIp(entry.Member("address"));
        const auto addressStep = entry.Find("addressStep");
        const chassis::AnyIpAddress step = addressStep ? AnyIpLike(*addressStep, first) : OneStep(first);
        const common::CMacAddress mac = entry.Member("mac").Mac();
        const common::CMacAddress macStep = MacStep(entry);
        chassis::CNeighbourScript script;
        script.answers = entry.Get("answers", &CJsonNode::Bool, true);
        if (const auto delay = entry.Find("answerDelayMs")) script.answerDelayMs = delay->Unsigned(UINT32_MAX);
        if (const auto lose = entry.Find("loseEveryNth")) script.loseEveryNth = lose->Unsigned(UINT32_MAX);
        if (const auto second = entry.Find("secondMac")) script.secondMac = second->Mac();
        if (const auto fault = entry.Find("ndFault")) {
            const std::string name = fault->String();
            const auto found = NdFaults().find(name);
            if (found == NdFaults().end()) fault->Fail("unknown ndFault \"" + name + "\"");
            script.ndFault = found->second;
        }
        const std::uint16_t vlanId = VlanId(entry);
        const std::uint32_t count = Count(entry);
        for (std::uint32_t n = 0; n < count; ++n) {
            script.mac = CAddressStep::Mac(mac, macStep, n);
            port.neighbours.push_back({vlanId, chassis::Stepped(first, step, n), script});
        }
    }
}

void CScenarioReader::ReadDeviceBlock(const CJsonNode& node) {
    node.ExpectObject({"name", "port", "count", "mac", "macStep", "vlan", "ipv4", "ipv6"});
    const std::string block = node.Member("name").String();
    CheckPortName(node.Member("port"));
    const std::string port = node.Member("port").String();
    const common::CMacAddress mac = node.Member("mac").Mac();
    const common::CMacAddress macStep = MacStep(node);
    const std::uint16_t vlanId = VlanId(node);
    std::optional<IpBlock<common::CIpAddress>> ipv4;
    std::optional<IpBlock<common::CIpv6Address>> ipv6;
    if (const auto layer = node.Find("ipv4")) ipv4 = ReadIpBlock(*layer, &CJsonNode::Ipv4, common::CIpAddress(1u));
    if (const auto layer = node.Find("ipv6"))
        ipv6 = ReadIpBlock(*layer, &CJsonNode::Ipv6, common::CIpv6Address(std::string_view("::1")));
    if (!ipv4 && !ipv6) node.Fail("a device needs an \"ipv4\" or an \"ipv6\" layer");
    const std::uint32_t count = Count(node);
    std::vector<std::string>& members = m_scenario.deviceBlocks[block];
    if (count > 1) AddName(block, node.Member("name"));
    for (std::uint32_t n = 0; n < count; ++n) {
        Device device{MemberName(block, count, n), port, CAddressStep::Mac(mac, macStep, n), vlanId, std::nullopt,
                      std::nullopt, node.Pointer()};
        if (ipv4) device.ipv4 = ipv4->At(n);
        if (ipv6) device.ipv6 = ipv6->At(n);
        AddName(device.name, node.Member("name"));
        members.push_back(device.name);
        m_deviceIndex.emplace(device.name, m_scenario.devices.size());
        m_scenario.devices.push_back(std::move(device));
    }
}

void CScenarioReader::ReadStreamBlock(const CJsonNode& node) {
    node.ExpectObject({"name", "port", "source", "destinations"});
    StreamBlock block;
    block.place = node.Pointer();
    block.name = node.Member("name").String();
    AddName(block.name, node.Member("name"));
    CheckPortName(node.Member("port"));
    block.port = node.Member("port").String();
    const Device& source = FindDevice(node.Member("source"));
    if (source.port != block.port)
        node.Member("source").Fail("device \"" + source.name + "\" is on port \"" + source.port + "\", not \"" +
                                   block.port + "\"");
    block.source = source.name;
    const auto destinations = node.Member("destinations").Elements();
    if (destinations.empty()) node.Member("destinations").Fail("a stream block needs at least one destination");
    for (const CJsonNode& destination : destinations)
        block.destinations.push_back(block.destinations.empty() ? AnyIp(destination)
                                                                : AnyIpLike(destination, block.destinations.front()));
    const bool ipv6 = chassis::IsIpv6(block.destinations.front());
    if (ipv6 ? !source.ipv6 : !source.ipv4)
        node.Member("source").Fail("device \"" + source.name + "\" has no " + (ipv6 ? "ipv6" : "ipv4") + " layer");
    m_scenario.streamBlocks.push_back(std::move(block));
}

void CScenarioReader::ReadCommand(const CJsonNode& node) {
    node.ExpectObject({"command", "handles", "properties"});
    Command command;
    command.place = node.Pointer();
    command.className = node.Member("command").String();
    if (const auto handles = node.Find("handles")) {
        command.handles.emplace();
        for (const CJsonNode& handle : handles->Elements()) {
            CheckHandleName(handle);
            command.handles->push_back(handle.String());
        }
    }
    if (const auto properties = node.Find("properties")) command.properties = ReadSettings(*properties);
    m_scenario.commands.push_back(std::move(command));
}

std::vector<Setting> CScenarioReader::ReadSettings(const CJsonNode& node) {
    std::vector<Setting> settings;
    node.ForEachMember([&settings](const std::string& key, const CJsonNode& value) {
        settings.push_back({key, value.PropertyText(), value.Pointer()});
    });
    return settings;
}

void CScenarioReader::AddName(const std::string& name, const CJsonNode& where) {
    if (name.empty()) where.Fail("a name must not be empty");
    if (!m_names.insert(name).second) where.Fail("duplicate name \"" + name + "\"");
}

// A port's name is also its capture's file name (--pcap DIR): it must stay inside DIR.
void CScenarioReader::CheckFileName(const std::string& name, const CJsonNode& where) {
    if (name == "." || name == ".." || name.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
        where.Fail("a port name must not be \".\" or \"..\" nor hold '/', '\\' or NUL: "
                   "it names the port's capture file");
}

void CScenarioReader::CheckPortName(const CJsonNode& node) const {
    const std::string name = node.String();
    if (!m_portNames.count(name)) node.Fail("unknown port \"" + name + "\"");
}

const Device& CScenarioReader::FindDevice(const CJsonNode& node) const {
    const std::string name = node.String();
    const auto found = m_deviceIndex.find(name);
    if (found != m_deviceIndex.end()) return m_scenario.devices[found->second];
    node.Fail("unknown device \"" + name + "\"");
}

void CScenarioReader::CheckHandleName(const CJsonNode& node) const {
    const std::string name = node.String();
    if (!m_names.count(name)) node.Fail("unknown handle name \"" + name + "\"");
}

}  // namespace zel::arpnd
