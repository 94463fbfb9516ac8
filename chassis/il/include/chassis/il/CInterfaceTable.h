// The interfaces configured on a port, by IL handle. Handles start at 1, rise, and are never reused.
// Each interface is kept at its handle with its VLAN stack and its block's shape by number, each
// numbered once, however many interfaces share them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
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

// An interface stack as the table hands it out: its VLAN tags by number in the table's VlanStacks,
// its steps by number among the table's steps.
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
    // The interfaces left, by ascending handle.
    class Listing {
    public:
        class Iterator {
        public:
            Iterator(const CInterfaceTable& table, std::uint32_t handle) noexcept : m_table(&table), m_handle(handle) {
                SkipRemoved();
            }
            Entry operator*() const { return Entry{m_handle, m_table->StackOf(m_table->RecordOf(m_handle))}; }
            Iterator& operator++() noexcept {
                ++m_handle;
                SkipRemoved();
                return *this;
            }
            friend bool operator==(const Iterator& a, const Iterator& b) noexcept { return a.m_handle == b.m_handle; }

        private:
            void SkipRemoved() noexcept;
            const CInterfaceTable* m_table;
            std::uint32_t m_handle;
        };
        explicit Listing(const CInterfaceTable& table) noexcept : m_table(table) {}
        Iterator begin() const noexcept { return Iterator(m_table, 1); }
        Iterator end() const noexcept { return Iterator(m_table, m_table.LastHandle() + 1); }

    private:
        const CInterfaceTable& m_table;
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
    NumberedStack At(std::uint32_t handle) const;
    // The stack as it was configured; CIlRequestError when the handle is unknown.
    InterfaceStack Get(std::uint32_t handle) const { return Expanded(At(handle)); }
    // None when the handle is unknown.
    std::optional<NumberedStack> Find(std::uint32_t handle) const;
    // CIlRequestError when a handle is unknown.
    void RequireKnown(const std::vector<std::uint32_t>& handles) const;
    Listing All() const noexcept { return Listing(*this); }

    InterfaceStack Expanded(const NumberedStack& stack) const;
    const std::vector<CVlanTag>& Vlans(const NumberedStack& stack) const { return m_vlanStacks[stack.vlanStack]; }
    const BlockSteps& Steps(const NumberedStack& stack) const { return m_steps[stack.steps]; }
    // The VLAN stacks of these interfaces and of whatever else was numbered here, by number.
    const VlanStacks& Stacks() const noexcept { return m_vlanStacks; }
    // The stack as the table keeps it, its VLAN stack and its steps numbered among the table's (a new one
    // given the next number): for what else sends on these stacks, as a stream block's source does.
    NumberedStack Numbered(const InterfaceStack& stack);

private:
    // What a block shares with many others: its count, its steps' number and its address family.
    struct Shape {
        std::uint32_t count = 1;
        std::uint32_t steps = 0;
        bool ipv6 = false;
        friend auto operator<=>(const Shape&, const Shape&) = default;
    };
    static constexpr std::uint32_t REMOVED = 0xFFFFFFFFu;  // the shape of a removed interface
    // An interface in 20 B, where its stack takes 40: its shape and VLAN stack by number, an IPv4
    // address in place and an IPv6 one by its place in m_ipv6Addresses.
    struct Record {
        std::uint32_t shape = REMOVED;
        std::uint32_t vlanStack = 0;
        std::uint32_t address = 0;
        common::CMacAddress mac;
    };
    static_assert(sizeof(Record) <= 20, "an interface's record outgrew its 20 B");

    std::uint32_t LastHandle() const noexcept { return static_cast<std::uint32_t>(m_records.size()); }
    const Record& RecordOf(std::uint32_t handle) const noexcept { return m_records[handle - 1]; }
    bool IsKnown(std::uint32_t handle) const noexcept {
        return handle != 0 && handle <= LastHandle() && RecordOf(handle).shape != REMOVED;
    }
    NumberedStack StackOf(const Record& record) const;
    // The record of the stack; an IPv6 address written over the one at the record's place, if it had one.
    Record Recorded(const InterfaceStack& stack, const Record& before);
    // Room for that many more interfaces, at least doubling, so that many small batches stay linear.
    void Reserve(std::size_t more);

    std::vector<Record> m_records;  // by handle - 1: a new one goes at the end, a removed one stays
    std::vector<common::CIpv6Address> m_ipv6Addresses;
    VlanStacks m_vlanStacks;
    CStackNumbers<BlockSteps> m_steps;
    CStackNumbers<Shape> m_shapes;
};

inline void CInterfaceTable::Listing::Iterator::SkipRemoved() noexcept {
    while (m_handle <= m_table->LastHandle() && !m_table->IsKnown(m_handle)) ++m_handle;
}

}  // namespace zel::chassis
