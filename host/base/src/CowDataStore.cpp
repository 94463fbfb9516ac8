#include <framework/CowDataStore.h>

#include <vector>

namespace zel::framework {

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
    const auto& defaults = GetOwnProperties();
    if (!m_layout) m_layout = std::make_unique<PropertyLayout>();
    // A property replaced keeps its slot; one added moves those after it.
    if (m_layout->Count() != defaults.size()) {
        std::vector<PropId> ids;
        ids.reserve(defaults.size());
        for (const auto& property : defaults) ids.push_back(property->GetPropertyId());
        m_layout->Build(ids);
    }
    if (const std::uint32_t slot = m_layout->SlotOf(id); slot != PropertyLayout::NONE) return defaults[slot].get();
    return m_archetype ? m_archetype->FindDefault(id) : nullptr;
}

Property& CowDataStore::CopyIn(const Property& shared) {
    Property& copy = Insert(shared.Clone(), false);
    copy.SetOwner(m_owner);
    return copy;
}

}  // namespace zel::framework
