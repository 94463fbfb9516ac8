// CPingHelperList: the ping helpers one run of a ping command has started, started in order from a list
// of objects and, for a waiting run, polled until every one has ended and can be deleted. Each poll lets
// a running helper end itself when its port went offline or its exit is overdue, so the wait ends.
//
// Both ping commands log on "content.learning.ping". A helper the list deletes gives its end report
// first, as a helper that deletes itself does.
#pragma once

#include <common/CIpAddress.h>
#include <common/CIpv6Address.h>
#include <framework/CScriptable.h>

#include <cstdint>
#include <vector>

namespace zel::arp {

class CPingHelper;

struct PingSettings {
    std::uint32_t interval;
    std::uint32_t frameCount;
    common::CIpAddress ipv4Dst;
    common::CIpv6Address ipv6Dst;
    bool autoTerminate;
};

class CPingHelperList {
public:
    CPingHelperList() = default;
    CPingHelperList(const CPingHelperList&) = delete;
    CPingHelperList& operator=(const CPingHelperList&) = delete;

    // Starts a helper per emulated device among objects and enters it in the manager; other objects are
    // logged and skipped. Stops at the first device whose ping cannot be started: false then.
    bool StartAll(const framework::ScriptableVec& objects, const PingSettings& settings);
    // Polls, 100 ms between passes, until every started helper has ended and is deleted; true when one
    // of them ended in failure.
    bool WaitForAll();
    bool IsEmpty() const { return m_helpers.empty(); }
    // Forgets the helpers, which delete themselves.
    void Release() { m_helpers.clear(); }

private:
    // Takes the ended helpers out of the manager and deletes those that can be deleted; true when one
    // of the deleted had failed.
    bool DeleteEnded();

    std::vector<CPingHelper*> m_helpers;
};

}  // namespace zel::arp
