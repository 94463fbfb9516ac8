/*
 * Creates objects by class id, class name or metaclass; the first two look up the metaclass and go
 * on to the third. That one calls the class's factory and then InitScriptable, so callers receive
 * a fully initialised object or an exception, not null.
 */
#include <framework/CScriptableCreator.h>

#include <framework/CMetaClassManager.h>

#include <new>

#include "IdText.h"

namespace zel::framework {

CScriptable* CScriptableCreator::Create(ClassId classId, CScriptable* parent, bool createDefaultChildren,
                                        bool runOnInit, std::uint32_t handle) {
    const CMetaClass* metaClass = CMetaClassManager::Instance().GetClass(classId);
    if (!metaClass) throw CZelRunTimeError("Unknown class id " + IdText(classId));
    return Create(*metaClass, parent, createDefaultChildren, runOnInit, handle);
}

CScriptable* CScriptableCreator::Create(const std::string& className, CScriptable* parent,
                                        bool createDefaultChildren, bool runOnInit, std::uint32_t handle) {
    const CMetaClass* metaClass = CMetaClassManager::Instance().GetClass(className);
    if (!metaClass) throw CZelRunTimeError("Unknown class \"" + className + "\"");
    return Create(*metaClass, parent, createDefaultChildren, runOnInit, handle);
}

CScriptable* CScriptableCreator::Create(const CMetaClass& metaClass, CScriptable* parent, bool createDefaultChildren,
                                        bool runOnInit, std::uint32_t handle) {
    if (!metaClass.HasFactory()) throw CZelRunTimeError("Class " + metaClass.GetName() + " cannot be created");
    CScriptable* object = metaClass.Create();
    if (!object) throw std::bad_alloc();
    try {
        object->InitScriptable(handle, createDefaultChildren, parent, runOnInit);
    } catch (...) {
        // Initialisation may have registered the object, linked it to its parent and made
        // children, so all of that is undone, without hooks. The memory is not freed here but at a
        // later collection.
        object->MarkDelete(true, false);
        throw;
    }
    return object;
}

}  // namespace zel::framework
