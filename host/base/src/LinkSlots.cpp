/*
 * Numbers objects through one table shared by all of them, so that a link can name an object by
 * its slot. Slots given back form a list through nextFree and are reused, the latest first, before
 * the table grows.
 */
#include <framework/LinkSlots.h>

#include <framework/CZelRunTimeError.h>

#include <algorithm>
#include <limits>
#include <string>

namespace zel::framework {

LinkSlots::Slot LinkSlots::Take(CScriptable& object) {
    Slot slot = s_firstFree;
    if (slot != NONE) {
        s_firstFree = s_entries[slot].nextFree;
    } else {
        if (s_size == s_capacity) Grow();
        slot = s_size++;
    }
    s_entries[slot].object = &object;
    return slot;
}

void LinkSlots::Give(Slot slot) {
    s_entries[slot].nextFree = s_firstFree;
    s_firstFree = slot;
}

void LinkSlots::Grow() {
    // 1024 entries become 1536, then 2304. Above two thirds of the limit the capacity goes
    // straight to it, since adding half could overflow Slot.
    constexpr Slot most = std::numeric_limits<Slot>::max();
    if (s_capacity == most) throw CZelRunTimeError("No more than " + std::to_string(most) + " objects can be linked");
    // By half again: a third of the entries unused at most.
    const Slot capacity = s_capacity == 0 ? 1024 : s_capacity > most / 3 * 2 ? most : s_capacity + s_capacity / 2;
    Entry* grown = new Entry[capacity];
    std::copy(s_entries, s_entries + s_size, grown);
    delete[] s_entries;
    // Growing moves the entries: slots stay valid, pointers into the table do not.
    s_entries = grown;
    s_capacity = capacity;
    // Uses up entry 0, so Take starts at 1.
    if (s_size == 0) s_entries[s_size++].object = nullptr;
}

}  // namespace zel::framework
