// The interfaces configured on a port, by IL handle. Handles start at 1, rise, and are never reused.
// Each interface is kept with its VLAN stack and its block's steps by number, each numbered once,
// however many interfaces share them.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "chassis/frames/CStackNumbers.h"
#include "chassis/il/LearningTypes.h"

namespace zel::chassis {

using VlanStacks = CStackNumbers<std::vector<CVlanTag>>;

// What the MAC, the address and the gateway of each interface of a block step by from the one before
// (none for one interface).
struct BlockSteps {
    common::CMacAddress mac;
    AnyIpAddress address;
    AnyIpAddress gateway;
    friend auto operator<=>(const BlockSteps&, const BlockSteps&) = default;
};

// An interface stack as a table keeps it: its VLAN tags by number in the table's VlanStacks, its steps
// by number among the table's steps.
struct NumberedStack {
    std::uint32_t count = 1;
    std::uint32_t vlanStack = 0;
    std::uint32_t steps = 0;
    common::CMacAddress mac;
    AnyIpAddress address;
};

class CInterfaceTable {
public:
    struct Entry {
        std::uint32_t handle = 0;
        NumberedStack stack;
    };

    // Takes one stack of a list being read, with the number of stacks in the list.
    using StackAdder = std::function<void(const InterfaceStack& stack, std::uint32_t count)>;
    // Reads a list of stacks, handing each to its adder as soon as it is read.
    using StackReader = std::function<void(const StackAdder& add)>;

    // One new handle per stack, in order.
    std::vector<std::uint32_t> Add(const std::vector<InterfaceStack>& stacks);
    // One new handle per stack read, in order, each added as it is read, so that a long list is never
    // held whole; when read throws, no interface is added and the handles are not given.
    std::vector<std::uint32_t> AddAsRead(const StackReader& read);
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
    const BlockSteps& Steps(const NumberedStack& stack) const { return m_steps[stack.steps]; }
    // The VLAN stacks of these interfaces and of whatever else was numbered here, by number.
    const VlanStacks& Stacks() const noexcept { return m_vlanStacks; }
    // The stack as the table keeps it, its VLAN stack and its steps numbered among the table's (a new one
    // given the next number): for what else sends on these stacks, as a stream block's source does.
    NumberedStack Numbered(const InterfaceStack& stack);

private:
    // Room for that many more interfaces, at least doubling, so that many small batches stay linear.
    void Reserve(std::size_t more);
    std::uint32_t Append(const InterfaceStack& stack);
    // Takes back the interfaces added since the handle was the last.
    void TakeBackSince(std::uint32_t lastHandle);
    void RequireKnown(const std::vector<std::uint32_t>& handles) const;

    std::vector<Entry> m_entries;  // by ascending handle: a new one goes at the end
    VlanStacks m_vlanStacks;
    CStackNumbers<BlockSteps> m_steps;
    std::uint32_t m_lastHandle = 0;
};

}  // namespace zel::chassis
