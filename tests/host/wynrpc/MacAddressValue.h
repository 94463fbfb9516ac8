// A MAC address as the learning messages carry one: a prenamed struct whose one member "address" is the
// array of its six bytes.
#pragma once

#include <wynrpc/Rv_array.h>
#include <wynrpc/Rv_prenamed_struct.h>

#include <cstdint>

namespace wynrpc_test {

// 02:10:92:00:00:<last>
inline void AddMacAddress(wynrpc::Rv_array& list, std::uint8_t last) {
    static const char* const ADDRESS_NAMES[] = {"address", nullptr};
    auto* bytes = new wynrpc::Rv_array();
    for (int b : {0x02, 0x10, 0x92, 0x00, 0x00, int{last}}) bytes->add_member(static_cast<std::uint8_t>(b));
    wynrpc::Rv_prenamed_struct address(ADDRESS_NAMES);
    address.add_member_and_own(0, bytes);
    list.add_member(&address);
}

}  // namespace wynrpc_test
