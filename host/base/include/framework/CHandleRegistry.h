// The registry of object handles: every initialised scriptable has a handle from 1 upward, unique among
// the objects alive, and is found by it until it is freed. Objects are also indexed by their class, so
// finding the objects of one class costs in proportion to them, not to everything registered.
//
// Lives to the end of the process; not thread-safe.
#pragma once

#include <framework/BaseTypes.h>
#include <framework/HandleTable.h>

#include <cstddef>
#include <functional>
#include <unordered_map>
#include <vector>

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

    std::size_t Count() const { return m_objects.Size(); }
    // Calls visit on every registered object, in handle order, over a snapshot taken first.
    void ForEach(const std::function<void(CScriptable&)>& visit) const;
    // The registered objects whose class is classId or derives from it, in handle order.
    std::vector<CScriptable*> GetObjectsOfClass(ClassId classId) const;
    // How many GetObjectsOfClass would give, without reading them.
    std::size_t CountOfClass(ClassId classId) const;

private:
    struct Member {
        StcHandle handle;
        // Null once removed, until the class's members are next compacted.
        CScriptable* object;
    };
    // The members of one class in handle order, in one vector: no tree node per object.
    struct ClassMembers {
        std::vector<Member> members;
        std::size_t removed = 0;

        std::vector<Member>::iterator Position(StcHandle handle);
        void Insert(StcHandle handle, CScriptable& object);
        void Remove(StcHandle handle);
        bool Empty() const { return removed == members.size(); }
        const CScriptable& AnyMember() const;
    };

    CHandleRegistry() = default;
    // Calls visit on the members of every class that is classId or derives from it.
    template <typename Visit>
    void ForEachClassOf(ClassId classId, Visit visit) const;
    // False, registering nothing, when handle is taken.
    bool Insert(StcHandle handle, CScriptable& object);

    // Each entry keeps its object's class: an object being destroyed no longer knows it.
    HandleTable m_objects;
    std::unordered_map<ClassId, ClassMembers> m_byClass;
    StcHandle m_next = 1;
};

}  // namespace zel::framework
