// What a stream block carries for traffic: headers made from frame text and removed with it, frame
// length, load and burst settings, modifiers and their copies, traffic paths; the port of an endpoint;
// and the transmit results with the receive results under them.
#include <l2l3/CModifier.h>
#include <l2l3/CRangeModifier.h>
#include <l2l3/CRxStreamBlockResults.h>
#include <l2l3/CStreamBlock.h>
#include <l2l3/CTxStreamBlockResults.h>
#include <l2l3/ConfigPdu.h>
#include <l2l3/FindPortForEndPoint.h>
#include <l2l3/PduClasses.h>
#include <l2l3/PduScriptable.h>

#include "support/ProjectBuilder.h"

#include <core/CEmulatedDevice.h>
#include <core/CIpv4If.h>
#include <framework/CSafePoint.h>
#include <framework/CScriptableCreator.h>
#include <framework/CZelRunTimeError.h>

#include <gtest/gtest.h>

#include <limits>

namespace zel::l2l3 {
namespace {

using framework::CScriptable;
using framework::CScriptableCreator;

// Each level gives a name, a class, the field values and the contained headers. The tags sit one
// level down, inside a "vlans" container that has no fields of its own. The inner tag leaves out
// "pri", and the Ethernet header leaves out its type.
ConfigPdu TaggedEthernet() {
    return {"eth1",
            "ethernet:EthernetII",
            {{"dstMac", "00:00:00:00:00:0b"}, {"srcMac", "00:00:00:00:00:0a"}},
            {{"vlans",
              "vlans",
              {},
              {{"outer", "Vlan", {{"id", "100"}, {"pri", "3"}}, {}}, {"inner", "Vlan", {{"id", "200"}}, {}}}}}};
}

class TrafficModelTest : public ::testing::Test {
protected:
    // Deleted objects are collected in the destructor's body, which runs before the members are
    // destroyed, so the builder and its project still exist at that point.
    ~TrafficModelTest() override { framework::CSafePoint::Collect(); }

