#include <framework/CowDataStore.h>

namespace zel::framework {

void CowDataStore::SetOwner(CScriptable* owner) {
    m_owner = owner;
    for (const auto& property : GetOwnProperties()) property->SetOwner(owner);
}

const Property* CowDataStore::GetProperty(PropId id) const {
    if (const Property* own = FindOwn(id)) return own;
    return m_archetype ? m_archetype->GetProperty(id) : nullptr;
}

Property* CowDataStore::GetProperty(PropId id) {
    if (Property* own = FindOwn(id)) return own;
    const Property* shared = m_archetype ? m_archetype->GetProperty(id) : nullptr;
    return shared ? &CopyIn(*shared) : nullptr;
}

Property& CowDataStore::CopyIn(const Property& shared) {
    Property& copy = Insert(shared.Clone(), false);
    copy.SetOwner(m_owner);
    return copy;
}

}  // namespace zel::framework
