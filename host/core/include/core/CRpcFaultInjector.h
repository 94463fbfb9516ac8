// The RPC manager's fault injector, for tests: rules, by request or notification name ("" matches every
// name), that make the manager refuse a send, answer a request with a fault instead of sending it, hold
// or drop the reply to a request, drop a notification from the peer, refuse a notification registration
// or throw from a deregistration. A held or dropped reply still ends in the reply time-out.
// A rule applies the number of times it was given (EVERY_TIME: until Clear), oldest rule first. A faulted
// request never reaches the peer: its fault is queued at send, ahead of answers the peer has yet to send.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zel::core {

class CRpcFaultInjector {
public:
    static constexpr unsigned EVERY_TIME = 0;

    struct Fault {
        std::int32_t code;
        std::string text;
    };

    void RefuseSend(const std::string& requestName, unsigned times = EVERY_TIME);
    void FaultRequest(const std::string& requestName, std::int32_t code, const std::string& text,
                      unsigned times = EVERY_TIME);
    // A held reply waits until CRpcManager::ReleaseHeldReplies; a dropped one is gone.
    void HoldReply(const std::string& requestName, unsigned times = EVERY_TIME);
    void DropReply(const std::string& requestName, unsigned times = EVERY_TIME);
    // The peer's notification is gone before any registration sees it: the IL falls silent.
    void DropNotification(const std::string& notificationName, unsigned times = EVERY_TIME);
    void FailRegistration(const std::string& notificationName, unsigned times = EVERY_TIME);
    void ThrowOnDeregistration(unsigned times = EVERY_TIME);
    void Clear();

    // What the manager asks; each answer that is yes uses up one time of its rule.
    bool TakeRefusal(const std::string& requestName) { return Take(m_refusals, requestName).has_value(); }
    std::optional<Fault> TakeFault(const std::string& requestName) { return Take(m_faults, requestName); }
    bool TakeHold(const std::string& requestName) { return Take(m_holds, requestName).has_value(); }
    bool TakeDrop(const std::string& requestName) { return Take(m_drops, requestName).has_value(); }
    bool TakeNotificationDrop(const std::string& name) { return Take(m_notificationDrops, name).has_value(); }
    bool TakeRegistrationFailure(const std::string& name) { return Take(m_registrationFailures, name).has_value(); }
    bool TakeDeregistrationThrow() { return Take(m_deregistrationThrows, "").has_value(); }

private:
    struct Rule {
        std::string name;
        unsigned remaining;
        Fault fault;
    };

    static void Add(std::vector<Rule>& rules, const std::string& name, unsigned times, Fault fault = {0, ""});
    // Asked for every message sent and received: no rule, the usual case, is answered in line.
    static std::optional<Fault> Take(std::vector<Rule>& rules, const std::string& name) {
        if (rules.empty()) return std::nullopt;
        return TakeRule(rules, name);
    }
    static std::optional<Fault> TakeRule(std::vector<Rule>& rules, const std::string& name);

    std::vector<Rule> m_refusals;
    std::vector<Rule> m_faults;
    std::vector<Rule> m_holds;
    std::vector<Rule> m_drops;
    std::vector<Rule> m_notificationDrops;
    std::vector<Rule> m_registrationFailures;
    std::vector<Rule> m_deregistrationThrows;
};

}  // namespace zel::core
