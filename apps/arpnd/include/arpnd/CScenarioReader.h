// Reads a scenario file into the scenario model: checks every key, type, address and name, expands
// blocks of devices and neighbours ("count" with address and MAC steps), and resolves nothing in the
// host. Any fault raises CScenarioError with the file, the place and what is wrong.
#pragma once

#include "arpnd/CJsonNode.h"
#include "arpnd/Scenario.h"

#include <map>
#include <set>
#include <string>

namespace zel::arpnd {

class CScenarioReader {
public:
    // The most interfaces, devices or neighbours one block may expand to.
    static constexpr std::uint32_t MAX_BLOCK_COUNT = 1u << 20;

    static Scenario ReadFile(const std::string& path);
    static Scenario Read(const std::string& text, const std::string& file);

private:
    explicit CScenarioReader(Scenario& scenario) : m_scenario(scenario) {}

    void ReadTop(const CJsonNode& top);
    void ReadPort(const CJsonNode& node, std::size_t index);
    void ReadNeighbours(const CJsonNode& node, Port& port) const;
    void ReadDeviceBlock(const CJsonNode& node);
    void ReadStreamBlock(const CJsonNode& node);
    void ReadCommand(const CJsonNode& node);
    static std::vector<Setting> ReadSettings(const CJsonNode& node);

    void AddName(const std::string& name, const CJsonNode& where);
    static void CheckFileName(const std::string& name, const CJsonNode& where);
    void CheckPortName(const CJsonNode& node) const;
    const Device& FindDevice(const CJsonNode& node) const;
    void CheckHandleName(const CJsonNode& node) const;

    Scenario& m_scenario;
    std::set<std::string> m_portNames;
    std::set<std::string> m_names;
    std::map<std::string, std::size_t> m_deviceIndex;
};

}  // namespace zel::arpnd
