// The port's two reports of its most recent ARP/ND and ping runs.
#include "ClassTable.h"
#include "ModelFixture.h"
#include "model/CArpNdReport.h"
#include "model/CPingReport.h"

#include <core/CPort.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace arptest;
using zel::arp::CArpNdReport;
using zel::arp::CPingReport;
using zel::arp::ReportStatus;
using zel::core::CPort;
using zel::framework::CScriptable;

// Both reports' enumerations are held to this one list, and the last test also walks it for names
// and values, so a status added to one report must be added to the other.
const EnumEntries kStatuses = {{"IDLE", 0}, {"INPROGRESS", 1}, {"SUCCESSFUL", 2}, {"FAILURE", 3}};

// Each report takes two consecutive relation ids: 0x09005001 gives 0x09005001 and 0x09005002, and
// the properties follow at 0x09005003. The first relation demands exactly one port as parent; the
// second, for results, allows none or any number.
std::vector<RelationRow> PortRelations(RelationId parentPort) {
    return {
        {parentPort, "ParentPort", false, CPort::CLASS_ID, "core.Port", 1, 1},
        {parentPort + 1, "ResultParentPort", true, CPort::CLASS_ID, "core.Port", 0, std::nullopt},
    };
}

using Reports = ModelFixture;

TEST_F(Reports, ArpNdReportAsItsTablesDescribeIt) {
    const CMetaClass& meta = CArpNdReport::GetMetaClassStatic();
    ExpectClass(meta, {0x09005000, "ArpNdReport", "framework.Scriptable", "core", CScriptable::GetMetaClassStatic()});
    EXPECT_EQ(CArpNdReport::CLASS_ID, 0x09005000u);
    ExpectRelations(meta, PortRelations(0x09005001));
    // The three flags in each row are isInternal, noSave and isReadOnly, so everything in the
    // report is visible, left out of saving and read-only. The status notifies as "queued" while
    // the counts notify as "instant".
    ExpectProperties(meta, {
        {0x09005003, "ArpNdStatus", "ArpNd Status", "u8", "IDLE", "state", "queued", false, true, true,
         "EnumArpNdStatus"},
        {0x09005004, "FailedArpNdCount", "Total Failed Arp/Nds", "u32", "0", "output", "instant", false, true, true},
        {0x09005005, "SuccessfulArpNdCount", "Total Successful Arp/Nds", "u32", "0", "output", "instant", false, true,
         true},
        {0x09005006, "AttemptedArpNdCount", "Total Arp/Nds attempted", "u32", "0", "output", "instant", false, true,
         true},
    });
    // The name must match the one in the status row above: that row checks the property's
    // reference, and this call checks the entries behind it.
    ExpectEnumeration(meta, "EnumArpNdStatus", kStatuses);
}

TEST_F(Reports, PingReportAsItsTablesDescribeIt) {
    const CMetaClass& meta = CPingReport::GetMetaClassStatic();
    ExpectClass(meta, {0x09006000, "PingReport", "framework.Scriptable", "core", CScriptable::GetMetaClassStatic()});
    EXPECT_EQ(CPingReport::CLASS_ID, 0x09006000u);
    ExpectRelations(meta, PortRelations(0x09006001));
    // The layout is that of the ARP/ND report with one property more, the text result, which has
    // the id after the last count and notifies at once as the counts do.
    ExpectProperties(meta, {
        {0x09006003, "PingStatus", "Ping Status", "u8", "IDLE", "state", "queued", false, true, true, "EnumPingStatus"},
        {0x09006004, "FailedPingCount", "Total Failed Pings", "u32", "0", "output", "instant", false, true, true},
        {0x09006005, "SuccessfulPingCount", "Total Successful Pings", "u32", "0", "output", "instant", false, true, true},
        {0x09006006, "AttemptedPingCount", "Total Pingss attempted", "u32", "0", "output", "instant", false, true, true},
        {0x09006007, "PingResult", "Ping Result", "string", "", "output", "instant", false, true, true},
    });
    ExpectEnumeration(meta, "EnumPingStatus", kStatuses);
}

