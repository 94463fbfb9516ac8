// The project's L2 learning configuration: its tables, and the delegate it keeps on a parent port's
// online property.
#include "ClassTable.h"
#include "ModelFixture.h"
#include "model/CL2LearningConfig.h"

#include <core/ApplyContext.h>
#include <core/ApplyToILHandlerRegistry.h>
#include <core/CEmulatedDevice.h>
#include <core/CPort.h>
#include <l2l3/CStreamBlock.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace arptest;
using zel::arp::CL2LearningConfig;
using zel::core::CPort;
using zel::framework::CProject;
using zel::framework::CScriptable;
using zel::framework::PARENT_CHILD;
using zel::framework::RelationType;

// Holds what the table tests need; the tests of the online delegate extend it with a project, a
// port and a configuration.
class L2LearningConfig : public ModelFixture {
protected:
    const CMetaClass& meta = CL2LearningConfig::GetMetaClassStatic();
};

// The parent is the project, exactly one. The later tests place the configuration below a port by
// hand, a parent this table does not list.
TEST_F(L2LearningConfig, ClassAndRelation) {
    ExpectClass(meta, {0x09001000, "L2LearningConfig", "framework.Scriptable", "core", CScriptable::GetMetaClassStatic()});
    EXPECT_EQ(CL2LearningConfig::CLASS_ID, 0x09001000u);
    ExpectRelations(meta, {{0x09001001, "ParentProject", false, CProject::CLASS_ID, "framework.Project", 1, 1}});
}

// The two enumerated rows give their defaults as names, and the enumerations checked below give
// both of these the number 0. The three verification rows are internal, the others config.
TEST_F(L2LearningConfig, PropertiesAsTheTableDescribesThem) {
    ExpectProperties(meta, {
        {0x09001002, "Rate", "Rate (fps)", "u32", "1000", "config", "periodic", false, false, false},
        {0x09001003, "RepeatCount", "Repeat Count", "u32", "3", "config", "periodic", false, false, false},
        {0x09001004, "LearningStartDelay", "Learning Start Delay", "u32", "1", "config", "periodic", false, false, false},
        {0x09001005, "EnableVerification", "Send Verification", "bool", "false", "internal", "periodic", true, true,
         false},
        {0x09001006, "VerificationFrameCount", "Frame Count", "u32", "10", "internal", "periodic", true, true, false},
        {0x09001007, "VerificationFrameRate", "Rate (fps)", "u32", "10000", "internal", "periodic", true, true, false},
        {0x09001008, "L2FrameSize", "L2 Frame Size", "u8", "SAME_AS_STREAM", "config", "periodic", false, false, false,
         "EnumL2FrameSizeType"},
        {0x09001009, "L2FrameSizeFixed", "Fixed", "u32", "128", "config", "periodic", false, false, false},
        {0x0900100A, "EncapOption", "Use Tx Encap", "u8", "USE_TX_ENCAP", "config", "periodic", false, false, false,
         "EnumEncapOption"},
    });
    ExpectEnumeration(meta, "EnumL2FrameSizeType", {{"SAME_AS_STREAM", 0}, {"FIXED", 1}});
    ExpectEnumeration(meta, "EnumEncapOption", {{"USE_TX_ENCAP", 0}, {"NONE", 1}});
}

