#include "chassis/il/CInterfaceTable.h"

#include <string>

#include "chassis/il/CIlRequestError.h"

namespace zel::chassis {

std::vector<std::uint32_t> CInterfaceTable::Add(const std::vector<InterfaceStack>& stacks) {
    std::vector<std::uint32_t> handles;
    handles.reserve(stacks.size());
    for (const InterfaceStack& stack : stacks) {
        m_stacks.emplace(++m_lastHandle, stack);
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
        m_stacks[handles[i]] = stacks[i];
    }
}

void CInterfaceTable::Remove(const std::vector<std::uint32_t>& handles) {
    RequireKnown(handles);
    for (std::uint32_t handle : handles) {
        m_stacks.erase(handle);
    }
}

const InterfaceStack& CInterfaceTable::Get(std::uint32_t handle) const {
    const auto found = m_stacks.find(handle);
    if (found == m_stacks.end()) {
        throw CIlRequestError("unknown interface handle " + std::to_string(handle));
    }
    return found->second;
}

}  // namespace zel::chassis
