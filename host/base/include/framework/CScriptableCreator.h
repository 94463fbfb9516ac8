// Makes scriptable objects: the class's factory, the store seeded from the class's archetype, a
// handle, the parent-child link to the parent, the default children that the registered relations ask
// for (parent-child relations with a minimum of at least 1 whose source is the class or an ancestor),
// then OnInit.
//
// The flags are (create the default children, run OnInit); the number is the handle to take, 0 for the
// next free one. An unknown class, a class without a factory, a taken handle or a deleted parent raise
// CZelRunTimeError; a factory that yields nothing raises std::bad_alloc. An object whose making failed
// half-way is marked deleted.
#pragma once

#include <framework/BaseTypes.h>
#include <framework/CMetaClass.h>
#include <framework/CScriptable.h>
#include <framework/CScriptableHolder.h>
#include <framework/CZelRunTimeError.h>

#include <cstdint>
#include <string>

namespace zel::framework {

class CScriptableCreator {
public:
    static CScriptable* Create(ClassId classId, CScriptable* parent = nullptr, bool createDefaultChildren = true,
                               bool runOnInit = true, std::uint32_t handle = 0);
    // By class name, as CMetaClassManager::GetClass finds it.
    static CScriptable* Create(const std::string& className, CScriptable* parent = nullptr,
                               bool createDefaultChildren = true, bool runOnInit = true, std::uint32_t handle = 0);

    static CScriptableHolder<> CreateOwned(ClassId classId, CScriptable* parent = nullptr,
                                           bool createDefaultChildren = true, bool runOnInit = true,
                                           std::uint32_t handle = 0) {
        return CScriptableHolder<>(Create(classId, parent, createDefaultChildren, runOnInit, handle));
    }
    template <typename T>
    static CScriptableHolder<T> CreateOwned(CScriptable* parent = nullptr, bool createDefaultChildren = true,
                                            bool runOnInit = true, std::uint32_t handle = 0) {
        CScriptableHolder<> created(Create(T::GetMetaClassStatic(), parent, createDefaultChildren, runOnInit, handle));
        T* typed = dynamic_cast<T*>(created.Get());
        if (!typed) throw CZelRunTimeError("The factory of " + T::GetMetaClassStatic().GetName() + " made another class");
        created.Release();
        return CScriptableHolder<T>(typed);
    }

private:
    static CScriptable* Create(const CMetaClass& metaClass, CScriptable* parent, bool createDefaultChildren,
                               bool runOnInit, std::uint32_t handle);
};

}  // namespace zel::framework