    testsupport::ProjectBuilder builder;
    core::CPort& port = builder.AddPort("//1/1/1");
    CStreamBlock& block = builder.AddStreamBlock(port);
};

TEST_F(TrafficModelTest, AHeaderIsMadeWithItsFieldsAndContainedHeadersAndFoundByName) {
    const ConfigPdu tagged = TaggedEthernet();
    PduScriptable* ethernet = PduScriptable::MakeFromPdu(&tagged, nullptr, CStreamBlock::CLASS_ID, true);
    ASSERT_NE(ethernet, nullptr);
    // The new header does not belong to the block until it is added, and the lookup by name
    // further down depends on this step.
    block.AddObject(*ethernet);
    EXPECT_EQ(ethernet->GetMetaClass().GetName(), "ethernet:EthernetII");
    EXPECT_TRUE(ethernet->IsTypeOf(PduScriptable::CLASS_ID));
    // The top byte of a class id tells the plug-in. The mask leaves that byte in its place, so
    // PLUGIN_ID is compared as a full 32-bit value and not as a small number.
    EXPECT_EQ(ethernet->GetClassId() & 0xFF000000, pduclass::PLUGIN_ID);
    EXPECT_EQ(ethernet->Get("dstMac"), "00:00:00:00:00:0b");
    EXPECT_EQ(ethernet->Get("srcMac"), "00:00:00:00:00:0a");
    EXPECT_EQ(ethernet->Get("etherType"), "88B5") << "a field the text leaves out keeps its default";
    const CScriptable* vlans = ethernet->GetObject("vlans");
    ASSERT_NE(vlans, nullptr);
    framework::ScriptableVec tags;
    // The query filters by class, and the tags come back in the order of the text: outer first,
    // then inner.
    vlans->GetObjects(tags, pduclass::VLAN);
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags[0]->GetName(), "outer");
    EXPECT_EQ(tags[0]->Get("id"), "100");
    EXPECT_EQ(tags[0]->Get("pri"), "3");
    EXPECT_EQ(tags[1]->Get("id"), "200");
    EXPECT_EQ(block.GetPduScriptableByName("eth1"), ethernet);
    // A name that is not there gives null and no exception. A null header description likewise
    // makes no header.
    EXPECT_EQ(block.GetPduScriptableByName("ip_1"), nullptr);
    EXPECT_EQ(PduScriptable::MakeFromPdu(nullptr, nullptr, CStreamBlock::CLASS_ID, true), nullptr);
}

TEST_F(TrafficModelTest, AHeaderThatCannotBeMadeIsRefusedWithItsReason) {
    // The third case names a class that exists but is no header, and it is refused just like an
    // unknown name. The last case has a valid header and the wrong container; its message prints
    // CModifier::CLASS_ID in decimal, so a change of that id changes the text.
    const struct {
        ConfigPdu pdu;
        framework::ClassId container;
        const char* error;
    } cases[] = {
        {{"x", "ethernet:Unknown", {}, {}}, CStreamBlock::CLASS_ID, "Unknown PDU type \"ethernet:Unknown\""},
        {{"x", "ipv4:IPv4", {{"ttl", "64"}}, {}}, CStreamBlock::CLASS_ID, "Class ipv4:IPv4 has no property \"ttl\""},
        {{"x", "StreamBlock", {}, {}}, CStreamBlock::CLASS_ID, "Unknown PDU type \"StreamBlock\""},
        {{"x", "ipv4:IPv4", {}, {}},
         CModifier::CLASS_ID,
         "PDUs are made for stream blocks only, not for class 67125248"},
    };
    for (const auto& c : cases) {
        try {
            PduScriptable::MakeFromPdu(&c.pdu, nullptr, c.container, true);
            // This records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << c.error;
        } catch (const framework::CZelRunTimeError& error) {
            EXPECT_STREQ(error.what(), c.error);
        }
    }
}

TEST_F(TrafficModelTest, EmptyFrameTextRemovesTheHeadersOnly) {
    // The text is set to something first, so that the empty text below is a real change.
    block.SetFrameConfig("<frame/>");
    const ConfigPdu ethernet{"eth1", "ethernet:EthernetII", {}, {}};
    const ConfigPdu ipv4{"ip_1", "ipv4:IPv4", {}, {}};
    for (const ConfigPdu* pdu : {&ethernet, &ipv4})
        block.AddObject(*PduScriptable::MakeFromPdu(pdu, nullptr, CStreamBlock::CLASS_ID, true));
    // The modifier is a child of the block just as the headers are. Removing the headers therefore
    // has to select by class and must not clear all children.
    CModifier& modifier = static_cast<CModifier&>(*CScriptableCreator::Create(CRangeModifier::CLASS_ID, &block));
    block.SetFrameConfig("");
    EXPECT_TRUE(block.GetPdus().empty());
    EXPECT_EQ(block.GetModifiers(), std::vector<CModifier*>{&modifier}) << "only headers go";
}

TEST_F(TrafficModelTest, FrameLoadAndBurstSettingsReadBack) {
    EXPECT_EQ(block.GetFrameLengthMode(), CStreamBlock::FRAME_LENGTH_FIXED);
    EXPECT_EQ(block.GetFixedFrameLength(), 128u);
    block.SetFrameLengthMode(CStreamBlock::FRAME_LENGTH_INCR);
    // The fixed length keeps its own value while the mode is incrementing: 1518 reads back beside
    // the minimum, maximum and step, so switching modes loses nothing.
    block.SetFixedFrameLength(1518);
    block.SetMinFrameLength(64);
    block.SetMaxFrameLength(9000);
    block.SetStepFrameLength(4);
    block.SetEnableStreamOnlyGeneration(false);
    block.SetEnableTxPortSendingTrafficToSelf(true);
    block.SetInsertSig(false);
    block.SetLoadUnit(CStreamBlock::LOAD_FRAMES_PER_SECOND);
    block.SetLoad(2500);
    // 65535 is the largest unsigned 16-bit value; held in a signed 16-bit field it would come back
    // as -1.
    block.SetBurstSize(65535);
    block.SetStreamCount(7);
    EXPECT_EQ(block.GetFrameLengthMode(), CStreamBlock::FRAME_LENGTH_INCR);
    EXPECT_EQ(block.GetFixedFrameLength(), 1518u);
    EXPECT_EQ(block.GetMinFrameLength(), 64u);
    EXPECT_EQ(block.GetMaxFrameLength(), 9000u);
    EXPECT_EQ(block.GetStepFrameLength(), 4u);
    EXPECT_FALSE(block.GetEnableStreamOnlyGeneration());
    EXPECT_TRUE(block.GetEnableTxPortSendingTrafficToSelf());
    EXPECT_FALSE(block.GetInsertSig());
    EXPECT_EQ(block.GetLoadUnit(), CStreamBlock::LOAD_FRAMES_PER_SECOND);
    EXPECT_EQ(block.GetLoad(), 2500.0);
    EXPECT_EQ(block.GetBurstSize(), 65535u);
    // The flow count has no setter call here: it follows the stream count of 7.
    EXPECT_EQ(block.GetFlowCount(), 7u);
    EXPECT_THROW(block.SetLoad(-5), framework::CZelRunTimeError);
    EXPECT_THROW(block.SetLoad(std::numeric_limits<double>::infinity()), framework::CZelRunTimeError);
    // Both refused loads leave the earlier 2500 untouched.
    EXPECT_EQ(block.GetLoad(), 2500.0);
}

TEST_F(TrafficModelTest, CopiedModifiersKeepTheirClassAndSettingsAfterTheModifiersThere) {
    CStreamBlock& source = builder.AddStreamBlock(port);
    auto& range = static_cast<CRangeModifier&>(*CScriptableCreator::Create(CRangeModifier::CLASS_ID, &source));
    range.SetOffsetReference("eth1.dstMac");
    range.SetData("00:00:00:00:00:01");
    range.SetStepValue("00:00:00:00:00:02");
    range.SetRecycleCount(16);
    // The block gets a modifier of its own before the copy, which shows that copying appends and
    // does not replace.
    auto& own = static_cast<CRangeModifier&>(*CScriptableCreator::Create(CRangeModifier::CLASS_ID, &block));
    own.SetOffsetReference("ip_1.destAddr");
    block.CopyModifiers(source);
    const std::vector<CModifier*> modifiers = block.GetModifiers();
    ASSERT_EQ(modifiers.size(), 2u);
    EXPECT_EQ(modifiers[0], &own);
    // The list holds base-class pointers, so the cast proves that the copy was created with the
    // source's class. A copy made as a plain CModifier would lose the range settings.
    auto* copy = dynamic_cast<CRangeModifier*>(modifiers[1]);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &range);
    EXPECT_EQ(copy->GetOffsetReference(), "eth1.dstMac");
    EXPECT_EQ(copy->GetData(), "00:00:00:00:00:01");
    EXPECT_EQ(copy->GetStepValue(), "00:00:00:00:00:02");
    EXPECT_EQ(copy->GetRecycleCount(), 16u);
    // The source keeps its modifier: it was duplicated, not moved.
    EXPECT_EQ(source.GetModifiers(), std::vector<CModifier*>{&range});
}

