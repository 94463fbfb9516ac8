/*
 * Process-wide index of classes by id, with a list in registration order for look-ups by name. It
 * stores pointers only, so a registered class must live as long as it may be looked up.
 */
#include <framework/CMetaClassManager.h>

#include <framework/CMetaClass.h>
#include <framework/CZelRunTimeError.h>

#include "IdText.h"
#include "TextCompare.h"

namespace zel::framework {

CMetaClassManager& CMetaClassManager::Instance() {
    // Never destroyed: objects still alive at exit may look their classes up.
    static CMetaClassManager* const instance = new CMetaClassManager;
    return *instance;
}

// Registering the same object again does nothing, while a different object with a known id is an
// error that names both classes.
void CMetaClassManager::Register(CMetaClass& metaClass) {
    const auto [entry, added] = m_byId.emplace(metaClass.GetClassId(), &metaClass);
    if (added) {
        m_classes.push_back(&metaClass);
        return;
    }
    if (entry->second != &metaClass)
        throw CZelRunTimeError("Class id " + IdText(metaClass.GetClassId()) + " of " + metaClass.GetName() +
                               " is registered already by " + entry->second->GetName());
}

const CMetaClass* CMetaClassManager::GetClass(ClassId id) const {
    const auto found = m_byId.find(id);
    return found == m_byId.end() ? nullptr : found->second;
}

const CMetaClass* CMetaClassManager::GetClass(std::string_view name) const {
    // Only the part after the last dot is compared, so framework.Scriptable finds the class named
    // Scriptable. If two classes share that bare name, the one registered first is returned.
    const auto dot = name.rfind('.');
    const std::string_view bare = dot == std::string_view::npos ? name : name.substr(dot + 1);
    for (const CMetaClass* cls : m_classes)
        if (EqualsNoCase(cls->GetName(), bare)) return cls;
    return nullptr;
}

}  // namespace zel::framework
