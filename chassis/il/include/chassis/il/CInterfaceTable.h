// The interfaces configured on a port, by IL handle. Handles start at 1, rise, and are never reused.
// Each interface is kept with its VLAN stack by number, each stack held once, however many interfaces
// are behind it.
#pragma once

#include <cstdint>
#include <vector>

#include "chassis/frames/CStackNumbers.h"
#include "chassis/il/LearningTypes.h"

namespace zel::chassis {

using VlanStacks = CStackNumbers<std::vector<CVlanTag>>;

// An interface stack as a table keeps it: its VLAN tags by number in the table's VlanStacks.
struct NumberedStack {
    std::uint32_t count = 1;
    std::uint32_t vlanStack = 0;
    common::CMacAddress mac;
    common::CMacAddress macStep;
    AnyIpAddress address;
    AnyIpAddress addressStep;
    AnyIpAddress gatewayStep;
};

class CInterfaceTable {
public:
    struct Entry {
        std::uint32_t handle = 0;
        NumberedStack stack;
    };

    // One new handle per stack, in order.
    std::vector<std::uint32_t> Add(const std::vector<InterfaceStack>& stacks);
    // Room for that many more interfaces, at least doubling, so that many small batches stay linear.
    void Reserve(std::size_t more);
    // The stack's new handle.
    std::uint32_t Append(const InterfaceStack& stack);
    // Takes back the interfaces added since the handle (exclusive) was the last, their handles never given.
    void TakeBackSince(std::uint32_t lastHandle);
    std::uint32_t LastHandle() const noexcept { return m_lastHandle; }
    // CIlRequestError, nothing changed, when the lists differ in length or a handle is unknown.
    void Update(const std::vector<std::uint32_t>& handles, const std::vector<InterfaceStack>& stacks);
    // CIlRequestError, nothing changed, when a handle is unknown.
    void Remove(const std::vector<std::uint32_t>& handles);
    // CIlRequestError when the handle is unknown.
    const NumberedStack& At(std::uint32_t handle) const;
    // The stack as it was configured; CIlRequestError when the handle is unknown.
    InterfaceStack Get(std::uint32_t handle) const { return Expanded(At(handle)); }
    // Null when the handle is unknown.
    const NumberedStack* Find(std::uint32_t handle) const;
    // Every interface, by ascending handle.
    const std::vector<Entry>& All() const noexcept { return m_entries; }

    InterfaceStack Expanded(const NumberedStack& stack) const;
    const std::vector<CVlanTag>& Vlans(const NumberedStack& stack) const { return m_vlanStacks[stack.vlanStack]; }
    // The numbers of the VLAN stacks of these interfaces, for whatever else sends on them.
    VlanStacks& Stacks() noexcept { return m_vlanStacks; }
    const VlanStacks& Stacks() const noexcept { return m_vlanStacks; }
    NumberedStack Numbered(const InterfaceStack& stack);

private:
    void RequireKnown(const std::vector<std::uint32_t>& handles) const;

    std::vector<Entry> m_entries;  // by ascending handle: a new one goes at the end
    VlanStacks m_vlanStacks;
    std::uint32_t m_lastHandle = 0;
};

}  // namespace zel::chassis
