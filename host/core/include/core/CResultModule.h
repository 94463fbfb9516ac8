// The host's result module: the result handlers registered with it, in registration order.
//
// Keeps each handler with the flag it came with (the flag's meaning is the host's; it is only stored).
// Does not own the handlers and never calls them yet. A null handler, or one registered before, raises
// CZelRunTimeError. Not thread-safe, like everything in the host.
#pragma once

#include <core/CResultHandler.h>

#include <vector>

namespace zel::core {

class CResultModule {
public:
    struct Registration {
        CResultHandler* handler;
        bool flag;

        friend bool operator==(const Registration&, const Registration&) = default;
    };

    static CResultModule& Instance();

    void RegisterResultHandler(CResultHandler* handler, bool flag);
    const std::vector<Registration>& GetRegistrations() const { return m_registrations; }

private:
    std::vector<Registration> m_registrations;
};

}  // namespace zel::core
