#include "chassis/il/CInterfaceTable.h"

#include <algorithm>
#include <string>

#include "chassis/il/CIlRequestError.h"

namespace zel::chassis {
namespace {

// The first entry of entries (const or not) at or past the handle.
template <typename Entries>
auto FirstFrom(Entries& entries, std::uint32_t handle) {
    return std::lower_bound(entries.begin(), entries.end(), handle,
                            [](const auto& entry, std::uint32_t key) { return entry.handle < key; });
}

// The stack of the entry of that handle in entries (const or not), null for none.
template <typename Entries>
auto* StackOf(Entries& entries, std::uint32_t handle) {
    const auto found = FirstFrom(entries, handle);
    return found != entries.end() && found->handle == handle ? &found->stack : nullptr;
}

}  // namespace

std::vector<std::uint32_t> CInterfaceTable::Add(const std::vector<InterfaceStack>& stacks) {
    return AddAsRead([&stacks](const StackAdder& add) {
        for (const InterfaceStack& stack : stacks) {
            add(stack, static_cast<std::uint32_t>(stacks.size()));
        }
    });
}

std::vector<std::uint32_t> CInterfaceTable::AddAsRead(const StackReader& read) {
    const std::uint32_t lastHandle = m_lastHandle;
    std::vector<std::uint32_t> handles;
    try {
        read([this, &handles](const InterfaceStack& stack, std::uint32_t count) {
            if (handles.empty()) {
                Reserve(count);
                handles.reserve(count);
            }
            handles.push_back(Append(stack));
        });
    } catch (...) {
        TakeBackSince(lastHandle);
        throw;
    }
    return handles;
}

void CInterfaceTable::Reserve(std::size_t more) {
    const std::size_t needed = m_entries.size() + more;
    if (needed > m_entries.capacity()) {
        m_entries.reserve(std::max(needed, 2 * m_entries.capacity()));
    }
}

std::uint32_t CInterfaceTable::Append(const InterfaceStack& stack) {
    m_entries.push_back(Entry{++m_lastHandle, Numbered(stack)});
    return m_lastHandle;
}

void CInterfaceTable::TakeBackSince(std::uint32_t lastHandle) {
    m_entries.erase(FirstFrom(m_entries, lastHandle + 1), m_entries.end());
    m_lastHandle = lastHandle;
}

NumberedStack CInterfaceTable::Numbered(const InterfaceStack& stack) {
    return NumberedStack{stack.count, m_vlanStacks.Number(stack.vlans),
                         m_steps.Number(BlockSteps{stack.macStep, stack.addressStep, stack.gatewayStep}), stack.mac,
                         stack.address};
}

InterfaceStack CInterfaceTable::Expanded(const NumberedStack& stack) const {
    const BlockSteps& steps = Steps(stack);
    return InterfaceStack{stack.mac, steps.mac, Vlans(stack), stack.address, steps.address, steps.gateway, stack.count};
}

void CInterfaceTable::RequireKnown(const std::vector<std::uint32_t>& handles) const {
    for (std::uint32_t handle : handles) {
        At(handle);
    }
}

void CInterfaceTable::Update(const std::vector<std::uint32_t>& handles, const std::vector<InterfaceStack>& stacks) {
    if (handles.size() != stacks.size()) {
        throw CIlRequestError(std::to_string(handles.size()) + " interface handles for " +
                              std::to_string(stacks.size()) + " stacks");
    }
    RequireKnown(handles);
    for (std::size_t i = 0; i < handles.size(); ++i) {
        *StackOf(m_entries, handles[i]) = Numbered(stacks[i]);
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

const NumberedStack& CInterfaceTable::At(std::uint32_t handle) const {
    const NumberedStack* stack = Find(handle);
    if (!stack) {
        throw CIlRequestError("unknown interface handle " + std::to_string(handle));
    }
    return *stack;
}

const NumberedStack* CInterfaceTable::Find(std::uint32_t handle) const { return StackOf(m_entries, handle); }

}  // namespace zel::chassis
