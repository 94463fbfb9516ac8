// An object's data store, layered over its class's archetype, copy-on-write.
//
// The store reads through to the archetype and copies a property into its own layer at the first
// mutable lookup, so an object that keeps its defaults costs no property of its own. A small value
// (InPlaceValue) or a short text (an object's name mostly) is held in the own layer's list in place of
// a copy, and a value written back to the default leaves the layer. Objects are many: the store keeps
// its list and the archetype only, the object hands its copies their owner; the archetype first, so
// that the list's counts end the store and an object's next field takes the rest of their word.
#pragma once

#include <framework/ArchetypeDataStore.h>
#include <framework/DataStore.h>
#include <framework/PropertyT.h>

#include <string>
#include <string_view>

namespace zel::framework {

class CScriptable;

namespace detail {

struct StoreArchetype {
    const ArchetypeDataStore* m_archetype = nullptr;
};

}  // namespace detail

class CowDataStore final : private detail::StoreArchetype, public DataStore {
public:
    void SetArchetype(const ArchetypeDataStore* archetype) { m_archetype = archetype; }
    const ArchetypeDataStore* GetArchetype() const { return m_archetype; }

    // What the object reads for an id: the property holding its value (the own copy or the default) and,
    // when the own layer holds the value or text in place, the entry holding it (the property is then
    // the default).
    struct Held {
        const Property* property = nullptr;
        const Entry* inPlace = nullptr;
    };
    Held Find(PropId id) const {
        if (const Entry* own = FindEntry(id)) {
            if (const Property* copy = own->GetProperty()) return {copy, nullptr};
            return {m_archetype->FindDefault(id), own};
        }
        return {m_archetype ? m_archetype->FindDefault(id) : nullptr, nullptr};
    }

    // Null when the store has no property of that id, or holds its value in place.
    const Property* GetProperty(PropId id) const {
        const Held held = Find(id);
        return held.inPlace ? nullptr : held.property;
    }
    // Copies the archetype's property into the own layer on first use, the copy given owner (null for a
    // store of no object); null as the const look-up.
    Property* GetProperty(PropId id, CScriptable* owner);
    // Copies shared, the archetype's property found before, into the own layer, the copy given owner.
    Property& CopyIn(const Property& shared, CScriptable* owner);
    // Holds value for shared, the archetype's property, in the own layer; the default's own value
    // leaves the layer.
    void HoldInPlace(const Property& shared, const InPlaceValue& value);
    // The same for a text of shared, a text property: a short one is held in place, a longer one in a
    // copy given owner, returned for the text to be written into it (null otherwise).
    PropertyT<std::string>* HoldText(const PropertyT<std::string>& shared, std::string_view text, CScriptable* owner);

    bool HasOwnCopy(PropId id) const { return FindEntry(id) != nullptr; }
};

}  // namespace zel::framework