// The second value in a row always differs from the default, so a setter without effect is found.
// The enumerators are wrapped in std::uint8_t to match the type of the accessors.
TEST_F(L2LearningConfig, FreshObjectReadsEveryDefaultAndStoresEverySetting) {
    using C = CL2LearningConfig;
    ExpectAccessors<C>(
        {
            Accessor(C::PROP_RATE, &C::GetRate, &C::SetRate, 1000u, 250u),
            Accessor(C::PROP_REPEAT_COUNT, &C::GetRepeatCount, &C::SetRepeatCount, 3u, 9u),
            Accessor(C::PROP_LEARNING_START_DELAY, &C::GetLearningStartDelay, &C::SetLearningStartDelay, 1u, 30u),
            Accessor(C::PROP_ENABLE_VERIFICATION, &C::GetEnableVerification, &C::SetEnableVerification, false, true),
            Accessor(C::PROP_VERIFICATION_FRAME_COUNT, &C::GetVerificationFrameCount, &C::SetVerificationFrameCount,
                     10u, 12u),
            Accessor(C::PROP_VERIFICATION_FRAME_RATE, &C::GetVerificationFrameRate, &C::SetVerificationFrameRate,
                     10000u, 40000u),
            Accessor(C::PROP_L2_FRAME_SIZE, &C::GetL2FrameSize, &C::SetL2FrameSize, std::uint8_t{C::SAME_AS_STREAM},
                     std::uint8_t{C::FIXED}),
            Accessor(C::PROP_L2_FRAME_SIZE_FIXED, &C::GetL2FrameSizeFixed, &C::SetL2FrameSizeFixed, 128u, 1518u),
            Accessor(C::PROP_ENCAP_OPTION, &C::GetEncapOption, &C::SetEncapOption, std::uint8_t{C::USE_TX_ENCAP},
                     std::uint8_t{C::NONE}),
        },
        [this]() -> C& { return Make<C>(); });
    auto& config = Make<C>();
    EXPECT_FALSE(config.IsSingleton());
    EXPECT_EQ(&config.GetMetaClass(), &meta);
}

// A port in a project, and a configuration of the project: the host's own arrangement.
class L2LearningConfigOnline : public L2LearningConfig {
protected:
    // Counts every delegate on the port's online property, whoever registered it. The tests can
    // expect exact numbers because a port starts with none, as the next test shows.
    std::size_t Registered(const CPort& on) const { return on.CountPropertyChangeDelegates(CPort::PROP_ONLINE); }

    // Members are initialised in the order declared, so the project must come first: the other two
    // are made below it.
    CScriptable& project = Make<CProject>();
    CPort& port = Make<CPort>(&project);
    CL2LearningConfig& config = Make<CL2LearningConfig>(&project);
};

TEST_F(L2LearningConfigOnline, UnderItsProjectNoPortHoldsADelegate) { EXPECT_EQ(Registered(port), 0u); }

// Adding the configuration to the port moves it away from the project and registers one delegate.
// Unlinking takes the delegate back.
TEST_F(L2LearningConfigOnline, BelowAPortItFollowsTheOnlinePropertyUntilUnlinked) {
    port.AddObject(config);
    EXPECT_EQ(config.GetParent(), &port);
    EXPECT_EQ(Registered(port), 1u);
    // Changing the property runs the delegate, and handling the call must neither add another
    // registration nor drop the present one.
    for (const bool online : {true, false, true}) {
        port.SetOnline(online);
        EXPECT_EQ(Registered(port), 1u) << "online " << online;
    }
    port.RemoveObject(config);
    EXPECT_EQ(Registered(port), 0u);
    // The configuration still exists but is no longer linked; a change must go through without it.
    port.SetOnline(false);
}

// No RemoveObject is called here. Adding to a new parent has to withdraw from the old port by
// itself, whether the new parent is another port or the project.
TEST_F(L2LearningConfigOnline, MovingToAnotherParentWithdrawsFromTheOldPort) {
    CPort& other = Make<CPort>(&project);
    port.AddObject(config);
    other.AddObject(config);
    EXPECT_EQ(Registered(port), 0u);
    EXPECT_EQ(Registered(other), 1u);
    project.AddObject(config);
    EXPECT_EQ(Registered(other), 0u);
}

// Destroyed while a live port holds its delegate: the port must not call into the freed object.
TEST_F(L2LearningConfigOnline, DestroyedWhileRegisteredLeavesNoDelegateOnThePort) {
    struct Case {
        const char* how;
        bool runHooks;
    };
    // Both ways of destruction count: without the hooks, the configuration cannot rely on being
    // told that it was unlinked.
    for (const Case c : {Case{"with hooks", true}, Case{"without hooks", false}}) {
        SCOPED_TRACE(c.how);
        auto& doomed = Make<CL2LearningConfig>(&port);
        // Without a registration to begin with, the zero expected below would prove nothing, so
        // the test stops here.
        ASSERT_EQ(Registered(port), 1u);
        Free(doomed, c.runHooks);
        EXPECT_EQ(Registered(port), 0u);
        // Both changes would call any delegate left behind, now pointing at freed memory.
        port.SetOnline(true);
        port.SetOnline(false);
    }
}

