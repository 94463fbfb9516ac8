// The fixture of the learning building blocks: host objects made in a line each (EngineFixture), the
// plug-in's format resources, and every line of the learning logger captured from debug level up.
// LearningHelper opens the helper's protected members to the tests, as a caller of the exported
// learning interface derives from it.
#pragma once

#include "arp/engine/EngineFixture.h"

#include "init.h"
#include "learning/CLearningCommandHelper.h"

#include "support/ScopedLogCapture.h"

#include <framework/LogLevel.h>

#include <string>
#include <vector>

namespace zel::arp::test {

inline const std::string kLearningLog = "content.learning.arp";

struct LearningHelper : CLearningCommandHelper {
    using CLearningCommandHelper::Reset;

    using CLearningCommandHelper::GetPortDeviceArpStateListMap;
    using CLearningCommandHelper::GetPortGenAnaInfoMap;
    using CLearningCommandHelper::GetPortList;
    using CLearningCommandHelper::GetPortStreamBlockArpStateListMap;

    using CLearningCommandHelper::FindDeviceArpState;
    using CLearningCommandHelper::FindDeviceArpStateList;
    using CLearningCommandHelper::FindGeneratorAnalyzerInfo;
    using CLearningCommandHelper::FindStreamBlockArpState;
    using CLearningCommandHelper::FindStreamBlockArpStateList;
    using CLearningCommandHelper::InsertPortScriptableMap;
    using CLearningCommandHelper::InsertPortStrmBlkMap;
    using CLearningCommandHelper::StoreGenAnaInfo;

    using CLearningCommandHelper::ValidateCondition;
    using CLearningCommandHelper::ValidateNullObject;
    using CLearningCommandHelper::ValidateNullObjectOnCommand;

    using CLearningCommandHelper::CreateStreamBlockWithXML;
    using CLearningCommandHelper::GetStreamBlockInfoFromXML;
    using CLearningCommandHelper::CreateStreamBlockWithSwappedSrcDstAddr;
};

class LearningBaseFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        RegisterStringResources();
        testsupport::ScopedLogCapture::Factory().SetLevel(kLearningLog, framework::LOG_DEBUG);
    }

public:
    // The texts of the learning logger's lines at that level, in the order written.
    std::vector<std::string> Lines(int level) {
        std::vector<std::string> texts;
        for (const auto& record : m_log.Sink().Find(kLearningLog, level)) texts.push_back(record.text);
        return texts;
    }
    void ClearLog() { m_log.Sink().Clear(); }

private:
    testsupport::ScopedLogCapture m_log;
};

}  // namespace zel::arp::test
