// CArpNdReport ("ArpNdReport"): a port's outcome of its most recent address resolution, one per port:
// the status (ReportStatus) and the counts of attempted, successful and failed resolutions.
#pragma once

#include "ClassIds.h"
#include "ReportProperties.h"

#include <framework/CScriptable.h>

#include <cstdint>

namespace zel::arp {

// Only stores what it is given: the setters neither add up the counts nor check them against each
// other. Whoever fills in a report has to keep attempted, successful and failed consistent, and
// set the status to match.
class CArpNdReport : public framework::CScriptable {
public:
    static constexpr framework::ClassId CLASS_ID = class_ids::ArpNdReport;
    // Relations and properties count up from CLASS_ID in one run, so an offset must not be used
    // twice.
    static constexpr framework::RelationId RELATION_PARENT_PORT = CLASS_ID + 0x01;
    static constexpr framework::RelationId RELATION_RESULT_PARENT_PORT = CLASS_ID + 0x02;
    static constexpr framework::PropId PROP_ARP_ND_STATUS = CLASS_ID + 0x03;
    static constexpr framework::PropId PROP_FAILED_ARP_ND_COUNT = CLASS_ID + 0x04;
    static constexpr framework::PropId PROP_SUCCESSFUL_ARP_ND_COUNT = CLASS_ID + 0x05;
    static constexpr framework::PropId PROP_ATTEMPTED_ARP_ND_COUNT = CLASS_ID + 0x06;

    static const framework::CMetaClass& GetMetaClassStatic();
    // Gives the metaclass of the actual object through a base pointer, where GetMetaClassStatic
    // needs no object.
    const framework::CMetaClass& GetMetaClass() const override;
    bool IsSingleton() const override { return false; }

    std::uint8_t GetArpNdStatus() const { return GetU8(PROP_ARP_ND_STATUS); }
    // Takes a plain byte; callers pass a ReportStatus value, since nothing here rejects another
    // number.
    void SetArpNdStatus(std::uint8_t status) { Set(PROP_ARP_ND_STATUS, status); }
    std::uint32_t GetFailedArpNdCount() const { return GetU32(PROP_FAILED_ARP_ND_COUNT); }
    void SetFailedArpNdCount(std::uint32_t count) { Set(PROP_FAILED_ARP_ND_COUNT, count); }
    std::uint32_t GetSuccessfulArpNdCount() const { return GetU32(PROP_SUCCESSFUL_ARP_ND_COUNT); }
    void SetSuccessfulArpNdCount(std::uint32_t count) { Set(PROP_SUCCESSFUL_ARP_ND_COUNT, count); }
    std::uint32_t GetAttemptedArpNdCount() const { return GetU32(PROP_ATTEMPTED_ARP_ND_COUNT); }
    void SetAttemptedArpNdCount(std::uint32_t count) { Set(PROP_ATTEMPTED_ARP_ND_COUNT, count); }

protected:
    // Protected, so that reports are made by the Create factory and not directly by outside code.
    CArpNdReport() = default;
    ~CArpNdReport() override = default;

private:
    static framework::CScriptable* Create();
    static const framework::CMetaClass& InitStaticMetaClass();
};

}  // namespace zel::arp
