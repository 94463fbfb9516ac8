// The registry of object handles: every initialised scriptable has a handle from 1 upward, unique among
// the objects alive, and is found by it until it is freed.
//
// Lives to the end of the process; not thread-safe.
#pragma once

#include <framework/BaseTypes.h>

#include <cstddef>
#include <functional>
#include <unordered_map>

namespace zel::framework {

class CScriptable;

class CHandleRegistry {
public:
    static CHandleRegistry& Instance();

    // The object of handle, or null (also for NULL_STCHANDLE and handles already freed). A deleted
    // object is still found until it is freed.
    CScriptable* Find(StcHandle handle) const;

    // Registers object under requested, or under the next free handle when requested is
    // NULL_STCHANDLE; CZelRunTimeError when requested is taken.
    StcHandle Add(CScriptable& object, StcHandle requested = NULL_STCHANDLE);
    void Remove(StcHandle handle);

    std::size_t Count() const { return m_objects.size(); }
    // Calls visit on every registered object, over a snapshot taken first.
    void ForEach(const std::function<void(CScriptable&)>& visit) const;

private:
    CHandleRegistry() = default;

    std::unordered_map<StcHandle, CScriptable*> m_objects;
    StcHandle m_next = 1;
};

}  // namespace zel::framework
