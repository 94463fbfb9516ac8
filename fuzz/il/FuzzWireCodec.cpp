// The wire codec on arbitrary bytes: Decode either refuses with a typed error or gives a message whose
// encoding is the very bytes it came from.
#include <wynrpc/Rv_exception.h>
#include <wynrpc/WireCodec.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    wynrpc::Message message;
    try {
        message = wynrpc::Decode(bytes);
    } catch (const wynrpc::Rv_exception&) {
        return 0;
    }
    const std::vector<std::uint8_t> encoded = wynrpc::Encode(message);
    if (encoded.size() != size || !std::equal(encoded.begin(), encoded.end(), data)) std::abort();
    return 0;
}
