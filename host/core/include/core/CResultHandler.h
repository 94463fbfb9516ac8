// Base of the result handlers that plug-ins give the host's result module.
//
// A handler names the result types it serves; the module hands it each subscription of one of them
// (HandleSubscribe), each withdrawal (HandleUnsubscribe) and, after either, UpdateSubscription, in
// which the handler applies what changed. Flags of a subscription are the host's; the three-argument
// HandleSubscribe drops them. Requests outside subscriptions are ignored unless a handler takes them.
#pragma once

#include <core/ResultTypes.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zel::core {

class CResultHandler {
public:
    virtual ~CResultHandler() = default;
    virtual std::string GetName() const = 0;
    virtual std::vector<ResultType> GetResultTypeVector() const = 0;
    virtual void HandleRequest(const ResultSpec&) {}
    virtual void HandleSubscribe(const ResultSubscription& subscription, std::uint32_t handle, std::uint32_t) {
        HandleSubscribe(subscription, handle);
    }
    virtual void HandleSubscribe(const ResultSubscription& subscription, std::uint32_t handle) = 0;
    virtual void HandleUnsubscribe(std::uint32_t handle) = 0;
    virtual void UpdateSubscription() {}
};

}  // namespace zel::core
