// How many objects of a class (or a class below it) are alive and not marked deleted: what a test reads
// to see that a component released every object it made.
#pragma once

#include <framework/BaseTypes.h>
#include <framework/CHandleRegistry.h>
#include <framework/CScriptable.h>

#include <cstddef>

namespace zel::testsupport {

inline std::size_t CountLiveObjects(framework::ClassId classId) {
    std::size_t live = 0;
    framework::CHandleRegistry::Instance().ForEach([classId, &live](framework::CScriptable& object) {
        if (object.IsTypeOf(classId) && !object.IsDeleted()) ++live;
    });
    return live;
}

}  // namespace zel::testsupport
