// A scriptable in-process peer of one messenger (port), standing in for the chassis port software in
// unit tests: it records every request it receives (decoded) and answers as scripted, by request name.
//
// Unscripted requests get an empty answer at once. Answers and notifications leave through peer tasks of
// CTaskManager after their delay, in the order they were scheduled, so the RPC manager sees them as it
// would see a real peer's. The peer cancels what it has not sent yet when it goes away; it must not
// outlive its messenger.
#pragma once

#include <core/IRpcTransport.h>
#include <core/Messenger.h>
#include <framework/CTaskManager.h>
#include <wynrpc/Message.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <span>
#include <vector>

namespace zel::testsupport {

class ScriptedRpcPeer : public core::IRpcTransport {
public:
    // Fills the answer (already a response to the request) from the request.
    using Responder = std::function<void(const wynrpc::Message& request, wynrpc::Message& answer)>;

    explicit ScriptedRpcPeer(core::Messenger& messenger) : m_messenger(messenger) {}
    ~ScriptedRpcPeer() override;
    ScriptedRpcPeer(const ScriptedRpcPeer&) = delete;
    ScriptedRpcPeer& operator=(const ScriptedRpcPeer&) = delete;

    // A new peer, installed as the messenger's transport.
    static std::shared_ptr<ScriptedRpcPeer> Attach(core::Messenger& messenger);

    bool Send(std::span<const std::uint8_t> request) override;

    // ---- the script, by request name; a later line for a name replaces the earlier one
    void Answer(const std::string& requestName, Responder fill = {}, std::uint64_t delayMs = 0);
    void Fault(const std::string& requestName, std::int32_t code, const std::string& text, std::uint64_t delayMs = 0);
    // Requests kept unanswered until ReleaseHeld, which answers them as the script then says.
    void Hold(const std::string& requestName);
    void Drop(const std::string& requestName);
    void ReleaseHeld();
    // While set, Send refuses every request.
    void SetRefuse(bool refuse) { m_refuse = refuse; }

    // ---- unsolicited traffic
    void Notify(const std::string& notificationName, wynrpc::Message notification = {}, std::uint64_t delayMs = 0);
    void SendBytes(std::vector<std::uint8_t> bytes, std::uint64_t delayMs = 0);

    const std::vector<wynrpc::Message>& GetRequests() const { return m_requests; }
    std::vector<std::string> GetRequestNames() const;

private:
    enum class Action { Answer, Fault, Hold, Drop };
    struct Script {
        Action action = Action::Answer;
        Responder fill;
        std::int32_t faultCode = 0;
        std::string faultText;
        std::uint64_t delayMs = 0;
    };

    void Respond(const wynrpc::Message& request, const Script& script);

    core::Messenger& m_messenger;
    std::map<std::string, Script> m_scripts;
    std::vector<wynrpc::Message> m_requests;
    std::vector<wynrpc::Message> m_held;
    std::set<framework::CTaskManager::TaskId> m_scheduled;
    bool m_refuse = false;
};

}  // namespace zel::testsupport
