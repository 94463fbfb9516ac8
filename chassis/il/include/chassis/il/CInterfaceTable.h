// The interfaces configured on a port, by IL handle. Handles start at 1, rise, and are never reused.
#pragma once

#include <cstdint>
#include <vector>

#include "chassis/il/LearningTypes.h"

namespace zel::chassis {

class CInterfaceTable {
public:
    struct Entry {
        std::uint32_t handle = 0;
        InterfaceStack stack;
    };

    // One new handle per stack, in order; the stacks are moved into the table.
    std::vector<std::uint32_t> Add(std::vector<InterfaceStack> stacks);
    // CIlRequestError, nothing changed, when the lists differ in length or a handle is unknown.
    void Update(const std::vector<std::uint32_t>& handles, const std::vector<InterfaceStack>& stacks);
    // CIlRequestError, nothing changed, when a handle is unknown.
    void Remove(const std::vector<std::uint32_t>& handles);
    // CIlRequestError when the handle is unknown.
    const InterfaceStack& Get(std::uint32_t handle) const;
    // Null when the handle is unknown.
    const InterfaceStack* Find(std::uint32_t handle) const;
    // Every interface, by ascending handle.
    const std::vector<Entry>& All() const noexcept { return m_entries; }

private:
    void RequireKnown(const std::vector<std::uint32_t>& handles) const;

    std::vector<Entry> m_entries;  // by ascending handle: a new one goes at the end
    std::uint32_t m_lastHandle = 0;
};

}  // namespace zel::chassis
