#include <framework/DataStore.h>

#include <algorithm>
#include <cstddef>
#include <utility>

namespace zel::framework {
namespace {

// Adds an entry at at. A list doubles up to four entries, then grows by one while it fits a pool block:
// an object's layer mostly stays at a few, and the pool keeps a block left behind for its own size only.
// A list past a pool block is the general heap's and doubles again.
template <typename Held>
DataStore::Entry& AddAt(DataStore::PropertyList& list, DataStore::PropertyList::iterator at, PropId id,
                        Held&& held) {
    constexpr std::size_t DOUBLED_UP_TO = 4;
    constexpr std::size_t BY_ONE_UP_TO = PropertyPool::MAX_BLOCK / sizeof(DataStore::Entry);
    const std::size_t size = list.size();
    if (size == list.capacity() && size >= DOUBLED_UP_TO && size < BY_ONE_UP_TO) {
        const auto index = at - list.begin();
        list.reserve(size + 1);
        at = list.begin() + index;
    }
    return *list.emplace(at, id, std::forward<Held>(held));
}

}  // namespace

void DataStore::AddProperty(Property* property, bool replaceExisting) {
    if (property) Insert(std::unique_ptr<Property>(property), replaceExisting);
}

void DataStore::Merge(const DataStore& other) {
    for (const Entry& entry : other.m_properties) {
        if (FindEntry(entry.Id())) continue;
        if (const InPlaceValue* held = entry.GetInPlace())
            HoldInPlace(entry.Id(), *held);
        else
            Insert(entry.GetProperty()->Clone(), false);
    }
}

Property& DataStore::Insert(std::unique_ptr<Property> property, bool replaceExisting) {
    const PropId id = property->GetPropertyId();
    const auto at = At(id);
    if (at == m_properties.end() || at->Id() != id) {
        return *AddAt(m_properties, at, id, std::move(property)).GetProperty();
    }
    // A property takes the place of a value held in place.
    if (replaceExisting || !at->GetProperty()) at->Hold(std::move(property));
    return *at->GetProperty();
}

void DataStore::HoldInPlace(PropId id, const InPlaceValue& value) {
    const auto at = At(id);
    if (at == m_properties.end() || at->Id() != id)
        AddAt(m_properties, at, id, value);
    else
        at->Hold(value);
}

void DataStore::Erase(PropId id) {
    const auto at = At(id);
    if (at != m_properties.end() && at->Id() == id) m_properties.erase(at);
}

}  // namespace zel::framework
