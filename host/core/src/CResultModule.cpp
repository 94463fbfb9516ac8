#include <core/CResultModule.h>

#include <framework/CZelRunTimeError.h>

#include <algorithm>

namespace zel::core {

CResultModule& CResultModule::Instance() {
    static CResultModule instance;
    return instance;
}

void CResultModule::RegisterResultHandler(CResultHandler* handler, bool flag) {
    if (!handler) throw framework::CZelRunTimeError("cannot register a null result handler");
    const bool known = std::any_of(m_registrations.begin(), m_registrations.end(),
                                   [handler](const Registration& r) { return r.handler == handler; });
    if (known) throw framework::CZelRunTimeError("result handler " + handler->GetName() + " is already registered");
    m_registrations.push_back({handler, flag});
}

}  // namespace zel::core
