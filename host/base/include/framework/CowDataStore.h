// A data store layered over an archetype, copy-on-write.
//
// A metaclass's archetype is a CowDataStore without a layer below; it holds every default of the class,
// its ancestors' merged in. An object's store reads through to the archetype and copies a property
// into its own layer at the first mutable lookup, so an object that keeps its defaults costs no
// property of its own. A small value (InPlaceValue) is held in the own layer's list in place of a copy,
// and a value written back to the default leaves the layer. The archetype finds a default through its
// layout, made at the first look-up from a layer above and again after a property was added.
#pragma once

#include <framework/DataStore.h>
#include <framework/PropertyLayout.h>

#include <cstdint>
#include <memory>

namespace zel::framework {

class CMetaClass;
class CScriptable;

class CowDataStore final : public DataStore {
public:
    CowDataStore() = default;
    // The archetype of metaClass.
    explicit CowDataStore(const CMetaClass& metaClass);

    const CMetaClass* GetMetaClass() const { return m_asArchetype ? m_asArchetype->metaClass : nullptr; }

    void SetArchetype(const CowDataStore* archetype) { m_archetype = archetype; }
    const CowDataStore* GetArchetype() const { return m_archetype; }
    // The owner given to every property of the own layer, now and when copied in.
    void SetOwner(CScriptable* owner);

    // What the object reads for an id: the property holding its value (the own copy or the default) and,
    // when the own layer holds the value in place, that value (the property is then the default).
    struct Held {
        const Property* property = nullptr;
        const InPlaceValue* inPlace = nullptr;
    };
    Held Find(PropId id) const {
        if (const Entry* own = FindEntry(id)) {
            if (const Property* copy = own->GetProperty()) return {copy, nullptr};
            return {m_archetype->FindDefault(id), own->GetInPlace()};
        }
        return {m_archetype ? m_archetype->FindDefault(id) : nullptr, nullptr};
    }

    // Null when the store has no property of that id, or holds its value in place.
    const Property* GetProperty(PropId id) const {
        const Held held = Find(id);
        return held.inPlace ? nullptr : held.property;
    }
    // Copies the archetype's property into the own layer on first use; null as the const look-up.
    Property* GetProperty(PropId id);
    // Copies shared, the archetype's property found before, into the own layer: the copy.
    Property& CopyIn(const Property& shared);
    // Holds value for shared, the archetype's property, in the own layer; the default's own value
    // leaves the layer.
    void HoldInPlace(const Property& shared, const InPlaceValue& value);

    bool HasOwnCopy(PropId id) const { return FindEntry(id) != nullptr; }

private:
    // What only an archetype has, out of line: objects' stores are many.
    struct AsArchetype {
        const CMetaClass* metaClass = nullptr;
        PropertyLayout layout;
    };

    // The property of the own layer of id, as the archetype of a layer above.
    const Property* FindDefault(PropId id) const {
        if (const std::uint32_t slot = Layout().SlotOf(id); slot != PropertyLayout::NONE)
            return GetOwnProperties()[slot].GetProperty();
        return m_archetype ? m_archetype->FindDefault(id) : nullptr;
    }
    // A property replaced keeps its slot; one added moves those after it.
    const PropertyLayout& Layout() const {
        if (m_asArchetype && m_asArchetype->layout.Count() == GetOwnCount()) return m_asArchetype->layout;
        return Relayout();
    }
    const PropertyLayout& Relayout() const;

    const CowDataStore* m_archetype = nullptr;
    CScriptable* m_owner = nullptr;
    mutable std::unique_ptr<AsArchetype> m_asArchetype;
};

}  // namespace zel::framework
