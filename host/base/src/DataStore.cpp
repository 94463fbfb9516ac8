#include <framework/DataStore.h>

#include <algorithm>
#include <utility>

namespace zel::framework {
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
    if (at == m_properties.end() || at->Id() != id) return *m_properties.emplace(at, id, std::move(property))->GetProperty();
    // A property takes the place of a value held in place.
    if (replaceExisting || !at->GetProperty()) at->Hold(std::move(property));
    return *at->GetProperty();
}

void DataStore::HoldInPlace(PropId id, const InPlaceValue& value) {
    const auto at = At(id);
    if (at == m_properties.end() || at->Id() != id)
        m_properties.emplace(at, id, value);
    else
        at->Hold(value);
}

void DataStore::Erase(PropId id) {
    const auto at = At(id);
    if (at != m_properties.end() && at->Id() == id) m_properties.erase(at);
}

}  // namespace zel::framework
