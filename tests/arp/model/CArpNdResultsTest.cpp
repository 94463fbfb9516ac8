// A port's ARP/ND counters, the plug-in's one result class.
#include "ClassTable.h"
#include "ModelFixture.h"
#include "model/CArpNdResults.h"

#include <core/CPort.h>
#include <framework/CProject.h>
#include <framework/CResult.h>

#include <gtest/gtest.h>

namespace {

using namespace arptest;
using zel::arp::CArpNdResults;
using zel::core::CPort;
using zel::framework::CResult;

// Adds the result class's metaclass to the common model fixture.
class ArpNdResults : public ModelFixture {
protected:
    const CMetaClass& meta = CArpNdResults::GetMetaClassStatic();
};

// One line of the table that drives both the property test and the accessor test. The member
// function pointers tie an id and name to the getter and setter that must serve it.
struct Counter {
    PropId id;
    const char* name;
    const char* displayName;
    std::uint32_t (CArpNdResults::*get)() const;
    void (CArpNdResults::*set)(std::uint32_t);
};

using R = CArpNdResults;
// The ids run without a gap from 0x09003003 to 0x09003013, which makes seventeen, directly after
// the two relation ids. A new counter needs a row here to be covered by both tests.
const Counter kCounters[] = {
    {0x09003003, "TxArpReplyCount", "ARP Replies Sent", &R::GetTxArpReplyCount, &R::SetTxArpReplyCount},
    {0x09003004, "TxArpRequestCount", "ARP Requests Sent", &R::GetTxArpRequestCount, &R::SetTxArpRequestCount},
    {0x09003005, "RxArpReplyCount", "ARP Replies Received", &R::GetRxArpReplyCount, &R::SetRxArpReplyCount},
    {0x09003006, "RxArpRequestCount", "ARP Requests Received", &R::GetRxArpRequestCount, &R::SetRxArpRequestCount},
    {0x09003007, "RxGratuitousArpCount", "Gratuitous ARP Received", &R::GetRxGratuitousArpCount,
     &R::SetRxGratuitousArpCount},
    {0x09003008, "TxNeighborSolicitationCount", "Neighbor Solicitations Sent", &R::GetTxNeighborSolicitationCount,
     &R::SetTxNeighborSolicitationCount},
    {0x09003009, "TxNeighborAdvertisementCount", "Neighbor Advertisements Sent", &R::GetTxNeighborAdvertisementCount,
     &R::SetTxNeighborAdvertisementCount},
    {0x0900300A, "RxNeighborSolicitationCount", "Neighbor Solicitations Received", &R::GetRxNeighborSolicitationCount,
     &R::SetRxNeighborSolicitationCount},
    {0x0900300B, "RxNeighborAdvertisementCount", "Neighbor Advertisements Received",
     &R::GetRxNeighborAdvertisementCount, &R::SetRxNeighborAdvertisementCount},
    {0x0900300C, "RxIpV6HopLimitErrorCount", "Ipv6 Hop Limit Errors Received", &R::GetRxIpV6HopLimitErrorCount,
     &R::SetRxIpV6HopLimitErrorCount},
    {0x0900300D, "RxIpV6PayloadLengthErrorCount", "IPv6 Payload Length Errors Received",
     &R::GetRxIpV6PayloadLengthErrorCount, &R::SetRxIpV6PayloadLengthErrorCount},
    {0x0900300E, "RxIcmpV6ChecksumErrorCount", "ICMPV6 Checksum Errors Received", &R::GetRxIcmpV6ChecksumErrorCount,
     &R::SetRxIcmpV6ChecksumErrorCount},
    {0x0900300F, "RxIcmpV6CodeErrorCount", "ICMPV6 Code Errors Received", &R::GetRxIcmpV6CodeErrorCount,
     &R::SetRxIcmpV6CodeErrorCount},
    {0x09003010, "RxIcmpV6LengthErrorCount", "ICMPV6 Length Errors Received", &R::GetRxIcmpV6LengthErrorCount,
     &R::SetRxIcmpV6LengthErrorCount},
    {0x09003011, "RxNdDestAddrErrorCount", "Neighbor Discovery Dest Address Errors Received",
     &R::GetRxNdDestAddrErrorCount, &R::SetRxNdDestAddrErrorCount},
    {0x09003012, "RxNdTargetAddrErrorCount", "Neighbor Discovery Target Address Errors Received",
     &R::GetRxNdTargetAddrErrorCount, &R::SetRxNdTargetAddrErrorCount},
    {0x09003013, "RxNdOptionErrorCount", "Neighbor Options Errors Received", &R::GetRxNdOptionErrorCount,
     &R::SetRxNdOptionErrorCount},
};

// The parent is a port and the base class is framework.Result, unlike the configurations, which
// derive from Scriptable. ParentPort's bounds are 0 and 1 here, where the configurations' parent
// relation has 1 and 1.
TEST_F(ArpNdResults, ClassIsAResultUnderAPort) {
    ExpectClass(meta, {0x09003000, "ArpNdResults", "framework.Result", "none", CResult::GetMetaClassStatic()});
    EXPECT_EQ(CArpNdResults::CLASS_ID, 0x09003000u);
    ExpectRelations(meta, {
        {0x09003001, "ParentPort", false, CPort::CLASS_ID, "core.Port", 0, 1},
        {0x09003002, "ResultParentPort", true, CPort::CLASS_ID, "core.Port", 0, std::nullopt},
    });
}

// The counters differ in id, name and display name alone, so the columns they share are filled in
// once for all rows.
TEST_F(ArpNdResults, SeventeenCountersAsTheTableDescribesThem) {
    std::vector<PropertyRow> rows;
    for (const auto& counter : kCounters)
        rows.push_back({counter.id, counter.name, counter.displayName, "u32", "0", "result", "periodic", false, true, true});
    ExpectProperties(meta, rows);
}

// Stores a different number in each counter, 1001 in the first up to 1017 in the last. A setter or
// getter wired to a neighbour's property would then show a wrong value, which equal numbers would
// hide.
TEST_F(ArpNdResults, FreshResultReadsZeroInEveryCounterAndStoresEach) {
    std::vector<AccessorRow<R>> rows;
    std::uint32_t value = 1000;
    // The increment comes before the use, so no counter is given 0, its default.
    for (const auto& counter : kCounters) rows.push_back(Accessor(counter.id, counter.get, counter.set, 0u, ++value));
    ExpectAccessors<R>(rows, [this]() -> R& { return Make<R>(); });
}

// Builds the chain from project to port to result and checks the link from both ends: the result
// knows its parent, and the port finds the result by class id.
TEST_F(ArpNdResults, MadeUnderAPortItIsThePortsResult) {
    auto& project = Make<zel::framework::CProject>();
    auto& port = Make<CPort>(&project);
    auto& results = Make<CArpNdResults>(&port);
    EXPECT_EQ(results.GetParent(), &port);
    EXPECT_EQ(port.GetObject(CArpNdResults::CLASS_ID), &results);
    // Asks for the base class's id, so the inheritance must be visible to the framework's own type
    // test and not just to C++.
    EXPECT_TRUE(results.IsTypeOf(CResult::CLASS_ID));
    EXPECT_FALSE(results.IsSingleton());
    EXPECT_EQ(&results.GetMetaClass(), &meta);
    // The name's text is left open; what counts is that asking a result for it does not throw.
    EXPECT_NO_THROW(results.GetName());
}

}  // namespace
