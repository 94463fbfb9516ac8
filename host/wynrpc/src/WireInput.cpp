#include "WireInput.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace wynrpc::detail {

std::uint64_t Reader::ReadLongVarint(const ReadWhat& what) {
    const std::size_t at = m_pos;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < MAX_VARINT_SIZE; ++i) {
        const std::uint8_t byte = ReadFixed<std::uint8_t>(what);
        const bool last = (byte & 0x80) == 0;
        if (last && byte == 0 && i > 0) throw Rv_wire_error(what.Text() + " is not in its shortest form", at);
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

void WireInput::NoNameTwice() const {
    // Sorted with their offsets, an equal name before a name is an earlier one.
    std::vector<NameAt> names(m_names);
    std::sort(names.begin(), names.end());
    const NameAt* first = nullptr;
    for (std::size_t i = 1; i < names.size(); ++i) {
        if (names[i].text == names[i - 1].text && (first == nullptr || names[i].at < first->at)) first = &names[i];
    }
    if (first != nullptr) {
        throw Rv_wire_error("name \"" + std::string(first->text) + "\" twice in the names", first->at);
    }
}

void WireInput::NoTableTwice() const {
    std::vector<std::uint32_t> tables(m_tables.size());
    for (std::uint32_t i = 0; i < tables.size(); ++i) tables[i] = i;
    std::sort(tables.begin(), tables.end(), [this](std::uint32_t a, std::uint32_t b) {
        const std::span<const std::uint32_t> left = TableNames(a);
        const std::span<const std::uint32_t> right = TableNames(b);
        if (std::ranges::equal(left, right)) return a < b;
        return std::ranges::lexicographical_compare(left, right);
    });
    // Among tables of the same names the second is the first to repeat the first; the earliest such wins.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> repeat;
    for (std::size_t i = 1; i < tables.size(); ++i) {
        if (std::ranges::equal(TableNames(tables[i]), TableNames(tables[i - 1])) &&
            (!repeat || tables[i] < repeat->first)) {
            repeat.emplace(tables[i], tables[i - 1]);
        }
    }
    if (repeat) {
        throw Rv_wire_error(
            "table " + std::to_string(repeat->first) + " repeats table " + std::to_string(repeat->second),
            m_tables[repeat->first].at);
    }
}

void WireInput::UsedBefore(const char* what, std::uint32_t index, std::uint32_t firstUnused, std::size_t at) {
    throw Rv_wire_error(std::string(what) + " " + std::to_string(index) + " used before " + what + " " +
                            std::to_string(firstUnused),
                        at);
}

}  // namespace wynrpc::detail
