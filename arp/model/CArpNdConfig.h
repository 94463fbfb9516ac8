// CArpNdConfig ("ArpNdConfig"): the project's one configuration of address resolution. Its rate, burst,
// retry and time-out settings are what every port's learning engine is given; EnableAutoArp runs ARP/ND
// when traffic starts, IgnoreFailures lets a waiting start command end well although some failed.
#pragma once

#include "ClassIds.h"

#include <framework/CScriptable.h>

#include <cstdint>

namespace zel::arp {

// Holds no setting in a member of its own: each getter and setter goes through the base class by
// property id. The accessor's width therefore has to agree with the type given for that id in
// InitStaticMetaClass, as GetU16 does with "u16". A new setting needs an id here, a row there and
// a pair of accessors.
class CArpNdConfig : public framework::CScriptable {
public:
    static constexpr framework::ClassId CLASS_ID = class_ids::ArpNdConfig;
    // Relations and properties share one run of offsets from CLASS_ID, here 0x01 to 0x11, so each
    // offset may be used once. For no id to overlap, the next class id must be at least 0x12
    // higher.
    static constexpr framework::RelationId RELATION_PARENT_PROJECT = CLASS_ID + 0x01;
    static constexpr framework::PropId PROP_LEARNING_RATE = CLASS_ID + 0x02;
    static constexpr framework::PropId PROP_MAX_BURST = CLASS_ID + 0x03;
    static constexpr framework::PropId PROP_ENABLE_CYCLIC_ARP = CLASS_ID + 0x04;
    static constexpr framework::PropId PROP_DUPLICATE_GATEWAY_DETECTION = CLASS_ID + 0x05;
    static constexpr framework::PropId PROP_RETRY_COUNT = CLASS_ID + 0x06;
    static constexpr framework::PropId PROP_TIME_OUT = CLASS_ID + 0x07;
    static constexpr framework::PropId PROP_ENABLE_UNIQUE_MAC_ADDR_IN_REPLY = CLASS_ID + 0x08;
    static constexpr framework::PropId PROP_ENABLE_UNIQUE_MAC_PATTERN = CLASS_ID + 0x09;
    static constexpr framework::PropId PROP_PROCESS_GRATUITOUS_ARP_REQUESTS = CLASS_ID + 0x0A;
    static constexpr framework::PropId PROP_PROCESS_UNSOLICITED_ARP_REPLIES = CLASS_ID + 0x0B;
    static constexpr framework::PropId PROP_ENABLE_AUTO_ARP = CLASS_ID + 0x0C;
    static constexpr framework::PropId PROP_ENABLE_VERIFICATION = CLASS_ID + 0x0D;
    static constexpr framework::PropId PROP_VERIFICATION_FRAME_COUNT = CLASS_ID + 0x0E;
    static constexpr framework::PropId PROP_VERIFICATION_FRAME_RATE = CLASS_ID + 0x0F;
    // The offsets are hexadecimal, so 0x10 comes straight after 0x0F.
    static constexpr framework::PropId PROP_ARP_MODE = CLASS_ID + 0x10;
    static constexpr framework::PropId PROP_IGNORE_FAILURES = CLASS_ID + 0x11;

    // "EnumArpMode"
    enum ArpMode : std::uint8_t { ARP_MODE_STREAM = 0, ARP_MODE_IP_CONFIG = 1, ARP_MODE_IP_CONFIG_AND_VLAN = 2 };

    // Run by every new configuration once it is made; the plug-in's start-up code installs it at load so
    // that the automatic ARP/ND manager exists from the first configuration on. Returns the hook it replaces.
    using ConstructionHook = void (*)();
    static ConstructionHook SetConstructionHook(ConstructionHook hook);

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;
    // Several configurations may exist, since each belongs to a project; OfActiveProject therefore
    // goes through the project to find the right one.
    bool IsSingleton() const override { return false; }

    // The active project's configuration; null when it has none.
    static const CArpNdConfig* OfActiveProject();

