/*
 * Each request is decoded, recorded and matched by name to a script, which decides whether a reply
 * is built now, kept for later or never sent. Replies and notifications are encoded and go through
 * SendBytes, which schedules a task that hands the bytes to the RPC manager. The ids of pending
 * tasks are shared state that the destructor relies on.
 */
#include "support/ScriptedRpcPeer.h"

#include <core/CRpcManager.h>
#include <wynrpc/WireCodec.h>

#include <utility>

namespace zel::testsupport {

ScriptedRpcPeer::~ScriptedRpcPeer() {
    // Pending tasks capture a raw this, so one left scheduled would run on a destroyed peer.
    for (const auto id : m_scheduled) framework::CTaskManager::Instance().Cancel(id);
}

std::shared_ptr<ScriptedRpcPeer> ScriptedRpcPeer::Attach(core::Messenger& messenger) {
    auto peer = std::make_shared<ScriptedRpcPeer>(messenger);
    messenger.SetTransport(peer);
    return peer;
}

bool ScriptedRpcPeer::Send(std::span<const std::uint8_t> request) {
    // A refused request is neither decoded nor recorded, so it does not show up in GetRequests.
    if (m_refuse) return false;
    const wynrpc::Message& received = m_requests.emplace_back(wynrpc::Decode(request));
    const auto script = m_scripts.find(received.get_request_name());
    Respond(received, script == m_scripts.end() ? Script{} : script->second);
    return true;
}

void ScriptedRpcPeer::Respond(const wynrpc::Message& request, const Script& script) {
    if (script.action == Action::Drop) return;
    if (script.action == Action::Hold) {
        m_held.push_back(request);
        return;
    }
    wynrpc::Message answer;
    answer.set_request_name(request.get_request_name());
    // The answer carries the request's sequence number; fill runs after this and could overwrite
    // it.
    answer.get_header().set_seq_no(request.get_header().get_seq_no());
    answer.set_msg_type(wynrpc::MSG_TYPE_RESPONSE);
    if (script.action == Action::Fault) answer.set_fault(script.faultCode, script.faultText);
    if (script.fill) script.fill(request, answer);
    SendBytes(wynrpc::Encode(answer), script.delayMs);
}

void ScriptedRpcPeer::Answer(const std::string& requestName, Responder fill, std::uint64_t delayMs) {
    m_scripts[requestName] = {Action::Answer, std::move(fill), 0, "", delayMs};
}

void ScriptedRpcPeer::Fault(const std::string& requestName, std::int32_t code, const std::string& text,
                            std::uint64_t delayMs) {
    m_scripts[requestName] = {Action::Fault, {}, code, text, delayMs};
}

// Only the action changes, so an earlier fill and delay survive: Answer(name, fill, 50),
// Hold(name), then ReleaseHeld sends the filled answer with delay 50, counted from the release.
void ScriptedRpcPeer::Hold(const std::string& requestName) { m_scripts[requestName].action = Action::Hold; }

void ScriptedRpcPeer::Drop(const std::string& requestName) { m_scripts[requestName].action = Action::Drop; }

void ScriptedRpcPeer::ReleaseHeld() {
    // Emptying m_held first means a request held during this loop waits for the next release.
    const std::vector<wynrpc::Message> held = std::exchange(m_held, {});
    for (const wynrpc::Message& request : held) {
        Script script = m_scripts[request.get_request_name()];
        // A name still on Hold would only be queued again, so it is answered instead; a later
        // Fault or Drop applies as scripted.
        if (script.action == Action::Hold) script.action = Action::Answer;
        Respond(request, script);
    }
}

void ScriptedRpcPeer::Notify(const std::string& notificationName, wynrpc::Message notification, std::uint64_t delayMs) {
    notification.set_request_name(notificationName);
    notification.set_msg_type(wynrpc::MSG_TYPE_NOTIFICATION);
    SendBytes(wynrpc::Encode(notification), delayMs);
}

void ScriptedRpcPeer::SendBytes(std::vector<std::uint8_t> bytes, std::uint64_t delayMs) {
    // The id is known only once Schedule returns, so the task reads it through this shared slot.
    auto id = std::make_shared<framework::CTaskManager::TaskId>(0);
    *id = framework::CTaskManager::Instance().Schedule(
        delayMs,
        [this, id, bytes = std::move(bytes)] {
            m_scheduled.erase(*id);
            core::CRpcManager::Instance().Receive(m_messenger, bytes);
        },
        framework::CTaskManager::TaskKind::Peer);
    m_scheduled.insert(*id);
}

std::vector<std::string> ScriptedRpcPeer::GetRequestNames() const {
    std::vector<std::string> names;
    for (const wynrpc::Message& request : m_requests) names.push_back(request.get_request_name());
    return names;
}

}  // namespace zel::testsupport
