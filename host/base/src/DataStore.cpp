#include <framework/DataStore.h>

#include <algorithm>
#include <utility>

namespace zel::framework {
void DataStore::AddProperty(Property* property, bool replaceExisting) {
    if (property) Insert(std::unique_ptr<Property>(property), replaceExisting);
}

void DataStore::Merge(const DataStore& other) {
    for (const Entry& entry : other.m_properties)
        if (!FindOwn(entry.id)) Insert(entry.property->Clone(), false);
}

Property& DataStore::Insert(std::unique_ptr<Property> property, bool replaceExisting) {
    const PropId id = property->GetPropertyId();
    const auto at = std::lower_bound(m_properties.begin(), m_properties.end(), id, IdBelow);
    if (at == m_properties.end() || at->id != id) return *m_properties.insert(at, Entry{id, std::move(property)})->property;
    if (replaceExisting) at->property = std::move(property);
    return *at->property;
}

}  // namespace zel::framework
