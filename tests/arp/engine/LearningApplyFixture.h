// The fixture of the learning database tests: a project built with ProjectBuilder whose ports answer
// like the IL (IL handles for configured interfaces, empty answers otherwise), applies run through the
// host's apply command, and every record removed again before the project is taken down.
#pragma once

#include "ArpNdIlEventHandler.h"
#include "LearningNiUtils.h"
#include "LearningDb.h"
#include "model/CArpNdConfig.h"

#include "support/IlLikeAnswers.h"
#include "support/ProjectBuilder.h"
#include "support/ScopedLogCapture.h"

#include <ilwire/LearningReplyWriter.h>
#include <ilwire/LearningRequestReader.h>

#include <core/CApplyToILCommand.h>
#include <core/CRpcManager.h>
#include <framework/CHandleRegistry.h>
#include <framework/LogLevel.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zel::arp::test {

namespace wire = chassis::il::wire;

inline const std::string kRecordLog = "content.learning.PortIfCfgMgr";
inline const std::string kRecordUserLog = "user.arpnd.PortIfCfgMgr";
inline const std::string kDbLog = "content.learning.db";
inline const std::string kDbUserLog = "user.arpnd.db";

class LearningApplyFixture : public ::testing::Test {
protected:
    void SetUp() override {
        for (const std::string& name : {kRecordLog, kRecordUserLog, kDbLog, kDbUserLog})
            testsupport::ScopedLogCapture::Factory().SetLevel(name, framework::LOG_DEBUG);
    }
    void TearDown() override {
        // A test may have deleted a port already; the apply removes the records and frees the ports.
        for (std::uint32_t handle : m_ports) {
            if (framework::CScriptable* port = framework::CHandleRegistry::Instance().Find(handle))
                port->MarkDelete(true, true);
        }
        Apply();
        for (std::uint32_t handle : m_ports) EXPECT_FALSE(Db().HasPort(handle));
    }

public:
    static CLearningDb& Db() { return CLearningDb::Instance(); }
    static CArpNdIlEventHandler& Handler() { return CArpNdIlEventHandler::Instance(); }
    static void Apply() { core::CApplyToILCommand::ApplyConfiguration(); }

    // A port whose peer answers as the IL would; IL handles are numbered from 1001 on.
    core::CPort& AddPort(testsupport::ProjectBuilder::PortOptions options = {}) {
        core::CPort& port = m_builder.AddPort("//10.0.0.1/1/" + std::to_string(m_ports.size() + 1), options);
        m_ports.push_back(port.GetObjectHandle());
        if (!options.withPeer) return port;
        testsupport::AnswerLikeTheIl(m_builder.Peer(port), m_nextIlHandle);
        return port;
    }
    testsupport::ScriptedRpcPeer& Peer(const core::CPort& port) { return m_builder.Peer(port); }
    testsupport::ProjectBuilder& Builder() { return m_builder; }
    CArpNdConfig& Config() {
        framework::ScriptableVec configs;
        m_builder.Project().GetObjects(configs, CArpNdConfig::CLASS_ID);
        EXPECT_FALSE(configs.empty());
        return *dynamic_cast<CArpNdConfig*>(configs.front());
    }

    // The names of the requests the port received since the last call.
    std::vector<std::string> NewRequests(const core::CPort& port) {
        const std::vector<std::string> all = Peer(port).GetRequestNames();
        std::size_t& seen = m_seen[&port];
        std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(seen), all.end());
        seen = all.size();
        return fresh;
    }
    // The last request of that name the port received.
    const wynrpc::Message& LastRequest(const core::CPort& port, const std::string& name) {
        const auto& requests = Peer(port).GetRequests();
        for (auto it = requests.rbegin(); it != requests.rend(); ++it)
            if (it->get_request_name() == name) return *it;
        ADD_FAILURE() << "no " << name;
        return requests.front();
    }
    struct PortItems {
        CLearningDb::HandleVec interfaces, ilHandles, notifiers;
    };
    PortItems Interfaces(const core::CPort& port) {
        PortItems items;
        Db().GetAllInterfacesOnPort(port.GetObjectHandle(), items.interfaces, items.ilHandles, items.notifiers);
        return items;
    }
    framework::CapturingLogSink& Log() { return m_log.Sink(); }
    bool Logged(const std::string& logger, int level, const std::string& text) {
        return m_log.Sink().Contains(logger, level, text);
    }

private:
    testsupport::ScopedLogCapture m_log;
    testsupport::ProjectBuilder m_builder;
    std::vector<std::uint32_t> m_ports;
    std::map<const core::CPort*, std::size_t> m_seen;
    std::uint32_t m_nextIlHandle = 1001;
};

}  // namespace zel::arp::test
