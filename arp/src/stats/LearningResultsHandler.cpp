/*
 * Forwards the host's result calls to one implementation object, which the handler creates and
 * owns for its whole life.
 */
#include "LearningResultsHandler.h"

#include "LearningResultsHandlerImpl.h"

namespace zel::arp {

CLearningResultsHandler& CLearningResultsHandler::Instance() {
    // The constructor is protected: the one handler is a local subclass object.
    struct Singleton : CLearningResultsHandler {};
    // Built on the first call, and by the language's rules only once even when threads race for
    // it.
    static Singleton instance;
    return instance;
}

CLearningResultsHandler::CLearningResultsHandler() : m_impl(std::make_unique<CLearningResultsHandlerImpl>()) {}

// Defined here, where the implementation's class is complete, as unique_ptr needs in order to
// delete it.
CLearningResultsHandler::~CLearningResultsHandler() = default;

std::string CLearningResultsHandler::GetName() const { return m_impl->GetName(); }

std::vector<core::ResultType> CLearningResultsHandler::GetResultTypeVector() const {
    return {m_impl->GetResultType()};
}

void CLearningResultsHandler::HandleRequest(const core::ResultSpec& spec) { m_impl->HandleRequest(spec); }

void CLearningResultsHandler::HandleSubscribe(const core::ResultSubscription& subscription, std::uint32_t handle) {
    m_impl->HandleSubscribe(subscription, handle);
}

void CLearningResultsHandler::HandleUnsubscribe(std::uint32_t handle) { m_impl->HandleUnsubscribe(handle); }

void CLearningResultsHandler::UpdateSubscription() { m_impl->UpdateSubscription(); }

}  // namespace zel::arp
