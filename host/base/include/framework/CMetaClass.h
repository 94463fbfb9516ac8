// The host's description of a scriptable class: identity, parent class, properties, attributes,
// enumerations, the archetype data store that holds the defaults, and the factory and destroy
// callbacks through which objects of the class are made and freed.
//
// One static instance per class, built once by the class's builder and registered with
// CMetaClassManager. Lookups of properties, enumerations and attributes also search the ancestors.
// Leaves out the host's class-level events and the IL mapping.
#pragma once

#include <framework/AttributeType.h>
#include <framework/BaseTypes.h>
#include <framework/CMetaProperty.h>
#include <framework/MetaClassInfo.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zel::framework {

class CScriptable;
class ArchetypeDataStore;
class MetaEnumerationInfo;

class CMetaClass {
public:
    using Factory = CScriptable* (*)();
    using Destroyer = void (*)(CScriptable*);

    CMetaClass(const MetaClassInfo& info, const CMetaClass* parent, Factory factory, Destroyer destroy);
    CMetaClass(const CMetaClass&) = delete;
    CMetaClass& operator=(const CMetaClass&) = delete;

    const MetaClassInfo& GetMetaInfo() const { return m_info; }
    ClassId GetClassId() const { return m_info.id; }
    const std::string& GetName() const { return m_info.name; }
    const CMetaClass* GetParent() const { return m_parent; }
    // Whether this class is classId or derives from it.
    bool IsTypeOf(ClassId classId) const;

    // The meta property must outlive the class. CZelRunTimeError when the class already has its id.
    void AddProperty(CMetaProperty& property);
    // The class's own properties, in the order they were added.
    const std::vector<const CMetaProperty*>& GetProperties() const { return m_properties; }
    const CMetaProperty* FindProperty(PropId id) const;
    // By name, without regard to case.
    const CMetaProperty* FindProperty(std::string_view name) const;

    const MetaEnumerationInfo* FindEnumeration(const std::string& name) const;

    // The attribute must outlive the class.
    void AddAttribute(const AttributeType& attribute) { m_attributes.push_back(&attribute); }
    const std::vector<const AttributeType*>& GetAttributes() const { return m_attributes; }
    const AttributeType* FindAttribute(std::uint32_t typeId) const;
    template <typename A>
    const A* FindAttribute() const {
        return dynamic_cast<const A*>(FindAttribute(A::TYPE_ID));
    }

    // Null until the builder installs the archetype; the store must outlive the class.
    const ArchetypeDataStore* GetArchetypeDataStore() const { return m_archetype; }
    // CZelRunTimeError, nothing installed, when the archetype lacks a default for a property of the
    // class or of an ancestor.
    void SetArchetypeDataStore(const ArchetypeDataStore& archetype);

    bool HasFactory() const { return m_factory != nullptr; }
    // A new, uninitialised object from the factory; null when the class has none or it yields none.
    CScriptable* Create() const;
    // Frees an object through the destroy callback (plain delete when there is none); null is ignored.
    void Destroy(CScriptable* object) const;

private:
    MetaClassInfo m_info;
    const CMetaClass* m_parent;
    Factory m_factory;
    Destroyer m_destroy;
    std::vector<const CMetaProperty*> m_properties;
    std::vector<const AttributeType*> m_attributes;
    const ArchetypeDataStore* m_archetype = nullptr;
};

}  // namespace zel::framework
