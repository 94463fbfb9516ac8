// A metaclass's defaults: every property of the class, its ancestors' merged in.
//
// Objects' stores read through to it (CowDataStore); it finds a default through its layout, made at the
// first look-up from an object and again after a property was added.
#pragma once

#include <framework/DataStore.h>
#include <framework/PropertyLayout.h>

#include <cstdint>

namespace zel::framework {

class CMetaClass;

class ArchetypeDataStore final : public DataStore {
public:
    ArchetypeDataStore() = default;
    explicit ArchetypeDataStore(const CMetaClass& metaClass) : m_metaClass(&metaClass) {}

    const CMetaClass* GetMetaClass() const { return m_metaClass; }

    // The default of id; null when the class has none.
    const Property* FindDefault(PropId id) const {
        const std::uint32_t slot = Layout().SlotOf(id);
        return slot != PropertyLayout::NONE ? GetOwnProperties()[slot].GetProperty() : nullptr;
    }

private:
    // A property replaced keeps its slot; one added moves those after it.
    const PropertyLayout& Layout() const { return m_layout.Count() == GetOwnCount() ? m_layout : Relayout(); }
    const PropertyLayout& Relayout() const;

    const CMetaClass* m_metaClass = nullptr;
    mutable PropertyLayout m_layout;
};

}  // namespace zel::framework
