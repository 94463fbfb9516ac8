// The scenario model: what a scenario file describes, after reading and block expansion. Every item
// keeps the JSON pointer it came from, so that a later refusal (a property the host does not know, a
// value it refuses) can name its place.
#pragma once

#include <chassis/dut/CNeighbourScript.h>
#include <chassis/frames/AnyIpAddress.h>
#include <common/CIpAddress.h>
#include <common/CIpv6Address.h>
#include <common/CMacAddress.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zel::arpnd {

// A property of a host object set by name from text (ArpNdConfig settings, command properties).
struct Setting {
    std::string name;
    std::string text;
    std::string place;
};

// One address the device under test owns behind a port, and how it answers.
struct Neighbour {
    std::uint16_t vlan = 0;  // 0: untagged
    chassis::AnyIpAddress address;
    chassis::CNeighbourScript script;
};

// How a port's generator sends or a stream block's load is read: the host's values by other names.
enum class DurationMode { Continuous, Bursts, Seconds };
enum class LoadUnit { PercentLineRate, FramesPerSecond };
enum class SchedulingMode { PortBased, RateBased };

// A port's GeneratorConfig settings; an absent one keeps the host's default.
struct GeneratorSettings {
    std::optional<DurationMode> durationMode;
    std::optional<double> duration;  // bursts or seconds, by the duration mode
    std::optional<std::uint32_t> burstSize;
    std::optional<double> load;
    std::optional<LoadUnit> loadUnit;
    std::optional<SchedulingMode> schedulingMode;
    std::optional<std::uint32_t> startDelayMs;
};

// What a stream block is sent at; an absent setting keeps the host's default.
struct StreamTraffic {
    std::optional<double> load;
    std::optional<LoadUnit> loadUnit;
    std::optional<std::uint16_t> fixedFrameLength;
    std::optional<std::uint16_t> burstSize;
};

struct Port {
    std::string name;
    std::string location;
    bool learningPhy = true;  // the Ethernet PHY, on which learning runs; else a serial PHY
    bool online = true;
    bool linkUp = true;
    std::vector<Neighbour> neighbours;
    GeneratorSettings generator = {};
    std::string place;
};

template <typename Address>
struct IpLayer {
    Address address;
    Address gateway;
};

struct Device {
    std::string name;
    std::string port;
    common::CMacAddress mac;
    std::uint16_t vlan = 0;  // 0: untagged
    std::optional<IpLayer<common::CIpAddress>> ipv4;
    std::optional<IpLayer<common::CIpv6Address>> ipv6;
    std::string place;
};

// A range modifier of a stream block: the field it varies (PDU name, a dot, field name), its first value
// and how many values it takes.
struct Modifier {
    std::string field;
    std::string data;
    std::uint32_t recycleCount = 1;
    std::string place;
};

struct StreamBlock {
    std::string name;
    std::string port;
    std::string source;  // a device
    std::vector<chassis::AnyIpAddress> destinations;
    StreamTraffic traffic = {};
    // A raw block is its frame text alone, not bound to its source's interface.
    bool raw = false;
    // The ports the block is meant to reach, and a device whose layer of the block's family is the far
    // end of its traffic path; both optional.
    std::vector<std::string> expectedRxPorts = {};
    std::string destination = {};
    std::vector<Modifier> modifiers = {};
    std::string place;
};

struct Command {
    std::string className;
    // Names of ports, devices (or device blocks) and stream blocks; none: the command's own default.
    std::optional<std::vector<std::string>> handles;
    std::vector<Setting> properties;
    std::string place;
};

// Which sides a verification run learns on: the host's learning options by other names.
enum class LearningSides { Transmit = 0, Receive = 1, Both = 2 };

// A call of one of the plug-in's exported learning routines, its arguments by the scenario's names; an
// argument the routine does not take keeps its default.
struct RoutineCall {
    std::string routine;
    std::string port;
    std::vector<std::string> streamBlocks;
    std::string streamBlock;
    std::string to;  // the stream block a modifier routine writes
    std::vector<std::string> rxPorts;
    std::string device;
    bool ipv6 = false;  // which layer of the device
    std::uint32_t rate = 1000;
    std::uint32_t count = 1;
    LearningSides sides = LearningSides::Both;
    bool createOnRx = true;
    bool reuseOnly = false;
    bool checkRx = true;
    bool checkTx = true;
    std::uint32_t mode = 2;
    std::uint32_t notifierId = 0;
    std::vector<std::uint32_t> sequenceNumbers;
    std::string text;
    // The name later calls give the stream block this one returns; empty for none.
    std::string as;
    // How many of the scenario's commands run before it.
    std::size_t afterCommands = 0;
    std::string place;
};

// What happens at a time on the virtual clock, counted from the first command.
enum class EventKind { PortOffline, PortOnline, LinkDown, LinkUp, NeighbourSilent, NeighbourAnswers, ArpNdStop };

struct Event {
    std::uint64_t atMs = 0;
    EventKind kind = EventKind::PortOffline;
    std::string port;
    // The neighbour of the two neighbour kinds, on its port.
    std::uint16_t vlan = 0;
    std::optional<chassis::AnyIpAddress> neighbour;
    std::string place;
};

struct Scenario {
    std::string file;
    std::vector<Port> ports;
    std::vector<Device> devices;
    std::vector<StreamBlock> streamBlocks;
    std::vector<Setting> arpNdConfig;
    std::vector<Setting> l2LearningConfig;
    std::vector<Command> commands;
    std::vector<RoutineCall> routines;
    std::vector<Event> events;
    // A device block's name and the names of the devices it expanded to.
    std::map<std::string, std::vector<std::string>> deviceBlocks;

    // The IP interfaces the devices make: one per IPv4 or IPv6 layer.
    std::size_t InterfaceCount() const {
        std::size_t count = 0;
        for (const Device& device : devices) count += (device.ipv4 ? 1 : 0) + (device.ipv6 ? 1 : 0);
        return count;
    }

    // Frees what only the host project's build reads: the device blocks' members and, unless kept for
    // the L2 learning report's station names, the devices and the ports' neighbours.
    void ReleaseHosts(bool keepStations) {
        deviceBlocks.clear();
        if (keepStations) return;
        // Assigned anew, as clear() would keep their storage.
        devices = std::vector<Device>();
        for (Port& port : ports) port.neighbours = std::vector<Neighbour>();
    }
};

}  // namespace zel::arpnd
