// What the port's two reports (ArpNdReport, PingReport) share: the states of their most recent run,
// named alike in both classes' enumerations, and the shape of their rows: shown to the user, set by
// the plug-in only, never saved.
#pragma once

#include "ScriptableClassSpec.h"

#include <cstdint>

namespace zel::arp {

struct ReportStatus {
    enum : std::uint8_t { IDLE = 0, INPROGRESS = 1, SUCCESSFUL = 2, FAILURE = 3 };
    // The name/value table of either class's status enumeration.
    static const framework::EnumNameValuePair NAMES[];
};

// The run's state, notified queued, IDLE at first.
PropertySpec ReportStatusProperty(framework::PropId id, const char* name, const char* displayName,
                                  const char* enumeration);
// A count or text of the run, notified at once.
PropertySpec ReportOutputProperty(framework::PropId id, const char* name, const char* displayName, const char* type,
                                  const char* defaultText);

}  // namespace zel::arp
