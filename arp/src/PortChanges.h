// What changed behind each port since the last apply, as the host reports it, so that an apply visits
// only that: the devices whose interfaces the port's learning record looks at again (a device changed,
// or a layer of one of its interfaces' stacks) and the port's changed stream blocks.
#pragma once

#include "FlatHandleMap.h"

#include <framework/CScriptable.h>

#include <cstdint>

namespace zel::arp {

struct PortChanges {
    // Each device once; IsLearningDevice tells those the port's learning scans.
    framework::ScriptableVec devices;
    framework::ScriptableVec streamBlocks;
};

// Port handle -> what changed behind it: a few ports, each with no node of its own.
using PortChangeMap = FlatHandleMap<PortChanges>;

// A live device behind port that has no devices behind it: one whose interfaces the port learns on.
bool IsLearningDevice(const framework::CScriptable& device, const framework::CScriptable& port);

// Whether a device the port learns on is behind it.
bool HasLearningDevice(const framework::CScriptable& port);

// Costs in proportion to the objects changed since the last apply.
PortChangeMap CollectPortChanges();

}  // namespace zel::arp
