/*
 * Turns the JSON array of events into Event values, in the array's order, checking each against
 * the scenario's ports. The ports and their neighbours must therefore have been read first. An
 * event's port is resolved before its neighbour, because the neighbour is sought in that port's
 * own list.
 */
#include "arpnd/CEventReader.h"

#include <algorithm>
#include <map>

namespace zel::arpnd {

namespace {

const std::map<std::string, EventKind>& Kinds() {
    // A new kind needs an entry here, a place in IsNeighbourKind if it names a neighbour, and a
    // case in both switches of CEventSchedule.
    static const std::map<std::string, EventKind> kinds = {
        {"portOffline", EventKind::PortOffline},         {"portOnline", EventKind::PortOnline},
        {"linkDown", EventKind::LinkDown},               {"linkUp", EventKind::LinkUp},
        {"neighbourSilent", EventKind::NeighbourSilent}, {"neighbourAnswers", EventKind::NeighbourAnswers},
        {"arpNdStop", EventKind::ArpNdStop},
    };
    return kinds;
}

bool IsNeighbourKind(EventKind kind) { return kind == EventKind::NeighbourSilent || kind == EventKind::NeighbourAnswers; }

EventKind ReadKind(const CJsonNode& node) {
    const std::string name = node.String();
    const auto found = Kinds().find(name);
    if (found == Kinds().end()) node.Fail("unknown event kind \"" + name + "\"");
    return found->second;
}

// The result refers into the vector passed in, so it holds only while that vector is unchanged.
const Port& FindPort(const CJsonNode& node, const std::vector<Port>& ports) {
    const std::string name = node.String();
    const auto found = std::find_if(ports.begin(), ports.end(), [&name](const Port& port) { return port.name == name; });
    if (found == ports.end()) node.Fail("unknown port \"" + name + "\"");
    return *found;
}

}  // namespace

std::vector<Event> CEventReader::Read(const CJsonNode& events, const std::vector<Port>& ports) {
    std::vector<Event> read;
    for (const CJsonNode& node : events.Elements()) read.push_back(ReadEvent(node, ports));
    return read;
}

Event CEventReader::ReadEvent(const CJsonNode& node, const std::vector<Port>& ports) {
    node.ExpectObject({"atMs", "kind", "port", "neighbour", "vlan"});
    Event event;
    event.place = node.Pointer();
    event.atMs = node.Member("atMs").Unsigned(UINT32_MAX);
    event.kind = ReadKind(node.Member("kind"));
    const Port& port = FindPort(node.Member("port"), ports);
    event.port = port.name;
    if (IsNeighbourKind(event.kind)) {
        ReadNeighbour(node, port, event);
        return event;
    }
    // The key list above admits these two for the sake of neighbour events, so a port's event has
    // to refuse them here.
    for (const char* key : {"neighbour", "vlan"})
        if (const auto extra = node.Find(key)) extra->Fail("a port's event names no neighbour");
    return event;
}

void CEventReader::ReadNeighbour(const CJsonNode& node, const Port& port, Event& event) {
    const CJsonNode where = node.Member("neighbour");
    const chassis::AnyIpAddress address = where.AnyIp();
    // A value up to 4095 fits 16 bits, so the cast loses nothing. Without the key, event.vlan
    // keeps its default.
    if (const auto vlan = node.Find("vlan")) event.vlan = static_cast<std::uint16_t>(vlan->Unsigned(4095));
    // VLAN and address must both match: one address on VLANs 10 and 20 makes two neighbours.
    const bool known = std::any_of(port.neighbours.begin(), port.neighbours.end(), [&](const Neighbour& neighbour) {
        return neighbour.vlan == event.vlan && neighbour.address == address;
    });
    if (!known)
        where.Fail("port \"" + port.name + "\" has no neighbour " + chassis::ToString(address) + " on VLAN " +
                   std::to_string(event.vlan));
    event.neighbour = address;
}

}  // namespace zel::arpnd