TEST_F(TrafficModelTest, ChainedModifiersAreFoundFromTheModifierTheyFollow) {
    auto& first = static_cast<CModifier&>(*CScriptableCreator::Create(CRangeModifier::CLASS_ID, &block));
    // The second and third modifiers are created without a parent. Chaining adds a relation only,
    // so they do not appear among the block's modifiers.
    auto& second = static_cast<CModifier&>(*CScriptableCreator::Create(CRangeModifier::CLASS_ID));
    auto& third = static_cast<CModifier&>(*CScriptableCreator::Create(CRangeModifier::CLASS_ID));
    first.AddChainedModifier(second);
    first.AddChainedModifier(third);
    EXPECT_EQ(first.GetChainedModifiers(), (std::vector<CModifier*>{&second, &third}));
    EXPECT_TRUE(second.GetChainedModifiers().empty());
    EXPECT_EQ(block.GetModifiers(), std::vector<CModifier*>{&first}) << "chained modifiers are no children";
    // With no parent to take them along, the chained modifiers have to be marked for deletion
    // here; the fixture's destructor then collects them.
    second.MarkDelete();
    third.MarkDelete();
}

TEST_F(TrafficModelTest, RefreshCountsAnAppliedBlockAsChanged) {
    CScriptable::MarkAllApplied();
    EXPECT_FALSE(block.NeedApply());
    // No setting changes here, yet the block must need an apply again.
    block.Refresh();
    EXPECT_TRUE(block.NeedApply());
}

TEST_F(TrafficModelTest, TrafficPathsBindBothEndsOnce) {
    core::CPort& far = builder.AddPort("//1/1/2");
    core::CEmulatedDevice& here = builder.AddDevice(port);
    core::CEmulatedDevice& there = builder.AddDevice(far);
    core::CIpv4If& src = builder.AddIpv4Stack(here, common::CIpAddress("10.0.0.2"), common::CIpAddress("10.0.0.1"),
                                              common::CMacAddress("00:00:00:00:01:01"));
    core::CIpv4If& dst1 = builder.AddIpv4Stack(there, common::CIpAddress("10.0.1.2"), common::CIpAddress("10.0.1.1"),
                                               common::CMacAddress("00:00:00:00:02:01"));
    core::CIpv4If& dst2 = builder.AddIpv4Stack(there, common::CIpAddress("10.0.1.3"), common::CIpAddress("10.0.1.1"),
                                               common::CMacAddress("00:00:00:00:02:02"));
    EXPECT_TRUE(block.GetTrafficPaths().empty());
    block.AddTrafficPath(src, dst1);
    // The second path uses the same source. The list of paths keeps both pairs, but the source
    // must be bound only once, so the queries below find one source and two destinations.
    block.AddTrafficPath(src, dst2);
    EXPECT_EQ(block.GetTrafficPaths(),
              (std::vector<StreamBlockTrafficPath>{{src.GetObjectHandle(), dst1.GetObjectHandle()},
                                                   {src.GetObjectHandle(), dst2.GetObjectHandle()}}));
    EXPECT_TRUE(block.IsBound());
    framework::ScriptableVec sources;
    framework::ScriptableVec destinations;
    // The bindings are read by relation. Class id 0 does not keep the interfaces out of the
    // result.
    block.GetObjects(sources, 0, {0, CStreamBlock::RELATION_SOURCE_BINDING});
    block.GetObjects(destinations, 0, {0, CStreamBlock::RELATION_DESTINATION_BINDING});
    EXPECT_EQ(sources, framework::ScriptableVec{&src});
    EXPECT_EQ(destinations, (framework::ScriptableVec{&dst1, &dst2}));
}

