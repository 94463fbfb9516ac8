#include "chassis/il/CInterfaceTable.h"

#include <algorithm>
#include <string>
#include <utility>

#include "chassis/il/CIlRequestError.h"

namespace zel::chassis {
namespace {

// The stack of the entry of that handle in entries (const or not), null for none.
template <typename Entries>
auto* StackOf(Entries& entries, std::uint32_t handle) {
    const auto found = std::lower_bound(entries.begin(), entries.end(), handle,
                                        [](const auto& entry, std::uint32_t key) { return entry.handle < key; });
    return found != entries.end() && found->handle == handle ? &found->stack : nullptr;
}

}  // namespace

std::vector<std::uint32_t> CInterfaceTable::Add(std::vector<InterfaceStack> stacks) {
    // Room for the whole batch at once, at least doubling, so that many small batches stay linear.
    const std::size_t needed = m_entries.size() + stacks.size();
    if (needed > m_entries.capacity()) {
        m_entries.reserve(std::max(needed, 2 * m_entries.capacity()));
    }
    std::vector<std::uint32_t> handles;
    handles.reserve(stacks.size());
    for (InterfaceStack& stack : stacks) {
        m_entries.push_back(Entry{++m_lastHandle, std::move(stack)});
        handles.push_back(m_lastHandle);
    }
    return handles;
}

void CInterfaceTable::RequireKnown(const std::vector<std::uint32_t>& handles) const {
    for (std::uint32_t handle : handles) {
        Get(handle);
    }
}

void CInterfaceTable::Update(const std::vector<std::uint32_t>& handles, const std::vector<InterfaceStack>& stacks) {
    if (handles.size() != stacks.size()) {
        throw CIlRequestError(std::to_string(handles.size()) + " interface handles for " +
                              std::to_string(stacks.size()) + " stacks");
    }
    RequireKnown(handles);
    for (std::size_t i = 0; i < handles.size(); ++i) {
        *StackOf(m_entries, handles[i]) = stacks[i];
    }
}

void CInterfaceTable::Remove(const std::vector<std::uint32_t>& handles) {
    RequireKnown(handles);
    std::vector<std::uint32_t> removed = handles;
    std::sort(removed.begin(), removed.end());
    std::erase_if(m_entries, [&removed](const Entry& entry) {
        return std::binary_search(removed.begin(), removed.end(), entry.handle);
    });
}

const InterfaceStack& CInterfaceTable::Get(std::uint32_t handle) const {
    const InterfaceStack* stack = Find(handle);
    if (!stack) {
        throw CIlRequestError("unknown interface handle " + std::to_string(handle));
    }
    return *stack;
}

const InterfaceStack* CInterfaceTable::Find(std::uint32_t handle) const { return StackOf(m_entries, handle); }

}  // namespace zel::chassis
