// Reads a scenario file into the scenario model: checks every key, type, address and name, expands
// blocks of devices and neighbours ("count" with address and MAC steps), and resolves nothing in the
// host. Any fault raises CScenarioError with the file, the place and what is wrong; the blocks' total is
// checked before any block expands, so a small file cannot take the memory of a huge one.
#pragma once

#include "arpnd/CJsonNode.h"
#include "arpnd/Scenario.h"

#include <cstdint>
#include <map>
#include <set>
#include <unordered_set>
#include <string>

namespace zel::arpnd {

// The most interfaces (a device's IPv4 or IPv6 layer) and the most neighbours a scenario may expand to
// in all: by default room for 64 ports of 4,096 single-stack devices. A caller that only checks reading
// (a fuzzer) sets them lower, so that no input costs the building of a huge scenario. The most ports are
// as many as a host project holds.
struct ScenarioLimits {
    std::uint32_t interfaces = 1u << 18;
    std::uint32_t neighbours = 1u << 18;
    std::uint32_t ports = 1u << 19;
};

class CScenarioReader {
public:
    static constexpr std::uint32_t MAX_INTERFACES = ScenarioLimits{}.interfaces;
    static constexpr std::uint32_t MAX_NEIGHBOURS = ScenarioLimits{}.neighbours;
    static constexpr std::uint32_t MAX_PORTS = ScenarioLimits{}.ports;

    static Scenario ReadFile(const std::string& path);
    static Scenario Read(const std::string& text, const std::string& file, const ScenarioLimits& limits = {});

private:
    CScenarioReader(Scenario& scenario, const ScenarioLimits& limits) : m_scenario(scenario), m_limits(limits) {}

    void ReadTop(const CJsonNode& top);
    void CheckTotals(const CJsonNode& top) const;
    void ReadPort(const CJsonNode& node, std::size_t index);
    void ReadNeighbours(const CJsonNode& node, Port& port) const;
    void ReadDeviceBlock(const CJsonNode& node);
    void ReadStreamBlock(const CJsonNode& node);
    void ReadCommand(const CJsonNode& node);
    static std::vector<Setting> ReadSettings(const CJsonNode& node);

    void AddName(const std::string& name, const CJsonNode& where);
    static void CheckFileName(const std::string& name, const CJsonNode& where);
    void CheckPortName(const CJsonNode& node) const;
    // Indexes the devices by name, once all are read: only stream blocks look them up.
    void IndexDevices();
    // A device of a stream block, by its role there ("source", "destination").
    const Device& FindDevice(const CJsonNode& node, const std::string& role) const;
    // The device at the far end of a stream block's traffic path, with a layer of the block's family.
    std::string ReadPathEnd(const CJsonNode& node, bool ipv6) const;
    // A stream block's device has a layer of the block's family.
    static void CheckLayer(const CJsonNode& where, const Device& device, bool ipv6);
    void CheckHandleName(const CJsonNode& node) const;

    Scenario& m_scenario;
    const ScenarioLimits m_limits;
    std::set<std::string> m_portNames;
    std::unordered_set<std::string> m_names;
    std::map<std::string, std::size_t> m_deviceIndex;
};

}  // namespace zel::arpnd
