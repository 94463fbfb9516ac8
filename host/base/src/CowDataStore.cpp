#include <framework/CowDataStore.h>

#include <vector>

namespace zel::framework {

CowDataStore::CowDataStore(const CMetaClass& metaClass)
    : m_asArchetype(std::make_unique<AsArchetype>(AsArchetype{&metaClass, {}})) {}

void CowDataStore::SetOwner(CScriptable* owner) {
    m_owner = owner;
    for (const auto& property : GetOwnProperties()) property->SetOwner(owner);
}

const Property* CowDataStore::GetProperty(PropId id) const {
    if (const Property* own = FindOwn(id)) return own;
    return m_archetype ? m_archetype->FindDefault(id) : nullptr;
}

Property* CowDataStore::GetProperty(PropId id) {
    if (Property* own = FindOwn(id)) return own;
    const Property* shared = m_archetype ? m_archetype->FindDefault(id) : nullptr;
    return shared ? &CopyIn(*shared) : nullptr;
}

const Property* CowDataStore::FindDefault(PropId id) const {
    if (const std::uint32_t slot = Layout().SlotOf(id); slot != PropertyLayout::NONE)
        return GetOwnProperties()[slot].get();
    return m_archetype ? m_archetype->FindDefault(id) : nullptr;
}

const PropertyLayout& CowDataStore::Layout() const {
    if (!m_asArchetype) m_asArchetype = std::make_unique<AsArchetype>();
    PropertyLayout& layout = m_asArchetype->layout;
    const auto& defaults = GetOwnProperties();
    // A property replaced keeps its slot; one added moves those after it.
    if (layout.Count() == defaults.size()) return layout;
    std::vector<PropId> ids;
    ids.reserve(defaults.size());
    for (const auto& property : defaults) ids.push_back(property->GetPropertyId());
    layout.Build(ids);
    return layout;
}

Property& CowDataStore::CopyIn(const Property& shared) {
    Property& copy = Insert(shared.Clone(), false);
    copy.SetOwner(m_owner);
    return copy;
}

}  // namespace zel::framework