    std::uint32_t GetLearningRate() const { return GetU32(PROP_LEARNING_RATE); }
    void SetLearningRate(std::uint32_t rate) { Set(PROP_LEARNING_RATE, rate); }
    std::uint32_t GetMaxBurst() const { return GetU32(PROP_MAX_BURST); }
    void SetMaxBurst(std::uint32_t burst) { Set(PROP_MAX_BURST, burst); }
    bool GetEnableCyclicArp() const { return GetBool(PROP_ENABLE_CYCLIC_ARP); }
    void SetEnableCyclicArp(bool enable) { Set(PROP_ENABLE_CYCLIC_ARP, enable); }
    bool GetDuplicateGatewayDetection() const { return GetBool(PROP_DUPLICATE_GATEWAY_DETECTION); }
    void SetDuplicateGatewayDetection(bool enable) { Set(PROP_DUPLICATE_GATEWAY_DETECTION, enable); }
    std::uint32_t GetRetryCount() const { return GetU32(PROP_RETRY_COUNT); }
    // Passes the count on as it is; the range of 0 to 100 is declared with the property and not
    // checked here.
    void SetRetryCount(std::uint32_t count) { Set(PROP_RETRY_COUNT, count); }
    std::uint32_t GetTimeOut() const { return GetU32(PROP_TIME_OUT); }
    // In milliseconds: the default of 1000 is one second.
    void SetTimeOut(std::uint32_t milliseconds) { Set(PROP_TIME_OUT, milliseconds); }
    bool GetEnableUniqueMacAddrInReply() const { return GetBool(PROP_ENABLE_UNIQUE_MAC_ADDR_IN_REPLY); }
    void SetEnableUniqueMacAddrInReply(bool enable) { Set(PROP_ENABLE_UNIQUE_MAC_ADDR_IN_REPLY, enable); }
    std::uint16_t GetEnableUniqueMacPattern() const { return GetU16(PROP_ENABLE_UNIQUE_MAC_PATTERN); }
    // Takes a 16-bit number, not a switch, despite the name: 0 to 65535, with 2222 as the default.
    // The switch is the separate EnableUniqueMacAddrInReply.
    void SetEnableUniqueMacPattern(std::uint16_t pattern) { Set(PROP_ENABLE_UNIQUE_MAC_PATTERN, pattern); }
    bool GetProcessGratuitousArpRequests() const { return GetBool(PROP_PROCESS_GRATUITOUS_ARP_REQUESTS); }
    void SetProcessGratuitousArpRequests(bool enable) { Set(PROP_PROCESS_GRATUITOUS_ARP_REQUESTS, enable); }
    bool GetProcessUnsolicitedArpReplies() const { return GetBool(PROP_PROCESS_UNSOLICITED_ARP_REPLIES); }
    void SetProcessUnsolicitedArpReplies(bool enable) { Set(PROP_PROCESS_UNSOLICITED_ARP_REPLIES, enable); }
    bool GetEnableAutoArp() const { return GetBool(PROP_ENABLE_AUTO_ARP); }
    void SetEnableAutoArp(bool enable) { Set(PROP_ENABLE_AUTO_ARP, enable); }
    // The verification settings and ArpMode are declared through InternalSetting, the others in
    // this class through ConfigSetting.
    bool GetEnableVerification() const { return GetBool(PROP_ENABLE_VERIFICATION); }
    void SetEnableVerification(bool enable) { Set(PROP_ENABLE_VERIFICATION, enable); }
    std::uint32_t GetVerificationFrameCount() const { return GetU32(PROP_VERIFICATION_FRAME_COUNT); }
    void SetVerificationFrameCount(std::uint32_t count) { Set(PROP_VERIFICATION_FRAME_COUNT, count); }
    std::uint32_t GetVerificationFrameRate() const { return GetU32(PROP_VERIFICATION_FRAME_RATE); }
    void SetVerificationFrameRate(std::uint32_t rate) { Set(PROP_VERIFICATION_FRAME_RATE, rate); }
    std::uint8_t GetArpMode() const { return GetU8(PROP_ARP_MODE); }
    // Takes the plain byte, so the compiler does not hold callers to the three ArpMode values. An
    // ArpMode constant converts to it without a cast.
    void SetArpMode(std::uint8_t mode) { Set(PROP_ARP_MODE, mode); }
    bool GetIgnoreFailures() const { return GetBool(PROP_IGNORE_FAILURES); }
    void SetIgnoreFailures(bool ignore) { Set(PROP_IGNORE_FAILURES, ignore); }

protected:
    // Protected, so outside code cannot make a configuration directly and new ones come through
    // the Create factory. It is defined in the source file because it runs the construction hook.
    CArpNdConfig();
    // Protected as well: outside code can neither delete a configuration through this type nor put
    // one on the stack.
    ~CArpNdConfig() override = default;

private:
    static framework::CScriptable* Create();
    static const framework::CMetaClass& InitStaticMetaClass();

    // One pointer for the whole class, not one per configuration; null means that no hook is
    // installed.
    static ConstructionHook s_constructionHook;
};

}  // namespace zel::arp
