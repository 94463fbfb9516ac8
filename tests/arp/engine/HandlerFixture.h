// The fixture of the IL event handler tests: a port in the learning database with a scripted peer, a
// fresh handler (its own id counters), the client's callbacks and the handler's log lines.
#pragma once

#include "EngineFixture.h"
#include "HandlerCallbacks.h"

#include "ArpNdIlEventHandler.h"

#include "support/ScopedLogCapture.h"
#include "support/ScriptedRpcPeer.h"

#include <core/CRpcManager.h>
#include <framework/CTaskManager.h>
#include <framework/LogLevel.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zel::arp::test {

inline const std::string kDev = "content.learning.IlEventHandler";
inline const std::string kUser = "user.arpnd.IlEventHandler";

// A stack of one IPv4 layer, of that business-layer handle.
inline IFSETUP_1_bll::NetworkInterfaceStack_t OneLayerStack(std::uint32_t bllHandle) {
    IFSETUP_1_bll::NetworkInterfaceStack_t stack;
    IFSETUP_1_bll::Ipv4Interface_t v4;
    v4.NetworkInterface.BllHandle = bllHandle;
    stack.Ipv4InterfaceList.push_back(v4);
    stack.ifDescriptors.push_back({IFSETUP_1_bll::IFTYPE_IPV4, 0});
    return stack;
}

inline bool BuildOneLayerStack(std::uint32_t bllHandle, IFSETUP_1_bll::NetworkInterfaceStack_t& stack) {
    stack = OneLayerStack(bllHandle);
    return true;
}

// ConfigInterfaces's stacks, built from their handles as the request is encoded; the handles last to
// the end of the call's full expression, past the encoding.
inline CArpNdIlEventHandler::StackVec OneLayerStacks(const CArpNdIlEventHandler::HandleVec& bllHandles) { return {bllHandles, &BuildOneLayerStack}; }

class HandlerFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        testsupport::ScopedLogCapture::Factory().SetLevel(kDev, framework::LOG_DEBUG);
        testsupport::ScopedLogCapture::Factory().SetLevel(kUser, framework::LOG_DEBUG);
        m_port = &MakePort("P1");
        m_peer = testsupport::ScriptedRpcPeer::Attach(*m_port);
        Db().AddPort(Port());
    }
    void TearDown() override {
        // Whatever is still unanswered times out into the handler, which frees its contexts.
        Rpc().GetFaultInjector().Clear();
        Rpc().Wait();
        EXPECT_EQ(Rpc().GetOutstandingContextCount(), 0u);
        m_peer.reset();
        EngineFixture::TearDown();
    }

public:
    static core::CRpcManager& Rpc() { return core::CRpcManager::Instance(); }
    // Delivers what has arrived, notifications included (Wait returns at once when no request waits).
    static void Pump() { framework::CTaskManager::Instance().CtmYield(1); }
    std::uint32_t Port() const { return m_port->GetObjectHandle(); }
    core::CPort& PortObject() { return *m_port; }
    testsupport::ScriptedRpcPeer& Peer() { return *m_peer; }
    const wynrpc::Message& LastRequest() const { return m_peer->GetRequests().back(); }
    // A scripted answer written by a chassis writer, which starts the message afresh: the answer keeps
    // the sequence number of its request.
    static testsupport::ScriptedRpcPeer::Responder Reply(std::function<void(wynrpc::Message&)> write) {
        return [write](const wynrpc::Message&, wynrpc::Message& answer) {
            const std::uint32_t seqNo = answer.get_header().get_seq_no();
            write(answer);
            answer.get_header().set_seq_no(seqNo);
        };
    }
    // A notification written by a chassis writer, delivered by the next pump.
    void Notify(const std::function<void(wynrpc::Message&)>& write) {
        wynrpc::Message notification;
        write(notification);
        m_peer->Notify(notification.get_request_name(), notification);
    }
    CArpNdIlEventHandler& Handler() { return m_handler; }
    HandlerCallbacks& Calls() { return m_calls; }
    framework::CapturingLogSink& Log() { return m_log.Sink(); }
    bool Logged(int level, const std::string& text) { return m_log.Sink().Contains(kDev, level, text); }

    // A committed notifier with every callback of the fixture.
    std::uint32_t CommittedNotifier() {
        const std::uint32_t notifier = m_handler.AllocateNotifier(Port());
        m_handler.CommitNotifier(notifier, &m_calls.state, &m_calls.deleteInterfaces, &m_calls.deleteStreamBlocks,
                                 &m_calls.abort);
        return notifier;
    }

private:
    testsupport::ScopedLogCapture m_log;
    core::CPort* m_port = nullptr;
    std::shared_ptr<testsupport::ScriptedRpcPeer> m_peer;
    HandlerCallbacks m_calls;
    CArpNdIlEventHandler m_handler;
};

}  // namespace zel::arp::test
