// The wire counterpart of StructWriter: the same calls, each member written straight to the encoder's
// wire writer in its wire form, with no value between. A writer templated on its target (StructWriter
// or this) so writes a struct for the readers and the same bytes for the wire. The member count of a
// struct goes out before its members, so every nested struct is given it; the wire writer refuses a
// struct whose members disagree with it.
#pragma once

#include <wynrpc/RVV.h>
#include <wynrpc/Rv_wire_writer.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

namespace il_values {

class WireStructWriter {
public:
    explicit WireStructWriter(wynrpc::Rv_wire_writer& wire) : m_wire(wire) {}

    // A scalar member of exactly T's kind (bool, i8, u8, i16, u16, i32, u32 or a text).
    template <typename T>
    WireStructWriter& Add(const T& value) {
        if constexpr (std::is_same_v<T, bool>) m_wire.write_bool(value);
        else if constexpr (std::is_same_v<T, std::int8_t>) m_wire.write_int8(value);
        else if constexpr (std::is_same_v<T, std::uint8_t>) m_wire.write_uint8(value);
        else if constexpr (std::is_same_v<T, std::int16_t>) m_wire.write_int16(value);
        else if constexpr (std::is_same_v<T, std::uint16_t>) m_wire.write_uint16(value);
        else if constexpr (std::is_same_v<T, std::int32_t>) m_wire.write_int32(value);
        else if constexpr (std::is_same_v<T, std::uint32_t>) m_wire.write_uint32(value);
        else m_wire.write_string(value);
        return *this;
    }

    // A nested prenamed struct of the table names and count members, filled by fill(WireStructWriter&).
    template <typename Fill>
    WireStructWriter& Struct(const char* const* names, int count, Fill fill) {
        m_wire.begin_prenamed_struct(names, count);
        fill(*this);
        m_wire.end_struct();
        return *this;
    }

    // An array of prenamed structs as Struct, one per element, each filled by fill(writer, element).
    template <typename T, typename Fill>
    WireStructWriter& StructList(const std::vector<T>& elements, const char* const* names, int count, Fill fill) {
        m_wire.begin_array(static_cast<int>(elements.size()), wynrpc::RVV_PRENAMED_STRUCT);
        for (const T& element : elements) Struct(names, count, [&](WireStructWriter& s) { fill(s, element); });
        m_wire.end_array();
        return *this;
    }

    // A plain struct of one member named alternative, a prenamed struct as Struct; of none when
    // alternative is null.
    template <typename Fill>
    WireStructWriter& Union(const char* alternative, const char* const* names, int count, Fill fill) {
        m_wire.begin_struct(alternative != nullptr ? 1 : 0);
        if (alternative != nullptr) {
            m_wire.write_member_name(alternative);
            Struct(names, count, fill);
        }
        m_wire.end_struct();
        return *this;
    }

    // A list of numbers at once, as the read-only array StructWriter adds would be walked.
    template <typename T>
    WireStructWriter& Numbers(const std::vector<T>& values, bool /*copy*/) {
        m_wire.write_array(std::span<const T>(values));
        return *this;
    }
    WireStructWriter& Bytes(const unsigned char* bytes, int width, bool /*copy*/) {
        m_wire.write_array(std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(width)));
        return *this;
    }

private:
    wynrpc::Rv_wire_writer& m_wire;
};

}  // namespace il_values
