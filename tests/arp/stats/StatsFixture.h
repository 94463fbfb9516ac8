// The fixture of the counters tests: a fresh results handler in the host's result module, ports with
// scripted peers, and the IL's side of the conversation (the stats requests each peer received and
// the counter notifications it sends).
#pragma once

#include "arp/engine/EngineFixture.h"

#include "init.h"
#include "model/CArpNdResults.h"
#include "stats/LearningResultsHandler.h"

#include "support/ScopedLogCapture.h"
#include "support/ScriptedRpcPeer.h"

#include <core/CPort.h>
#include <core/CResultModule.h>
#include <framework/CTaskManager.h>
#include <framework/LogLevel.h>
#include <ilwire/LearningReplyWriter.h>
#include <ilwire/LearningRequestReader.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zel::arp::test {

inline const std::string kStatsRequest = "learning_1.RequestStatsNotification";
inline const std::string kDeleteStats = "learning_1.DeleteStatsNotifier";
inline const std::string kStatsNotification = "learning_1.StatsNotification";
inline const std::string kStatsLog = "content.learning.arp";
inline constexpr core::ResultType kArpNdResultsOfPorts{0x01028000, 0x09003000};
inline constexpr framework::RelationType kResultChild{0, framework::RESULT_CHILD};

class StatsFixture : public EngineFixture {
protected:
    // A handler of its own per test: its notifier ids start at 1.
    struct FreshHandler : CLearningResultsHandler {};

    void SetUp() override {
        EngineFixture::SetUp();
        RegisterStringResources();
        testsupport::ScopedLogCapture::Factory().SetLevel(kStatsLog, framework::LOG_DEBUG);
        Module().RegisterResultHandler(&m_handler, false);
    }
    void TearDown() override {
        Module().UnregisterResultHandler(&m_handler);
        m_peers.clear();
        EngineFixture::TearDown();
    }

public:
    static core::CResultModule& Module() { return core::CResultModule::Instance(); }
    static void Pump() { framework::CTaskManager::Instance().CtmYield(1); }
    CLearningResultsHandler& Handler() { return m_handler; }

    core::CPort& AddPort(const std::string& name, bool online = true) {
        core::CPort& port = MakePort(name);
        port.SetOnline(online);
        m_peers[&port] = testsupport::ScriptedRpcPeer::Attach(port);
        return port;
    }
    testsupport::ScriptedRpcPeer& Peer(const core::CPort& port) { return *m_peers.at(&port); }
    std::uint32_t Subscribe(const std::vector<framework::StcHandle>& handles) {
        return Module().Subscribe(kArpNdResultsOfPorts, handles);
    }

    // The notifier ids of the stats requests the port's IL received, in order.
    std::vector<std::uint32_t> StatsRequests(const core::CPort& port) {
        std::vector<std::uint32_t> ids;
        for (const auto& request : Peer(port).GetRequests())
            if (request.get_request_name() == kStatsRequest)
                ids.push_back(chassis::il::wire::ReadRequestStatsNotificationRequest(request).bllAsyncNotifierId);
        return ids;
    }
    std::vector<std::uint32_t> DeleteRequests(const core::CPort& port) {
        std::vector<std::uint32_t> ids;
        for (const auto& request : Peer(port).GetRequests())
            if (request.get_request_name() == kDeleteStats)
                ids.push_back(chassis::il::wire::ReadDeleteStatsNotifierRequest(request));
        return ids;
    }
    // The port's IL sends one counter notification, delivered at once.
    void NotifyCounters(core::CPort& port, std::uint32_t notifierId, const chassis::il::wire::ArpCounters& arp,
                        const chassis::il::wire::NdCounters& nd) {
        wynrpc::Message notification;
        chassis::il::wire::WriteStatsNotification(notification, notifierId, arp, nd);
        Peer(port).Notify(kStatsNotification, notification);
        Pump();
    }
    static CArpNdResults* ResultsOf(const core::CPort& port) {
        return dynamic_cast<CArpNdResults*>(port.GetObject(CArpNdResults::CLASS_ID));
    }
    std::vector<std::string> LogTexts(const std::string& logger, int level) {
        std::vector<std::string> texts;
        for (const auto& record : m_log.Sink().Find(logger, level)) texts.push_back(record.text);
        return texts;
    }
    std::vector<std::string> Lines(int level) { return LogTexts(kStatsLog, level); }
    // What the RPC manager logged of callbacks that threw.
    std::vector<std::string> CallbackFailures() { return LogTexts("host.rpc", framework::LOG_ERROR); }

private:
    testsupport::ScopedLogCapture m_log;
    FreshHandler m_handler;
    std::map<const core::CPort*, std::shared_ptr<testsupport::ScriptedRpcPeer>> m_peers;
};

}  // namespace zel::arp::test
