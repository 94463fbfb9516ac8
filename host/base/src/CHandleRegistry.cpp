#include <framework/CHandleRegistry.h>

#include <framework/CScriptable.h>
#include <framework/CZelRunTimeError.h>

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

namespace zel::framework {

CHandleRegistry& CHandleRegistry::Instance() {
    // Never destroyed: objects alive at exit stay reachable, and their destructors may still look here.
    static CHandleRegistry* const instance = new CHandleRegistry;
    return *instance;
}

CScriptable* CHandleRegistry::Find(StcHandle handle) const { return m_objects.Find(handle); }

StcHandle CHandleRegistry::Add(CScriptable& object, StcHandle requested) {
    if (requested != NULL_STCHANDLE) {
        if (!Insert(requested, object)) throw CZelRunTimeError("Handle " + std::to_string(requested) + " is in use");
        return requested;
    }
    while (m_next == NULL_STCHANDLE || !Insert(m_next, object)) ++m_next;
    return m_next++;
}

bool CHandleRegistry::Insert(StcHandle handle, CScriptable& object) {
    const ClassPlace classPlace = PlaceOf(object.GetClassId());
    if (!m_objects.Insert(HandleTable::Entry{handle, classPlace, &object})) return false;
    m_classes[classPlace].Insert(handle);
    return true;
}

ClassPlace CHandleRegistry::PlaceOf(ClassId classId) {
    if (const auto known = m_places.find(classId); known != m_places.end()) return known->second;
    if (m_classes.size() > std::numeric_limits<ClassPlace>::max())
        throw CZelRunTimeError("No room for objects of a class beyond the " + std::to_string(m_classes.size()) +
                               " classes registered");
    const auto classPlace = static_cast<ClassPlace>(m_classes.size());
    m_classes.emplace_back();
    m_places.emplace(classId, classPlace);
    return classPlace;
}

void CHandleRegistry::ClassMembers::Insert(StcHandle handle) {
    // Handles mostly rise: a new one goes at the end.
    if (handles.Empty() || handles.Back() < handle) {
        handles.Append(handle);
        return;
    }
    std::vector<StcHandle> listed = handles.ToVector();
    const auto at = std::lower_bound(listed.begin(), listed.end(), handle);
    if (at != listed.end() && *at == handle) {
        // Freed and not compacted away yet: the class's again.
        --removed;
        return;
    }
    listed.insert(at, handle);
    handles = HandleRuns::Of(listed);
}

void CHandleRegistry::ClassMembers::Remove(ClassPlace classPlace, const HandleTable& table) {
    ++removed;
    // Compacted once half are gone, so that removing all of a class costs in proportion to it.
    if (removed * 2 <= handles.Size()) return;
    HandleRuns held;
    try {
        handles.ForEach([&](StcHandle handle) {
            if (table.Find(handle, classPlace)) held.Append(handle);
        });
    } catch (const std::bad_alloc&) {
        // Reached from an object's destructor: the runs stay as they are, as every look-up passes over
        // a gone handle, and are compacted at a later removal.
        return;
    }
    handles = std::move(held);
    removed = 0;
}

const CScriptable& CHandleRegistry::ClassMembers::AnyMember(ClassPlace classPlace, const HandleTable& table) const {
    return *table.Find(handles.FindIf([&](StcHandle handle) { return table.Find(handle, classPlace) != nullptr; }),
                       classPlace);
}

void CHandleRegistry::Remove(StcHandle handle) {
    const auto erased = m_objects.Erase(handle);
    if (!erased) return;
    ClassMembers& members = m_classes[erased->classPlace];
    members.Remove(erased->classPlace, m_objects);
    if (members.Count() == 0) members = {};
}

void CHandleRegistry::ForEach(const std::function<void(CScriptable&)>& visit) const {
    std::vector<StcHandle> handles;
    handles.reserve(m_objects.Size());
    m_objects.ForEach([&](const HandleTable::Entry& entry) { handles.push_back(entry.handle); });
    std::sort(handles.begin(), handles.end());
    for (const StcHandle handle : handles)
        if (CScriptable* object = Find(handle)) visit(*object);
}

template <typename Visit>
void CHandleRegistry::ForEachClassOf(ClassId classId, Visit visit) const {
    for (std::size_t place = 0; place < m_classes.size(); ++place) {
        const ClassMembers& members = m_classes[place];
        const auto classPlace = static_cast<ClassPlace>(place);
        // Every member is of the class: any one answers for all.
        if (members.Count() != 0 && members.AnyMember(classPlace, m_objects).IsTypeOf(classId))
            visit(classPlace, members);
    }
}

std::vector<CScriptable*> CHandleRegistry::GetObjectsOfClass(ClassId classId) const {
    std::vector<CScriptable*> objects;
    std::size_t groups = 0;
    ForEachClassOf(classId, [&](ClassPlace classPlace, const ClassMembers& members) {
        ++groups;
        members.handles.ForEach([&](StcHandle handle) {
            if (CScriptable* object = m_objects.Find(handle, classPlace)) objects.push_back(object);
        });
    });
    // Each class is in handle order already; only objects of several classes need merging.
    if (groups > 1)
        std::sort(objects.begin(), objects.end(),
                  [](const CScriptable* a, const CScriptable* b) { return a->GetObjectHandle() < b->GetObjectHandle(); });
    return objects;
}

std::size_t CHandleRegistry::CountOfClass(ClassId classId) const {
    std::size_t count = 0;
    ForEachClassOf(classId, [&](ClassPlace, const ClassMembers& members) { count += members.Count(); });
    return count;
}

}  // namespace zel::framework
