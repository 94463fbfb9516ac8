/*
 * Copies address bytes out of received structs into fixed-width buffers, clearing whatever the
 * source does not fill.
 */
#include "AddressBytes.h"

#include <wynrpc/Rv_array.h>

#include <algorithm>
#include <cstddef>

namespace {

// count must not exceed the destination's size.
void ZeroPast(std::span<unsigned char> destination, std::size_t count) {
    std::fill(destination.begin() + static_cast<std::ptrdiff_t>(count), destination.end(), 0);
}

}  // namespace

void ReadAddressBytes(const wynrpc::Rv_struct& address, std::span<unsigned char> destination) {
    const wynrpc::Rv_array& bytes = *address.get_member_array("address");
    const std::size_t count = std::min(destination.size(), static_cast<std::size_t>(bytes.get_member_count()));
    // Four bytes read into a 16-byte destination leave the last 12 zero; surplus source bytes are
    // ignored.
    for (std::size_t i = 0; i < count; ++i) destination[i] = bytes.get_member_uint8(static_cast<int>(i));
    ZeroPast(destination, count);
}

void ReadAddressBytes(const wynrpc::Rv_array& list, int index, std::span<unsigned char> destination) {
    // The inner call fills the destination first and returns the count from which zeroing starts.
    ZeroPast(destination, list.get_member_struct_bytes(index, "address", destination));
}

const char* const il_values::ADDRESS_NAMES[] = {"address", nullptr};
