// core::CResultDataSet ("ResultDataSet"): a set of result queries (its CResultQuery children) that is
// subscribed and unsubscribed as one. Subscribing hands each query that a result handler serves to the
// result module and keeps its subscription; results nobody serves (the traffic results that the
// chassis fills) are there without one. Subscribing twice, or unsubscribing what is not subscribed,
// changes nothing.
#pragma once

#include <framework/CScriptable.h>

#include <cstdint>
#include <vector>

namespace zel::core {

class CResultDataSet : public framework::CScriptable {
public:
    static constexpr framework::ClassId CLASS_ID = 0x0104D000;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;

    void Subscribe();
    void Unsubscribe();
    bool IsSubscribed() const { return m_subscribed; }
    // The result module's subscriptions of the served queries, in query order.
    const std::vector<std::uint32_t>& GetSubscriptionHandles() const { return m_subscriptions; }

protected:
    CResultDataSet() = default;

private:
    static framework::CScriptable* Create();

    bool m_subscribed = false;
    std::vector<std::uint32_t> m_subscriptions;
};

}  // namespace zel::core
