// The host's result module: the result handlers registered with it, the subscriptions it hands them and
// the result objects each subscription shows.
//
// Keeps each handler with the flag it came with (the flag's meaning is the host's; it is only stored),
// in registration order; registering a handler again keeps its first registration, since a plug-in
// loaded again registers its same handler. Does not own the handlers. Subscribe gives a subscription
// the next subscription handle and hands it to the first handler that serves its result type, then
// calls UpdateSubscription; Unsubscribe withdraws it the same way. What a handler shows (through
// CSubscriptionInfoMap) is kept per subscription, with a count of the changes seen on the results it
// follows. A null handler, a result type nobody serves or an unknown subscription handle raises
// CZelRunTimeError. Not thread-safe, like everything in the host.
#pragma once

#include <core/CResultHandler.h>
#include <core/ResultTypes.h>
#include <framework/CScriptable.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace zel::core {

class CResultModule {
public:
    struct Registration {
        CResultHandler* handler;
        bool flag;

        friend bool operator==(const Registration&, const Registration&) = default;
    };

    CResultModule();
    CResultModule(const CResultModule&) = delete;
    CResultModule& operator=(const CResultModule&) = delete;

    static CResultModule& Instance();

    void RegisterResultHandler(CResultHandler* handler, bool flag);
    // Its subscriptions are forgotten without being withdrawn.
    void UnregisterResultHandler(CResultHandler* handler);
    const std::vector<Registration>& GetRegistrations() const { return m_registrations; }

    // ---- the subscriber's side; handles are the objects (carriers or containers) to show results of
    std::uint32_t Subscribe(const ResultType& type, const std::vector<framework::StcHandle>& handles);
    // Whether a registered handler serves the type, so that Subscribe takes it.
    bool IsServed(const ResultType& type) const { return FindHandler(type) != nullptr; }
    void Unsubscribe(std::uint32_t subscriptionHandle);
    // The result objects the subscription shows, by handle, ascending.
    std::vector<framework::StcHandle> GetShownResults(std::uint32_t subscriptionHandle) const;
    // Property changes seen on the results the subscription follows.
    std::size_t GetResultChangeCount(std::uint32_t subscriptionHandle) const;

    // ---- what CSubscriptionInfoMap tells; a subscription the module did not hand out shows nothing
    void ShowResult(std::uint32_t subscriptionHandle, framework::CScriptable& result);
    void HideResult(std::uint32_t subscriptionHandle, framework::CScriptable& result);
    void FollowResult(std::uint32_t subscriptionHandle, framework::CScriptable& result);
    void UnfollowResult(std::uint32_t subscriptionHandle, framework::CScriptable& result);

private:
    struct View {
        CResultHandler* handler;
        std::set<framework::StcHandle> shown;
        std::size_t changes = 0;
    };

    CResultHandler* FindHandler(const ResultType& type) const;
    CResultHandler& HandlerOf(const ResultType& type) const;
    const View& ViewOf(std::uint32_t subscriptionHandle) const;
    void OnResultModified(framework::CScriptable* result, framework::PropId id);

    std::vector<Registration> m_registrations;
    std::map<std::uint32_t, View> m_views;
    // Per followed result object, the subscriptions following it.
    std::map<framework::StcHandle, std::set<std::uint32_t>> m_followers;
    framework::CScriptable::PropertyChangeDelegate m_onResultModified;
    std::uint32_t m_lastSubscriptionHandle = 0;
};

}  // namespace zel::core
