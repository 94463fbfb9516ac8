// core::CoreUtils: checks of the host's core objects that commands make before they run.
#pragma once

#include <cstdint>
#include <sstream>
#include <vector>

namespace zel::core {

class CPort;

class CoreUtils {
public:
    // Whether every port's link is up, waiting up to waitSeconds on the host's clock (yielding a second
    // at a time) for links still down. skipOffline leaves ports that are not online out of the check.
    // Each port still down, and each null entry, adds a line to errors; false then.
    static bool ArePortLinksUp(const std::vector<CPort*>& ports, std::ostringstream& errors, std::uint8_t waitSeconds,
                               bool skipOffline);
};

}  // namespace zel::core
