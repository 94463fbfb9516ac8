// Small codes for the relation ids that links are made under, given in the order the ids are first
// linked: a link's cell keeps the code in a few bits where the id would take 32.
//
// Never freed; not thread-safe.
#pragma once

#include <framework/BaseTypes.h>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace zel::framework {

class RelationCodes {
public:
    using Code = std::uint8_t;
    static constexpr std::size_t CAPACITY = 256;

    // The code of id, given it on first use; CZelRunTimeError once every code is given.
    static Code CodeOf(RelationId id);
    // Nothing while id has no code.
    static std::optional<Code> Known(RelationId id) {
        for (std::size_t place = Home(id);; place = (place + 1) % INDEX_SIZE) {
            const std::uint16_t held = s_index[place];
            if (held == 0) return std::nullopt;
            if (s_ids[held - 1] == id) return static_cast<Code>(held - 1);
        }
    }
    static RelationId IdOf(Code code) { return s_ids[code]; }

private:
    // An open-addressed index from ids to codes, twice as large as the codes: a place holds a code + 1,
    // or 0 when free.
    static constexpr std::size_t INDEX_BITS = 9;
    static constexpr std::size_t INDEX_SIZE = std::size_t{1} << INDEX_BITS;
    static_assert(INDEX_SIZE >= 2 * CAPACITY);
    // Fibonacci hashing: the top bits of the product spread ids that differ in their low bits.
    static std::size_t Home(RelationId id) { return static_cast<std::uint32_t>(id * 2654435769u) >> (32 - INDEX_BITS); }

    static inline RelationId s_ids[CAPACITY] = {};
    static inline std::uint16_t s_index[INDEX_SIZE] = {};
    static inline std::size_t s_count = 0;
};

}  // namespace zel::framework
