// Class ids of the plug-in's scriptable classes and of the host classes it registers commands on.
#pragma once

#include <framework/BaseTypes.h>

namespace zel::arp::class_ids {

using framework::ClassId;

// Ids lie 0x1000 apart, which leaves the low three hex digits for a class's own relations and
// properties: offset 0x0A of this class is 0x0900100A. A new class needs a free block of its own.
constexpr ClassId L2LearningConfig = 0x09001000;
constexpr ClassId ArpNdConfig = 0x09002000;
constexpr ClassId ArpNdResults = 0x09003000;
constexpr ClassId ArpCache = 0x09004000;
constexpr ClassId ArpNdReport = 0x09005000;
constexpr ClassId PingReport = 0x09006000;
constexpr ClassId L2LearningStartCommand = 0x09007000;
constexpr ClassId L2LearningStopCommand = 0x09008000;
constexpr ClassId PingStartCommand = 0x09009000;
constexpr ClassId PingStopCommand = 0x0900A000;
constexpr ClassId ArpNdStartCommand = 0x0900B000;
constexpr ClassId ArpNdStartOnAllDevicesCommand = 0x0900C000;
constexpr ClassId ArpNdStartOnAllStreamBlocksCommand = 0x0900D000;
constexpr ClassId ArpNdStopCommand = 0x0900E000;
constexpr ClassId ArpNdUpdateArpCacheCommand = 0x0900F000;
// The step is still 0x1000: 0x0900F000 plus 0x1000 carries into the next digit.
constexpr ClassId ArpNdVerifyResolvedCommand = 0x09010000;
constexpr ClassId PingVerifyConnectivityCommand = 0x09011000;

}  // namespace zel::arp::class_ids
