/*
 * Layers an object's own property values over the defaults it shares through its archetype. A
 * lookup tries the own entries first; a default found in the archetype is cloned in before it is
 * handed out, so that a change never reaches the shared one.
 */
#include <framework/CowDataStore.h>

namespace zel::framework {

Property* CowDataStore::GetProperty(PropId id, CScriptable* owner) {
    if (const Entry* own = FindEntry(id)) return own->GetProperty();
    const Property* shared = m_archetype ? m_archetype->FindDefault(id) : nullptr;
    return shared ? &CopyIn(*shared, owner) : nullptr;
}

Property& CowDataStore::CopyIn(const Property& shared, CScriptable* owner) {
    // With false, a property the object already owns stays and the clone is dropped.
    Property& copy = Insert(shared.Clone(), false);
    copy.SetOwner(owner);
    return copy;
}

void CowDataStore::HoldInPlace(const Property& shared, const InPlaceValue& value) {
    // A value equal to the default needs no entry: without one, the shared default shows through
    // again.
    if (value == shared.GetInPlaceAccess()->InPlaceOwnValue())
        Erase(shared.GetPropertyId());
    else
        DataStore::HoldInPlace(shared.GetPropertyId(), value);
}

PropertyT<std::string>* CowDataStore::HoldText(const PropertyT<std::string>& shared, std::string_view text,
                                               CScriptable* owner) {
    // Too long for an entry: the text is not written here, and the caller gets the object's own
    // property to put it in. A null result means that nothing is left to do.
    if (text.size() > Entry::TEXT_IN_PLACE) return &static_cast<PropertyT<std::string>&>(CopyIn(shared, owner));
    if (text == shared.GetValue())
        Erase(shared.GetPropertyId());
    else
        DataStore::HoldText(shared.GetPropertyId(), text);
    return nullptr;
}

}  // namespace zel::framework
