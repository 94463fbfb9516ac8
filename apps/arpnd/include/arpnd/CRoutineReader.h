// Reads a scenario's call of an exported learning routine, {"routine": NAME, ARGUMENT: VALUE, ...}: the
// routine must be one the main job can call, each argument one the routine takes (some required), and
// each name one of the scenario's ports, devices or stream blocks of the kind the argument wants, or a
// stream block an earlier call named with "as". A fault raises CScenarioError like the rest of the reader.
#pragma once

#include "arpnd/CJsonNode.h"
#include "arpnd/Scenario.h"

#include <cstddef>
#include <map>
#include <set>
#include <unordered_set>
#include <string>
#include <vector>

namespace zel::arpnd {

class CRoutineReader {
public:
    // names: every name the scenario gave so far; the "as" names join it.
    CRoutineReader(const Scenario& scenario, std::unordered_set<std::string>& names);

    RoutineCall Read(const CJsonNode& node, std::size_t afterCommands);
    // The routines a call may name, in alphabetical order.
    static std::vector<std::string> Routines();

    using ArgumentReader = void (CRoutineReader::*)(const CJsonNode& value, RoutineCall& call) const;

private:
    void CheckArguments(const CJsonNode& node, const std::string& routine) const;
    std::string PortName(const CJsonNode& node) const;
    std::string StreamBlockName(const CJsonNode& node) const;
    std::vector<std::string> Names(const CJsonNode& list, std::string (CRoutineReader::*name)(const CJsonNode&) const,
                                   const char* what) const;

    void ReadPort(const CJsonNode& value, RoutineCall& call) const;
    void ReadStreamBlocks(const CJsonNode& value, RoutineCall& call) const;
    void ReadStreamBlock(const CJsonNode& value, RoutineCall& call) const;
    void ReadTo(const CJsonNode& value, RoutineCall& call) const;
    void ReadRxPorts(const CJsonNode& value, RoutineCall& call) const;
    void ReadDevice(const CJsonNode& value, RoutineCall& call) const;
    void ReadFamily(const CJsonNode& value, RoutineCall& call) const;
    void ReadRate(const CJsonNode& value, RoutineCall& call) const;
    void ReadCount(const CJsonNode& value, RoutineCall& call) const;
    void ReadSides(const CJsonNode& value, RoutineCall& call) const;
    void ReadCreateOnRx(const CJsonNode& value, RoutineCall& call) const;
    void ReadReuseOnly(const CJsonNode& value, RoutineCall& call) const;
    void ReadCheckRx(const CJsonNode& value, RoutineCall& call) const;
    void ReadCheckTx(const CJsonNode& value, RoutineCall& call) const;
    void ReadMode(const CJsonNode& value, RoutineCall& call) const;
    void ReadNotifierId(const CJsonNode& value, RoutineCall& call) const;
    void ReadSequenceNumbers(const CJsonNode& value, RoutineCall& call) const;
    void ReadText(const CJsonNode& value, RoutineCall& call) const;
    // The name joins the scenario's once the whole call is read: the call itself cannot use it.
    void AddReturnedName(const CJsonNode& value, RoutineCall& call);
    void CheckDeviceLayer(const CJsonNode& node, const RoutineCall& call) const;

    static const std::map<std::string, ArgumentReader>& ArgumentReaders();

    std::unordered_set<std::string>& m_names;
    std::set<std::string> m_ports;
    std::set<std::string> m_streamBlocks;
    // Per device, whether it has an IPv4 and an IPv6 layer.
    std::map<std::string, std::pair<bool, bool>> m_devices;
};

}  // namespace zel::arpnd
