// l2l3::CStreamIndexManager: maps a port's IL stream indexes back to their stream blocks. A stream
// block's IL stream index is its own handle, so the map is a check of that handle against the port.
#pragma once

#include <cstdint>

namespace zel::l2l3 {

class CStreamIndexManager {
public:
    // The handle of the live stream block under the port whose stream index this is; 0 for none.
    static std::uint32_t GetBlockHandle(std::uint32_t port, std::uint32_t streamIndex);
};

}  // namespace zel::l2l3
