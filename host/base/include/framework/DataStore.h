// A set of properties by PropId, owning them.
//
// Models the host's property store; kept sorted by id, which is also the order the builders add them in.
// Each property's id is kept beside it in the list, so that a look-up reads the list alone and touches
// only the property it finds: an object's copies lie apart from each other in the heap. An entry holds
// a property, or a small value or a short text in place of one, which only an object's store makes.
// Not a polymorphic base: a store is used as what it is, so that a look-up costs no virtual call.
//
// The list is one block of the property pool and two counts, 12 bytes of the store's own: an object's
// next field may take the rest of its word. Entries are plain bytes, the store owning the properties
// they point at, so that the list moves them as memory when it grows or takes one in.
#pragma once

#include <framework/BaseTypes.h>
#include <framework/InPlaceValue.h>
#include <framework/Property.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace zel::framework {

class DataStore {
public:
    // A property, a value held in place or a short text held in place, by id: 16 bytes each.
    class Entry {
    public:
        // The longest text held in place.
        static constexpr std::size_t TEXT_IN_PLACE = 11;

        Entry(PropId id, Property* property) : m_id(id), m_held(PROPERTY), m_property(property) {}
        Entry(PropId id, const InPlaceValue& value) : m_id(id), m_held(VALUE), m_value(value) {}
        // text is TEXT_IN_PLACE long at most.
        Entry(PropId id, std::string_view text);

        PropId Id() const { return m_id; }
        // Null when the entry holds its value in place.
        Property* GetProperty() const { return m_held == PROPERTY ? m_property : nullptr; }
        // Null unless the entry holds a value in place.
        const InPlaceValue* GetInPlace() const { return m_held == VALUE ? &m_value : nullptr; }
        // The text held in place; the entry holds neither a property nor a value.
        std::string GetText() const;
        bool TextEquals(std::string_view text) const;

    private:
        static constexpr std::uint8_t PROPERTY = 0;
        static constexpr std::uint8_t VALUE = 1;
        // TEXT + n: a text of n characters, the first ones in m_head.
        static constexpr std::uint8_t TEXT = 2;
        static constexpr std::size_t HEAD = 3;

        std::size_t TextLength() const { return m_held - TEXT; }

        PropId m_id;
        std::uint8_t m_held;
        char m_head[HEAD];
        union {
            Property* m_property;
            InPlaceValue m_value;
            char m_tail[TEXT_IN_PLACE - HEAD];
        };
    };
    static_assert(std::is_trivially_copyable_v<Entry> && sizeof(Entry) == 16);

    DataStore() = default;
    DataStore(const DataStore&) = delete;
    DataStore& operator=(const DataStore&) = delete;
    ~DataStore();

    // Null when the store has no property of that id, or holds its value in place.
    const Property* GetProperty(PropId id) const { return FindOwn(id); }
    Property* GetProperty(PropId id) { return FindOwn(id); }

    // Takes ownership of property (null hands over nothing). When a property of the same id is already
    // there, replaceExisting chooses which of the two is kept; the other is freed.
    void AddProperty(Property* property, bool replaceExisting);
    // Adds a copy of every property of other's own that this store lacks.
    void Merge(const DataStore& other);
    // Room for count entries at once, for a store whose values are known to come: a list grown one value
    // at a time leaves each block it outgrew in the pool.
    void Reserve(std::size_t count);

    // The properties this store holds itself, by id.
    std::span<const Entry> GetOwnProperties() const { return {m_entries, m_size}; }
    std::size_t GetOwnCount() const { return m_size; }
    // How many entries the list has room for.
    std::size_t GetOwnRoom() const { return m_room; }

protected:
    const Entry* FindEntry(PropId id) const {
        const Entry* found = LowerBound(id);
        return Holds(found, id) ? found : nullptr;
    }
    Property* FindOwn(PropId id) const {
        const Entry* entry = FindEntry(id);
        return entry ? entry->GetProperty() : nullptr;
    }
    // Inserts in id order and returns the property kept.
    Property& Insert(std::unique_ptr<Property> property, bool replaceExisting);
    // Holds value in place under id, in place of what the store held for it.
    void HoldInPlace(PropId id, const InPlaceValue& value) { Hold(Entry(id, value)); }
    // The same for a text of Entry::TEXT_IN_PLACE characters at most.
    void HoldText(PropId id, std::string_view text) { Hold(Entry(id, text)); }
    void Erase(PropId id);

private:
    Entry* LowerBound(PropId id) const {
        return std::lower_bound(m_entries, m_entries + m_size, id,
                                [](const Entry& entry, PropId below) { return entry.Id() < below; });
    }
    // Whether at, where LowerBound(id) is, holds id.
    bool Holds(const Entry* at, PropId id) const { return at != m_entries + m_size && at->Id() == id; }
    // Puts entry in the place of what the store held for its id, or adds it in id order.
    void Hold(const Entry& entry);
    // Adds entry at at, in id order.
    void AddAt(Entry* at, const Entry& entry);
    // Puts with in the place of at, freeing what at held.
    static void Replace(Entry& at, const Entry& with);
    // Moves the list to a block of room entries.
    void Regrow(std::size_t room);

    Entry* m_entries = nullptr;
    std::uint16_t m_size = 0;
    std::uint16_t m_room = 0;
};

}  // namespace zel::framework
