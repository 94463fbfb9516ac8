// Feeds the ARP decoder headers of every length, with any entry offset, as the viewer would: Parse reads
// only the given length (the buffer is exactly that long), ParseBriefing a zero-filled 28-byte copy.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "ArpDecoder.h"

namespace {

constexpr std::size_t kHeaderLength = 28;
// Ends of the header fields: a field is shown when the data reaches its end.
constexpr std::array<int, 9> kFieldEnds{2, 4, 5, 6, 8, 14, 18, 24, 28};

struct Input {
    int offset = 0;
    int length = 0;  // at most data.size(); negative ones are fed too
    std::vector<unsigned char> data;
};

Input Split(const std::uint8_t* bytes, std::size_t size)
{
    Input input;
    std::uint32_t offset = 0;
    std::uint16_t selector = 0;
    if (size >= sizeof offset + sizeof selector) {
        std::memcpy(&offset, bytes, sizeof offset);
        std::memcpy(&selector, bytes + sizeof offset, sizeof selector);
        bytes += sizeof offset + sizeof selector;
        size -= sizeof offset + sizeof selector;
    }
    input.offset = static_cast<int>(offset);
    input.data.assign(bytes, bytes + size);
    const int available = static_cast<int>(std::min<std::size_t>(size, 0xFFFF));
    input.length = (selector & 0x8000u) != 0 ? -static_cast<int>(selector & 0x7FFFu)
                                              : static_cast<int>(selector % (available + 1));
    return input;
}

// The root, the fields the data reaches and, when it holds address lengths other than 6 and 4, their note.
unsigned int ExpectedItems(const unsigned char* data, int length)
{
    const auto fields = std::count_if(kFieldEnds.begin(), kFieldEnds.end(), [&](int end) { return end <= length; });
    const bool noted = length >= 6 && (data[4] != 6 || data[5] != 4);
    return 1u + static_cast<unsigned int>(fields) + (noted ? 1u : 0u);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    const Input input = Split(bytes, size);
    const std::size_t readable = input.length > 0 ? static_cast<std::size_t>(input.length) : 0;
    // Never null, even when empty, so that a read past the end is an overflow and not a skipped call.
    const auto exact = std::make_unique<unsigned char[]>(readable);
    std::copy_n(input.data.begin(), readable, exact.get());

    CTreeCtrl tree;
    int offset = input.offset;
    if (Parse(&tree, TVI_ROOT, exact.get(), input.length, &offset) != static_cast<int>(kHeaderLength)
        || tree.GetCount() != ExpectedItems(exact.get(), input.length)) {
        __builtin_trap();
    }

    std::array<unsigned char, kHeaderLength> whole{};
    std::copy_n(exact.get(), std::min(readable, kHeaderLength), whole.begin());
    CString protocol;
    CString info;
    if (ParseBriefing(whole.data(), input.offset, &protocol, &info) != static_cast<int>(kHeaderLength)
        || info.IsEmpty()) {
        __builtin_trap();
    }
    return 0;
}
