#include <framework/CHandleRegistry.h>

#include <framework/CScriptable.h>
#include <framework/CZelRunTimeError.h>

#include <vector>

namespace zel::framework {

CHandleRegistry& CHandleRegistry::Instance() {
    // Never destroyed: objects alive at exit stay reachable, and their destructors may still look here.
    static CHandleRegistry* const instance = new CHandleRegistry;
    return *instance;
}

CScriptable* CHandleRegistry::Find(StcHandle handle) const {
    const auto found = m_objects.find(handle);
    return found == m_objects.end() ? nullptr : found->second;
}

StcHandle CHandleRegistry::Add(CScriptable& object, StcHandle requested) {
    if (requested != NULL_STCHANDLE) {
        if (!m_objects.emplace(requested, &object).second)
            throw CZelRunTimeError("Handle " + std::to_string(requested) + " is in use");
        return requested;
    }
    while (m_next == NULL_STCHANDLE || m_objects.count(m_next)) ++m_next;
    m_objects.emplace(m_next, &object);
    return m_next++;
}

void CHandleRegistry::Remove(StcHandle handle) { m_objects.erase(handle); }

void CHandleRegistry::ForEach(const std::function<void(CScriptable&)>& visit) const {
    std::vector<StcHandle> handles;
    handles.reserve(m_objects.size());
    for (const auto& entry : m_objects) handles.push_back(entry.first);
    for (const StcHandle handle : handles)
        if (CScriptable* object = Find(handle)) visit(*object);
}

}  // namespace zel::framework
