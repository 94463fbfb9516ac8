/*
 * Describes a port's resolution report to the framework: one status and three counts, each
 * starting at zero. GetMetaClassStatic builds the description on its first call, by way of
 * InitStaticMetaClass, and returns the same one afterwards.
 */
#include "CArpNdReport.h"

#include "ParentRelations.h"
#include "ScriptableClassBuilder.h"

#include <new>

namespace zel::arp {

// Gives null when memory runs out, as std::nothrow keeps the allocation from throwing.
framework::CScriptable* CArpNdReport::Create() { return new (std::nothrow) CArpNdReport; }

const framework::CMetaClass& CArpNdReport::InitStaticMetaClass() {
    // The status names come from ReportStatus::NAMES, and the status property refers to them by
    // the text "EnumArpNdStatus", so both spellings must stay the same.
    static const ScriptableClassBuilder builder({
        .id = CLASS_ID,
        .name = "ArpNdReport",
        .baseClass = "framework.Scriptable",
        .profile = "core",
        .displayName = nullptr,
        .parent = CScriptable::GetMetaClassStatic(),
        .factory = &Create,
        .enumerations = {{"EnumArpNdStatus", ReportStatus::NAMES}},
        .properties = {
            ReportStatusProperty(PROP_ARP_ND_STATUS, "ArpNdStatus", "ArpNd Status", "EnumArpNdStatus"),
            ReportOutputProperty(PROP_FAILED_ARP_ND_COUNT, "FailedArpNdCount", "Total Failed Arp/Nds", "u32", "0"),
            ReportOutputProperty(PROP_SUCCESSFUL_ARP_ND_COUNT, "SuccessfulArpNdCount", "Total Successful Arp/Nds", "u32",
                                 "0"),
            ReportOutputProperty(PROP_ATTEMPTED_ARP_ND_COUNT, "AttemptedArpNdCount", "Total Arp/Nds attempted", "u32",
                                 "0"),
        },
        .relations = PortChildRelations(RELATION_PARENT_PORT, RELATION_RESULT_PARENT_PORT, 1),
    });
    return builder.MetaClass();
}

const framework::CMetaClass& CArpNdReport::GetMetaClassStatic() {
    // Initialised once, even if several threads make the first call together, as the language
    // guarantees for local statics.
    static const framework::CMetaClass& metaClass = InitStaticMetaClass();
    return metaClass;
}

const framework::CMetaClass& CArpNdReport::GetMetaClass() const { return GetMetaClassStatic(); }

}  // namespace zel::arp
