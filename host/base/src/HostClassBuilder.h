// The metaclasses of the host's own classes, built on the same pattern as the plug-in's builders.
#pragma once

#include <framework/BaseTypes.h>
#include <framework/CMetaClass.h>
#include <framework/ConstStrPtrPair.h>
#include <framework/ArchetypeDataStore.h>
#include <framework/MetaClassInfo.h>
#include <framework/MetaPropertyInfo.h>

#include <cstdint>

namespace zel::framework::hostclass {

inline MetaClassInfo ClassInfo(ClassId id, const char* name, const ConstStrPtrPair* tags) {
    MetaClassInfo info;
    info.id = id;
    info.name = name;
    info.InitializeTagInfo(tags);
    return info;
}

// A single-valued property notified at once, with its tags when the class has a table for them.
inline MetaPropertyInfo PropertyInfo(PropId id, const std::string& name, std::uint32_t typeCode,
                                     const std::string& typeName, const ConstStrPtrPair* tags = nullptr) {
    MetaPropertyInfo info;
    info.id = id;
    info.name = name;
    info.typeCode = typeCode;
    info.typeName = typeName;
    info.notifyMode = MetaPropertyInfo::NOTIFY_INSTANT;
    info.InitializeTagInfo(tags);
    return info;
}

// Merges the ancestors' archetypes, nearest first, into archetype and installs it.
inline void InstallArchetype(CMetaClass& metaClass, ArchetypeDataStore& archetype) {
    for (const CMetaClass* ancestor = metaClass.GetParent(); ancestor; ancestor = ancestor->GetParent())
        if (const ArchetypeDataStore* inherited = ancestor->GetArchetypeDataStore()) archetype.Merge(*inherited);
    metaClass.SetArchetypeDataStore(archetype);
}

}  // namespace zel::framework::hostclass
