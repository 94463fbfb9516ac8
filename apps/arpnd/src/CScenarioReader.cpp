/*
 * Turns scenario JSON into a Scenario: it checks the input, fills in defaults and expands blocks
 * with a count into single members. Read parses the text and ReadTop then walks the document
 * section by section. The order of sections matters, because stream blocks, commands and events
 * refer to ports and devices by name, and the sets and the index of names grow as reading goes on.
 * Totals are checked before anything is expanded, so an oversized count is refused before it costs
 * memory. A fault leaves by exception, so the caller gets no half-filled scenario.
 */
#include "arpnd/CScenarioReader.h"

#include "arpnd/CAddressStep.h"
#include "arpnd/CEventReader.h"
#include "arpnd/CRoutineReader.h"
#include "arpnd/CScenarioError.h"
#include "arpnd/CTrafficReader.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

namespace zel::arpnd {

namespace {

using nlohmann::json;

// "line:column" of the byte at offset (1-based, as the parser counts it).
std::string LineColumn(const std::string& text, std::size_t offset) {
    // Walks over the first offset bytes, the last of which is the one reported. For "a", a line
    // end and "b", offset 3 gives "2:1". An offset past the end stops at the end of the text, and
    // columns count bytes, not characters.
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

// The parser's own words, without its exception id and position.
std::string ParseReason(const json::exception& error) {
    const std::string what = error.what();
    const std::size_t id = what.find("] ");
    const std::string reason = id == std::string::npos ? what : what.substr(id + 2);
    // Other messages, such as that of a number overflow, carry no position and are kept whole
    // after the id.
    return reason.rfind("parse error", 0) == 0 ? reason.substr(reason.find(": ") + 2) : reason;
}

// The library's document parser, with the place of every fault: its own parse reports a number that
// overflows (1e999) with no place.
class PlacedParser : public nlohmann::detail::json_sax_dom_parser<json> {
public:
    // Keeps references to the text and the file name, so both must outlive the parser.
    PlacedParser(json& document, const std::string& text, const std::string& file)
        : json_sax_dom_parser(document), m_text(text), m_file(file) {}

    // Takes the place of the base class's handler, because sax_parse calls it on the concrete
    // type. It is a template since the library passes different exception types. It leaves by
    // throwing, so the bool that the interface asks for is not returned.
    template <typename Exception>
    bool parse_error(std::size_t position, const std::string& /*token*/, const Exception& error) {
        throw CScenarioError(m_file, LineColumn(m_text, position), ParseReason(error));
    }

private:
    const std::string& m_text;
    const std::string& m_file;
};

// The names accepted for "ndFault". "none" is listed too, so a scenario can state the default
// openly.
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

// Kept apart from the ND names because the two overlap: "none" and "length" appear in both with
// values of different types.
const std::map<std::string, chassis::ArpFault>& ArpFaults() {
    using chassis::ArpFault;
    static const std::map<std::string, ArpFault> faults = {
        {"none", ArpFault::None},
        {"length", ArpFault::Length},
        {"hardwareType", ArpFault::HardwareType},
        {"protocolType", ArpFault::ProtocolType},
        {"hardwareLength", ArpFault::HardwareLength},
        {"protocolLength", ArpFault::ProtocolLength},
        {"operation", ArpFault::Operation},
        {"senderAddress", ArpFault::SenderAddress},
    };
    return faults;
}

// The fault named under key, or the default when the key is absent.
template <typename Fault>
Fault ReadFault(const CJsonNode& entry, const std::string& key, const std::map<std::string, Fault>& faults) {
    const auto node = entry.Find(key);
    return node ? node->Named(faults, key) : Fault::None;
}

// An address of the same family as like.
chassis::AnyIpAddress AnyIpLike(const CJsonNode& node, const chassis::AnyIpAddress& like) {
    // The index of the variant tells which family the address holds, so comparing the two is
    // enough.
    const chassis::AnyIpAddress address = node.AnyIp();
    if (address.index() != like.index())
        node.Fail(std::string("expected an ") + (chassis::IsIpv6(like) ? "IPv6" : "IPv4") + " address");
    return address;
}

// The default step of a neighbour block, one in the family of the given address. Address and step
// have to be of the same family to be added.
chassis::AnyIpAddress OneStep(const chassis::AnyIpAddress& like) {
    if (chassis::IsIpv6(like)) return common::CIpv6Address(std::string_view("::1"));
    return common::CIpAddress(1u);
}

// Without the key the id is 0. The bound of 4095 fits 16 bits, so the cast loses nothing.
std::uint16_t VlanId(const CJsonNode& node) {
    const auto vlan = node.Find("vlan");
    return static_cast<std::uint16_t>(vlan ? vlan->Unsigned(4095) : 0);
}

// Without a count a block stands for one member. Zero is refused, so a block that has been read
// has at least one member, which FindDevice relies on when it quotes the first.
std::uint32_t Count(const CJsonNode& node, std::uint32_t max) {
    const auto count = node.Find("count");
    if (!count) return 1;
    const std::uint32_t value = count->Unsigned(max);
    if (value == 0) count->Fail("a block needs a count of at least 1");
    return value;
}

// Adds what a block expands to (perMember items a member) to total; refused at the block that takes the
// total over limit.
void AddToTotal(const CJsonNode& block, std::uint32_t perMember, std::uint64_t& total, std::uint32_t limit,
                const char* items) {
    // Widened to 64 bits before the multiplication, so a large count times two layers cannot wrap
    // around and slip under the limit. With a limit of 1000, blocks of 600 and 500 reach 1100, and
    // the second is refused.
    total += std::uint64_t{Count(block, limit)} * perMember;
    if (total <= limit) return;
    // A block may go over the limit without a count of its own, as a single member; the fault is
    // then placed on the block itself.
    const auto count = block.Find("count");
    (count ? *count : block).Fail("the scenario expands to more than " + std::to_string(limit) + " " + items +
                                  " in all");
}

// Gives 0, 1 or 2. A device without layers adds nothing to the total here and is refused later, in
// ReadDeviceBlock.
std::uint32_t LayerCount(const CJsonNode& device) {
    return static_cast<std::uint32_t>(device.Find("ipv4").has_value()) +
           static_cast<std::uint32_t>(device.Find("ipv6").has_value());
}

// n counts from 0 and the names from 1: block "host" with a count of 3 gives "host-1" to "host-3".
// A single member keeps the plain name.
std::string MemberName(const std::string& block, std::uint32_t count, std::uint32_t n) {
    return count == 1 ? block : block + "-" + std::to_string(n + 1);
}

template <typename Address>
std::string Text(const Address& address) {
    return address.ToString();
}

// Nth prints its operands through Text, and this overload covers the address type that can hold
// either family.
std::string Text(const chassis::AnyIpAddress& address) { return chassis::ToString(address); }

// The n-th address of a block that starts at where; refused when it runs past the top of its range.
template <typename Address>
Address Nth(const CJsonNode& where, const Address& first, const Address& step, std::uint32_t n) {
    // n counts from 0, so member 0 is the first address itself; a start of 1 with a step of 2
    // gives 7 for n = 3. The error text counts members from 1.
    const auto nth = CAddressStep::Nth(first, step, n);
    if (!nth)
        where.Fail("member " + std::to_string(n + 1) + " runs past the top of the range: " + Text(first) + " + " +
                   std::to_string(n) + " x " + Text(step));
    return *nth;
}

// A station owns a unicast MAC: frames to any other reach more than it. owner() names the station; it
// is called only for the error, so that a block's members do not each put their name together.
template <typename Owner>
void CheckUnicast(const CJsonNode& where, const Owner& owner, const common::CMacAddress& mac) {
    // Broadcast is tested before multicast because it also has the multicast bit set and would
    // otherwise get the less exact name.
    const char* kind = mac.IsBroadcast() ? "the broadcast MAC"
                       : mac.IsZero()    ? "the zero MAC"
                       : mac.IsMulticast() ? "a multicast MAC"
                                           : nullptr;
    if (kind) where.Fail(owner() + " has " + mac.ToString() + ", " + kind + ": it must be unicast");
}

// A run of MACs with its start and step. The node is kept so that a fault in a later member can
// still be placed on the "mac" it was derived from.
struct MacBlock {
    CJsonNode node;
    common::CMacAddress first, step;

    template <typename Owner>
    common::CMacAddress At(std::uint32_t n, const Owner& owner) const {
        // The check is made for each member, not just the first, because stepping can leave the
        // unicast range: a first byte of 00 followed by five bytes of ff, plus one, gives a first
        // byte of 01, whose low bit marks multicast.
        const common::CMacAddress mac = Nth(node, first, step, n);
        CheckUnicast(node, owner, mac);
        return mac;
    }
};

// The start is required; without a step the MACs count up by one.
MacBlock ReadMacBlock(const CJsonNode& block) {
    const CJsonNode mac = block.Member("mac");
    const common::CMacAddress one(std::string_view("00:00:00:00:00:01"));
    return {mac, mac.Mac(), block.Get("macStep", &CJsonNode::Mac, one)};
}

// The address and gateway runs of one IP layer, for either family. Each run has its own node, so a
// fault points at the one that caused it.
template <typename Address>
struct IpBlock {
    CJsonNode addressNode, gatewayNode;
    Address address, addressStep, gateway, gatewayStep;

    IpLayer<Address> At(std::uint32_t n, const std::string& device) const {
        const IpLayer<Address> layer{Nth(addressNode, address, addressStep, n),
                                     Nth(gatewayNode, gateway, gatewayStep, n)};
        // Address and gateway step separately, so they can meet at a later member even if they
        // start apart: addresses from 1 in steps of 1 reach a gateway held at 3 when n is 2.
        if (layer.address == layer.gateway)
            gatewayNode.Fail("device \"" + device + "\" has " + layer.address.ToString() +
                             " as both its address and its gateway");
        return layer;
    }
};

// Shared by both families: the member pointer says how an address is read, and its type fixes that
// of the block.
template <typename Address>
std::optional<IpBlock<Address>> ReadIpBlock(const CJsonNode& device, const std::string& key,
                                            Address (CJsonNode::*read)() const, const Address& one) {
    const auto node = device.Find(key);
    // A missing layer is no fault here; the caller asks for at least one of the two.
    if (!node) return std::nullopt;
    node->ExpectObject({"address", "addressStep", "gateway", "gatewayStep"});
    const CJsonNode address = node->Member("address");
    const CJsonNode gateway = node->Member("gateway");
    // Without a step of their own, addresses move by one, while the gateway step is a
    // default-constructed address.
    return IpBlock<Address>{address, gateway, (address.*read)(), node->Get("addressStep", read, one),
                            (gateway.*read)(), node->Get("gatewayStep", read, Address{})};
}

// Reads how a neighbour behaves, which is the same for a whole block. Keys that are absent leave
// the script's own defaults in place. The MAC is not set here, since ReadNeighbours fills it in
// for each member.
chassis::CNeighbourScript ReadNeighbourScript(const CJsonNode& entry) {
    chassis::CNeighbourScript script;
    script.answers = entry.Get("answers", &CJsonNode::Bool, true);
    if (const auto delay = entry.Find("answerDelayMs")) script.answerDelayMs = delay->Unsigned(UINT32_MAX);
    if (const auto lose = entry.Find("loseEveryNth")) script.loseEveryNth = lose->Unsigned(UINT32_MAX);
    if (const auto second = entry.Find("secondMac")) {
        // The second MAC has no step: the members of a block share it, so one check covers them.
        script.secondMac = second->Mac();
        CheckUnicast(*second, [] { return std::string("the second answer"); }, *script.secondMac);
    }
    script.ndFault = ReadFault(entry, "ndFault", NdFaults());
    script.arpFault = ReadFault(entry, "arpFault", ArpFaults());
    return script;
}

}  // namespace

Scenario CScenarioReader::ReadFile(const std::string& path) {
    // With an error code the test does not throw for a missing path. It then gives false, and the
    // failed opening below reports the file.
    std::error_code ignored;
    // Tested before opening, because on some platforms a directory opens as a stream and fails
    // just when it is read.
    if (std::filesystem::is_directory(path, ignored))
        throw CScenarioError(path, "", "is a directory, not a scenario file");
    // Binary mode keeps the bytes unchanged, so the offsets used for error places match the file.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw CScenarioError(path, "", "cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    return Read(text.str(), path);
}

// The entry point for text from any source; the file name serves the error messages and is not
// opened here.
Scenario CScenarioReader::Read(const std::string& text, const std::string& file, const ScenarioLimits& limits) {
    json document;
    PlacedParser parser(document, text, file);
    // The result needs no test, because the parser throws on a syntax error and the next line is
    // then not reached.
    json::sax_parse(text, &parser);
    Scenario scenario;
    // Set before the nodes are made, since they are given the file name from the scenario.
    scenario.file = file;
    CScenarioReader reader(scenario, limits);
    reader.ReadTop(CJsonNode(document, scenario.file, ""));
    return scenario;
}

// Reads the sections in the order of their dependencies, not in the order of the text. A scenario
// may therefore list its devices ahead of its ports.
void CScenarioReader::ReadTop(const CJsonNode& top) {
    top.ExpectObject({"ports", "devices", "streamBlocks", "arpNdConfig", "l2LearningConfig", "commands", "events"});
    const auto ports = top.Member("ports").Elements();
    if (ports.empty()) top.Member("ports").Fail("a scenario needs at least one port");
    // Works on the raw document and must come before the first expansion below.
    CheckTotals(top);
    for (std::size_t i = 0; i < ports.size(); ++i) ReadPort(ports[i], i);
    if (const auto devices = top.Find("devices"))
        for (const CJsonNode& device : devices->Elements()) ReadDeviceBlock(device);
    if (const auto blocks = top.Find("streamBlocks")) {
        // Built once, after the last device and before the first stream block, so that each lookup
        // does not have to search through the devices.
        IndexDevices();
        for (const CJsonNode& block : blocks->Elements()) ReadStreamBlock(block);
    }
    if (const auto config = top.Find("arpNdConfig")) m_scenario.arpNdConfig = ReadSettings(*config);
    if (const auto config = top.Find("l2LearningConfig")) m_scenario.l2LearningConfig = ReadSettings(*config);
    if (const auto commands = top.Find("commands")) {
        // Made at the first routine call: it indexes every device.
        std::optional<CRoutineReader> routines;
        // Commands and routine calls share one list in the text but are stored apart. The number
        // of commands read so far keeps their order: in command, routine, command, the routine
        // gets 1.
        for (const CJsonNode& entry : commands->Elements()) {
            if (!entry.Find("routine")) {
                ReadCommand(entry);
                continue;
            }
            // Made once and then kept, so that a stream block named with "as" in one call is known
            // to the next. The scenario's ports, devices and stream blocks are complete by now.
            if (!routines) routines.emplace(m_scenario, m_names);
            m_scenario.routines.push_back(routines->Read(entry, m_scenario.commands.size()));
        }
    } else {
        // This default applies when the key is absent. An empty "commands" list is different: it
        // leaves the scenario with no command.
        m_scenario.commands.push_back({"ArpNdStartCommand", std::nullopt, {}, top.Pointer()});
    }
    // Events are checked against the ports, which have been read by now.
    if (const auto events = top.Find("events")) m_scenario.events = CEventReader::Read(*events, m_scenario.ports);
}

// Adds up what the blocks would expand to without expanding them. It runs ahead of the detailed
// checks, so it looks keys up as optional and leaves other faults to the readers.
void CScenarioReader::CheckTotals(const CJsonNode& top) const {
    const std::vector<CJsonNode> ports = top.Member("ports").Elements();
    // Indexing starts at 0, so this element is the first one too many: with a limit of 4 it is the
    // fifth port.
    if (ports.size() > m_limits.ports)
        ports[m_limits.ports].Fail("the scenario holds more than " + std::to_string(m_limits.ports) + " ports");
    // One total for the whole scenario, carried on from port to port.
    std::uint64_t neighbours = 0;
    for (const CJsonNode& port : ports)
        if (const auto list = port.Find("neighbours"))
            for (const CJsonNode& entry : list->Elements())
                AddToTotal(entry, 1, neighbours, m_limits.neighbours, "neighbours");
    // Counts IP layers, not devices: a block of 10 with both families adds 20.
    std::uint64_t interfaces = 0;
    if (const auto devices = top.Find("devices"))
        for (const CJsonNode& device : devices->Elements())
            AddToTotal(device, LayerCount(device), interfaces, m_limits.interfaces, "interfaces");
}

// The index is the port's position in the list and serves just to derive a default location.
void CScenarioReader::ReadPort(const CJsonNode& node, std::size_t index) {
    node.ExpectObject({"name", "location", "phy", "online", "linkUp", "neighbours", "generator"});
    Port port;
    port.place = node.Pointer();
    port.name = node.Member("name").String();
    // Ports, devices and stream blocks share one set of names, because a command's handles refer
    // to them by name alone.
    AddName(port.name, node.Member("name"));
    CheckFileName(port.name, node.Member("name"));
    // Kept in a set of its own as well, so that a device's name is not accepted where a port is
    // expected.
    m_portNames.insert(port.name);
    // The last part counts from 1, so ports without a location get different ones: index 0 ends in
    // "/1/1" and index 1 in "/1/2".
    port.location = node.Get("location", &CJsonNode::String, "//10.0.0.1/1/" + std::to_string(index + 1));
    if (const auto phy = node.Find("phy")) {
        const std::string kind = phy->String();
        // Refuses other words first, so the comparison below has two cases left. Without the key
        // the port keeps its default.
        if (kind != "ethernet" && kind != "serial") phy->Fail("expected \"ethernet\" or \"serial\", found \"" + kind + "\"");
        port.learningPhy = kind == "ethernet";
    }
    port.online = node.Get("online", &CJsonNode::Bool, true);
    port.linkUp = node.Get("linkUp", &CJsonNode::Bool, true);
    if (const auto neighbours = node.Find("neighbours")) ReadNeighbours(*neighbours, port);
    if (const auto generator = node.Find("generator")) port.generator = CTrafficReader::ReadGenerator(*generator);
    m_scenario.ports.push_back(std::move(port));
}

// Expands each entry into single neighbours on the port, in order, with address and MAC advancing
// together.
void CScenarioReader::ReadNeighbours(const CJsonNode& node, Port& port) const {
    for (const CJsonNode& entry : node.Elements()) {
        entry.ExpectObject({"address", "addressStep", "mac", "macStep", "count", "vlan", "answers", "answerDelayMs",
                            "loseEveryNth", "secondMac", "ndFault", "arpFault"});
        const CJsonNode addressNode = entry.Member("address");
        const chassis::AnyIpAddress first = addressNode.AnyIp();
        const auto addressStep = entry.Find("addressStep");
        // An explicit step has to match the family of the first address; the default matches by
        // construction.
        const chassis::AnyIpAddress step = addressStep ? AnyIpLike(*addressStep, first) : OneStep(first);
        const MacBlock mac = ReadMacBlock(entry);
        // One script serves the whole entry. The loop puts in the member's MAC before the script
        // is copied to the port, so the other fields stay the same for each member.
        chassis::CNeighbourScript script = ReadNeighbourScript(entry);
        const std::uint16_t vlanId = VlanId(entry);
        // The limit for the scenario also bounds a single entry; CheckTotals has already checked
        // the sum.
        const std::uint32_t count = Count(entry, m_limits.neighbours);
        for (std::uint32_t n = 0; n < count; ++n) {
            const chassis::AnyIpAddress address = Nth(addressNode, first, step, n);
            script.mac = mac.At(n, [&address] { return "neighbour " + chassis::ToString(address); });
            port.neighbours.push_back({vlanId, address, script});
        }
    }
}

// Reads what the members share once and then derives them one by one. A single device is a block
// with a count of 1 and takes the same path.
void CScenarioReader::ReadDeviceBlock(const CJsonNode& node) {
    node.ExpectObject({"name", "port", "count", "mac", "macStep", "vlan", "ipv4", "ipv6"});
    const std::string block = node.Member("name").String();
    CheckPortName(node.Member("port"));
    const std::string port = node.Member("port").String();
    const MacBlock mac = ReadMacBlock(node);
    const std::uint16_t vlanId = VlanId(node);
    const auto ipv4 = ReadIpBlock(node, "ipv4", &CJsonNode::Ipv4, common::CIpAddress(1u));
    const auto ipv6 = ReadIpBlock(node, "ipv6", &CJsonNode::Ipv6, common::CIpv6Address(std::string_view("::1")));
    if (!ipv4 && !ipv6) node.Fail("a device needs an \"ipv4\" or an \"ipv6\" layer");
    const std::uint32_t count = Count(node, m_limits.interfaces);
    // Remembers which devices a block stands for, so that FindDevice can explain why a block's
    // name does not fit. The names are added in member order.
    std::vector<std::string>& members = m_scenario.deviceBlocks[block];
    const CJsonNode nameNode = node.Member("name");
    // With a count of 1 the one member takes the block's name and registers it below; registering
    // it here too would refuse it as a duplicate.
    if (count > 1) AddName(block, nameNode);
    for (std::uint32_t n = 0; n < count; ++n) {
        const std::string name = MemberName(block, count, n);
        // Called just for an error message, within the same turn of the loop, so the reference to
        // the name stays valid.
        const auto owner = [&name] { return "device \"" + name + "\""; };
        Device device{name, port, mac.At(n, owner), vlanId, std::nullopt, std::nullopt, node.Pointer()};
        if (ipv4) device.ipv4 = ipv4->At(n, name);
        if (ipv6) device.ipv6 = ipv6->At(n, name);
        // Names made from a block are checked too: a block "host" with a count of 2 clashes with a
        // separate device called "host-1". This and the next line must come before the device is
        // moved away.
        AddName(device.name, nameNode);
        members.push_back(device.name);
        m_scenario.devices.push_back(std::move(device));
    }
}

// Reads one stream block and checks it against the ports and devices already read. The family is
// not given as such but follows from the first destination, and the source and the path's end must
// have a layer of it.
void CScenarioReader::ReadStreamBlock(const CJsonNode& node) {
    node.ExpectObject(
        {"name", "port", "source", "destinations", "load", "loadUnit", "fixedFrameLength", "burstSize",
         "raw", "expectedRxPorts", "destination", "modifiers"});
    StreamBlock block;
    block.place = node.Pointer();
    block.name = node.Member("name").String();
    AddName(block.name, node.Member("name"));
    CheckPortName(node.Member("port"));
    block.port = node.Member("port").String();
    // Refers straight into the scenario's device list, which does not grow while stream blocks are
    // being read.
    const Device& source = FindDevice(node.Member("source"), "source");
    // The port is given twice, directly and through the source device, and the two must agree.
    if (source.port != block.port)
        node.Member("source").Fail("device \"" + source.name + "\" is on port \"" + source.port + "\", not \"" +
                                   block.port + "\"");
    block.source = source.name;
    const auto destinations = node.Member("destinations").Elements();
    if (destinations.empty()) node.Member("destinations").Fail("a stream block needs at least one destination");
    // The first destination may be of either family; those after it are held to the same one.
    for (const CJsonNode& destination : destinations)
        block.destinations.push_back(block.destinations.empty() ? destination.AnyIp()
                                                                : AnyIpLike(destination, block.destinations.front()));
    const bool ipv6 = chassis::IsIpv6(block.destinations.front());
    // Has to wait until the destinations are read, since they decide the family.
    CheckLayer(node.Member("source"), source, ipv6);
    block.traffic = CTrafficReader::ReadStreamTraffic(node);
    if (const auto ports = node.Find("expectedRxPorts"))
        for (const CJsonNode& port : ports->Elements()) {
            CheckPortName(port);
            block.expectedRxPorts.push_back(port.String());
        }
    // Read before "destination", whose check depends on it.
    block.raw = node.Get("raw", &CJsonNode::Bool, false);
    if (const auto destination = node.Find("destination")) {
        // The key is refused, not ignored, so that a raw block cannot seem to have a path.
        if (block.raw) destination->Fail("a raw stream block has no traffic path");
        block.destination = ReadPathEnd(*destination, ipv6);
    }
    if (const auto modifiers = node.Find("modifiers"))
        for (const CJsonNode& modifier : modifiers->Elements()) {
            modifier.ExpectObject({"field", "data", "recycleCount"});
            const auto recycleCount = modifier.Find("recycleCount");
            // The field name and the data are taken over as text without a check of their content
            // here. The recycle count defaults to 1.
            block.modifiers.push_back({modifier.Member("field").String(), modifier.Member("data").String(),
                                       recycleCount ? recycleCount->Unsigned(UINT32_MAX) : 1u, modifier.Pointer()});
        }
    m_scenario.streamBlocks.push_back(std::move(block));
}

// Reads one command. The class name is stored as given; no check against known commands is made
// here.
void CScenarioReader::ReadCommand(const CJsonNode& node) {
    node.ExpectObject({"command", "handles", "properties"});
    Command command;
    command.place = node.Pointer();
    command.className = node.Member("command").String();
    // Absent and empty are kept apart: without the key the optional stays unset, while an empty
    // list gives a list with no handles.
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

// Keeps each value as text together with its place in the document, so that a later fault can
// still point at it. Property names are not checked here.
std::vector<Setting> CScenarioReader::ReadSettings(const CJsonNode& node) {
    std::vector<Setting> settings;
    node.ForEachMember([&settings](const std::string& key, const CJsonNode& value) {
        settings.push_back({key, value.PropertyText(), value.Pointer()});
    });
    return settings;
}

// The insertion tests and registers in one step. An empty name is refused first, so it does not
// enter the set.
void CScenarioReader::AddName(const std::string& name, const CJsonNode& where) {
    if (name.empty()) where.Fail("a name must not be empty");
    if (!m_names.insert(name).second) where.Fail("duplicate name \"" + name + "\"");
}

// A port's name is also its capture's file name (--pcap DIR): it must stay inside DIR.
void CScenarioReader::CheckFileName(const std::string& name, const CJsonNode& where) {
    // The length of 3 is given because the characters include NUL, at which a plain literal would
    // end, and NUL itself would then not be looked for.
    if (name == "." || name == ".." || name.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
        where.Fail("a port name must not be \".\" or \"..\" nor hold '/', '\\' or NUL: "
                   "it names the port's capture file");
}

void CScenarioReader::CheckPortName(const CJsonNode& node) const {
    const std::string name = node.String();
    if (!m_portNames.count(name)) node.Fail("unknown port \"" + name + "\"");
}

// Stores positions, not copies, so they hold as long as the device list keeps its order. Names are
// unique by now, because AddName has refused duplicates.
void CScenarioReader::IndexDevices() {
    for (std::size_t i = 0; i < m_scenario.devices.size(); ++i) m_deviceIndex.emplace(m_scenario.devices[i].name, i);
}

// Looks for a single device first and for a block second. A block with a count of 1 is thus found
// as its device, while "host" with a count of 3 is refused with the hint "host-1". The role is the
// word the message uses for the key.
const Device& CScenarioReader::FindDevice(const CJsonNode& node, const std::string& role) const {
    const std::string name = node.String();
    const auto found = m_deviceIndex.find(name);
    if (found != m_deviceIndex.end()) return m_scenario.devices[found->second];
    const auto block = m_scenario.deviceBlocks.find(name);
    if (block != m_scenario.deviceBlocks.end())
        node.Fail("\"" + name + "\" is a device block: a stream block's " + role + " must name one device, e.g. \"" +
                  block->second.front() + "\"");
    node.Fail("unknown device \"" + name + "\"");
}

// Checks the end of a traffic path like the source: it must be one device with a layer of the
// block's family.
std::string CScenarioReader::ReadPathEnd(const CJsonNode& node, bool ipv6) const {
    const Device& device = FindDevice(node, "destination");
    CheckLayer(node, device, ipv6);
    return device.name;
}

// The flag chooses which layer is looked for: with IPv6 destinations, a device that has just an
// IPv4 layer is refused.
void CScenarioReader::CheckLayer(const CJsonNode& where, const Device& device, bool ipv6) {
    if (ipv6 ? !device.ipv6 : !device.ipv4)
        where.Fail("device \"" + device.name + "\" has no " + (ipv6 ? "ipv6" : "ipv4") + " layer");
}

// Accepts any name registered so far, including that of a device block with several members.
// Commands come after ports, devices and stream blocks, so those names are known by then.
void CScenarioReader::CheckHandleName(const CJsonNode& node) const {
    const std::string name = node.String();
    if (!m_names.count(name)) node.Fail("unknown handle name \"" + name + "\"");
}

}  // namespace zel::arpnd
