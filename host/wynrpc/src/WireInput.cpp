/*
 * Holds the slower and failing ends of the readers: longer varints, the search for a repeated
 * table, and the throws. The offsets in the errors are those taken before the faulty item was
 * read, so they point at its first byte.
 */
#include "WireInput.h"

#include <algorithm>

namespace wynrpc::detail {

// Seven bits a byte, lowest first, up to the first byte below 0x80: 80 80 01 gives 1 << 14 =
// 16384.
std::uint64_t Reader::ReadLongVarint(const ReadWhat& what) {
    const std::size_t at = m_pos;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < MAX_VARINT_SIZE; ++i) {
        const std::uint8_t byte = ReadFixed<std::uint8_t>(what);
        const bool last = (byte & 0x80) == 0;
        // A final 0 adds no bits: 81 00 would be a second form of 1. A lone 00 is the proper form
        // of 0.
        if (last && byte == 0 && i > 0) throw Rv_wire_error(what.Text() + " is not in its shortest form", at);
        // Nine bytes carry 63 bits, so the tenth has room for bit 63 alone.
        if (i == MAX_VARINT_SIZE - 1 && byte > 1) OutOfRange(what, at);
        value |= static_cast<std::uint64_t>(byte & 0x7F) << (7 * i);
        if (last) return value;
    }
    OutOfRange(what, at);
}

void Reader::CountTooLarge(std::string_view what, std::uint32_t count, std::size_t at) const {
    throw Rv_wire_error(std::string(what) + " count " + std::to_string(count) + " is more than the " +
                            std::to_string(Remaining()) + " remaining bytes can hold",
                        at);
}

void Reader::IndexPastEnd(std::string_view what, std::uint32_t index, std::size_t size, std::size_t at) {
    throw Rv_wire_error(std::string(what) + " index " + std::to_string(index) + " is past the end of a table of " +
                            std::to_string(size),
                        at);
}

// Runs right after table is added, for each table in turn, so that the index holds all the earlier
// ones.
void WireInput::NoTableTwice(std::uint32_t table, std::uint32_t count) {
    const std::span<const std::uint32_t> names = TableNames(table);
    // A table's name indexes hashed as the bytes they are held in.
    const std::string_view bytes(reinterpret_cast<const char*>(names.data()), names.size_bytes());
    const auto same = [&](std::uint32_t earlier) { return std::ranges::equal(TableNames(earlier), names); };
    const std::uint32_t earlier = Earlier(m_lists.tableIndex, count, table, same, [&] { return TextHash(bytes); });
    if (earlier != EarlierIndex::NONE) {
        throw Rv_wire_error("table " + std::to_string(table) + " repeats table " + std::to_string(earlier),
                            m_lists.tables[table].at);
    }
}

void WireInput::UsedBefore(const char* what, std::uint32_t index, std::uint32_t firstUnused, std::size_t at) {
    throw Rv_wire_error(std::string(what) + " " + std::to_string(index) + " used before " + what + " " +
                            std::to_string(firstUnused),
                        at);
}

}  // namespace wynrpc::detail
