// The property rows of the plug-in's project configurations: single-valued settings notified
// periodically. A config setting is shown and saved; an internal one is neither.
#pragma once

#include "ScriptableClassSpec.h"

namespace zel::arp {

PropertySpec ConfigSetting(framework::PropId id, const char* name, const char* displayName, const char* type,
                           const char* defaultText);
PropertySpec InternalSetting(framework::PropId id, const char* name, const char* displayName, const char* type,
                             const char* defaultText);

// The setting with its values named by an enumeration of the declaring class.
PropertySpec Enumerated(PropertySpec setting, const char* enumeration);
// The setting with its values held to range.
PropertySpec Ranged(PropertySpec setting, ValueRange range);

}  // namespace zel::arp
