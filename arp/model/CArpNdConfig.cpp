/*
 * Describes the address resolution settings to the framework, with their types, defaults and
 * limits, and finds the configuration of the active project. The metaclass is built on the first
 * call of GetMetaClassStatic and shared from then on. Apart from that, one hook is kept for the
 * whole class: SetConstructionHook installs it and the constructor runs it, so it has to be
 * installed before the first configuration that should trigger it.
 */
#include "CArpNdConfig.h"

#include "ConfigSettings.h"
#include "ParentRelations.h"
#include "ScriptableClassBuilder.h"

#include <framework/CProject.h>

#include <new>

namespace zel::arp {
namespace {

// The entry with the null name closes the table, so a new mode goes before it. Its 0 is also the
// value of ARP_MODE_STREAM; only the null name tells the two apart.
const framework::EnumNameValuePair kEnumArpMode[] = {
    {"ARP_MODE_STREAM", CArpNdConfig::ARP_MODE_STREAM},
    {"ARP_MODE_IP_CONFIG", CArpNdConfig::ARP_MODE_IP_CONFIG},
    {"ARP_MODE_IP_CONFIG_AND_VLAN", CArpNdConfig::ARP_MODE_IP_CONFIG_AND_VLAN},
    {nullptr, 0},
};

}  // namespace

// A constant initialiser, set before any dynamic initialisation runs, so a hook installed by
// another file's static initialiser is not overwritten here.
CArpNdConfig::ConstructionHook CArpNdConfig::s_constructionHook = nullptr;

// The replaced hook is returned so that a caller can put it back or call it from its own. Null is
// accepted and switches the hook off.
CArpNdConfig::ConstructionHook CArpNdConfig::SetConstructionHook(ConstructionHook hook) {
    const ConstructionHook replaced = s_constructionHook;
    s_constructionHook = hook;
    return replaced;
}

// Runs for objects from Create too. The hook gets no argument, so it is not told which object was
// made; one that made a CArpNdConfig itself would end up here again.
CArpNdConfig::CArpNdConfig() {
    if (s_constructionHook) s_constructionHook();
}

framework::CScriptable* CArpNdConfig::Create() { return new (std::nothrow) CArpNdConfig; }

const framework::CMetaClass& CArpNdConfig::InitStaticMetaClass() {
    // Defaults are given as text and must suit the type beside them. Ranged limits RetryCount to 0
    // to 100, which fits the eight bits it travels in (at most 255), and ArpMode names its default
    // by an entry of kEnumArpMode.
    static const ScriptableClassBuilder builder({
        .id = CLASS_ID,
        .name = "ArpNdConfig",
        .baseClass = "framework.Scriptable",
        .profile = "core",
        .displayName = nullptr,
        .parent = CScriptable::GetMetaClassStatic(),
        .factory = &Create,
        .enumerations = {{"EnumArpMode", kEnumArpMode}},
        .properties = {
            ConfigSetting(PROP_LEARNING_RATE, "LearningRate", "Rate", "u32", "250"),
            ConfigSetting(PROP_MAX_BURST, "MaxBurst", "Max Burst", "u32", "16"),
            ConfigSetting(PROP_ENABLE_CYCLIC_ARP, "EnableCyclicArp", "Enable Cyclic ARP", "bool", "true"),
            ConfigSetting(PROP_DUPLICATE_GATEWAY_DETECTION, "DuplicateGatewayDetection", "Duplicate Gateway Detection",
                          "bool", "true"),
            // The count travels to the port in eight bits.
            Ranged(ConfigSetting(PROP_RETRY_COUNT, "RetryCount", "Retry Count", "u32", "3"), {0, 100}),
            ConfigSetting(PROP_TIME_OUT, "TimeOut", "Time Out", "u32", "1000"),
            ConfigSetting(PROP_ENABLE_UNIQUE_MAC_ADDR_IN_REPLY, "EnableUniqueMacAddrInReply",
                          "Reply With Unique MAC Address", "bool", "false"),
            ConfigSetting(PROP_ENABLE_UNIQUE_MAC_PATTERN, "EnableUniqueMacPattern", "Unique MAC Pattern", "u16", "2222"),
            ConfigSetting(PROP_PROCESS_GRATUITOUS_ARP_REQUESTS, "ProcessGratuitousArpRequests",
                          "Allow Gratuitous Arp Request", "bool", "true"),
            ConfigSetting(PROP_PROCESS_UNSOLICITED_ARP_REPLIES, "ProcessUnsolicitedArpReplies",
                          "Allow Unsolicited Arp Replies", "bool", "true"),
            ConfigSetting(PROP_ENABLE_AUTO_ARP, "EnableAutoArp", "Send Arp before transmission", "bool", "false"),
            InternalSetting(PROP_ENABLE_VERIFICATION, "EnableVerification", "Send Verification", "bool", "false"),
            InternalSetting(PROP_VERIFICATION_FRAME_COUNT, "VerificationFrameCount", "Frame Count", "u32", "10"),
            InternalSetting(PROP_VERIFICATION_FRAME_RATE, "VerificationFrameRate", "Rate (fps)", "u32", "10000"),
            Enumerated(InternalSetting(PROP_ARP_MODE, "ArpMode", "Arp Mode", "u8", "ARP_MODE_STREAM"), "EnumArpMode"),
            ConfigSetting(PROP_IGNORE_FAILURES, "IgnoreFailures", "Ignore ArpNd Failures", "bool", "true"),
        },
        .relations = {ParentProjectRelation(RELATION_PARENT_PROJECT)},
    });
    return builder.MetaClass();
}

const framework::CMetaClass& CArpNdConfig::GetMetaClassStatic() {
    static const framework::CMetaClass& metaClass = InitStaticMetaClass();
    return metaClass;
}

const framework::CMetaClass& CArpNdConfig::GetMetaClass() const { return GetMetaClassStatic(); }

// Looks the object up anew on each call, so the result follows a change of the active project and
// should not be kept across one. The cast on a pointer gives null both when nothing is found and
// when the object is of another type.
const CArpNdConfig* CArpNdConfig::OfActiveProject() {
    return dynamic_cast<const CArpNdConfig*>(framework::CProject::GetCurrentActiveInstance().GetObject(
        CLASS_ID, {0, framework::PARENT_CHILD}));
}

}  // namespace zel::arp
