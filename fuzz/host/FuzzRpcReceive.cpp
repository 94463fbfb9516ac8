// The RPC manager on what two ports' peers send back: replies and faults (as sent, or renumbered to
// answer a request that waits), notifications and raw bytes, between requests, registrations and pumps.
// Whatever arrives, every request's delegate is called exactly once, on its own port, an answer with the
// request's number; a notification reaches only live registrations of its name on its port; nothing is
// left waiting at the end.
#include "FuzzInput.h"

#include <core/CRpcManager.h>
#include <core/Messenger.h>
#include <framework/BLLLoggerFactory.h>
#include <framework/CTaskManager.h>
#include <wynrpc/Rv_exception.h>
#include <wynrpc/WireCodec.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

using zel::core::CRpcManager;
using zel::fuzz::FuzzInput;

constexpr std::uint64_t kReplyTimeoutMs = 5000;
const std::array<std::string, 3> kNotificationNames{"learning_1.StateNotification", "command_2.OutputNotify",
                                                    "learning_1.StatsNotification"};

void Expect(bool holds)
{
    if (!holds) std::abort();
}

class SilentTransport : public zel::core::IRpcTransport {
public:
    bool Send(std::span<const std::uint8_t>) override { return true; }
};

class FuzzPort : public zel::core::Messenger {
public:
    explicit FuzzPort(std::string name) : m_name(std::move(name)) { SetTransport(std::make_shared<SilentTransport>()); }
    std::string GetMessengerName() const override { return m_name; }

private:
    std::string m_name;
};

struct SentRequest {
    FuzzPort* port;
    std::uint32_t seqNo;
    int calls = 0;
};

struct Listener {
    FuzzPort* port;
    std::string name;
    std::int32_t id = 0;
    bool live = true;
};

class Script {
public:
    explicit Script(std::array<FuzzPort, 2>& ports) : m_ports(ports) {}

    void Run(FuzzInput& input)
    {
        while (!input.Empty()) {
            Step(input);
        }
        CRpcManager::Instance().Wait();
        zel::framework::CTaskManager::Instance().CtmYield(static_cast<int>(kReplyTimeoutMs) + 1);
        for (const SentRequest& request : m_requests) Expect(request.calls == 1);
        Expect(CRpcManager::Instance().GetOutstandingCount() == 0);
        for (Listener& listener : m_listeners) Deregister(listener);
    }

private:
    void Step(FuzzInput& input)
    {
        const std::uint8_t choice = input.Byte();
        FuzzPort& port = m_ports[choice >> 7];
        switch (choice % 7) {
        case 0: return Send(port);
        case 1: return Answer(port, input);
        case 2: return Notify(port, input);
        case 3: return Register(port, input.Byte());
        case 4: return Deregister(input.Byte());
        case 5: return zel::framework::CTaskManager::Instance().CtmYield(input.Byte() * 100);
        default: return CRpcManager::Instance().Receive(port, input.Chunk());
        }
    }

    void Send(FuzzPort& port)
    {
        SentRequest& request = m_requests.emplace_back(SentRequest{&port, 0});
        wynrpc::Message message;
        message.set_request_name("learning_1.GetStats");
        const auto delegate = CRpcManager::ResponseDelegate(fastdelegate::MakeDelegate(this, &Script::OnAnswer));
        Expect(CRpcManager::Instance().SendAsyncMessage(port, message, &delegate, &request) == CRpcManager::STATUS_OK);
        request.seqNo = message.get_header().get_seq_no();
    }

    // A reply or fault, renumbered to answer one of the requests sent when the next byte says so.
    void Answer(FuzzPort& port, FuzzInput& input)
    {
        const std::uint8_t which = input.Byte();
        Deliver(port, input.Chunk(), [&](wynrpc::Message& message) {
            if (which < m_requests.size()) message.get_header().set_seq_no(m_requests[which].seqNo);
        });
    }

    void Notify(FuzzPort& port, FuzzInput& input)
    {
        const std::string& name = kNotificationNames[input.Byte() % kNotificationNames.size()];
        Deliver(port, input.Chunk(), [&](wynrpc::Message& message) {
            message.set_msg_type(wynrpc::MSG_TYPE_NOTIFICATION);
            message.set_request_name(name);
        });
    }

    // Bytes that decode are changed as asked and sent again encoded; others go as they are.
    template <typename Change>
    void Deliver(FuzzPort& port, std::span<const std::uint8_t> bytes, Change change)
    {
        std::vector<std::uint8_t> sent(bytes.begin(), bytes.end());
        try {
            wynrpc::Message message = wynrpc::Decode(bytes);
            change(message);
            sent = wynrpc::Encode(message);
        } catch (const wynrpc::Rv_exception&) {
        }
        CRpcManager::Instance().Receive(port, sent);
    }

    void Register(FuzzPort& port, std::uint8_t which)
    {
        Listener& listener = m_listeners.emplace_back(Listener{&port, kNotificationNames[which % kNotificationNames.size()]});
        const auto delegate = CRpcManager::ResponseDelegate(fastdelegate::MakeDelegate(this, &Script::OnNotification));
        Expect(CRpcManager::Instance().RegisterForNotification(port, listener.name, delegate, &listener, &listener.id)
               == CRpcManager::STATUS_OK);
    }

    void Deregister(std::uint8_t which)
    {
        if (which < m_listeners.size()) Deregister(m_listeners[which]);
    }

    void Deregister(Listener& listener)
    {
        if (!listener.live) return;
        listener.live = false;
        Expect(CRpcManager::Instance().DeregisterForNotification(*listener.port, listener.id)
               == CRpcManager::STATUS_OK);
    }

    void OnAnswer(std::uint16_t type, wynrpc::Message* message, void* context)
    {
        SentRequest& request = *static_cast<SentRequest*>(context);
        ++request.calls;
        Expect(message != nullptr);
        Expect(type != wynrpc::MSG_TYPE_RESPONSE || message->get_header().get_seq_no() == request.seqNo);
    }

    void OnNotification(std::uint16_t type, wynrpc::Message* message, void* context)
    {
        const Listener& listener = *static_cast<const Listener*>(context);
        Expect(listener.live && type == wynrpc::MSG_TYPE_NOTIFICATION && message != nullptr
               && message->get_request_name() == listener.name);
    }

    std::array<FuzzPort, 2>& m_ports;
    // Deques: the manager holds pointers to their elements as contexts.
    std::deque<SentRequest> m_requests;
    std::deque<Listener> m_listeners;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    static std::array<FuzzPort, 2> ports{FuzzPort("//1/1/1"), FuzzPort("//1/1/2")};
    static const bool configured = [] {
        CRpcManager::Instance().SetReplyTimeout(kReplyTimeoutMs);
        // Millions of runs: the manager's log lines about dropped bytes would only slow them down.
        zel::framework::BLLLoggerFactory::GetInstance()->SetSinks({});
        return true;
    }();
    (void)configured;
    FuzzInput input(bytes, size);
    Script(ports).Run(input);
    Expect(CRpcManager::Instance().GetRegistrationCount() == 0);
    return 0;
}
