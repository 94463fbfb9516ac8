// CPingReport ("PingReport"): a port's outcome of its most recent ping run, one per port: the status
// (ReportStatus), the counts of attempted, successful and failed pings and the ping's output text.
#pragma once

#include "ClassIds.h"
#include "ReportProperties.h"

#include <framework/CScriptable.h>

#include <cstdint>
#include <string>

namespace zel::arp {

// Has no fields; status, counts and text are properties in the base's store. Nothing here ties
// them together, so whoever fills the report must set each one and keep the counts consistent, for
// example 5 attempted with 3 successful and 2 failed.
class CPingReport : public framework::CScriptable {
public:
    static constexpr framework::ClassId CLASS_ID = class_ids::PingReport;
    // The two relation ids take offsets 0x01 and 0x02, so the properties start at 0x03:
    // PROP_PING_STATUS is 0x09006003.
    static constexpr framework::RelationId RELATION_PARENT_PORT = CLASS_ID + 0x01;
    static constexpr framework::RelationId RELATION_RESULT_PARENT_PORT = CLASS_ID + 0x02;
    static constexpr framework::PropId PROP_PING_STATUS = CLASS_ID + 0x03;
    static constexpr framework::PropId PROP_FAILED_PING_COUNT = CLASS_ID + 0x04;
    static constexpr framework::PropId PROP_SUCCESSFUL_PING_COUNT = CLASS_ID + 0x05;
    static constexpr framework::PropId PROP_ATTEMPTED_PING_COUNT = CLASS_ID + 0x06;
    static constexpr framework::PropId PROP_PING_RESULT = CLASS_ID + 0x07;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;
    bool IsSingleton() const override { return false; }

    std::uint8_t GetPingStatus() const { return GetU8(PROP_PING_STATUS); }
    // Accepts any u8 by its signature; callers should pass a ReportStatus constant, 0 to 3, as
    // only those have names in the enumeration.
    void SetPingStatus(std::uint8_t status) { Set(PROP_PING_STATUS, status); }
    std::uint32_t GetFailedPingCount() const { return GetU32(PROP_FAILED_PING_COUNT); }
    // Replaces the count. A new run has to reset it explicitly, since no method here clears the
    // report.
    void SetFailedPingCount(std::uint32_t count) { Set(PROP_FAILED_PING_COUNT, count); }
    std::uint32_t GetSuccessfulPingCount() const { return GetU32(PROP_SUCCESSFUL_PING_COUNT); }
    void SetSuccessfulPingCount(std::uint32_t count) { Set(PROP_SUCCESSFUL_PING_COUNT, count); }
    std::uint32_t GetAttemptedPingCount() const { return GetU32(PROP_ATTEMPTED_PING_COUNT); }
    void SetAttemptedPingCount(std::uint32_t count) { Set(PROP_ATTEMPTED_PING_COUNT, count); }
    std::string GetPingResult() const { return GetString(PROP_PING_RESULT); }
    void SetPingResult(std::string output) { Set(PROP_PING_RESULT, output); }

protected:
    // Construction is left to Create and derived classes.
    CPingReport() = default;
    ~CPingReport() override = default;

private:
    static framework::CScriptable* Create();
    static const framework::CMetaClass& InitStaticMetaClass();
};

}  // namespace zel::arp
