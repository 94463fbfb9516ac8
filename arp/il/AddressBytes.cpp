#include "AddressBytes.h"

#include "MessageValues.h"
#include "StructWriter.h"

#include <wynrpc/Rv_array.h>

#include <algorithm>
#include <cstddef>

namespace {

const char* const ADDRESS_NAMES[] = {"address", nullptr};

void ZeroPast(std::span<unsigned char> destination, std::size_t count) {
    std::fill(destination.begin() + static_cast<std::ptrdiff_t>(count), destination.end(), 0);
}

wynrpc::Rv_prenamed_struct* WriteAddress(wynrpc::Rv_prenamed_struct* address, const unsigned char* bytes, int width,
                                         bool copy) {
    return il_values::StructWriter(address, ADDRESS_NAMES)
        .ReadOnlyList<unsigned char>(bytes, width, wynrpc::RVV_UINT8, copy)
        .Done();
}

}  // namespace

wynrpc::Rv_prenamed_struct* WriteMacAddress(wynrpc::Rv_prenamed_struct* address, const unsigned char* bytes, bool copy) {
    return WriteAddress(address, bytes, 6, copy);
}

wynrpc::Rv_prenamed_struct* WriteIpv4Address(wynrpc::Rv_prenamed_struct* address, const unsigned char* bytes, bool copy) {
    return WriteAddress(address, bytes, 4, copy);
}

wynrpc::Rv_prenamed_struct* WriteIpv6Address(wynrpc::Rv_prenamed_struct* address, const unsigned char* bytes, bool copy) {
    return WriteAddress(address, bytes, 16, copy);
}

void ReadAddressBytes(const wynrpc::Rv_struct& address, std::span<unsigned char> destination) {
    const wynrpc::Rv_array& bytes = *address.get_member_array("address");
    const std::size_t count = std::min(destination.size(), static_cast<std::size_t>(bytes.get_member_count()));
    for (std::size_t i = 0; i < count; ++i) destination[i] = bytes.get_member_uint8(static_cast<int>(i));
    ZeroPast(destination, count);
}

void ReadAddressBytes(const wynrpc::Rv_array& list, int index, std::span<unsigned char> destination) {
    ZeroPast(destination, list.get_member_struct_bytes(index, "address", destination));
}

namespace il_values {

template <typename Address>
wynrpc::Rv_prenamed_struct* WriteAddressStruct(wynrpc::Rv_prenamed_struct* target, const Address& address, bool copy) {
    return WriteAddress(target, address.address, static_cast<int>(sizeof address.address), copy);
}

template wynrpc::Rv_prenamed_struct* WriteAddressStruct(wynrpc::Rv_prenamed_struct*, const ifSetup_1_bll::MacAddress_t&, bool);
template wynrpc::Rv_prenamed_struct* WriteAddressStruct(wynrpc::Rv_prenamed_struct*, const ifSetup_1_bll::Ipv4Address_t&, bool);
template wynrpc::Rv_prenamed_struct* WriteAddressStruct(wynrpc::Rv_prenamed_struct*, const ifSetup_1_bll::Ipv6Address_t&, bool);

}  // namespace il_values
