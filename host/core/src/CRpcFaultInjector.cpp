/*
 * Keeps one rule list per kind of disturbance in the RPC traffic. The public methods append rules
 * for a name and a number of uses, and TakeRule consumes them as traffic passes. Lists are
 * independent, so a refusal and a held reply can be set for the same request.
 */
#include <core/CRpcFaultInjector.h>

#include <algorithm>

namespace zel::core {

void CRpcFaultInjector::RefuseSend(const std::string& requestName, unsigned times) {
    Add(m_refusals, requestName, times);
}

void CRpcFaultInjector::FaultRequest(const std::string& requestName, std::int32_t code, const std::string& text,
                                     unsigned times) {
    Add(m_faults, requestName, times, {code, text});
}

void CRpcFaultInjector::HoldReply(const std::string& requestName, unsigned times) { Add(m_holds, requestName, times); }

void CRpcFaultInjector::DropReply(const std::string& requestName, unsigned times) { Add(m_drops, requestName, times); }

void CRpcFaultInjector::DropNotification(const std::string& notificationName, unsigned times) {
    Add(m_notificationDrops, notificationName, times);
}

void CRpcFaultInjector::FailRegistration(const std::string& notificationName, unsigned times) {
    Add(m_registrationFailures, notificationName, times);
}

void CRpcFaultInjector::ThrowOnDeregistration(unsigned times) { Add(m_deregistrationThrows, "", times); }

void CRpcFaultInjector::Clear() {
    for (auto* rules : {&m_refusals, &m_faults, &m_holds, &m_drops, &m_notificationDrops, &m_registrationFailures,
                        &m_deregistrationThrows})
        rules->clear();
}

void CRpcFaultInjector::Add(std::vector<Rule>& rules, const std::string& name, unsigned times, Fault fault) {
    rules.push_back({name, times, std::move(fault)});
}

// The oldest matching rule wins, and a rule with an empty name matches any name, so an earlier
// catch-all hides later specific rules until it is used up.
std::optional<CRpcFaultInjector::Fault> CRpcFaultInjector::TakeRule(std::vector<Rule>& rules, const std::string& name) {
    const auto rule =
        std::find_if(rules.begin(), rules.end(), [&name](const Rule& r) { return r.name.empty() || r.name == name; });
    if (rule == rules.end()) return std::nullopt;
    Fault fault = rule->fault;
    // The fault was copied out above because this may erase its rule. With remaining at 2, the
    // first take leaves 1 and the second removes the rule.
    if (rule->remaining != EVERY_TIME && --rule->remaining == 0) rules.erase(rule);
    return fault;
}

}  // namespace zel::core
