/*
 * Supplies the status names and the two row shapes of the reports; both shapes are read-only and
 * unsaved, and they differ in category and notification.
 */
#include "ReportProperties.h"

namespace zel::arp {

// The order is free, as each name carries its value, but the null entry must stay last.
const framework::EnumNameValuePair ReportStatus::NAMES[] = {
    {"IDLE", IDLE}, {"INPROGRESS", INPROGRESS}, {"SUCCESSFUL", SUCCESSFUL}, {"FAILURE", FAILURE}, {nullptr, 0},
};

// The default is fixed as "IDLE", so the enumeration named must contain that entry.
PropertySpec ReportStatusProperty(framework::PropId id, const char* name, const char* displayName,
                                  const char* enumeration) {
    return {.id = id, .name = name, .displayName = displayName, .type = "u8", .defaultText = "IDLE",
            .category = "state", .notifyMode = "queued", .noSave = true, .isReadOnly = true,
            .enumeration = enumeration};
}

PropertySpec ReportOutputProperty(framework::PropId id, const char* name, const char* displayName, const char* type,
                                  const char* defaultText) {
    return {.id = id, .name = name, .displayName = displayName, .type = type, .defaultText = defaultText,
            .category = "output", .notifyMode = "instant", .noSave = true, .isReadOnly = true};
}

}  // namespace zel::arp
