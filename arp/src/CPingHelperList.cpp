/*
 * Starts one heap-allocated ping helper per emulated device and then polls the helpers until none
 * is left. StartAll fills the list and enters each helper in the manager. WaitForAll repeats
 * DeleteEnded, which takes ended helpers out of the manager, collects their failures and deletes
 * them. A caller that does not wait must release the list instead, since helpers told to terminate
 * on their own would otherwise leave dangling pointers here.
 */
#include "CPingHelperList.h"

#include "CPingHelper.h"
#include "CPingHelperManager.h"
#include "PingCommandLog.h"

#include <core/CEmulatedDevice.h>
#include <framework/CTaskManager.h>
#include <framework/LogLevel.h>

#include <algorithm>
#include <sstream>

namespace zel::arp {
namespace {

using ping_command_log::Both;

constexpr int kPollMs = 100;
constexpr int kProgressEveryMs = 15000;

}  // namespace

bool CPingHelperList::StartAll(const framework::ScriptableVec& objects, const PingSettings& settings) {
    for (framework::CScriptable* object : objects) {
        if (!object->IsTypeOf(core::CEmulatedDevice::CLASS_ID)) {
            Both(framework::LOG_ERROR, "Invalid Handle for Ping...");
            continue;
        }
        const std::uint32_t device = object->GetObjectHandle();
        auto* helper = new CPingHelper(device, settings.interval, settings.frameCount, settings.ipv4Dst,
                                       settings.ipv6Dst, settings.autoTerminate);
        std::ostringstream messages;
        // A helper that did not start is in neither the list nor the manager, so it is deleted
        // here; those started before it stay listed for the caller.
        if (!helper->StartPing(messages)) {
            Both(framework::LOG_ERROR, messages.str());
            delete helper;
            return false;
        }
        m_helpers.push_back(helper);
        CPingHelperManager::Instance().AddHelperToDb(device, helper);
    }
    return true;
}

bool CPingHelperList::WaitForAll() {
    bool failed = DeleteEnded();
    // DeleteEnded stands left of the || so that an earlier failure cannot short-circuit the pass;
    // the list would then never empty.
    for (int ticks = 0; !m_helpers.empty(); failed = DeleteEnded() || failed) {
        framework::CTaskManager::Instance().CtmYield(kPollMs, nullptr, false);
        ticks += kPollMs;
        // The period is a multiple of the poll step, so the remainder hits zero exactly: 15000 /
        // 100 gives a message every 150th pass.
        if (ticks % kProgressEveryMs == 0) Both(framework::LOG_INFO, "Ping is in progress...");
    }
    return failed;
}

bool CPingHelperList::DeleteEnded() {
    bool failed = false;
    // The predicate deletes what it removes, which works because erase_if applies it exactly once
    // per element.
    std::erase_if(m_helpers, [&failed](CPingHelper* helper) {
        helper->CheckProgress();
        if (!helper->IsEnded()) return false;
        // Ended, it is no longer the device's running ping, though its interfaces may still be going.
        helper->LeaveManager();
        // A helper kept here is visited again on the next pass, so LeaveManager may be called
        // repeatedly for it.
        if (!helper->CanDelete()) return false;
        failed = helper->IsFailed() || failed;
        helper->ReportEnd();
        delete helper;
        return true;
    });
    return failed;
}

}  // namespace zel::arp
