/*
 * Maps a 16-bit code to a table index and name: 2 keeps index 2, while 5, 9 and 65535 all land on
 * the last entry.
 */
#include "ArpOperation.h"

#include <algorithm>
#include <array>

namespace {

constexpr char kUnknown[] = "\xCE\xB4\xD6\xAA";

constexpr std::array<const char*, 6> kOperationNames{
    kUnknown,
    "ARP\xC7\xEB\xC7\xF3",
    "ARP\xD3\xA6\xB4\xF0",
    "RARP\xC7\xEB\xC7\xF3",
    "RARP\xD3\xA6\xB4\xF0",
    kUnknown,
};

}  // namespace

ArpOperation ArpOperationOf(std::uint16_t code)
{
    const int index = std::min<int>(code, static_cast<int>(kOperationNames.size()) - 1);
    return {index, kOperationNames[static_cast<std::size_t>(index)]};
}
