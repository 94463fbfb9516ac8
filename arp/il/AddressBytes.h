// Addresses on the wire: a struct with the single member "address", an array of u8 holding the bytes
// in order (6 for a MAC, 4 for IPv4, 16 for IPv6).
#pragma once

#include <core/IfSetupTypes.h>

#include <wynrpc/Rv_array.h>
#include <wynrpc/Rv_prenamed_struct.h>
#include <wynrpc/Rv_struct.h>

#include <span>

// Each returns the struct; with copy the struct holds its own copy of the bytes, else it refers to them.
wynrpc::Rv_prenamed_struct* WriteMacAddress(wynrpc::Rv_prenamed_struct* address, const unsigned char* bytes, bool copy);
wynrpc::Rv_prenamed_struct* WriteIpv4Address(wynrpc::Rv_prenamed_struct* address, const unsigned char* bytes, bool copy);
wynrpc::Rv_prenamed_struct* WriteIpv6Address(wynrpc::Rv_prenamed_struct* address, const unsigned char* bytes, bool copy);

// The bytes of the struct's "address" into destination: at most destination's width of them, and
// zeros where a shorter array leaves bytes over. The library's exceptions (a missing "address", an
// element that is not a u8) pass to the caller.
void ReadAddressBytes(const wynrpc::Rv_struct& address, std::span<unsigned char> destination);
// The same of the address struct at index of list, without a struct where the list keeps none.
void ReadAddressBytes(const wynrpc::Rv_array& list, int index, std::span<unsigned char> destination);

namespace il_values {

// An address structure (MacAddress_t, Ipv4Address_t or Ipv6Address_t) written into an address struct;
// returns the struct.
template <typename Address>
wynrpc::Rv_prenamed_struct* WriteAddressStruct(wynrpc::Rv_prenamed_struct* target, const Address& address, bool copy);

}  // namespace il_values
