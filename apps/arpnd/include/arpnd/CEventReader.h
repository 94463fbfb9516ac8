// Reads a scenario's "events": what happens at a time on the virtual clock (a port goes offline or
// online, its link goes down or up, a neighbour of the device under test stops or starts answering).
// Refuses an unknown kind, a time that is not a whole number of ms from 0 up, and a port or neighbour the scenario does
// not have, with a CScenarioError at the place.
#pragma once

#include "arpnd/CJsonNode.h"
#include "arpnd/Scenario.h"

#include <vector>

namespace zel::arpnd {

class CEventReader {
public:
    // The ports (and their neighbours) must have been read.
    static std::vector<Event> Read(const CJsonNode& events, const std::vector<Port>& ports);

private:
    static Event ReadEvent(const CJsonNode& node, const std::vector<Port>& ports);
    static void ReadNeighbour(const CJsonNode& node, const Port& port, Event& event);
};

}  // namespace zel::arpnd
