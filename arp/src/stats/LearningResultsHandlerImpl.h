// The work of the ARP/ND counters result handler.
//
// Subscriptions name ports or projects (all their ports). Processing them gives every covered port its
// ArpNdResults, linked to the port as its result, and registers every online covered port for the IL's
// learning_1.StatsNotification every 1000 ms; a registered port's online property is followed, so that
// going offline deletes the port's stats notifier and coming back registers it again. Ports are kept
// by handle, also as the notification context, so a port that is gone is skipped, never touched.
#pragma once

#include "LearningResultLocator.h"

#include <core/CPort.h>
#include <core/CRpcManager.h>
#include <core/ResultTypes.h>
#include <framework/BaseTypes.h>
#include <framework/CScriptable.h>
#include <wynrpc/Message.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zel::arp {

class CArpNdResults;

class CLearningResultsHandlerImpl {
public:
    CLearningResultsHandlerImpl();
    CLearningResultsHandlerImpl(const CLearningResultsHandlerImpl&) = delete;
    CLearningResultsHandlerImpl& operator=(const CLearningResultsHandlerImpl&) = delete;

    std::string GetName() const { return "CLearningResultsHandler"; }
    core::ResultType GetResultType() const;
    framework::ClassId GetResultClassId() const;
    void HandleRequest(const core::ResultSpec&) {}
    // Record the change only; UpdateSubscription applies it.
    void HandleSubscribe(const core::ResultSubscription& subscription, std::uint32_t handle);
    void HandleUnsubscribe(std::uint32_t handle);
    void UpdateSubscription() { ProcessSubscription(); }

private:
    struct PortStatsRegistration {
        std::int32_t registrationId;
        std::uint32_t notifierId;
    };

    void ProcessSubscription();
    void ShowResults();
    void RegisterSubscribedPorts();
    void RegisterNotification(core::CPort& port);
    void UnRegisterForNotification(core::CPort& port);
    void OnOnlineModified(framework::CScriptable* object, framework::PropId id);
    void LearningCounterNotificationHandler(std::uint16_t status, wynrpc::Message* message, void* context);
    static CArpNdResults& CreateResultHandler(core::CPort& port);

    std::map<framework::StcHandle, std::uint32_t> m_handleCounts;
    std::map<framework::StcHandle, PortStatsRegistration> m_portRegistrations;
    core::CRpcManager::ResponseDelegate m_statsDelegate;
    framework::CScriptable::PropertyChangeDelegate m_onlineDelegate;
    std::uint32_t m_notifierCounter = 0;
    CLearningResultLocator m_locator;
    std::map<std::uint32_t, core::ResultSubscription> m_subscriptions;
    std::vector<core::ResultSubscription> m_pendingUnsubscriptions;
};

}  // namespace zel::arp
