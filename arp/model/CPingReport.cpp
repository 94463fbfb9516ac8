/*
 * Describes the ping report class to the host and makes its instances; the values are reached by
 * id through the accessors of the header. The rows come from the shared report helpers, so all
 * five properties are read-only in the metadata and left out of saving.
 */
#include "CPingReport.h"

#include "ParentRelations.h"
#include "ScriptableClassBuilder.h"

#include <new>

namespace zel::arp {

framework::CScriptable* CPingReport::Create() { return new (std::nothrow) CPingReport; }

// The status enumeration has this class's own name but the shared table, so the default "IDLE"
// resolves to 0. The final 1 is the parent minimum: together with the helper's fixed maximum of 1
// it makes "ParentPort" exactly one.
const framework::CMetaClass& CPingReport::InitStaticMetaClass() {
    static const ScriptableClassBuilder builder({
        .id = CLASS_ID,
        .name = "PingReport",
        .baseClass = "framework.Scriptable",
        .profile = "core",
        .displayName = nullptr,
        .parent = CScriptable::GetMetaClassStatic(),
        .factory = &Create,
        .enumerations = {{"EnumPingStatus", ReportStatus::NAMES}},
        .properties = {
            ReportStatusProperty(PROP_PING_STATUS, "PingStatus", "Ping Status", "EnumPingStatus"),
            ReportOutputProperty(PROP_FAILED_PING_COUNT, "FailedPingCount", "Total Failed Pings", "u32", "0"),
            ReportOutputProperty(PROP_SUCCESSFUL_PING_COUNT, "SuccessfulPingCount", "Total Successful Pings", "u32", "0"),
            ReportOutputProperty(PROP_ATTEMPTED_PING_COUNT, "AttemptedPingCount", "Total Pingss attempted", "u32", "0"),
            ReportOutputProperty(PROP_PING_RESULT, "PingResult", "Ping Result", "string", ""),
        },
        .relations = PortChildRelations(RELATION_PARENT_PORT, RELATION_RESULT_PARENT_PORT, 1),
    });
    return builder.MetaClass();
}

const framework::CMetaClass& CPingReport::GetMetaClassStatic() {
    static const framework::CMetaClass& metaClass = InitStaticMetaClass();
    return metaClass;
}

const framework::CMetaClass& CPingReport::GetMetaClass() const { return GetMetaClassStatic(); }

}  // namespace zel::arp
