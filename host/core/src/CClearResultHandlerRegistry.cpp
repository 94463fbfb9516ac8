/*
 * Keeps the functions that clear results and calls each with the handles of the objects concerned.
 * Handlers are added and removed in groups.
 */
#include <core/CClearResultHandlerRegistry.h>

#include <framework/CZelRunTimeError.h>

#include <algorithm>

namespace zel::core {

CClearResultHandlerRegistry& CClearResultHandlerRegistry::Instance() {
    static CClearResultHandlerRegistry instance;
    return instance;
}

void CClearResultHandlerRegistry::RegisterClearResultHandler(const Handlers& handlers) {
    const auto& members = handlers.Members();
    // Checked before anything is added, so one empty member refuses the whole group.
    if (std::any_of(members.begin(), members.end(), [](const Handler& h) { return h.empty(); }))
        throw framework::CZelRunTimeError("cannot register an empty clear-results handler");
    m_handlers += handlers;
}

void CClearResultHandlerRegistry::UnregisterClearResultHandler(const Handlers& handlers) { m_handlers -= handlers; }

void CClearResultHandlerRegistry::ClearResults(const std::vector<framework::StcHandle>& handles) const {
    // A copy, so handlers may register or unregister during the loop; one removed meanwhile is not
    // called.
    const auto snapshot = m_handlers.Members();
    for (const auto& handler : snapshot)
        if (m_handlers.Contains(handler)) handler(handles);
}

}  // namespace zel::core
