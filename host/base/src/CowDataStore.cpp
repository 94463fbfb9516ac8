#include <framework/CowDataStore.h>

#include <vector>

namespace zel::framework {

CowDataStore::CowDataStore(const CMetaClass& metaClass)
    : m_asArchetype(std::make_unique<AsArchetype>(AsArchetype{&metaClass, {}})) {}

void CowDataStore::SetOwner(CScriptable* owner) {
    m_owner = owner;
    for (const Entry& entry : GetOwnProperties())
        if (Property* copy = entry.GetProperty()) copy->SetOwner(owner);
}

Property* CowDataStore::GetProperty(PropId id) {
    if (const Entry* own = FindEntry(id)) return own->GetProperty();
    const Property* shared = m_archetype ? m_archetype->FindDefault(id) : nullptr;
    return shared ? &CopyIn(*shared) : nullptr;
}

const PropertyLayout& CowDataStore::Relayout() const {
    if (!m_asArchetype) m_asArchetype = std::make_unique<AsArchetype>();
    PropertyLayout& layout = m_asArchetype->layout;
    const auto& defaults = GetOwnProperties();
    std::vector<PropId> ids;
    ids.reserve(defaults.size());
    for (const Entry& entry : defaults) ids.push_back(entry.Id());
    layout.Build(ids);
    return layout;
}

Property& CowDataStore::CopyIn(const Property& shared) {
    Property& copy = Insert(shared.Clone(), false);
    copy.SetOwner(m_owner);
    return copy;
}

void CowDataStore::HoldInPlace(const Property& shared, const InPlaceValue& value) {
    if (value == shared.GetInPlaceAccess()->InPlaceOwnValue())
        Erase(shared.GetPropertyId());
    else
        DataStore::HoldInPlace(shared.GetPropertyId(), value);
}

}  // namespace zel::framework
