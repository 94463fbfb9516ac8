// The project's ARP/ND configuration as the host and the user see it.
#include "ClassTable.h"
#include "ModelFixture.h"
#include "model/CArpNdConfig.h"

#include <framework/CZelRunTimeError.h>

#include <gtest/gtest.h>

namespace {

using namespace arptest;
using zel::arp::CArpNdConfig;
using zel::framework::CProject;
using zel::framework::CScriptable;

// Gives the tests the metaclass, and through ModelFixture the means to make configurations.
class ArpNdConfig : public ModelFixture {
protected:
    const CMetaClass& meta = CArpNdConfig::GetMetaClassStatic();
};

TEST_F(ArpNdConfig, ClassAndRelation) {
    ExpectClass(meta, {0x09002000, "ArpNdConfig", "framework.Scriptable", "core", CScriptable::GetMetaClassStatic()});
    EXPECT_EQ(CArpNdConfig::CLASS_ID, 0x09002000u);
    // Repeated calls must return the same metaclass object, since other tests compare it by
    // address.
    EXPECT_EQ(&CArpNdConfig::GetMetaClassStatic(), &meta);
    ExpectRelations(meta, {{0x09002001, "ParentProject", false, CProject::CLASS_ID, "framework.Project", 1, 1}});
}

// RetryCount is the one row with a range, 0 to 100. EnableVerification, VerificationFrameCount,
// VerificationFrameRate and ArpMode are internal with both flags after the update mode set; the
// other rows are plain config. ArpMode's default is written as an enumerator name although the
// property is a u8.
TEST_F(ArpNdConfig, PropertiesAsTheTableDescribesThem) {
    ExpectProperties(meta, {
        {0x09002002, "LearningRate", "Rate", "u32", "250", "config", "periodic", false, false, false},
        {0x09002003, "MaxBurst", "Max Burst", "u32", "16", "config", "periodic", false, false, false},
        {0x09002004, "EnableCyclicArp", "Enable Cyclic ARP", "bool", "true", "config", "periodic", false, false, false},
        {0x09002005, "DuplicateGatewayDetection", "Duplicate Gateway Detection", "bool", "true", "config", "periodic",
         false, false, false},
        {0x09002006, "RetryCount", "Retry Count", "u32", "3", "config", "periodic", false, false, false, nullptr, false,
         std::pair{0u, 100u}},
        {0x09002007, "TimeOut", "Time Out", "u32", "1000", "config", "periodic", false, false, false},
        {0x09002008, "EnableUniqueMacAddrInReply", "Reply With Unique MAC Address", "bool", "false", "config",
         "periodic", false, false, false},
        {0x09002009, "EnableUniqueMacPattern", "Unique MAC Pattern", "u16", "2222", "config", "periodic", false, false,
         false},
        {0x0900200A, "ProcessGratuitousArpRequests", "Allow Gratuitous Arp Request", "bool", "true", "config",
         "periodic", false, false, false},
        {0x0900200B, "ProcessUnsolicitedArpReplies", "Allow Unsolicited Arp Replies", "bool", "true", "config",
         "periodic", false, false, false},
        {0x0900200C, "EnableAutoArp", "Send Arp before transmission", "bool", "false", "config", "periodic", false,
         false, false},
        {0x0900200D, "EnableVerification", "Send Verification", "bool", "false", "internal", "periodic", true, true,
         false},
        {0x0900200E, "VerificationFrameCount", "Frame Count", "u32", "10", "internal", "periodic", true, true, false},
        {0x0900200F, "VerificationFrameRate", "Rate (fps)", "u32", "10000", "internal", "periodic", true, true, false},
        {0x09002010, "ArpMode", "Arp Mode", "u8", "ARP_MODE_STREAM", "internal", "periodic", true, true, false,
         "EnumArpMode"},
        {0x09002011, "IgnoreFailures", "Ignore ArpNd Failures", "bool", "true", "config", "periodic", false, false,
         false},
    });
    // Fixes the numbers behind the names. The default ARP_MODE_STREAM is 0, so changing the order
    // would change what a stored number means.
    ExpectEnumeration(meta, "EnumArpMode",
                      {{"ARP_MODE_STREAM", 0}, {"ARP_MODE_IP_CONFIG", 1}, {"ARP_MODE_IP_CONFIG_AND_VLAN", 2}});
}

// A row pairs a property id with its getter, setter, default and a second value to store. The
// second value must differ from the default, or a setter that does nothing would pass; for that
// reason the booleans are stored inverted.
TEST_F(ArpNdConfig, FreshObjectReadsEveryDefaultAndStoresEverySetting) {
    using C = CArpNdConfig;
    // The values carry the property's exact type, hence the u suffixes and the std::uint8_t and
    // std::uint16_t braces. RetryCount's second value, 7, has to stay within its range of 0 to
    // 100, because its setter throws outside it.
    ExpectAccessors<C>(
        {
            Accessor(C::PROP_LEARNING_RATE, &C::GetLearningRate, &C::SetLearningRate, 250u, 5000u),
            Accessor(C::PROP_MAX_BURST, &C::GetMaxBurst, &C::SetMaxBurst, 16u, 64u),
            Accessor(C::PROP_ENABLE_CYCLIC_ARP, &C::GetEnableCyclicArp, &C::SetEnableCyclicArp, true, false),
            Accessor(C::PROP_DUPLICATE_GATEWAY_DETECTION, &C::GetDuplicateGatewayDetection,
                     &C::SetDuplicateGatewayDetection, true, false),
            Accessor(C::PROP_RETRY_COUNT, &C::GetRetryCount, &C::SetRetryCount, 3u, 7u),
            Accessor(C::PROP_TIME_OUT, &C::GetTimeOut, &C::SetTimeOut, 1000u, 2500u),
            Accessor(C::PROP_ENABLE_UNIQUE_MAC_ADDR_IN_REPLY, &C::GetEnableUniqueMacAddrInReply,
                     &C::SetEnableUniqueMacAddrInReply, false, true),
            Accessor(C::PROP_ENABLE_UNIQUE_MAC_PATTERN, &C::GetEnableUniqueMacPattern, &C::SetEnableUniqueMacPattern,
                     std::uint16_t{2222}, std::uint16_t{0xFFFF}),
            Accessor(C::PROP_PROCESS_GRATUITOUS_ARP_REQUESTS, &C::GetProcessGratuitousArpRequests,
                     &C::SetProcessGratuitousArpRequests, true, false),
            Accessor(C::PROP_PROCESS_UNSOLICITED_ARP_REPLIES, &C::GetProcessUnsolicitedArpReplies,
                     &C::SetProcessUnsolicitedArpReplies, true, false),
            Accessor(C::PROP_ENABLE_AUTO_ARP, &C::GetEnableAutoArp, &C::SetEnableAutoArp, false, true),
            Accessor(C::PROP_ENABLE_VERIFICATION, &C::GetEnableVerification, &C::SetEnableVerification, false, true),
            Accessor(C::PROP_VERIFICATION_FRAME_COUNT, &C::GetVerificationFrameCount, &C::SetVerificationFrameCount,
                     10u, 11u),
            Accessor(C::PROP_VERIFICATION_FRAME_RATE, &C::GetVerificationFrameRate, &C::SetVerificationFrameRate,
                     10000u, 20000u),
            Accessor(C::PROP_ARP_MODE, &C::GetArpMode, &C::SetArpMode, std::uint8_t{C::ARP_MODE_STREAM},
                     std::uint8_t{C::ARP_MODE_IP_CONFIG_AND_VLAN}),
            Accessor(C::PROP_IGNORE_FAILURES, &C::GetIgnoreFailures, &C::SetIgnoreFailures, true, false),
        },
        [this]() -> C& { return Make<C>(); });
}

// A configuration is not a singleton, and it shares the class's one metaclass object.
TEST_F(ArpNdConfig, EveryObjectIsAConfigurationOfItsOwnClass) {
    auto& config = Make<CArpNdConfig>();
    EXPECT_FALSE(config.IsSingleton());
    EXPECT_EQ(&config.GetMetaClass(), &meta);
    EXPECT_EQ(config.GetClassId(), CArpNdConfig::CLASS_ID);
    // Reading by name yields the enumerator's text, not its number 0.
    EXPECT_EQ(config.Get("ArpMode"), "ARP_MODE_STREAM");
}

// Covers both ways in, the text of the scripting path and the typed setter. A refused value must
// throw and leave the old one in place rather than being clamped to the nearest limit.
TEST_F(ArpNdConfig, RetryCountIsHeldToItsRangeOnEveryPath) {
    auto& config = Make<CArpNdConfig>();
    struct Case {
        const char* text;
        bool accepted;
    };
    // 0 and 100 are the ends of the range and still allowed, 101 is the first value beyond.
    // 4294967295 is the largest 32-bit value, which -1 would turn into if its sign were lost; both
    // must be refused.
    const Case cases[] = {{"0", true}, {"100", true}, {"101", false}, {"4294967295", false}, {"-1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Set anew for each row, since accepted rows overwrite it. 42 is within the range and
        // equals none of the row values, so finding it again proves that nothing was stored.
        config.SetRetryCount(42);
        if (c.accepted) {
            config.Set("RetryCount", c.text);
            EXPECT_EQ(config.Get("RetryCount"), c.text);
        } else {
            EXPECT_THROW(config.Set("RetryCount", c.text), zel::framework::CZelRunTimeError);
            EXPECT_EQ(config.GetRetryCount(), 42u);
        }
    }
    // The last row was refused, so the count still holds 42 when the typed setter is tried.
    EXPECT_THROW(config.SetRetryCount(101), zel::framework::CZelRunTimeError);
    EXPECT_EQ(config.GetRetryCount(), 42u);
}

// The first write moves the mode away from its default. An unknown name must then throw and keep
// ARP_MODE_IP_CONFIG; falling back to the default ARP_MODE_STREAM would be noticed.
TEST_F(ArpNdConfig, ScriptingPathNamesTheArpModeEnumerators) {
    auto& config = Make<CArpNdConfig>();
    config.Set("ArpMode", "ARP_MODE_IP_CONFIG");
    EXPECT_EQ(config.GetArpMode(), CArpNdConfig::ARP_MODE_IP_CONFIG);
    EXPECT_THROW(config.Set("ArpMode", "ARP_MODE_NONE"), zel::framework::CZelRunTimeError);
    EXPECT_EQ(config.GetArpMode(), CArpNdConfig::ARP_MODE_IP_CONFIG);
}

// Lives at namespace scope because the hook is a plain function pointer and cannot capture a local
// counter.
int g_constructions = 0;
void CountConstruction() { ++g_constructions; }

// The automatic ARP/ND manager hangs on this hook: every configuration made runs it, the metaclass's
// archetype does not.
TEST_F(ArpNdConfig, EveryNewConfigurationRunsTheConstructionHook) {
    // The hook belongs to the class and not to an object, so the one found here is kept and put
    // back for whatever runs afterwards.
    const auto previous = CArpNdConfig::SetConstructionHook(&CountConstruction);
    // Globals keep their value between tests, so the count starts from zero explicitly.
    g_constructions = 0;
    Make<CArpNdConfig>();
    Make<CArpNdConfig>();
    EXPECT_EQ(g_constructions, 2);
    // Setting a hook returns the one it replaces, so restoring the old hook also proves that the
    // counting one was still installed.
    EXPECT_EQ(CArpNdConfig::SetConstructionHook(previous), &CountConstruction);
    Make<CArpNdConfig>();
    // A third configuration leaves the count at 2, so the replaced hook is no longer run.
    EXPECT_EQ(g_constructions, 2);
}

}  // namespace
