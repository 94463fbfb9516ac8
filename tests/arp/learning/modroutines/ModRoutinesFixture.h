// The fixture of the receive-side, modifier and stream-block learning routines: ports with their
// generators (TrafficFixture), both learning loggers captured from debug level up, and the routines
// in reach as a caller of the exported learning interface derives from the helper.
#pragma once

#include "arp/learning/traffic/TrafficFixture.h"

#include "learning/CLearningCommandHelper.h"
#include "learning/CLearningCommon.h"

#include <framework/CMetaClass.h>
#include <l2l3/CModifier.h>
#include <l2l3/CRangeModifier.h>
#include <l2l3/ConfigPdu.h>
#include <l2l3/PduScriptable.h>
#include <xmlpdu/XmlFrameBuilder.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zel::arp::test {

// A header as frame text writes it, without its object name (the host names new headers itself).
inline l2l3::ConfigPdu ConfigOf(const framework::CScriptable& header) {
    l2l3::ConfigPdu pdu{"", header.GetMetaClass().GetName(), {}, {}};
    for (const framework::CMetaProperty* field : header.GetMetaClass().GetProperties())
        pdu.fields.emplace_back(field->GetName(), header.GetString(field->GetPropertyId()));
    framework::ScriptableVec children;
    header.GetObjects(children, l2l3::PduScriptable::CLASS_ID);
    for (const framework::CScriptable* child : children) pdu.children.push_back(ConfigOf(*child));
    return pdu;
}

inline std::string FrameTextOf(const l2l3::CStreamBlock& block) {
    std::vector<l2l3::ConfigPdu> pdus;
    for (const l2l3::PduScriptable* header : block.GetPdus()) pdus.push_back(ConfigOf(*header));
    return common::XmlFrameBuilder::WriteFrame(pdus);
}

// The modifiers of a block by offset reference, each with its values and what is chained to it.
inline std::string DescribeModifiers(const l2l3::CStreamBlock& block) {
    std::string text;
    for (const l2l3::CModifier* modifier : block.GetModifiers()) {
        text += modifier->GetOffsetReference();
        if (const auto* range = dynamic_cast<const l2l3::CRangeModifier*>(modifier)) {
            text += " " + range->GetData() + "/" + range->GetStepValue() + "/";
            text += std::to_string(range->GetRecycleCount());
        }
        for (const l2l3::CModifier* next : modifier->GetChainedModifiers()) text += " > " + next->GetOffsetReference();
        text += "; ";
    }
    return text;
}

struct RoutineHelper : CLearningCommandHelper {
    using CLearningCommandHelper::CloneStreamBlockSet;
    using CLearningCommandHelper::ConvertStreamBlockIndexList;
    using CLearningCommandHelper::CreateArpNdStrmBlkOnRxPort;
    using CLearningCommandHelper::DeleteStateNotifierFromBLLAndIL;
    using CLearningCommandHelper::GetBaseModifier;
    using CLearningCommandHelper::GetChainingModifier;
    using CLearningCommandHelper::SetModifierOnStreamBlock;
    using CLearningCommandHelper::StartLearningOnStreamBlock;
};

// The learning-common object's registrations of learning-state notifiers, as a caller fills them.
struct RegisteredNotifiers : CLearningCommon {
    static std::map<std::uint32_t, std::int32_t>& Map() {
        return Instance().*(&RegisteredNotifiers::m_registeredNotifyIdMap);
    }
};

class ModRoutinesFixture : public TrafficFixture {
protected:
    void SetUp() override {
        TrafficFixture::SetUp();
        testsupport::ScopedLogCapture::Factory().SetLevel(kUserLog, framework::LOG_DEBUG);
    }
    void TearDown() override {
        RegisteredNotifiers::Map().clear();
        TrafficFixture::TearDown();
    }

public:
    // A header of the class under the stream block (or the header), its fields set by name.
    static framework::CScriptable& AddHeader(framework::CScriptable& parent, const std::string& className,
                                             const std::map<std::string, std::string>& fields = {}) {
        framework::CScriptable& header = *framework::CScriptableCreator::Create(className, &parent, true, true, 0);
        for (const auto& [name, value] : fields) header.Set(name, value);
        return header;
    }
    static l2l3::CRangeModifier& AddRangeModifier(l2l3::CStreamBlock& block, const std::string& reference,
                                                  const std::string& data, const std::string& step,
                                                  std::uint32_t recycle) {
        auto& modifier = dynamic_cast<l2l3::CRangeModifier&>(
            *framework::CScriptableCreator::Create(l2l3::CRangeModifier::CLASS_ID, &block, true, true, 0));
        modifier.SetOffsetReference(reference);
        modifier.SetData(data);
        modifier.SetStepValue(step);
        modifier.SetRecycleCount(recycle);
        return modifier;
    }
    void ClearLog() { Logged().Clear(); }
    // Lines of the logger at the level, in the order written.
    std::vector<std::string> Lines(const std::string& logger, int level) {
        std::vector<std::string> texts;
        for (const auto& record : Logged().Find(logger, level)) texts.push_back(record.text);
        return texts;
    }
};

}  // namespace zel::arp::test
