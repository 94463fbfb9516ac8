// A grouping predicate that records what it is asked and answers by a rule of the test.
#pragma once

#include "LearningHandleMapBuilder.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace zel::arp::test {

class PredicateRecorder {
public:
    // (port, handle, IL value, notifier, IP layer).
    using Call = std::array<std::uint32_t, 5>;
    using Rule = std::function<std::uint32_t(const Call&)>;

    explicit PredicateRecorder(Rule rule) : m_rule(std::move(rule)), m_delegate(this, &PredicateRecorder::Decide) {}

    const LearningPredicate* Get() const { return &m_delegate; }
    const std::vector<Call>& Calls() const { return m_calls; }

    static std::uint32_t KeepIlValue(const Call& call) { return call[2]; }

private:
    std::uint32_t Decide(std::uint32_t port, std::uint32_t handle, std::uint32_t ilValue, std::uint32_t notifier,
                         std::uint32_t ipLayer) {
        m_calls.push_back({port, handle, ilValue, notifier, ipLayer});
        return m_rule(m_calls.back());
    }

    Rule m_rule;
    LearningPredicate m_delegate;
    std::vector<Call> m_calls;
};

}  // namespace zel::arp::test
