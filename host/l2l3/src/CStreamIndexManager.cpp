/*
 * Confirms that a stream index belongs to a live block directly under the given port. The index
 * doubles as the block's registry handle, so a match returns it unchanged and 0 means no match.
 */
#include <l2l3/CStreamIndexManager.h>

#include <l2l3/CStreamBlock.h>

#include <framework/CHandleRegistry.h>

namespace zel::l2l3 {

std::uint32_t CStreamIndexManager::GetBlockHandle(std::uint32_t port, std::uint32_t streamIndex) {
    const auto* block = dynamic_cast<const CStreamBlock*>(framework::CHandleRegistry::Instance().Find(streamIndex));
    if (!block || block->IsDeleted() || block->GetStreamIndex() != streamIndex) return 0;
    const framework::CScriptable* parent = block->GetParent();
    return parent && parent->GetObjectHandle() == port ? streamIndex : 0;
}

}  // namespace zel::l2l3
