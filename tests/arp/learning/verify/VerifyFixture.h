// The fixture of the learning code's counter checks: the traffic fixture's ports, generators and captured
// log, counters the test writes itself into the host's result objects, and the checks in reach as a
// caller of the exported learning interface reaches them.
#pragma once

#include "arp/learning/traffic/TrafficFixture.h"

#include <l2l3/CAnalyzerPortResults.h>
#include <l2l3/CRxStreamBlockResults.h>
#include <l2l3/CTxStreamBlockResults.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zel::arp::test {

struct CounterChecks : CLearningCommandHelper {
    using CLearningCommandHelper::GetResults;
    using CLearningCommandHelper::SubscribeStreamBlockCounter;
    using CLearningCommandHelper::UnSubscribeStreamBlockCounter;
    using CLearningCommandHelper::VerificationOnStreamBlockCounter;
};

class VerifyFixture : public TrafficFixture {
public:
    template <typename T>
    static T& Create(framework::CScriptable* parent) {
        return dynamic_cast<T&>(*framework::CScriptableCreator::Create(T::CLASS_ID, parent, true, true, 0));
    }

    static l2l3::CStreamBlock& MakeCountedBlock(core::CPort& port, std::uint32_t flows, std::uint32_t index) {
        l2l3::CStreamBlock& block = MakeBlock(port, "Block " + std::to_string(index));
        block.SetStreamCount(flows);
        block.SetStreamBlockIndex(index);
        return block;
    }
    static l2l3::CTxStreamBlockResults& AddSent(l2l3::CStreamBlock& block, std::uint32_t blockId,
                                                std::uint64_t frames) {
        auto& sent = Create<l2l3::CTxStreamBlockResults>(&block);
        sent.SetBlockId(blockId);
        sent.SetFrameCount(frames);
        return sent;
    }
    static void AddReceived(l2l3::CTxStreamBlockResults& sent, core::CPort& port, std::uint64_t frames) {
        auto& received = Create<l2l3::CRxStreamBlockResults>(&port);
        received.SetPortHandle(port.GetObjectHandle());
        received.SetFrameCount(frames);
        sent.AddRxResults(received);
    }

    static l2l3::CAnalyzerPortResults& AnalyzerResultsOf(const core::CPort& port) {
        return dynamic_cast<l2l3::CAnalyzerPortResults&>(*port.GetObject(l2l3::CAnalyzerPortResults::CLASS_ID));
    }

    // The developer logger's texts at that level, in the order written.
    std::vector<std::string> DevLines(int level) {
        std::vector<std::string> texts;
        for (const auto& record : Logged().Find(kDevLog, level)) texts.push_back(record.text);
        return texts;
    }
};

}  // namespace zel::arp::test
