/*
 * Describes a class at run time: its properties, enumerations and attributes, and how its objects
 * are made and destroyed. Look-ups begin at the class itself and climb the parent chain, so the
 * nearest definition wins and null means that no ancestor has one either. Parents, properties and
 * the archetype are held as plain pointers and must live as long as the class is used.
 */
#include <framework/CMetaClass.h>

#include <framework/CScriptable.h>
#include <framework/ArchetypeDataStore.h>
#include <framework/CZelRunTimeError.h>

#include "IdText.h"
#include "TextCompare.h"

namespace zel::framework {

CMetaClass::CMetaClass(const MetaClassInfo& info, const CMetaClass* parent, Factory factory, Destroyer destroy)
    : m_info(info), m_parent(parent), m_factory(factory), m_destroy(destroy) {}

// A class counts as a type of itself, not only of its ancestors.
bool CMetaClass::IsTypeOf(ClassId classId) const {
    for (const CMetaClass* cls = this; cls; cls = cls->m_parent)
        if (cls->GetClassId() == classId) return true;
    return false;
}

// The check covers inherited properties, so an id cannot repeat one of a parent's. It does not
// look down at derived classes, so a parent should have its properties before its children add
// theirs. Names are not compared.
void CMetaClass::AddProperty(CMetaProperty& property) {
    if (FindProperty(property.GetPropertyId()))
        throw CZelRunTimeError("Class " + GetName() + " already has a property " + IdText(property.GetPropertyId()));
    m_properties.push_back(&property);
}

const CMetaProperty* CMetaClass::FindProperty(PropId id) const {
    for (const CMetaClass* cls = this; cls; cls = cls->m_parent)
        for (const CMetaProperty* property : cls->m_properties)
            if (property->GetPropertyId() == id) return property;
    return nullptr;
}

// Letter case is ignored. When a class and its parent use the same name, the class's own property
// is found.
const CMetaProperty* CMetaClass::FindProperty(std::string_view name) const {
    for (const CMetaClass* cls = this; cls; cls = cls->m_parent)
        for (const CMetaProperty* property : cls->m_properties)
            if (EqualsNoCase(property->GetName(), name)) return property;
    return nullptr;
}

const MetaEnumerationInfo* CMetaClass::FindEnumeration(const std::string& name) const {
    for (const CMetaClass* cls = this; cls; cls = cls->m_parent) {
        const auto found = cls->m_info.enumerations.find(name);
        if (found != cls->m_info.enumerations.end()) return &found->second;
    }
    return nullptr;
}

const AttributeType* CMetaClass::FindAttribute(std::uint32_t typeId) const {
    for (const CMetaClass* cls = this; cls; cls = cls->m_parent)
        for (const AttributeType* attribute : cls->m_attributes)
            if (attribute->GetTypeId() == typeId) return attribute;
    return nullptr;
}

// Inherited properties need a default as well. The pointer is stored only after the whole check,
// so a throw leaves the former archetype in place. Properties added afterwards are not checked, so
// this belongs after the last AddProperty.
void CMetaClass::SetArchetypeDataStore(const ArchetypeDataStore& archetype) {
    for (const CMetaClass* cls = this; cls; cls = cls->m_parent)
        for (const CMetaProperty* property : cls->m_properties)
            if (!archetype.GetProperty(property->GetPropertyId()))
                throw CZelRunTimeError("The archetype of " + GetName() + " has no default for property " +
                                       property->GetName());
    m_archetype = &archetype;
}

// A class with no factory gives null, which the caller has to handle.
CScriptable* CMetaClass::Create() const { return m_factory ? m_factory() : nullptr; }

// Null is ignored. Only this class's own destroyer is considered, never a parent's; without one
// the object is deleted directly.
void CMetaClass::Destroy(CScriptable* object) const {
    if (!object) return;
    if (m_destroy)
        m_destroy(object);
    else
        delete object;
}

}  // namespace zel::framework
