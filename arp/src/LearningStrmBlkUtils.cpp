/*
 * Keeps the ARP/ND outcome on the stream block itself: UpdateSBState looks the handle up and
 * writes the resolved flag, which IsArpNdRequired later reads to decide whether the block still
 * needs resolving.
 */
#include "LearningStrmBlkUtils.h"

#include <framework/CHandleRegistry.h>
#include <l2l3/CStreamBlock.h>

namespace zel::arp {
namespace {

// An object of another kind gives null through the cast, so callers must test the result.
l2l3::CStreamBlock* FindStreamBlock(std::uint32_t handle) {
    return dynamic_cast<l2l3::CStreamBlock*>(framework::CHandleRegistry::Instance().Find(handle));
}

}  // namespace

bool CLearningStrmBlkUtils::IsArpNdRequired(const l2l3::CStreamBlock* streamBlock, std::ostringstream&) {
    return streamBlock && !streamBlock->GetIsArpResolved();
}

bool CLearningStrmBlkUtils::IsArpNdRequired(std::uint32_t handle, std::ostringstream& reasons) {
    return IsArpNdRequired(FindStreamBlock(handle), reasons);
}

void CLearningStrmBlkUtils::UpdateSBState(std::uint32_t handle, bool resolved) {
    l2l3::CStreamBlock* streamBlock = FindStreamBlock(handle);
    if (!streamBlock) return;
    // A failure also overwrites an earlier success, so the block counts as requiring ARP/ND again.
    streamBlock->SetIsArpResolved(resolved);
    if (resolved)
        streamBlock->ClearArpAlarm();
    else
        streamBlock->RaiseArpAlarm();
}

bool CLearningStrmBlkUtils::AddStreamArpCacheEntry(std::uint32_t&, std::uint32_t&, std::uint32_t&,
                                                   const common::CMacAddress&) {
    return true;
}

// The handle is not looked up, so true does not show that it names a stream block.
bool CLearningStrmBlkUtils::IsStrmBlkArpNdCapable(std::uint32_t) { return true; }

bool CLearningStrmBlkUtils::UpdateStreamBlockArpNdState(std::uint32_t, std::uint32_t, bool) { return true; }

}  // namespace zel::arp
