// An array of a list's elements that writes them to a wire encoder (Rv_visitor::wire_writer) straight
// from the list, without a value per element; to anything else (a walk, a getter, a copy, a comparison)
// it is the plain array the list makes, made when first asked for and kept. It keeps its own list and,
// having no container of its own, refuses every change as such an array does.
#pragma once

#include <wynrpc/Rv_array.h>
#include <wynrpc/Rv_visitor.h>
#include <wynrpc/Rv_wire_writer.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace chassis::il::wire {

template <typename List>
class SelfWrittenArray final : public wynrpc::Rv_array {
public:
    // The whole array written, as the walk of the plain array would write it.
    using Write = void (*)(wynrpc::Rv_wire_writer&, const List&);
    // The plain array of the list.
    using Make = wynrpc::Rv_array* (*)(const List&);

    SelfWrittenArray(List list, Write write, Make make)
        : Rv_array(no_container_t{}), m_list(std::move(list)), m_write(write), m_make(make) {}

    std::unique_ptr<wynrpc::Rv_value> clone() const override { return Plain().clone(); }
    bool accept(wynrpc::Rv_visitor& visitor) const override {
        if (wynrpc::Rv_wire_writer* wire = visitor.wire_writer()) {
            m_write(*wire, m_list);
            return true;
        }
        return Plain().accept(visitor);
    }

    int get_member_count() const override { return static_cast<int>(m_list.size()); }
    wynrpc::RVV get_member_value_type(int i) const override { return Plain().get_member_value_type(i); }
    std::int8_t get_member_int8(int i) const override { return Plain().get_member_int8(i); }
    std::uint8_t get_member_uint8(int i) const override { return Plain().get_member_uint8(i); }
    std::int16_t get_member_int16(int i) const override { return Plain().get_member_int16(i); }
    std::uint16_t get_member_uint16(int i) const override { return Plain().get_member_uint16(i); }
    std::int32_t get_member_int32(int i) const override { return Plain().get_member_int32(i); }
    std::uint32_t get_member_uint32(int i) const override { return Plain().get_member_uint32(i); }
    std::int64_t get_member_int64(int i) const override { return Plain().get_member_int64(i); }
    std::uint64_t get_member_uint64(int i) const override { return Plain().get_member_uint64(i); }
    double get_member_double(int i) const override { return Plain().get_member_double(i); }
    bool get_member_bool(int i) const override { return Plain().get_member_bool(i); }
    const std::string& get_member_string(int i) const override { return Plain().get_member_string(i); }
    const Rv_array* get_member_array(int i) const override { return Plain().get_member_array(i); }
    const wynrpc::Rv_struct* get_member_struct(int i) const override { return Plain().get_member_struct(i); }
    const wynrpc::Rv_date* get_member_date(int i) const override { return Plain().get_member_date(i); }
    const wynrpc::Rv_binary* get_member_binary(int i) const override { return Plain().get_member_binary(i); }
    const wynrpc::Rv_file* get_member_file(int i) const override { return Plain().get_member_file(i); }
    const wynrpc::Rv_message* get_member_message(int i) const override { return Plain().get_member_message(i); }
    std::size_t get_member_struct_bytes(int i, std::string_view name, std::span<std::uint8_t> bytes) const override {
        return Plain().get_member_struct_bytes(i, name, bytes);
    }

private:
    const Rv_array& Plain() const {
        if (!m_plain) m_plain.reset(m_make(m_list));
        return *m_plain;
    }

    List m_list;
    Write m_write;
    Make m_make;
    mutable std::unique_ptr<Rv_array> m_plain;
};

}  // namespace chassis::il::wire
