// Addresses on the wire: a struct with the single member "address", an array of u8 holding the bytes
// in order (6 for a MAC, 4 for IPv4, 16 for IPv6).
#pragma once

#include <wynrpc/Rv_array.h>
#include <wynrpc/Rv_prenamed_struct.h>
#include <wynrpc/Rv_struct.h>

#include <span>
#include <vector>

// The bytes of the struct's "address" into destination: at most destination's width of them, and
// zeros where a shorter array leaves bytes over. The library's exceptions (a missing "address", an
// element that is not a u8) pass to the caller.
void ReadAddressBytes(const wynrpc::Rv_struct& address, std::span<unsigned char> destination);
// The same of the address struct at index of list, without a struct where the list keeps none.
void ReadAddressBytes(const wynrpc::Rv_array& list, int index, std::span<unsigned char> destination);

namespace il_values {

// The name table of an address struct.
extern const char* const ADDRESS_NAMES[];

// The writers below write to out, a StructWriter or a WireStructWriter; with copy a struct written
// holds its own copy of the bytes, else it refers to them.

// An address struct of width bytes as the next member.
template <typename Out>
void AddAddress(Out& out, const unsigned char* bytes, int width, bool copy) {
    out.Struct(ADDRESS_NAMES, 1, [&](auto& address) { address.Bytes(bytes, width, copy); });
}

// A list of address structures (MacAddress_t, Ipv4Address_t or Ipv6Address_t) as address structs.
template <typename Out, typename Address>
void AddAddressList(Out& out, const std::vector<Address>& addresses, bool copy) {
    out.StructList(addresses, ADDRESS_NAMES, 1, [&](auto& address, const Address& element) {
        address.Bytes(element.address, static_cast<int>(sizeof element.address), copy);
    });
}

// A union of one address struct of width bytes named alternative, or of none when alternative is null.
template <typename Out>
void AddAddressUnion(Out& out, const char* alternative, const unsigned char* bytes, int width, bool copy) {
    out.Union(alternative, ADDRESS_NAMES, 1, [&](auto& address) { address.Bytes(bytes, width, copy); });
}

}  // namespace il_values
