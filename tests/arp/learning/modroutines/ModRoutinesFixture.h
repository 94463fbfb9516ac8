// The fixture of the receive-side, modifier and stream-block learning routines: ports with their
// generators (TrafficFixture), both learning loggers captured from debug level up, and the routines
// in reach as a caller of the exported learning interface derives from the helper.
#pragma once

#include "arp/learning/traffic/TrafficFixture.h"

#include "learning/CLearningCommandHelper.h"
#include "learning/CLearningCommon.h"

#include <l2l3/CModifier.h>
#include <l2l3/CRangeModifier.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zel::arp::test {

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
