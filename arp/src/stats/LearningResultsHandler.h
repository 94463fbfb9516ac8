// The plug-in's result handler, given to the host's result module at registration: it serves
// ArpNdResults under ports and passes everything to its implementation.
#pragma once

#include <core/CResultHandler.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zel::arp {

class CLearningResultsHandlerImpl;

class CLearningResultsHandler : public core::CResultHandler {
public:
    static CLearningResultsHandler& Instance();
    ~CLearningResultsHandler() override;

    std::string GetName() const override;
    std::vector<core::ResultType> GetResultTypeVector() const override;
    void HandleRequest(const core::ResultSpec& spec) override;
    using core::CResultHandler::HandleSubscribe;
    void HandleSubscribe(const core::ResultSubscription& subscription, std::uint32_t handle) override;
    void HandleUnsubscribe(std::uint32_t handle) override;
    void UpdateSubscription() override;

protected:
    CLearningResultsHandler();

private:
    std::unique_ptr<CLearningResultsHandlerImpl> m_impl;
};

}  // namespace zel::arp
