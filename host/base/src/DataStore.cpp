#include <framework/DataStore.h>

#include <algorithm>
#include <utility>

namespace zel::framework {
void DataStore::AddProperty(Property* property, bool replaceExisting) {
    if (property) Insert(std::unique_ptr<Property>(property), replaceExisting);
}

void DataStore::Merge(const DataStore& other) {
    for (const auto& property : other.m_properties)
        if (!FindOwn(property->GetPropertyId())) Insert(property->Clone(), false);
}

Property& DataStore::Insert(std::unique_ptr<Property> property, bool replaceExisting) {
    const PropId id = property->GetPropertyId();
    const auto at = std::lower_bound(m_properties.begin(), m_properties.end(), id, IdBelow);
    if (at == m_properties.end() || (*at)->GetPropertyId() != id) return **m_properties.insert(at, std::move(property));
    if (replaceExisting) *at = std::move(property);
    return **at;
}

}  // namespace zel::framework
