// A read-only array of prenamed structs, element i written from element i of a list of plain values
// (a vector, or a list whose operator[] reads its element back) only when it is asked for, so that a
// message holds the list and never the whole value tree. The walk (the encoder, the printer) writes
// each struct into one scratch struct as it visits it, over the one before and in place where they
// have the same shape (StructWriter.h), and frees it at the end, keeping the element a stopped walk was
// in until the walk resumes; a struct the typed getter hands out stays as long as the array, since a
// reader may hold several at once. The array keeps its own copy of the list when copy is true, else
// refers to the caller's, which must then outlive it (and the message it is put in) unchanged; a clone
// shares the list. The typed getters check the index, then the kind, as a plain array's do; every
// change is refused. To a wire encoder the array writes its structs straight, each element by the
// encoder it is given, with no struct between.
#pragma once

#include <wynrpc/Rv_array.h>
#include <wynrpc/Rv_exception.h>
#include <wynrpc/Rv_prenamed_struct.h>
#include <wynrpc/Rv_resumable_walk.h>
#include <wynrpc/Rv_wire_writer.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace wynrpc {

template <typename T, typename List = std::vector<T>>
class Rv_written_struct_array final : public Rv_array {
public:
    // Fills the struct with element's members; their lists are copies when copy is true, else views.
    using Writer = Rv_prenamed_struct* (*)(Rv_prenamed_struct*, const T& element, bool copy);
    // Writes the struct Writer would, as an element of an array of prenamed structs.
    using Encoder = void (*)(Rv_wire_writer&, const T& element);

    Rv_written_struct_array(const List& elements, Writer write, Encoder encode, bool copy)
        : Rv_array(no_container_t{}),
          m_owned(copy ? std::make_shared<const List>(elements) : nullptr),
          m_elements(copy ? m_owned.get() : &elements),
          m_write(write),
          m_encode(encode),
          m_copy(copy) {}

    // A list of the array's own, moved in.
    Rv_written_struct_array(List&& elements, Writer write, Encoder encode)
        : Rv_array(no_container_t{}),
          m_owned(std::make_shared<const List>(std::move(elements))),
          m_elements(m_owned.get()),
          m_write(write),
          m_encode(encode),
          m_copy(true) {}

    // The same list; none of the structs written from it.
    Rv_written_struct_array(const Rv_written_struct_array& other)
        : Rv_array(other), m_owned(other.m_owned), m_elements(other.m_elements), m_write(other.m_write),
          m_encode(other.m_encode), m_copy(other.m_copy) {}

    std::unique_ptr<Rv_value> clone() const override { return std::make_unique<Rv_written_struct_array>(*this); }

    bool accept(Rv_visitor& visitor) const override {
        if (Rv_wire_writer* wire = visitor.wire_writer()) {
            Encode(*wire);
            return true;
        }
        const bool done = WalkResumably(*this, visitor, [&](int index) { return Walked(index).accept(visitor); });
        if (done) ForgetWalked();
        return done;
    }

    int get_member_count() const override { return static_cast<int>(m_elements->size()); }
    RVV get_member_value_type(int index) const override {
        CheckIndex(index);
        return RVV_PRENAMED_STRUCT;
    }
    std::optional<RVV> get_shared_member_value_type() const override { return RVV_PRENAMED_STRUCT; }

    const Rv_struct* get_member_struct(int index) const override {
        CheckIndex(index);
        if (m_handedOut.empty()) m_handedOut.resize(m_elements->size());
        std::unique_ptr<Rv_prenamed_struct>& kept = m_handedOut[static_cast<std::size_t>(index)];
        if (!kept) {
            auto written = std::make_unique<Rv_prenamed_struct>();
            Write(*written, index, m_copy);
            kept = std::move(written);
        }
        return kept.get();
    }

    std::int8_t get_member_int8(int index) const override { throw Mismatch(index, RVV_INT8); }
    std::uint8_t get_member_uint8(int index) const override { throw Mismatch(index, RVV_UINT8); }
    std::int16_t get_member_int16(int index) const override { throw Mismatch(index, RVV_INT16); }
    std::uint16_t get_member_uint16(int index) const override { throw Mismatch(index, RVV_UINT16); }
    std::int32_t get_member_int32(int index) const override { throw Mismatch(index, RVV_INT32); }
    std::uint32_t get_member_uint32(int index) const override { throw Mismatch(index, RVV_UINT32); }
    std::int64_t get_member_int64(int index) const override { throw Mismatch(index, RVV_INT64); }
    std::uint64_t get_member_uint64(int index) const override { throw Mismatch(index, RVV_UINT64); }
    double get_member_double(int index) const override { throw Mismatch(index, RVV_DOUBLE); }
    bool get_member_bool(int index) const override { throw Mismatch(index, RVV_BOOL); }
    const std::string& get_member_string(int index) const override { throw Mismatch(index, RVV_STRING); }
    const Rv_array* get_member_array(int index) const override { throw Mismatch(index, RVV_ARRAY); }
    const Rv_date* get_member_date(int index) const override { throw Mismatch(index, RVV_DATE); }
    const Rv_binary* get_member_binary(int index) const override { throw Mismatch(index, RVV_BINARY); }
    const Rv_file* get_member_file(int index) const override { throw Mismatch(index, RVV_FILE); }
    const Rv_message* get_member_message(int index) const override { throw Mismatch(index, RVV_MESSAGE); }

private:
    void Encode(Rv_wire_writer& wire) const {
        wire.begin_array(get_member_count(), RVV_PRENAMED_STRUCT);
        for (std::size_t i = 0; i < m_elements->size(); ++i) m_encode(wire, (*m_elements)[i]);
        wire.end_array();
    }

    // The element the walk is at, written over the one before.
    const Rv_prenamed_struct& Walked(int index) const {
        if (!m_walked) m_walked = std::make_unique<Rv_prenamed_struct>();
        if (m_walkedIndex != index) {
            m_walkedIndex = -1;
            // Freed before the walk returns: it may refer to the list, whatever the array's copy flag.
            Write(*m_walked, index, false);
            m_walkedIndex = index;
        }
        return *m_walked;
    }

    void ForgetWalked() const {
        m_walked.reset();
        m_walkedIndex = -1;
    }

    void Write(Rv_prenamed_struct& target, int index, bool copy) const {
        m_write(&target, (*m_elements)[static_cast<std::size_t>(index)], copy);
    }

    void CheckIndex(int index) const {
        const int count = get_member_count();
        if (index < 0 || index >= count) throw Rv_out_of_range_exception(index, 0, count - 1);
    }

    // The refusal of a getter of another kind, once the index is checked.
    Rv_type_mismatch_exception Mismatch(int index, RVV requested) const {
        CheckIndex(index);
        return Rv_type_mismatch_exception(RVV_PRENAMED_STRUCT, requested);
    }

    std::shared_ptr<const List> m_owned;
    const List* m_elements;
    Writer m_write;
    Encoder m_encode;
    bool m_copy;
    mutable std::unique_ptr<Rv_prenamed_struct> m_walked;
    mutable int m_walkedIndex = -1;
    mutable std::vector<std::unique_ptr<Rv_prenamed_struct>> m_handedOut;
};

}  // namespace wynrpc
