// CPingHelperManager: the directory of the running ping helpers, one per emulated device, and the keeper
// of each port's ping status in its PingReport.
//
// The map does not own the helpers: whoever deletes one removes its entry first. A port's status is the
// last report of any of its helpers.
//
// A port's in-progress count lives as long as the port does: the first report after the port is freed
// drops it.
#pragma once

#include <cstdint>
#include <map>

namespace zel::arp {

class CPingHelper;

class CPingHelperManager {
public:
    static CPingHelperManager& Instance();

    // False, keeping the entry there, when the device has a helper already.
    bool AddHelperToDb(std::uint32_t device, CPingHelper* helper);
    bool RemoveHelperFromDb(std::uint32_t device);
    // Stops the device's helper; device 0 stops every entered helper.
    void StopPing(std::uint32_t device);
    // status: EnumPingStatus (IDLE 0, INPROGRESS 1, FAILURE 3).
    void UpdatePingStatusForPort(std::uint32_t port, std::uint8_t status);

private:
    // Drops the entries of ports no longer in the handle registry: without it every port ever pinged
    // would keep one, and a later object given a freed port's handle would inherit it.
    void ForgetFreedPorts();

    std::map<std::uint32_t, CPingHelper*> m_helpers;
    // Ports on which a ping was reported in progress, with the count of those reports not yet ended.
    std::map<std::uint32_t, int> m_portPingCounts;
};

}  // namespace zel::arp
