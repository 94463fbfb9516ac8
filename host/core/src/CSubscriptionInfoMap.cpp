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
            if (!object || object->IsDeleted()) continue;
            framework::ScriptableVec parents;
            locator.GetResultParents(*object, subscription->resultType, parents);
            for (CScriptable* parent : parents) m_entries.push_back({parent, subscription});
        }
    }
}

CSubscriptionInfoMap& CSubscriptionInfoMap::operator-=(const CSubscriptionInfoMap& other) {
    std::erase_if(m_entries, [&](const Entry& mine) {
        return std::any_of(other.begin(), other.end(), [&](const Entry& theirs) {
            return mine.object == theirs.object &&
                   mine.subscription->subscriptionHandle == theirs.subscription->subscriptionHandle;
        });
    });
    return *this;
}

template <typename Call>
void CSubscriptionInfoMap::ForEachResult(Call call) const {
    for (const Entry& entry : m_entries) {
        const framework::RelationType resultChild{0, framework::RESULT_CHILD};
        if (CScriptable* result = entry.object->GetObject(entry.subscription->resultType.resultClassId, resultChild))
            call(CResultModule::Instance(), entry.subscription->subscriptionHandle, *result);
    }
}

void CSubscriptionInfoMap::NotifyResult() const {
    ForEachResult([](CResultModule& module, std::uint32_t subscription, CScriptable& result) {
        module.ShowResult(subscription, result);
    });
}

void CSubscriptionInfoMap::AddAsyncNotifyResultListeners() const {
    ForEachResult([](CResultModule& module, std::uint32_t subscription, CScriptable& result) {
        module.FollowResult(subscription, result);
    });
}

void CSubscriptionInfoMap::NotifyDeleteResult() const {
    ForEachResult([](CResultModule& module, std::uint32_t subscription, CScriptable& result) {
        module.HideResult(subscription, result);
    });
}

void CSubscriptionInfoMap::RemoveAsyncNotifyResultListeners() const {
    ForEachResult([](CResultModule& module, std::uint32_t subscription, CScriptable& result) {
        module.UnfollowResult(subscription, result);
    });
}

}  // namespace zel::core
