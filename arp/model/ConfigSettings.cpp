/*
 * Builds property rows in layers: a plain setting first, then copies of it with single fields
 * changed. The rows keep the pointers they are given, so the texts must outlive them; string
 * literals do.
 */
#include "ConfigSettings.h"

namespace zel::arp {

PropertySpec ConfigSetting(framework::PropId id, const char* name, const char* displayName, const char* type,
                           const char* defaultText) {
    return {.id = id, .name = name, .displayName = displayName, .type = type, .defaultText = defaultText,
            .category = "config", .notifyMode = "periodic"};
}

PropertySpec InternalSetting(framework::PropId id, const char* name, const char* displayName, const char* type,
                             const char* defaultText) {
    // Starting from the config row keeps the periodic notification and single value the same for
    // both kinds.
    PropertySpec setting = ConfigSetting(id, name, displayName, type, defaultText);
    setting.category = "internal";
    setting.isInternal = true;
    setting.noSave = true;
    return setting;
}

// Takes and returns the row by value, so helpers can be nested around one another.
PropertySpec Enumerated(PropertySpec setting, const char* enumeration) {
    setting.enumeration = enumeration;
    return setting;
}

PropertySpec Ranged(PropertySpec setting, ValueRange range) {
    setting.range = range;
    return setting;
}

}  // namespace zel::arp
