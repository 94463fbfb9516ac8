// Malformed wire bytes, each with the error that refuses it, for the decoder and the streaming reader.
#pragma once

#include <wynrpc/Rv_exception.h>
#include <wynrpc/WireCodec.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "WireWriter.h"

namespace wynrpc_test {

// One refusal as plain data, so that the same list can drive more than one reader. The rows are
// filled by position, so a new field or a changed order affects all of them.
struct MalformedCase {
    // A label for the reader of the table. ExpectRefused does not print it, so a test that loops
    // over the cases has to put it in a trace itself to show which one failed.
    const char* what;
    // Held by value, so a case stays usable after the writer that built it is gone.
    Bytes bytes;
    // The complete what() text, compared character for character. It includes the byte offset, so
    // a case also fails when the right error is raised at the wrong place, and changing the layout
    // in front of a fault means working out its offset again.
    const char* message;
    // Whether the streaming reader checks it too (it leaves duplicate member names to the strict reader
    // that asks for each name, and reads no 64-bit number).
    bool streamed;
};

// Names "n000", "n001" and on (300 at most), as many as the index sets: enough that the names' hashes share slots.
inline std::vector<std::string_view> ManyNames(std::size_t count) {
    // The views handed out point into these strings, so the strings must outlive every caller;
    // being static and const, the vector is built once on first use and never reallocates. Views
    // into a local vector would dangle as soon as the function returned.
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> all;
        // Pads the number to three digits, so 7 gives n007 and 42 gives n042. Each name is then
        // four characters long, which keeps the offsets of the large cases easy to compute.
        for (int i = 0; i < 300; ++i) all.push_back((i < 10 ? "n00" : i < 100 ? "n0" : "n") + std::to_string(i));
        return all;
    }();
    // Copies only the views, not the text. A count above 300 would form an iterator past the end
    // of the vector.
    return {texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(count)};
}

// The names of ManyNames(count) and after them the named earlier ones again.
inline std::vector<std::string_view> NamesRepeating(std::size_t count, std::initializer_list<std::size_t> again) {
    std::vector<std::string_view> names = ManyNames(count);
    // Indexes the growing list, so an index must be below its current size. Passing push_back an
    // element of its own vector is allowed, even if the vector has to reallocate.
    for (std::size_t earlier : again) names.push_back(names[earlier]);
    return names;
}

// Tables {i % 100, i / 100} for i below count, then the named earlier ones again.
inline std::vector<std::vector<std::uint32_t>> TablesRepeating(std::uint32_t count,
                                                               std::initializer_list<std::uint32_t> again) {
    std::vector<std::vector<std::uint32_t>> tables;
    // The pair is different for each i, so the only repeats are the ones asked for: 5 gives {5, 0}
    // and 105 gives {5, 1}. The numbers are name indices, so the message needs at least 100 names
    // for them to be valid.
    for (std::uint32_t i = 0; i < count; ++i) tables.push_back({i % 100, i / 100});
    // The copies go on the end in the order given, so with a count of 110 and {105, 3}, table 110
    // repeats table 105 and table 111 repeats table 3.
    for (std::uint32_t earlier : again) tables.push_back(tables[earlier]);
    return tables;
}

