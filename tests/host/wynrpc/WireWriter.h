// Builds wire bytes field by field, as the codec tests' expectations.
#pragma once

#include <common/ByteOrder.h>

#include <wynrpc/RVV.h>

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace wynrpc_test {

using Bytes = std::vector<std::uint8_t>;

struct Writer {
    Bytes out;
    Writer& u8(std::uint8_t v) { return zel::common::append_be(out, v), *this; }
    Writer& u32(std::uint32_t v) { return zel::common::append_be(out, v), *this; }
    Writer& uv(std::uint64_t v) {
        for (; v >= 0x80; v >>= 7) u8(static_cast<std::uint8_t>(v | 0x80));
        return u8(static_cast<std::uint8_t>(v));
    }
    // Zigzag: 0, -1, 1, -2 ... as 0, 1, 2, 3 ...
    Writer& sv(std::int64_t v) {
        return uv((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
    }
    Writer& str(std::string_view s) {
        uv(s.size());
        out.insert(out.end(), s.begin(), s.end());
        return *this;
    }
    Writer& magic() { return u8('W').u8('Y').u8('N').u8('R').u8(2); }
    // Magic, version and the name table.
    Writer& names(const std::vector<std::string_view>& names) {
        magic().uv(names.size());
        for (std::string_view name : names) str(name);
        return *this;
    }
    // The table of prenamed tables, each a list of name indexes.
    Writer& tables(const std::vector<std::vector<std::uint32_t>>& tables) {
        uv(tables.size());
        for (const std::vector<std::uint32_t>& table : tables) {
            uv(table.size());
            for (std::uint32_t name : table) uv(name);
        }
        return *this;
    }
    // Header (0, false), type 0, the request name, no fault.
    Writer& body(std::string_view name = "m.r") { return u32(0).u8(0).sv(0).str(name).sv(0).str(""); }
    // No names, no tables, then the body's start.
    Writer& start(std::string_view name = "m.r") { return names({}).tables({}).body(name); }
    // A message whose group 1 holds members members, the first one named name; its value follows.
    Writer& member(std::string_view name, std::uint32_t members = 1) {
        return names({name}).tables({}).body().uv(1).sv(1).u8(wynrpc::RVV_STRUCT).uv(members).uv(0);
    }
};

}  // namespace wynrpc_test
