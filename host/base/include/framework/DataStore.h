// A set of properties by PropId, owning them.
//
// Models the host's property store; kept sorted by id, which is also the order the builders add them in.
// Each property's id is kept beside it in the list, so that a look-up reads the list alone and touches
// only the property it finds: an object's copies lie apart from each other in the heap. An entry holds
// a property, or a small value in place of one (InPlaceValue), which only an object's store makes.
// Not a polymorphic base: a store is used as what it is, so that a look-up costs no virtual call.
#pragma once

#include <framework/BaseTypes.h>
#include <framework/InPlaceValue.h>
#include <framework/Property.h>
#include <framework/PropertyPool.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace zel::framework {

class DataStore {
public:
    // A property or a value held in place, by id: 16 bytes either way.
    class Entry {
    public:
        Entry(PropId id, std::unique_ptr<Property> property) : m_id(id), m_inPlace(false), m_property(property.release()) {}
        Entry(PropId id, const InPlaceValue& value) : m_id(id), m_inPlace(true), m_value(value) {}
        Entry(Entry&& other) noexcept { Take(other); }
        Entry& operator=(Entry&& other) noexcept {
            if (this != &other) {
                Release();
                Take(other);
            }
            return *this;
        }
        ~Entry() { Release(); }

        PropId Id() const { return m_id; }
        // Null when the entry holds its value in place.
        Property* GetProperty() const { return m_inPlace ? nullptr : m_property; }
        // Null when the entry holds a property.
        const InPlaceValue* GetInPlace() const { return m_inPlace ? &m_value : nullptr; }
        void Hold(std::unique_ptr<Property> property) { *this = Entry(m_id, std::move(property)); }
        void Hold(const InPlaceValue& value) { *this = Entry(m_id, value); }

    private:
        void Take(Entry& other) noexcept {
            m_id = other.m_id;
            m_inPlace = other.m_inPlace;
            if (m_inPlace)
                m_value = other.m_value;
            else
                m_property = std::exchange(other.m_property, nullptr);
        }
        void Release() noexcept {
            if (!m_inPlace) delete m_property;
        }

        PropId m_id = 0;
        bool m_inPlace = false;
        union {
            Property* m_property = nullptr;
            InPlaceValue m_value;
        };
    };
    using PropertyList = std::vector<Entry, PropertyPoolAllocator<Entry>>;

    DataStore() = default;
    DataStore(const DataStore&) = delete;
    DataStore& operator=(const DataStore&) = delete;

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
    void Reserve(std::size_t count) { m_properties.reserve(count); }

    // The properties this store holds itself, by id.
    const PropertyList& GetOwnProperties() const { return m_properties; }
    std::size_t GetOwnCount() const { return m_properties.size(); }

protected:
    const Entry* FindEntry(PropId id) const {
        const auto found = std::lower_bound(m_properties.begin(), m_properties.end(), id, IdBelow);
        return found != m_properties.end() && found->Id() == id ? &*found : nullptr;
    }
    Property* FindOwn(PropId id) const {
        const Entry* entry = FindEntry(id);
        return entry ? entry->GetProperty() : nullptr;
    }
    // Inserts in id order and returns the property kept.
    Property& Insert(std::unique_ptr<Property> property, bool replaceExisting);
    // Holds value in place under id, in place of what the store held for it.
    void HoldInPlace(PropId id, const InPlaceValue& value);
    void Erase(PropId id);

private:
    static bool IdBelow(const Entry& entry, PropId id) { return entry.Id() < id; }
    PropertyList::iterator At(PropId id) { return std::lower_bound(m_properties.begin(), m_properties.end(), id, IdBelow); }

    PropertyList m_properties;
};

}  // namespace zel::framework