// The port goes first, without telling its child; the configuration must not reach for it later.
TEST_F(L2LearningConfigOnline, PortFreedFirstIsNotReachedAtDestruction) {
    port.AddObject(config);
    port.MarkDelete(false, false);
    // Marking alone does not free the port; the collection does. From here on the fixture's port
    // reference must not be used.
    zel::framework::CSafePoint::Collect();
    // The parent reads as null once the port is gone, so the destruction that follows has no port
    // to withdraw from.
    EXPECT_EQ(config.GetParent(), nullptr);
    Free(config);
}

// The configuration stays below the port throughout and is told of other links directly. A wrongly
// handled addition could raise the count to 2 and a wrongly handled removal lower it to 0, so both
// directions must leave it at 1.
TEST_F(L2LearningConfigOnline, OnlyAParentPortLinkSeenFromTheChildCounts) {
    port.AddObject(config);
    auto& device = Make<zel::core::CEmulatedDevice>(&project);
    auto& block = Make<zel::l2l3::CStreamBlock>(&project);
    struct Case {
        const char* what;
        RelationType type;
        CScriptable& other;
    };
    // The first three rows have the right relation but no port at the other end. The last two have
    // the port, once with the ends swapped, 0 instead of 1, and once over a relation other than
    // PARENT_CHILD.
    const Case cases[] = {
        {"project", {1, PARENT_CHILD}, project},
        {"emulated device", {1, PARENT_CHILD}, device},
        {"stream block", {1, PARENT_CHILD}, block},
        {"port as child", {0, PARENT_CHILD}, port},
        {"port over another relation", {1, 0x01000003}, port},
    };
    for (const auto& c : cases) {
        for (const bool added : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (added ? " added" : " removed"));
            config.OnRelationModified(c.type, c.other, added);
            EXPECT_EQ(Registered(port), 1u);
        }
    }
}

// The notification alone is not enough: it names a port as parent, but the configuration's actual
// parent is still the project. The matching removal must then cope with nothing being registered.
TEST_F(L2LearningConfigOnline, APortLinkWhileTheParentIsNoPortRegistersNothing) {
    ASSERT_EQ(config.GetParent(), &project);
    config.OnRelationModified({1, PARENT_CHILD}, port, true);
    EXPECT_EQ(Registered(port), 0u);
    config.OnRelationModified({1, PARENT_CHILD}, port, false);
    EXPECT_EQ(Registered(port), 0u);
}

// Returns null when no handler has the name. The search runs on after a match so that a second
// registration under the same name is reported.
const zel::core::ApplyObjectHandler* FindApplyHandler(const std::string& name) {
    const zel::core::ApplyObjectHandler* found = nullptr;
    for (const auto* handler : zel::core::ApplyToILHandlerRegistry::Instance().GetOnApplyObjectHandlers()) {
        if (handler->GetName() != name) continue;
        EXPECT_EQ(found, nullptr) << name << " registered twice";
        found = handler;
    }
    return found;
}

// Uses no fixture and makes no objects, so the handler must have been registered before the test
// began.
TEST(ApplyL2LearningConfig, RegisteredAtLoadOnThePortClass) {
    const auto* handler = FindApplyHandler("ApplyL2LearningConfig");
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->GetSecondName(), "DEFAULT");
    EXPECT_EQ(handler->GetClassId(), 0x01028000u);
    EXPECT_FALSE(handler->GetFlag());
    // The handler belongs to the apply phase alone and must not be listed for the phase after it
    // as well.
    for (const auto* postApply : zel::core::ApplyToILHandlerRegistry::Instance().GetPostApplyObjectHandlers())
        EXPECT_NE(postApply, handler);
}

// Invoking the handler must leave the context as it was made: the same id 7, no current object and
// nothing marked as processed.
TEST(ApplyL2LearningConfig, DoesNothingWhenInvoked) {
    const auto* handler = FindApplyHandler("ApplyL2LearningConfig");
    ASSERT_NE(handler, nullptr);
    zel::core::ApplyContext context(7, nullptr);
    handler->Invoke(context);
    EXPECT_EQ(context.GetApplyId(), 7u);
    EXPECT_EQ(context.GetCurrentObject(), nullptr);
    EXPECT_TRUE(context.GetProcessedObjects().empty());
}

}  // namespace
