/*
 * Connects result subscriptions with the handlers that serve them and keeps a view per
 * subscription: its handler, the results shown and a count of changes. Subscribe finds a handler
 * by result type and passes the request on. ShowResult, HideResult, FollowResult and
 * UnfollowResult then update the view under the subscription handle. Followed results report
 * property changes to OnResultModified, which raises the count of each following view.
 */
#include <core/CResultModule.h>

#include <framework/CMetaClass.h>
#include <framework/CZelRunTimeError.h>

#include <algorithm>
#include <string>

namespace zel::core {
namespace {

using framework::CScriptable;

// Runs call with every property of the result's own class: the values a result object shows.
template <typename Call>
void ForEachShownProperty(const CScriptable& result, Call call) {
    for (const auto* property : result.GetMetaClass().GetProperties()) call(property->GetMetaInfo().id);
}

}  // namespace

// The delegate is made once and kept, so registering and unregistering on a result use the same
// one.
CResultModule::CResultModule()
    : m_onResultModified(fastdelegate::MakeDelegate(this, &CResultModule::OnResultModified)) {}

CResultModule& CResultModule::Instance() {
    static CResultModule instance;
    return instance;
}

// A handler already known is ignored, and the flag of its first registration stays. The module
// stores the bare pointer, so a handler must be unregistered before it is destroyed.
void CResultModule::RegisterResultHandler(CResultHandler* handler, bool flag) {
    if (!handler) throw framework::CZelRunTimeError("cannot register a null result handler");
    const bool known = std::any_of(m_registrations.begin(), m_registrations.end(),
                                   [handler](const Registration& r) { return r.handler == handler; });
    if (!known) m_registrations.push_back({handler, flag});
}

void CResultModule::UnregisterResultHandler(CResultHandler* handler) {
    std::erase_if(m_registrations, [handler](const Registration& r) { return r.handler == handler; });
    // Views hold the handler pointer too and would otherwise dangle.
    std::erase_if(m_views, [handler](const auto& view) { return view.second.handler == handler; });
}

// Asks the handlers in order of registration, so the earliest one wins where two serve the same
// type.
CResultHandler* CResultModule::FindHandler(const ResultType& type) const {
    for (const auto& registration : m_registrations) {
        const auto types = registration.handler->GetResultTypeVector();
        if (std::find(types.begin(), types.end(), type) != types.end()) return registration.handler;
    }
    return nullptr;
}

CResultHandler& CResultModule::HandlerOf(const ResultType& type) const {
    if (CResultHandler* handler = FindHandler(type)) return *handler;
    throw framework::CZelRunTimeError("no result handler serves results " + std::to_string(type.resultClassId) +
                                      " of class " + std::to_string(type.parentClassId));
}

std::uint32_t CResultModule::Subscribe(const ResultType& type, const std::vector<framework::StcHandle>& handles) {
    CResultHandler& handler = HandlerOf(type);
    const std::uint32_t subscriptionHandle = ++m_lastSubscriptionHandle;
    // The view must exist before the handler is called: ShowResult and FollowResult ignore unknown
    // handles, so results reported from within HandleSubscribe would be lost.
    m_views[subscriptionHandle] = View{&handler, {}, 0};
    handler.HandleSubscribe(ResultSubscription{type, handles, subscriptionHandle}, subscriptionHandle);
    handler.UpdateSubscription();
    return subscriptionHandle;
}

void CResultModule::Unsubscribe(std::uint32_t subscriptionHandle) {
    CResultHandler& handler = *ViewOf(subscriptionHandle).handler;
    handler.HandleUnsubscribe(subscriptionHandle);
    handler.UpdateSubscription();
    // Erased last, so the view is still there while the handler winds the subscription down.
    m_views.erase(subscriptionHandle);
}

const CResultModule::View& CResultModule::ViewOf(std::uint32_t subscriptionHandle) const {
    const auto view = m_views.find(subscriptionHandle);
    if (view == m_views.end())
        throw framework::CZelRunTimeError("no result subscription " + std::to_string(subscriptionHandle));
    return view->second;
}

// Hands out a copy, which later ShowResult and HideResult calls do not alter.
std::vector<framework::StcHandle> CResultModule::GetShownResults(std::uint32_t subscriptionHandle) const {
    const auto& shown = ViewOf(subscriptionHandle).shown;
    return {shown.begin(), shown.end()};
}

std::size_t CResultModule::GetResultChangeCount(std::uint32_t subscriptionHandle) const {
    return ViewOf(subscriptionHandle).changes;
}

// Showing a result twice keeps one entry, and an unknown subscription is ignored rather than
// refused.
void CResultModule::ShowResult(std::uint32_t subscriptionHandle, CScriptable& result) {
    const auto view = m_views.find(subscriptionHandle);
    if (view != m_views.end()) view->second.shown.insert(result.GetObjectHandle());
}

void CResultModule::HideResult(std::uint32_t subscriptionHandle, CScriptable& result) {
    const auto view = m_views.find(subscriptionHandle);
    if (view != m_views.end()) view->second.shown.erase(result.GetObjectHandle());
}

// Watches every property that the result's metaclass lists, on behalf of this subscription.
void CResultModule::FollowResult(std::uint32_t subscriptionHandle, CScriptable& result) {
    if (!m_views.contains(subscriptionHandle)) return;
    m_followers[result.GetObjectHandle()].insert(subscriptionHandle);
    ForEachShownProperty(result, [&](framework::PropId id) {
        result.RegisterPropertyChangeDelegate(id, m_onResultModified);
    });
}

void CResultModule::UnfollowResult(std::uint32_t subscriptionHandle, CScriptable& result) {
    const auto followers = m_followers.find(result.GetObjectHandle());
    if (followers == m_followers.end()) return;
    followers->second.erase(subscriptionHandle);
    // The delegate serves all followers of the result, so it stays registered until the last of
    // them has left.
    if (!followers->second.empty()) return;
    m_followers.erase(followers);
    ForEachShownProperty(result, [&](framework::PropId id) {
        result.UnregisterPropertyChangeDelegate(id, m_onResultModified);
    });
}

// Counts per property change and per follower: if two subscriptions follow a result and three of
// its properties change, each view gains 3.
void CResultModule::OnResultModified(CScriptable* result, framework::PropId) {
    const auto followers = m_followers.find(result->GetObjectHandle());
    if (followers == m_followers.end()) return;
    for (std::uint32_t subscriptionHandle : followers->second) {
        const auto view = m_views.find(subscriptionHandle);
        // A follower may have no view any more, since unregistering a handler removes its views
        // but not the follower entries.
        if (view != m_views.end()) view->second.changes += 1;
    }
}

}  // namespace zel::core
