// Builds and owns the metaclass of one scriptable class of the plug-in.
//
// A class keeps one builder as a function-local static of its InitStaticMetaClass, so the metaclass is
// built once, at load, and lives with everything it refers to (tag texts, meta properties, validators,
// archetype) until library exit. Building registers the metaclass with the host's metaclass manager
// and the relations with its relation manager, and installs the archetype: the class's defaults with
// its ancestors' merged in.
#pragma once

#include "ScriptableClassSpec.h"

#include <framework/CMetaClass.h>
#include <framework/CMetaProperty.h>
#include <framework/ConstStrPtrPair.h>
#include <framework/ArchetypeDataStore.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace zel::arp {

class ScriptableClassBuilder {
public:
    explicit ScriptableClassBuilder(const ScriptableClassSpec& spec);
    ScriptableClassBuilder(const ScriptableClassBuilder&) = delete;
    ScriptableClassBuilder& operator=(const ScriptableClassBuilder&) = delete;

    const framework::CMetaClass& MetaClass() const { return *m_metaClass; }

private:
    using TagTable = std::vector<framework::ConstStrPtrPair>;

    const framework::ConstStrPtrPair* ClassTags(const ScriptableClassSpec& spec);
    const framework::ConstStrPtrPair* PropertyTags(const PropertySpec& property);
    const framework::ConstStrPtrPair* RelationTags(const ScriptableClassSpec& spec, const RelationSpec& relation);
    const framework::ConstStrPtrPair* KeepTable(std::vector<std::pair<const char*, std::string>> tags);

    void AddProperty(const ScriptableClassSpec& spec, const PropertySpec& property);
    void AddRelation(const ScriptableClassSpec& spec, const RelationSpec& relation);
    void BuildArchetype(const ScriptableClassSpec& spec);

    std::deque<std::string> m_texts;    // the tag values the tables point at
    std::deque<TagTable> m_tagTables;
    std::deque<framework::CMetaProperty> m_metaProperties;
    std::unique_ptr<framework::CMetaClass> m_metaClass;
    std::unique_ptr<framework::ArchetypeDataStore> m_archetype;
};

// The destroy callback every metaclass of the plug-in is given beside its factory.
void DestroyScriptableInstance(framework::CScriptable* object);

}  // namespace zel::arp
