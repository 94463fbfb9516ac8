// A set of properties by PropId, owning them.
//
// Models the host's property store; kept sorted by id, which is also the order the builders add them in.
// Each property's id is kept beside it in the list, so that a look-up reads the list alone and touches
// only the property it finds: an object's copies lie apart from each other in the heap.
// Not a polymorphic base: a store is used as what it is, so that a look-up costs no virtual call.
#pragma once

#include <framework/BaseTypes.h>
#include <framework/Property.h>
#include <framework/PropertyPool.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace zel::framework {

class DataStore {
public:
    struct Entry {
        PropId id;
        std::unique_ptr<Property> property;
    };
    using PropertyList = std::vector<Entry, PropertyPoolAllocator<Entry>>;

    DataStore() = default;
    DataStore(const DataStore&) = delete;
    DataStore& operator=(const DataStore&) = delete;

    // Null when the store has no property of that id.
    const Property* GetProperty(PropId id) const { return FindOwn(id); }
    Property* GetProperty(PropId id) { return FindOwn(id); }

    // Takes ownership of property (null hands over nothing). When a property of the same id is already
    // there, replaceExisting chooses which of the two is kept; the other is freed.
    void AddProperty(Property* property, bool replaceExisting);
    // Adds a copy of every property of other's own that this store lacks.
    void Merge(const DataStore& other);

    // The properties this store holds itself, by id.
    const PropertyList& GetOwnProperties() const { return m_properties; }
    std::size_t GetOwnCount() const { return m_properties.size(); }

protected:
    Property* FindOwn(PropId id) const {
        const auto found = std::lower_bound(m_properties.begin(), m_properties.end(), id, IdBelow);
        return found != m_properties.end() && found->id == id ? found->property.get() : nullptr;
    }
    // Inserts in id order and returns the property kept.
    Property& Insert(std::unique_ptr<Property> property, bool replaceExisting);

private:
    static bool IdBelow(const Entry& entry, PropId id) { return entry.id < id; }

    PropertyList m_properties;
};

}  // namespace zel::framework
