// The registry of object handles: every initialised scriptable has a handle from 1 upward, unique among
// the objects alive, and is found by it until it is freed. Objects are also indexed by their class, so
// finding the objects of one class costs in proportion to them, not to everything registered.
//
// Lives to the end of the process; not thread-safe.
#pragma once

#include <framework/BaseTypes.h>
#include <framework/HandleRuns.h>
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
    // The handles of one class in handle order, as runs: no tree node per object and no copy of the
    // table's objects, and mostly a few runs for a whole class. A freed handle stays until the class's
    // handles are next compacted: the table tells whether a handle is still the class's.
    struct ClassMembers {
        HandleRuns handles;
        // How many of handles are no longer the class's.
        std::size_t removed = 0;

        void Insert(StcHandle handle);
        // One of handles is no longer the class's, the class at classPlace in table.
        void Remove(ClassPlace classPlace, const HandleTable& table);
        std::size_t Count() const { return handles.Size() - removed; }
        // The first of the class's objects in table; Count() is not 0.
        const CScriptable& AnyMember(ClassPlace classPlace, const HandleTable& table) const;
    };

    CHandleRegistry() = default;
    // Calls visit with the place and members of every class with objects that is classId or derives from it.
    template <typename Visit>
    void ForEachClassOf(ClassId classId, Visit visit) const;
    // The place of classId among m_classes, given it on first use; CZelRunTimeError when no place is left.
    ClassPlace PlaceOf(ClassId classId);
    // False, registering nothing, when handle is taken.
    bool Insert(StcHandle handle, CScriptable& object);

    // Each entry keeps its object's class place: an object being destroyed no longer knows its class.
    HandleTable m_objects;
    // By class place; a class keeps its place once it has none left.
    std::vector<ClassMembers> m_classes;
    std::unordered_map<ClassId, ClassPlace> m_places;
    StcHandle m_next = 1;
};

}  // namespace zel::framework
