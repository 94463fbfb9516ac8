// The interfaces PortInterface_1 configures on a port for the port's own tools (ping), apart from the
// learning service's, and the names those tools know them by, as a Linux host names them: "eth" and the
// IL handle, then ".VLAN" per tag, outermost first (eth3.100.20), and ":N" for the Nth interface of a
// block past the first (eth3:2).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chassis/il/CInterfaceTable.h"

namespace zel::chassis {

// One interface of a configured block, with the address the block index gives it.
struct NamedInterface {
    InterfaceStack stack;
    AnyIpAddress address;
};

class CPortInterfaces {
public:
    std::vector<std::uint32_t> Add(const std::vector<InterfaceStack>& stacks) { return m_table.Add(stacks); }
    std::vector<std::uint32_t> AddAsRead(const CInterfaceTable::StackReader& read) { return m_table.AddAsRead(read); }
    // CIlRequestError, nothing changed, when a handle is unknown.
    void Remove(const std::vector<std::uint32_t>& handles) { m_table.Remove(handles); }
    // One name per handle and block index; CIlRequestError when the lists differ in length, a handle is
    // unknown or an index lies past its block.
    std::vector<std::string> Names(const std::vector<std::uint32_t>& handles,
                                   const std::vector<std::uint32_t>& blockIndexes) const;
    std::optional<NamedInterface> Find(const std::string& name) const;

private:
    std::string Name(std::uint32_t handle, const NumberedStack& stack, std::uint32_t blockIndex) const;

    CInterfaceTable m_table;
};

}  // namespace zel::chassis
