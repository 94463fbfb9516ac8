/*
 * Keeps interface stacks in compact records and hands out handles for them, where handle n is
 * record n - 1. The shape, VLAN stack and steps of a stack are replaced by numbers from shared
 * tables; an IPv4 address fits in the record, while an IPv6 address lives in a side vector that
 * the record points into. StackOf puts a record back together for lookups. Removal only marks a
 * record, so the handles of the others stay valid.
 */
#include "chassis/il/CInterfaceTable.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "chassis/il/CIlRequestError.h"

namespace zel::chassis {
namespace {

// The address bytes are copied as they lie in memory, without a byte order change, so the number
// is only good for FromPlace.
std::uint32_t InPlace(const common::CIpAddress& address) {
    std::uint32_t value = 0;
    std::memcpy(&value, address.GetBytes().data(), sizeof value);
    return value;
}

common::CIpAddress FromPlace(std::uint32_t value) {
    common::CIpAddress::Bytes_t bytes{};
    std::memcpy(bytes.data(), &value, sizeof value);
    return common::CIpAddress(bytes);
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
    const std::size_t records = m_records.size();
    const std::size_t ipv6Addresses = m_ipv6Addresses.size();
    std::vector<std::uint32_t> handles;
    // A failure part way cuts both vectors back to their old sizes, so a call adds every stack or
    // none. Numbers already given out by the shared tables are not taken back.
    try {
        read([this, &handles](const InterfaceStack& stack, std::uint32_t count) {
            // Only the first stack finds handles empty, so its count alone sets the reservation.
            if (handles.empty()) {
                Reserve(count);
                handles.reserve(count);
            }
            m_records.push_back(Recorded(stack, Record{}));
            handles.push_back(LastHandle());
        });
    } catch (...) {
        m_records.resize(records);
        m_ipv6Addresses.resize(ipv6Addresses);
        throw;
    }
    return handles;
}

void CInterfaceTable::Reserve(std::size_t more) {
    const std::size_t needed = m_records.size() + more;
    if (needed > m_records.capacity()) {
        // At least doubling keeps many small adds from reallocating each time: with 100 records in
        // a capacity of 100, one more reserves 200.
        m_records.reserve(std::max(needed, 2 * m_records.capacity()));
    }
}

CInterfaceTable::Record CInterfaceTable::Recorded(const InterfaceStack& stack, const Record& before) {
    const NumberedStack numbered = Numbered(stack);
    const bool ipv6 = IsIpv6(stack.address);
    Record record{m_shapes.Number(Shape{numbered.count, numbered.steps, ipv6}), numbered.vlanStack, 0, numbered.mac};
    if (!ipv6) {
        record.address = InPlace(std::get<common::CIpAddress>(stack.address));
        return record;
    }
    const common::CIpv6Address& address = std::get<common::CIpv6Address>(stack.address);
    // A record that already owns an IPv6 slot reuses it, so repeated updates do not grow the
    // vector. A record changing from IPv4 gets a new slot.
    if (before.shape != REMOVED && m_shapes[before.shape].ipv6) {
        record.address = before.address;
        m_ipv6Addresses[record.address] = address;
    } else {
        record.address = static_cast<std::uint32_t>(m_ipv6Addresses.size());
        m_ipv6Addresses.push_back(address);
    }
    return record;
}

NumberedStack CInterfaceTable::StackOf(const Record& record) const {
    const Shape& shape = m_shapes[record.shape];
    const AnyIpAddress address = shape.ipv6 ? AnyIpAddress(m_ipv6Addresses[record.address])
                                            : AnyIpAddress(FromPlace(record.address));
    return NumberedStack{shape.count, record.vlanStack, shape.steps, record.mac, address};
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
    // Every handle is checked before the first record is written, so one unknown handle leaves all
    // records unchanged.
    RequireKnown(handles);
    for (std::size_t i = 0; i < handles.size(); ++i) {
        Record& record = m_records[handles[i] - 1];
        record = Recorded(stacks[i], record);
    }
}

void CInterfaceTable::Remove(const std::vector<std::uint32_t>& handles) {
    RequireKnown(handles);
    for (std::uint32_t handle : handles) {
        m_records[handle - 1].shape = REMOVED;
    }
}

// Throws for an unknown handle, where Find returns an empty optional instead.
NumberedStack CInterfaceTable::At(std::uint32_t handle) const {
    if (!IsKnown(handle)) {
        throw CIlRequestError("unknown interface handle " + std::to_string(handle));
    }
    return StackOf(RecordOf(handle));
}

std::optional<NumberedStack> CInterfaceTable::Find(std::uint32_t handle) const {
    return IsKnown(handle) ? std::optional<NumberedStack>(StackOf(RecordOf(handle))) : std::nullopt;
}

}  // namespace zel::chassis