TEST_F(TrafficModelTest, AnEndpointsPortIsItselfItsDevicesPortOrItsParentsPort) {
    // A second port makes the cases tell something: the device and its interface must lead to this
    // port, while the block and its modifier lead to the fixture's port.
    core::CPort& far = builder.AddPort("//1/1/2");
    core::CEmulatedDevice& device = builder.AddDevice(far);
    core::CIpv4If& onDevice =
        builder.AddIpv4Stack(device, common::CIpAddress("10.0.0.2"), common::CIpAddress("10.0.0.1"),
                             common::CMacAddress("00:00:00:00:01:01"));
    // This modifier is two steps below the port: its parent is the block, and the block's parent
    // is the port. The search must go on upwards past the first parent.
    CScriptable& underPort = *CScriptableCreator::Create(CRangeModifier::CLASS_ID, &block);
    // Without a parent the upward search runs out and gives null. A null object gives null as well
    // and must not be dereferenced.
    CScriptable& orphan = *CScriptableCreator::Create(CRangeModifier::CLASS_ID);
    const struct {
        const CScriptable* object;
        const core::CPort* port;
    } cases[] = {{&port, &port},      {&device, &far},    {&onDevice, &far}, {&block, &port},
                 {&underPort, &port}, {&orphan, nullptr}, {nullptr, nullptr}};
    for (const auto& c : cases)
        EXPECT_EQ(FindPortForEndPoint(c.object), c.port) << (c.object ? c.object->GetName() : "null");
    orphan.MarkDelete();
}

TEST_F(TrafficModelTest, TransmitResultsReachTheReceiveResultsOfEachPort) {
    auto& tx =
        static_cast<CTxStreamBlockResults&>(*CScriptableCreator::Create(CTxStreamBlockResults::CLASS_ID, &block));
    // The receive results are children of the port and not of the transmit results. AddRxResults
    // only links them, which is why they are read back through a relation.
    auto& rx1 =
        static_cast<CRxStreamBlockResults&>(*CScriptableCreator::Create(CRxStreamBlockResults::CLASS_ID, &port));
    auto& rx2 =
        static_cast<CRxStreamBlockResults&>(*CScriptableCreator::Create(CRxStreamBlockResults::CLASS_ID, &port));
    tx.SetBlockId(block.GetStreamBlockIndex());
    // 2 to the power of 40 needs more than 32 bits; a 32-bit counter would keep 0. The 1 is
    // widened before the shift because shifting a 32-bit int by 40 is undefined.
    tx.SetFrameCount(std::uint64_t{1} << 40);
    rx1.SetFrameCount(10);
    tx.AddRxResults(rx1);
    tx.AddRxResults(rx2);
    EXPECT_EQ(tx.GetRxResults(), (std::vector<CRxStreamBlockResults*>{&rx1, &rx2}));
    EXPECT_EQ(tx.GetFrameCount(), std::uint64_t{1} << 40);
    EXPECT_TRUE(tx.IsTypeOf(framework::CResult::CLASS_ID));
    framework::ScriptableVec viaRelation;
    tx.GetObjects(viaRelation, CRxStreamBlockResults::CLASS_ID, {0, framework::RESULT_CHILD});
    // The generic relation query and GetRxResults have to agree, in the order in which the results
    // were added.
    EXPECT_EQ(viaRelation, (framework::ScriptableVec{&rx1, &rx2}));
    EXPECT_EQ(block.GetObject(CTxStreamBlockResults::CLASS_ID), &tx);
}

}  // namespace
}  // namespace zel::l2l3
