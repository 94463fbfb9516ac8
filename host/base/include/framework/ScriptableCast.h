// The checked cast of the object model: the object as T when its class is T's class or derives from it
// (CScriptable::IsTypeOf, so a PHY subclass casts to a PHY), null otherwise and for null. The class test
// comes first, so an object whose class claims a metaclass that its C++ type does not have is refused
// by the dynamic cast as well.
#pragma once

#include <framework/CScriptable.h>

#include <type_traits>
#include <typeinfo>

namespace zel::framework {

// S is CScriptable or a class derived from it, const or not; the result keeps its constness.
template <typename T, typename S>
auto ScriptableCast(S* object) -> std::conditional_t<std::is_const_v<S>, const T*, T*> {
    using Result = std::conditional_t<std::is_const_v<S>, const T*, T*>;
    if (!object || !object->IsTypeOf(T::CLASS_ID)) return nullptr;
    // An object of T itself, the most common case, needs no search through the class hierarchy.
    if (typeid(*object) == typeid(T)) return static_cast<Result>(object);
    return dynamic_cast<Result>(object);
}

}  // namespace zel::framework
