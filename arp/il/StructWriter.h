// Fills a prenamed struct member after member: installs the struct's name table, then each call adds
// the next member by index, so the order of the calls is the wire order of the table's names.
// A struct that has the table already (the scratch struct a walk writes entry after entry into) is
// rewritten in place: a member that is of the class the call would make is kept and rewritten, nested
// structs and lists too, so an entry of the shape of the one before costs no heap node; from the first
// member that differs on, the members are made afresh.
#pragma once

#include "MessageValues.h"

#include <wynrpc/Rv_prenamed_struct.h>
#include <wynrpc/Rv_scalar.h>
#include <wynrpc/Rv_struct.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace il_values {

// The value class of each scalar kind a writer adds (declarations only, for decltype).
wynrpc::Rv_bool ScalarValueOf(bool);
wynrpc::Rv_int8 ScalarValueOf(std::int8_t);
wynrpc::Rv_uint8 ScalarValueOf(std::uint8_t);
wynrpc::Rv_int16 ScalarValueOf(std::int16_t);
wynrpc::Rv_uint16 ScalarValueOf(std::uint16_t);
wynrpc::Rv_int32 ScalarValueOf(std::int32_t);
wynrpc::Rv_uint32 ScalarValueOf(std::uint32_t);
wynrpc::Rv_string ScalarValueOf(const char*);
wynrpc::Rv_string ScalarValueOf(const std::string&);

class StructWriter {
public:
    StructWriter(wynrpc::Rv_prenamed_struct* target, const char* const* names) : m_target(target) {
        if (target->get_name_table() != names) target->clear(names);
    }

    // A scalar member of exactly T's kind (bool, i8, u8, i16, u16, i32, u32 or a text).
    template <typename T>
    StructWriter& Add(const T& value) {
        using Value = decltype(ScalarValueOf(value));
        if (auto* kept = Kept<Value>()) {
            kept->set_value(value);
        } else {
            m_target->add_member(m_next, value);
        }
        ++m_next;
        return *this;
    }

    // A nested prenamed struct of the table names filled by fill(StructWriter&); count, the members it
    // will have, is the wire writer's (WireStructWriter.h).
    template <typename Fill>
    StructWriter& Struct(const char* const* names, int /*count*/, Fill fill) {
        return Nested<wynrpc::Rv_prenamed_struct>([&](wynrpc::Rv_prenamed_struct& s) { FillStruct(&s, names, fill); });
    }

    // An array of prenamed structs as Struct, one per element, each filled by fill(writer, element).
    template <typename T, typename Fill>
    StructWriter& StructList(const std::vector<T>& elements, const char* const* names, int /*count*/, Fill fill) {
        return Nested<wynrpc::Rv_array>([&](wynrpc::Rv_array& list) {
            WriteStructList(list, elements, [&](wynrpc::Rv_prenamed_struct* s, const T& element) {
                FillStruct(s, names, [&](StructWriter& w) { fill(w, element); });
            });
        });
    }

    // A plain struct of one member named alternative, a prenamed struct as Struct; of none when
    // alternative is null. A prenamed struct it holds already is kept and rewritten, whichever the
    // alternative.
    template <typename Fill>
    StructWriter& Union(const char* alternative, const char* const* names, int /*count*/, Fill fill) {
        return Nested<wynrpc::Rv_struct>([&](wynrpc::Rv_struct& u) { WriteUnion(u, alternative, names, fill); });
    }

    // A list of numbers as a read-only array.
    template <typename T>
    StructWriter& Numbers(const std::vector<T>& values, bool copy) {
        return ReadOnlyList<T>(values.begin(), static_cast<int>(values.size()), NumberKind<T>(), copy);
    }
    StructWriter& Bytes(const unsigned char* bytes, int width, bool copy) {
        return ReadOnlyList<unsigned char>(bytes, width, wynrpc::RVV_UINT8, copy);
    }

    // A read-only array of count elements of the kind from begin (NewReadOnlyList).
    template <typename Element, typename Iterator>
    StructWriter& ReadOnlyList(Iterator begin, int count, wynrpc::RVV kind, bool copy) {
        if (!RewriteReadOnlyList<Element>(m_target->get_member_to_rewrite(m_next), begin, count, kind, copy)) {
            m_target->remove_members_from(m_next);
            m_target->add_member_and_own(m_next, NewReadOnlyList<Element>(begin, count, kind, copy));
        }
        ++m_next;
        return *this;
    }

    // A nested V (a struct or an array with a container) filled by write(V&).
    template <typename V, typename Write>
    StructWriter& Nested(Write write) {
        if (auto* kept = Kept<V>()) {
            write(*kept);
        } else {
            auto value = std::make_unique<V>();
            write(*value);
            m_target->add_member_and_own(m_next, value.release());
        }
        ++m_next;
        return *this;
    }

    // The struct, without the members a rewritten struct had past the ones written.
    wynrpc::Rv_prenamed_struct* Done() const {
        m_target->remove_members_from(m_next);
        return m_target;
    }

private:
    // s filled by fill(StructWriter&) over the table names.
    template <typename Fill>
    static void FillStruct(wynrpc::Rv_prenamed_struct* s, const char* const* names, Fill fill) {
        StructWriter writer(s, names);
        fill(writer);
        writer.Done();
    }

    template <typename Fill>
    static void WriteUnion(wynrpc::Rv_struct& u, const char* alternative, const char* const* names, Fill fill) {
        if (alternative == nullptr) {
            u.clear();
            return;
        }
        if (auto* kept = u.get_member_count() == 1 ? AsRewritable<wynrpc::Rv_prenamed_struct>(u.get_member_to_rewrite(0))
                                                   : nullptr) {
            u.rename_member(0, alternative);
            FillStruct(kept, names, fill);
            return;
        }
        u.clear();
        auto fresh = std::make_unique<wynrpc::Rv_prenamed_struct>();
        FillStruct(fresh.get(), names, fill);
        u.add_member_and_own(alternative, fresh.release());
    }

    // The next member when it is a V, to be rewritten; else null, and it and the members after it gone.
    template <typename V>
    V* Kept() {
        if (auto* kept = AsRewritable<V>(m_target->get_member_to_rewrite(m_next))) return kept;
        m_target->remove_members_from(m_next);
        return nullptr;
    }

    wynrpc::Rv_prenamed_struct* m_target;
    int m_next = 0;
};

}  // namespace il_values
