/*
 * Pairs result parents with the subscriptions that lead to them and passes their results on to the
 * result module. The constructor resolves handles to objects and asks the locator for the parents;
 * subtracting another map leaves the pairs that only this one has, and the notifying methods send
 * what remains through TellModule.
 */
#include <core/CSubscriptionInfoMap.h>

#include <core/CResultModule.h>
#include <framework/CHandleRegistry.h>

#include <algorithm>

namespace zel::core {

using framework::CScriptable;

CSubscriptionInfoMap::CSubscriptionInfoMap(const CResultLocator& locator, const ResultSubVec& subscriptions) {
    for (const ResultSubscription* subscription : subscriptions) {
        for (framework::StcHandle handle : subscription->handles) {
            CScriptable* object = framework::CHandleRegistry::Instance().Find(handle);
            // A handle may no longer lead to a usable object; it is skipped without an error.
            if (!object || object->IsDeleted()) continue;
            framework::ScriptableVec parents;
            locator.GetResultParents(*object, subscription->resultType, parents);
            for (CScriptable* parent : parents) m_entries.push_back({parent, subscription});
        }
    }
}

CSubscriptionInfoMap& CSubscriptionInfoMap::operator-=(const CSubscriptionInfoMap& other) {
    // Subscriptions are compared by handle, not by address, so maps built from separate
    // subscription objects still match.
    std::erase_if(m_entries, [&](const Entry& mine) {
        return std::any_of(other.begin(), other.end(), [&](const Entry& theirs) {
            return mine.object == theirs.object &&
                   mine.subscription->subscriptionHandle == theirs.subscription->subscriptionHandle;
        });
    });
    return *this;
}

void CSubscriptionInfoMap::TellModule(void (CResultModule::*tell)(std::uint32_t, CScriptable&)) const {
    const framework::RelationType resultChild{0, framework::RESULT_CHILD};
    for (const Entry& entry : m_entries) {
        // A parent without a result child of the subscribed class is passed over.
        if (CScriptable* result = entry.object->GetObject(entry.subscription->resultType.resultClassId, resultChild))
            (CResultModule::Instance().*tell)(entry.subscription->subscriptionHandle, *result);
    }
}

void CSubscriptionInfoMap::NotifyResult() const { TellModule(&CResultModule::ShowResult); }
void CSubscriptionInfoMap::AddAsyncNotifyResultListeners() const { TellModule(&CResultModule::FollowResult); }
void CSubscriptionInfoMap::NotifyDeleteResult() const { TellModule(&CResultModule::HideResult); }
void CSubscriptionInfoMap::RemoveAsyncNotifyResultListeners() const { TellModule(&CResultModule::UnfollowResult); }

}  // namespace zel::core
