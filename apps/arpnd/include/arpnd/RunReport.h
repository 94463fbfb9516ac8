// What a scenario run ends with: each command's outcome, each port's ArpNdReport and PingReport, each IP
// interface's gateway resolution and each stream block's with the frames it sent and each port received
// of it, what the ping programs wrote, and what L2 learning left, as the printers show them.
#pragma once

#include "arpnd/CInterfaceOutcomes.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zel::arpnd {

struct CommandOutcome {
    std::string className;
    bool succeeded = false;
    std::string status;
};

// What a call of an exported learning routine returned, or the text it raised.
struct RoutineOutcome {
    std::string routine;
    bool succeeded = false;
    std::string returned;  // its return value and what it filled, in words; empty when it raised
    std::string error;     // what it raised; empty when it returned
};

// One of a port's ARP/ND counters, under its property name.
struct PortCounter {
    std::string name;
    std::uint32_t value = 0;
};

// A port's PingReport.
struct PingOutcome {
    std::string status;  // its PingStatus
    std::uint32_t attempted = 0;
    std::uint32_t successful = 0;
    std::uint32_t failed = 0;
};

struct PortOutcome {
    std::string name;
    std::string location;
    std::string status;  // the report's ArpNdStatus
    std::uint32_t attempted = 0;
    std::uint32_t successful = 0;
    std::uint32_t failed = 0;
    // The port's ARP cache view: its ArpCache's lines.
    std::vector<std::string> arpCache = {};
    PingOutcome ping = {};
};

// The frames one port received of a stream block.
struct ReceivedFrames {
    std::string port;
    std::uint64_t frames = 0;
};

struct StreamBlockOutcome {
    std::string name;
    std::string port;
    bool resolved = false;
    bool alarm = false;
    std::uint64_t transmitted = 0;  // frames sent
    std::vector<ReceivedFrames> received = {};  // per port that received the block's frames
};

// An entry of the device under test's MAC table.
struct LearnedMac {
    std::uint16_t vlan = 0;  // 0: untagged
    std::string mac;
    std::string port;
    std::string station;  // the scenario's device or neighbour of that MAC; empty for none
};

// Whether a user's stream block or a port's generator has the settings after the run that it had before
// the first L2 learning command.
struct RestoredOutcome {
    std::string object;  // "stream block" or "generator"
    std::string name;    // the block's or the generator's port's
    std::string changed;  // what differs; empty when restored
};

// What one ping program wrote, from its first line to its statistics.
struct DeviceOutput {
    std::string device;
    std::string port;
    std::string text;
};

struct RunReport {
    std::vector<CommandOutcome> commands;
    std::vector<RoutineOutcome> routines;
    std::vector<PortOutcome> ports;
    CInterfaceOutcomes interfaces;
    std::vector<StreamBlockOutcome> streamBlocks;
    // Per port name, its ARP/ND counters in the result class's order.
    std::map<std::string, std::vector<PortCounter>> counters;
    // Per ping program the scenario ran, in the order they started.
    std::vector<DeviceOutput> pingOutputs;
    // Read when an L2 learning command ran.
    std::vector<LearnedMac> learnedMacs;
    std::vector<RestoredOutcome> restored;

    bool Succeeded() const {
        for (const CommandOutcome& command : commands)
            if (!command.succeeded) return false;
        for (const RoutineOutcome& routine : routines)
            if (!routine.succeeded) return false;
        return true;
    }
};

}  // namespace zel::arpnd
