// Scripts a port's peer to answer learning_1.StartLearning as the IL would (one stream-block size per
// stream index, 1 unless set) and, a little later, to report the outcome of every item of that start in
// one learning_1.StateNotification on the port's state notifier: each item resolves (with kLearnedMac)
// unless the test gave it another state. With reporting off the start is answered and nothing follows.
#pragma once

#include "ArpNdIlEventHandler.h"

#include "support/ScriptedRpcPeer.h"

#include <ilwire/LearningReplyWriter.h>
#include <ilwire/LearningRequestReader.h>

#include <common/CMacAddress.h>

#include <cstdint>
#include <map>

namespace zel::arp::test {

inline const chassis::il::wire::MacBytes kLearnedMacBytes{0x00, 0x00, 0x5e, 0x00, 0x01, 0x01};
inline const common::CMacAddress kLearnedMac("00:00:5e:00:01:01");

class LearningOutcomes {
public:
    using LearningState = chassis::il::wire::LearningState;

    // How long after the start answer the outcome is reported, in ms.
    static constexpr std::uint64_t REPORT_DELAY_MS = 10;

    LearningOutcomes(testsupport::ScriptedRpcPeer& peer, std::uint32_t port) : m_peer(peer), m_port(port) {
        m_peer.Answer("learning_1.StartLearning",
                      [this](const wynrpc::Message& request, wynrpc::Message& answer) { Answer(request, answer); });
    }
    LearningOutcomes(const LearningOutcomes&) = delete;
    LearningOutcomes& operator=(const LearningOutcomes&) = delete;

    void SetInterfaceState(std::uint32_t ilHandle, LearningState state) { m_interfaceStates[ilHandle] = state; }
    void SetStreamState(std::uint32_t streamIndex, LearningState state) { m_streamStates[streamIndex] = state; }
    void SetStreamSize(std::uint32_t streamIndex, std::uint32_t size) { m_streamSizes[streamIndex] = size; }
    void SetReporting(bool report) { m_report = report; }
    void SetReportDelay(std::uint64_t delayMs) { m_delayMs = delayMs; }

    // Sends the items' states as set so far; a pump after the delay delivers them.
    void Notify(const chassis::il::wire::U32List& streamIndexes, const chassis::il::wire::U32List& ilHandles) {
        chassis::il::wire::StateNotification state;
        const auto notifiers = CArpNdIlEventHandler::Instance().GetPortNotifiers(m_port);
        state.bllAsyncNotifierId = notifiers.empty() ? 0 : notifiers.front();
        for (std::uint32_t index : streamIndexes) {
            state.streamBlockIndexList.push_back(index);
            state.streamBlockLearningStateList.push_back(StateOf(m_streamStates, index));
            state.streamBlockLearnedMacList.push_back(MacFor(state.streamBlockLearningStateList.back()));
        }
        for (std::uint32_t ilHandle : ilHandles) {
            state.ifHandleList.push_back(ilHandle);
            state.ifLearningStateList.push_back(StateOf(m_interfaceStates, ilHandle));
            state.ifLearnedMacList.push_back(MacFor(state.ifLearningStateList.back()));
        }
        wynrpc::Message notification;
        chassis::il::wire::WriteStateNotification(notification, state);
        m_peer.Notify(notification.get_request_name(), notification, m_delayMs);
    }

private:
    template <typename Key>
    static LearningState StateOf(const std::map<Key, LearningState>& states, Key key) {
        const auto found = states.find(key);
        return found == states.end() ? LearningState::Successful : found->second;
    }
    static chassis::il::wire::MacBytes MacFor(LearningState state) {
        return state == LearningState::Successful ? kLearnedMacBytes : chassis::il::wire::MacBytes{};
    }

    void Answer(const wynrpc::Message& request, wynrpc::Message& answer) {
        const chassis::il::wire::StartLearningRequest start = chassis::il::wire::ReadStartLearningRequest(request);
        chassis::il::wire::U32List sizes;
        for (std::uint32_t index : start.streamBlockIndexList) {
            const auto found = m_streamSizes.find(index);
            sizes.push_back(found == m_streamSizes.end() ? 1 : found->second);
        }
        const std::uint32_t seqNo = answer.get_header().get_seq_no();
        chassis::il::wire::WriteStartLearningResponse(answer, sizes);
        answer.get_header().set_seq_no(seqNo);
        if (!m_report) return;
        chassis::il::wire::U32List ilHandles;
        for (const auto& entry : start.ifList) ilHandles.push_back(entry.ifHandle);
        Notify(start.streamBlockIndexList, ilHandles);
    }

    testsupport::ScriptedRpcPeer& m_peer;
    std::uint32_t m_port;
    std::map<std::uint32_t, LearningState> m_interfaceStates;
    std::map<std::uint32_t, LearningState> m_streamStates;
    std::map<std::uint32_t, std::uint32_t> m_streamSizes;
    bool m_report = true;
    std::uint64_t m_delayMs = REPORT_DELAY_MS;
};

}  // namespace zel::arp::test
