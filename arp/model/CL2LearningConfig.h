// CL2LearningConfig ("L2LearningConfig"): the project's configuration of L2 learning: rate and repeat
// count of the learning frames, the delay before learning starts, their frame size (the stream's own or
// a fixed one) and encapsulation.
//
// Linked below a port (parent-child, seen from here as direction 1), it follows the port's online
// property with a delegate. It remembers the port that holds the delegate and withdraws it from that port
// when the link goes, when it is registered on another port, and when it is destroyed, so no port keeps
// a delegate to an object that is gone.
#pragma once

#include "ClassIds.h"

#include <framework/CScriptable.h>

#include <cstdint>

namespace wynrpc { class Message; }

namespace zel::arp {

class CL2LearningConfig : public framework::CScriptable {
public:
    static constexpr framework::ClassId CLASS_ID = class_ids::L2LearningConfig;
    static constexpr framework::RelationId RELATION_PARENT_PROJECT = CLASS_ID + 0x01;
    static constexpr framework::PropId PROP_RATE = CLASS_ID + 0x02;
    static constexpr framework::PropId PROP_REPEAT_COUNT = CLASS_ID + 0x03;
    static constexpr framework::PropId PROP_LEARNING_START_DELAY = CLASS_ID + 0x04;
    static constexpr framework::PropId PROP_ENABLE_VERIFICATION = CLASS_ID + 0x05;
    static constexpr framework::PropId PROP_VERIFICATION_FRAME_COUNT = CLASS_ID + 0x06;
    static constexpr framework::PropId PROP_VERIFICATION_FRAME_RATE = CLASS_ID + 0x07;
    static constexpr framework::PropId PROP_L2_FRAME_SIZE = CLASS_ID + 0x08;
    static constexpr framework::PropId PROP_L2_FRAME_SIZE_FIXED = CLASS_ID + 0x09;
    static constexpr framework::PropId PROP_ENCAP_OPTION = CLASS_ID + 0x0A;

    // "EnumL2FrameSizeType"
    enum L2FrameSizeType : std::uint8_t { SAME_AS_STREAM = 0, FIXED = 1 };
    // "EnumEncapOption"
    enum EncapOption : std::uint8_t { USE_TX_ENCAP = 0, NONE = 1 };

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;
    bool IsSingleton() const override { return false; }

    std::uint32_t GetRate() const { return GetU32(PROP_RATE); }
    void SetRate(std::uint32_t rate) { Set(PROP_RATE, rate); }
    std::uint32_t GetRepeatCount() const { return GetU32(PROP_REPEAT_COUNT); }
    void SetRepeatCount(std::uint32_t count) { Set(PROP_REPEAT_COUNT, count); }
    std::uint32_t GetLearningStartDelay() const { return GetU32(PROP_LEARNING_START_DELAY); }
    void SetLearningStartDelay(std::uint32_t delay) { Set(PROP_LEARNING_START_DELAY, delay); }
    bool GetEnableVerification() const { return GetBool(PROP_ENABLE_VERIFICATION); }
    void SetEnableVerification(bool enable) { Set(PROP_ENABLE_VERIFICATION, enable); }
    std::uint32_t GetVerificationFrameCount() const { return GetU32(PROP_VERIFICATION_FRAME_COUNT); }
    void SetVerificationFrameCount(std::uint32_t count) { Set(PROP_VERIFICATION_FRAME_COUNT, count); }
    std::uint32_t GetVerificationFrameRate() const { return GetU32(PROP_VERIFICATION_FRAME_RATE); }
    void SetVerificationFrameRate(std::uint32_t rate) { Set(PROP_VERIFICATION_FRAME_RATE, rate); }
    std::uint8_t GetL2FrameSize() const { return GetU8(PROP_L2_FRAME_SIZE); }
    void SetL2FrameSize(std::uint8_t sizeType) { Set(PROP_L2_FRAME_SIZE, sizeType); }
    std::uint32_t GetL2FrameSizeFixed() const { return GetU32(PROP_L2_FRAME_SIZE_FIXED); }
    void SetL2FrameSizeFixed(std::uint32_t size) { Set(PROP_L2_FRAME_SIZE_FIXED, size); }
    std::uint8_t GetEncapOption() const { return GetU8(PROP_ENCAP_OPTION); }
    void SetEncapOption(std::uint8_t option) { Set(PROP_ENCAP_OPTION, option); }

    // A parent-child link with a port, seen from here (direction 1): when added, the delegate is invoked
    // once and registered on the parent port; when removed, withdrawn. Other links are ignored.
    void OnRelationModified(framework::RelationType type, framework::CScriptable& other, bool added) override;

    void OnOnlineModified(framework::CScriptable* port, framework::PropId id);

protected:
    CL2LearningConfig();
    ~CL2LearningConfig() override;

private:
    static framework::CScriptable* Create();
    static const framework::CMetaClass& InitStaticMetaClass();

    void RegisterOnlineProperty();
    void UnregisterOnlineProperty();
    // The shape of an RPC response handler; no request of this class expects an answer.
    void StatusHandler(std::uint16_t status, wynrpc::Message* message, void* context);

    PropertyChangeDelegate m_onlineDelegate;
    // The port holding m_onlineDelegate, by handle so that a port freed first is not reached.
    framework::StcHandle m_onlinePort = framework::NULL_STCHANDLE;
};

}  // namespace zel::arp
