/*
 * Waits for a list of ports to have their links up and reports each one still down.
 */
#include <core/CoreUtils.h>

#include <core/CPort.h>
#include <framework/CTaskManager.h>

#include <algorithm>

namespace zel::core {
namespace {

bool IsDown(const CPort* port, bool skipOffline) {
    // A null port counts as down even when offline ports are skipped, so it makes the wait last
    // its full time.
    if (!port) return true;
    if (skipOffline && !port->GetOnline()) return false;
    return !port->GetLinkUp();
}

}  // namespace

bool CoreUtils::ArePortLinksUp(const std::vector<CPort*>& ports, std::ostringstream& errors, std::uint8_t waitSeconds,
                               bool skipOffline) {
    const auto anyDown = [&] {
        return std::any_of(ports.begin(), ports.end(),
                           [skipOffline](const CPort* p) { return IsDown(p, skipOffline); });
    };
    // Stops early once no port is down; with waitSeconds at 3 it yields at most three times, with
    // 0 not at all.
    for (std::uint8_t waited = 0; waited < waitSeconds && anyDown(); ++waited)
        framework::CTaskManager::Instance().CtmYield(1000);
    bool allUp = true;
    for (const CPort* port : ports) {
        if (!IsDown(port, skipOffline)) continue;
        allUp = false;
        if (port)
            errors << "Link is down on port " << port->GetDisplayName() << "\n";
        else
            errors << "A port of the list does not exist\n";
    }
    return allUp;
}

}  // namespace zel::core
