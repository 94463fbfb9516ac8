// What a set of subscriptions covers: one entry per (carrier, subscription), the carriers found through
// a result locator, in the subscriptions' order and then each one's handle order. Handles that name
// nothing, or nothing on the locator's paths, yield no entry.
//
// The notify calls tell the result module which result objects a subscription now shows (the carrier's
// ResultChild of the subscription's result class) and start or stop following their changes; a carrier
// without that result object is passed over.
#pragma once

#include <core/CResultLocator.h>
#include <core/ResultTypes.h>
#include <framework/CScriptable.h>

#include <cstdint>
#include <vector>

namespace zel::core {

class CResultModule;

class CSubscriptionInfoMap {
public:
    struct Entry {
        framework::CScriptable* object;
        const ResultSubscription* subscription;
    };

    CSubscriptionInfoMap(const CResultLocator& locator, const ResultSubVec& subscriptions);

    std::vector<Entry>::const_iterator begin() const { return m_entries.begin(); }
    std::vector<Entry>::const_iterator end() const { return m_entries.end(); }
    bool empty() const { return m_entries.empty(); }

    // Drops the entries of other: the same carrier under the same subscription handle.
    CSubscriptionInfoMap& operator-=(const CSubscriptionInfoMap& other);

    void NotifyResult() const;
    void AddAsyncNotifyResultListeners() const;
    void NotifyDeleteResult() const;
    void RemoveAsyncNotifyResultListeners() const;

private:
    // Calls tell on the module with each entry's subscription handle and result object.
    void TellModule(void (CResultModule::*tell)(std::uint32_t, framework::CScriptable&)) const;

    std::vector<Entry> m_entries;
};

}  // namespace zel::core
