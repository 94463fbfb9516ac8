/*
 * Records which command classes are running on which objects, as a set of pairs, beside a plain
 * list of command registrations.
 */
#include <framework/CCommandStatusManager.h>

namespace zel::framework {

CCommandStatusManager& CCommandStatusManager::Instance() {
    static CCommandStatusManager instance;
    return instance;
}

// Each call appends an entry, even when the same pair is there already.
void CCommandStatusManager::RegisterCommand(ClassId objectClass, ClassId commandClass, bool flag) {
    m_registrations.push_back({objectClass, commandClass, flag});
}

// Starts are not counted: after two starts, a single stop makes the pair not running. Stopping a
// pair that is not running changes nothing.
void CCommandStatusManager::SetCommandRunning(StcHandle object, ClassId commandClass, bool running) {
    if (running)
        m_running.emplace(object, commandClass);
    else
        m_running.erase({object, commandClass});
}

bool CCommandStatusManager::IsCommandRunning(StcHandle object, ClassId commandClass) const {
    return m_running.count({object, commandClass}) != 0;
}

}  // namespace zel::framework
