// The objects that have relation links, each under a number of 32 bits: the other ends of its links keep
// the number in place of a pointer, so that a link's cell takes 8 B. A number is the object's while it
// has a link; freed, it is given to the next object linked. Number 0 is no object (a hole in a list).
//
// Never freed: objects alive at exit may still unlink in their destructors. Not thread-safe.
#pragma once

#include <cstdint>

namespace zel::framework {

class CScriptable;

class LinkSlots {
public:
    using Slot = std::uint32_t;
    static constexpr Slot NONE = 0;

    static Slot Take(CScriptable& object);
    static void Give(Slot slot);
    // Null for NONE.
    static CScriptable* At(Slot slot) { return s_entries[slot].object; }

private:
    union Entry {
        CScriptable* object;
        // While the slot is free: the next free one, NONE after the last.
        Slot nextFree;
    };
    static void Grow();

    static inline Entry* s_entries = nullptr;
    static inline Slot s_size = 0;
    static inline Slot s_capacity = 0;
    static inline Slot s_firstFree = NONE;
};

}  // namespace zel::framework