// Each row is meant to break one rule first, since the reader stops at the first fault. A bad
// value or count is reported where it starts, and missing bytes where they would have started: the
// huge array count is at 27, but the huge string is at 32, after its five-byte length. A duplicate
// member is reported at its struct's member count, 24, not at the second name.
inline std::vector<MalformedCase> MalformedCases() {
    using namespace wynrpc;
    // To derive an offset, start after the five bytes of magic and version. With 302 names the
    // count takes two bytes and each name five, so the repeat of n250 is at 7 + 300 * 5 = 1507.
    // For the tables, 100 names end at 506, the table count takes one byte and each table three,
    // giving 507 + 110 * 3 = 837. In the uint64 case nine 0xFF bytes supply 63 bits, so the 0x02
    // in the tenth would set bit 64. Rows with two repeats expect the one met first in the bytes.
    return {
        {"empty", {}, "malformed wire data at offset 0: truncated message start: needs 5 bytes, 0 left", true},
        {"bad magic", Writer().u8('W').u8('Y').u8('N').u8('X').u8(2).out,
         "malformed wire data at offset 0: not a wynrpc message (bad magic)", true},
        {"the former version", Writer().u8('W').u8('Y').u8('N').u8('R').u8(1).out,
         "malformed wire data at offset 4: unsupported wire version 1", true},
        {"name count beyond the buffer", Writer().magic().uv(0xFFFFFFFF).out,
         "malformed wire data at offset 5: name count 4294967295 is more than the 0 remaining bytes can hold", true},
        {"truncated name table", Writer().magic().uv(2).str("a").out,
         "malformed wire data at offset 8: truncated name length: needs 1 bytes, 0 left", true},
        {"name twice", Writer().names({"a", "a"}).out,
         "malformed wire data at offset 8: name \"a\" twice in the names", true},
        {"the first of two names twice", Writer().names({"b", "a", "b", "a"}).out,
         "malformed wire data at offset 10: name \"b\" twice in the names", true},
        {"name twice before a truncated name", Writer().magic().uv(3).str("a").str("a").uv(5).out,
         "malformed wire data at offset 8: name \"a\" twice in the names", true},
        {"table name index past the names", Writer().names({"a"}).tables({{5}}).out,
         "malformed wire data at offset 10: name index 5 is past the end of a table of 1", true},
        {"table twice", Writer().names({"a"}).tables({{0}, {0}}).out,
         "malformed wire data at offset 11: table 1 repeats table 0", true},
        {"the first of two tables twice", Writer().names({"a", "b"}).tables({{1}, {0}, {1}, {0}}).out,
         "malformed wire data at offset 15: table 2 repeats table 0", true},
        {"table twice before a table of a name past the names", Writer().names({"a"}).tables({{0}, {0}, {5}}).out,
         "malformed wire data at offset 11: table 1 repeats table 0", true},
        {"the first repeat among many names", Writer().names(NamesRepeating(300, {250, 3})).out,
         "malformed wire data at offset 1507: name \"n250\" twice in the names", true},
        {"the first repeat among many tables", Writer().names(ManyNames(100)).tables(TablesRepeating(110, {105, 3})).out,
         "malformed wire data at offset 837: table 110 repeats table 105", true},
        {"table name holding a NUL byte", Writer().names({std::string_view("a\0b", 3)}).tables({{0}}).out,
         "malformed wire data at offset 12: table name 0 holds a NUL byte", true},
        {"table longer than the buffer", Writer().names({"a", "b"}).uv(1).uv(2).uv(0).out,
         "malformed wire data at offset 11: table name count 2 is more than the 1 remaining bytes can hold", true},
        {"header flag not a bool", Writer().names({}).tables({}).u32(0).u8(2).out,
         "malformed wire data at offset 11: header discard-eligible flag is 2, not 0 or 1", true},
        {"request name longer than the buffer", Writer().names({}).tables({}).u32(0).u8(0).sv(0).uv(1000).out,
         "malformed wire data at offset 15: truncated request name: needs 1000 bytes, 0 left", true},
        {"group count beyond the buffer", Writer().start().uv(0xFFFFFFFF).out,
         "malformed wire data at offset 19: group count 4294967295 is more than the 0 remaining bytes can hold", true},
        {"groups not ascending", Writer().start().uv(2).sv(2).u8(RVV_STRUCT).uv(0).sv(1).u8(RVV_STRUCT).uv(0).out,
         "malformed wire data at offset 23: group 1 after group 2: groups must ascend", true},
        {"group twice", Writer().start().uv(2).sv(1).u8(RVV_STRUCT).uv(0).sv(1).u8(RVV_STRUCT).uv(0).out,
         "malformed wire data at offset 23: group 1 after group 1: groups must ascend", true},
        {"group not a struct", Writer().start().uv(1).sv(1).u8(RVV_ARRAY).uv(0).out,
         "malformed wire data at offset 21: group 1 holds kind array, not a struct", true},
        {"unknown kind", Writer().member("a").u8(99).u8(0).out,
         "malformed wire data at offset 26: unknown value kind 99", true},
        {"bool value 7", Writer().member("a").u8(RVV_BOOL).u8(7).out,
         "malformed wire data at offset 27: bool value is 7, not 0 or 1", true},
        {"duplicate member", Writer().member("a", 2).u8(RVV_UINT8).u8(1).uv(0).u8(RVV_UINT8).u8(2).out,
         "malformed wire data at offset 24: duplicate member name \"a\"", false},
        {"duplicate member around a struct of the same member",
         Writer().member("a", 2).u8(RVV_STRUCT).uv(1).uv(0).u8(RVV_UINT8).u8(1).uv(0).u8(RVV_UINT8).u8(2).out,
         "malformed wire data at offset 24: duplicate member name \"a\"", false},
        {"member name index past the names",
         Writer().names({"a"}).tables({}).body().uv(1).sv(1).u8(RVV_STRUCT).uv(1).uv(3).u8(RVV_UINT8).u8(0).out,
         "malformed wire data at offset 25: name index 3 is past the end of a table of 1", true},
        {"name used before the one that comes first",
         Writer().names({"a", "b"}).tables({}).body().uv(1).sv(1).u8(RVV_STRUCT).uv(1).uv(1).u8(RVV_UINT8).u8(0).out,
         "malformed wire data at offset 27: name 1 used before name 0", true},
        {"name never used",
         Writer().names({"a", "b"}).tables({}).body().uv(1).sv(1).u8(RVV_STRUCT).uv(1).uv(0).u8(RVV_UINT8).u8(0).out,
         "malformed wire data at offset 30: 1 names and 0 tables never used", true},
        {"table index past the tables", Writer().member("a").u8(RVV_PRENAMED_STRUCT).uv(0).uv(0).out,
         "malformed wire data at offset 27: table index 0 is past the end of a table of 0", true},
        {"table used before the one that comes first",
         Writer().names({"a", "b", "c"}).tables({{1}, {2}}).body().uv(1).sv(1).u8(RVV_STRUCT).uv(1).uv(0)
             .u8(RVV_PRENAMED_STRUCT).uv(1).uv(0).out,
         "malformed wire data at offset 35: table 1 used before table 0", true},
        {"more members than names",
         Writer().names({"a"}).tables({{}}).body().uv(1).sv(1).u8(RVV_STRUCT).uv(1).uv(0)
             .u8(RVV_PRENAMED_STRUCT).uv(0).uv(1).u8(RVV_UINT8).u8(0).out,
         "malformed wire data at offset 29: prenamed struct has 1 members but 0 names", true},
        {"huge array count", Writer().member("a").u8(RVV_ARRAY).uv(0x7FFFFFFF).u8(1).u8(1).out,
         "malformed wire data at offset 27: array element count 2147483647 is more than the 2 remaining bytes can "
         "hold", true},
        {"array element of an unknown kind", Writer().member("a").u8(RVV_ARRAY).uv(1).u8(99).u8(0).out,
         "malformed wire data at offset 29: unknown value kind 99", true},
        {"array marked mixed of one kind",
         Writer().member("a").u8(RVV_ARRAY).uv(2).u8(WIRE_MIXED_ARRAY).u8(RVV_UINT8).u8(1).u8(RVV_UINT8).u8(2).out,
         "malformed wire data at offset 28: array marked mixed holds only uint8 elements", true},
        {"array elements past the end", Writer().member("a").u8(RVV_ARRAY).uv(3).u8(RVV_UINT16).uv(1).uv(2).out,
         "malformed wire data at offset 31: truncated uint16 value: needs 1 bytes, 0 left", true},
        {"huge struct count", Writer().start().uv(1).sv(1).u8(RVV_STRUCT).uv(0x10000000).out,
         "malformed wire data at offset 22: struct member count 268435456 is more than the 0 remaining bytes can hold", true},
        {"huge string", Writer().member("a").u8(RVV_STRING).uv(0xFFFFFFF0).out,
         "malformed wire data at offset 32: truncated string: needs 4294967280 bytes, 0 left", true},
        {"uint16 out of its range", Writer().member("a").u8(RVV_UINT16).uv(70000).out,
         "malformed wire data at offset 27: uint16 value is out of range", true},
        {"int32 out of its range", Writer().member("a").u8(RVV_INT32).sv(-0x80000001LL).out,
         "malformed wire data at offset 27: int32 value is out of range", true},
        {"varint longer than ten bytes",
         Writer().member("a").u8(RVV_UINT64).u8(0xFF).u8(0xFF).u8(0xFF).u8(0xFF).u8(0xFF).u8(0xFF).u8(0xFF).u8(0xFF)
             .u8(0xFF).u8(0x02).out,
         "malformed wire data at offset 27: uint64 value is out of range", false},
        {"varint not in its shortest form", Writer().member("a").u8(RVV_UINT32).u8(0x81).u8(0x00).out,
         "malformed wire data at offset 27: uint32 value is not in its shortest form", true},
        {"count out of its range", Writer().member("a").u8(RVV_ARRAY).uv(1ULL << 33).out,
         "malformed wire data at offset 27: array element count is out of range", true},
        {"text length not in its shortest form", Writer().member("a").u8(RVV_STRING).u8(0x80).u8(0x00).out,
         "malformed wire data at offset 27: string length is not in its shortest form", true},
        {"trailing bytes", [] { Bytes b = Writer().start().uv(0).out; b.push_back(0); return b; }(),
         "malformed wire data at offset 20: 1 trailing bytes after the message", true},
    };
}

// read(bytes) raises Rv_wire_error with the case's message.
template <typename Read>
void ExpectRefused(Read read, const MalformedCase& c) {
    // Only the wire error is caught. An exception of another type leaves this function and fails
    // the test by itself, so a reader cannot pass by raising some different error.
    try {
        read(c.bytes);
        // Reached only when read returns normally, meaning the bytes were accepted. The failure is
        // not fatal, so a loop over the cases goes on to the next one.
        ADD_FAILURE() << "read";
    } catch (const wynrpc::Rv_wire_error& e) {
        // Compares the characters of the two C strings; EXPECT_EQ would compare the pointers.
        EXPECT_STREQ(e.what(), c.message);
    }
}

}  // namespace wynrpc_test
