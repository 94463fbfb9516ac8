#include <framework/CHandleRegistry.h>

#include <framework/CScriptable.h>
#include <framework/CZelRunTimeError.h>

#include <algorithm>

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
    const ClassId classId = object.GetClassId();
    if (!m_objects.Insert(HandleTable::Entry{handle, classId, &object})) return false;
    m_byClass[classId].Insert(handle, object);
    return true;
}

std::vector<CHandleRegistry::Member>::iterator CHandleRegistry::ClassMembers::Position(StcHandle handle) {
    return std::lower_bound(members.begin(), members.end(), handle,
                            [](const Member& member, StcHandle key) { return member.handle < key; });
}

void CHandleRegistry::ClassMembers::Insert(StcHandle handle, CScriptable& object) {
    // Handles mostly rise: a new one goes at the end.
    if (members.empty() || members.back().handle < handle) {
        members.push_back(Member{handle, &object});
        return;
    }
    const auto at = Position(handle);
    if (at != members.end() && at->handle == handle) {
        at->object = &object;
        --removed;
        return;
    }
    members.insert(at, Member{handle, &object});
}

void CHandleRegistry::ClassMembers::Remove(StcHandle handle) {
    Position(handle)->object = nullptr;
    ++removed;
    // Compacted once half are gone, so that removing all of a class costs in proportion to it.
    if (removed * 2 <= members.size()) return;
    std::erase_if(members, [](const Member& member) { return member.object == nullptr; });
    removed = 0;
}

const CScriptable& CHandleRegistry::ClassMembers::AnyMember() const {
    return *std::find_if(members.begin(), members.end(), [](const Member& member) { return member.object; })->object;
}

void CHandleRegistry::Remove(StcHandle handle) {
    const auto erased = m_objects.Erase(handle);
    if (!erased) return;
    const auto group = m_byClass.find(erased->classId);
    group->second.Remove(handle);
    if (group->second.Empty()) m_byClass.erase(group);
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
    for (const auto& group : m_byClass)
        // Every member is of the group's class: any one answers for all.
        if (group.second.AnyMember().IsTypeOf(classId)) visit(group.second);
}

std::vector<CScriptable*> CHandleRegistry::GetObjectsOfClass(ClassId classId) const {
    std::vector<CScriptable*> objects;
    std::size_t groups = 0;
    ForEachClassOf(classId, [&](const ClassMembers& group) {
        ++groups;
        for (const Member& member : group.members)
            if (member.object) objects.push_back(member.object);
    });
    // Each class is in handle order already; only objects of several classes need merging.
    if (groups > 1)
        std::sort(objects.begin(), objects.end(),
                  [](const CScriptable* a, const CScriptable* b) { return a->GetObjectHandle() < b->GetObjectHandle(); });
    return objects;
}

std::size_t CHandleRegistry::CountOfClass(ClassId classId) const {
    std::size_t count = 0;
    ForEachClassOf(classId, [&](const ClassMembers& group) { count += group.members.size() - group.removed; });
    return count;
}

}  // namespace zel::framework
