/*
 * Builds the metaclass of a host class at run time: describes and registers it, adds its
 * properties with their defaults, and installs the archetype. The class's own defaults go in
 * before those of the ancestors are merged, so that its own win over inherited ones.
 */
#include <framework/HostClass.h>

#include <framework/CMetaClassManager.h>
#include <framework/MetaClassInfo.h>

#include "HostClassBuilder.h"
#include "IdText.h"

namespace zel::framework {

HostClass::HostClass(ClassId id, const char* name, const CMetaClass& parent, CMetaClass::Factory factory,
                     std::initializer_list<HostProperty> properties) {
    // Kept in a variable because tags points into it.
    const std::string idText = IdText(id);
    const ConstStrPtrPair tags[] = {{"name", name}, {"id", idText.c_str()}, {nullptr, nullptr}};
    m_metaClass = std::make_unique<CMetaClass>(hostclass::ClassInfo(id, name, tags), &parent, factory, nullptr);
    CMetaClassManager::Instance().Register(*m_metaClass);
    m_archetype = std::make_unique<ArchetypeDataStore>(*m_metaClass);
    for (const HostProperty& property : properties) {
        MetaPropertyInfo info = hostclass::PropertyInfo(property.id, property.name, property.typeCode, property.typeName);
        // A collection may be empty and has no upper bound; another property occurs exactly once.
        info.minOccurs = property.collection ? 0 : 1;
        info.maxOccurs = property.collection ? MetaPropertyInfo::UNBOUNDED : 1;
        CMetaProperty& meta = m_properties.emplace_back();
        meta.SetMetaInfo(info);
        m_metaClass->AddProperty(meta);
        m_archetype->AddProperty(property.makeDefault(meta).release(), false);
    }
    hostclass::InstallArchetype(*m_metaClass, *m_archetype);
}

}  // namespace zel::framework