TEST_F(Reports, FreshArpNdReportReadsIdleAndNoCounts) {
    using C = CArpNdReport;
    // The class is given explicitly because it can't be deduced from a braced list of rows or from
    // a lambda. The rows stand in id order, as ExpectAccessors compares them with the class's own
    // list.
    ExpectAccessors<C>(
        {
            Accessor(C::PROP_ARP_ND_STATUS, &C::GetArpNdStatus, &C::SetArpNdStatus, std::uint8_t{ReportStatus::IDLE},
                     std::uint8_t{ReportStatus::INPROGRESS}),
            Accessor(C::PROP_FAILED_ARP_ND_COUNT, &C::GetFailedArpNdCount, &C::SetFailedArpNdCount, 0u, 1u),
            Accessor(C::PROP_SUCCESSFUL_ARP_ND_COUNT, &C::GetSuccessfulArpNdCount, &C::SetSuccessfulArpNdCount, 0u, 2u),
            Accessor(C::PROP_ATTEMPTED_ARP_ND_COUNT, &C::GetAttemptedArpNdCount, &C::SetAttemptedArpNdCount, 0u, 3u),
        },
        [this]() -> C& { return Make<C>(); });
}

TEST_F(Reports, FreshPingReportReadsIdleNoCountsAndNoOutput) {
    using C = CPingReport;
    // The typed setters work here although the table marks these properties read-only: the flag is
    // part of the description and does not stop the code that fills in the report.
    ExpectAccessors<C>(
        {
            Accessor(C::PROP_PING_STATUS, &C::GetPingStatus, &C::SetPingStatus, std::uint8_t{ReportStatus::IDLE},
                     std::uint8_t{ReportStatus::FAILURE}),
            Accessor(C::PROP_FAILED_PING_COUNT, &C::GetFailedPingCount, &C::SetFailedPingCount, 0u, 4u),
            Accessor(C::PROP_SUCCESSFUL_PING_COUNT, &C::GetSuccessfulPingCount, &C::SetSuccessfulPingCount, 0u, 5u),
            Accessor(C::PROP_ATTEMPTED_PING_COUNT, &C::GetAttemptedPingCount, &C::SetAttemptedPingCount, 0u, 6u),
            Accessor(C::PROP_PING_RESULT, &C::GetPingResult, &C::SetPingResult, std::string(),
                     std::string("3 packets transmitted, 3 received, 0% packet loss")),
        },
        [this]() -> C& { return Make<C>(); });
}

// The writers compare a status read from either report by value, and the user reads it by name.
TEST_F(Reports, StatusesReadAlikeFromEitherReport) {
    auto& arpNd = Make<CArpNdReport>();
    auto& ping = Make<CPingReport>();
    for (const auto& [name, value] : kStatuses) {
        SCOPED_TRACE(name);
        // The entries carry 64-bit values, while the status is stored in one byte; the values 0 to
        // 3 survive the cast unchanged.
        arpNd.SetArpNdStatus(static_cast<std::uint8_t>(value));
        // The two reports are driven in opposite directions. For SUCCESSFUL, the first stores 2
        // and must read back the name, while the second stores the name and must read back 2, so
        // both conversions are covered for each status.
        ping.Set("PingStatus", name);
        EXPECT_EQ(arpNd.Get("ArpNdStatus"), name);
        EXPECT_EQ(ping.GetPingStatus(), arpNd.GetArpNdStatus());
    }
    EXPECT_FALSE(arpNd.IsSingleton());
    EXPECT_FALSE(ping.IsSingleton());
    // Compared by address: an object made through the creator must report the same description
    // object that the static accessor returns and that the table tests check.
    EXPECT_EQ(&arpNd.GetMetaClass(), &CArpNdReport::GetMetaClassStatic());
    EXPECT_EQ(&ping.GetMetaClass(), &CPingReport::GetMetaClassStatic());
}

}  // namespace
