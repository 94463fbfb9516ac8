// The host's command status manager: which command classes apply to which object classes, and which
// commands are running on which objects.
//
// Registrations are kept as given, in call order, duplicates included; the third value's meaning is the
// host's and is only stored. The running state is a plain set of (object handle, command class) pairs
// that whoever runs a command sets and clears. Nothing here checks that a class or handle exists. Not
// thread-safe, like everything in the host.
#pragma once

#include <framework/BaseTypes.h>

#include <set>
#include <utility>
#include <vector>

namespace zel::framework {

class CCommandStatusManager {
public:
    struct Registration {
        ClassId objectClass;
        ClassId commandClass;
        bool flag;

        friend bool operator==(const Registration&, const Registration&) = default;
    };

    static CCommandStatusManager& Instance();

    void RegisterCommand(ClassId objectClass, ClassId commandClass, bool flag);
    const std::vector<Registration>& GetRegistrations() const { return m_registrations; }

    void SetCommandRunning(StcHandle object, ClassId commandClass, bool running);
    bool IsCommandRunning(StcHandle object, ClassId commandClass) const;
    // The same flag under the names the plug-in calls: set by whoever runs or judges the command.
    void SetCommandStatus(StcHandle object, ClassId commandClass, bool flag) {
        SetCommandRunning(object, commandClass, flag);
    }
    bool GetCommandStatus(StcHandle object, ClassId commandClass) const {
        return IsCommandRunning(object, commandClass);
    }

private:
    std::vector<Registration> m_registrations;
    std::set<std::pair<StcHandle, ClassId>> m_running;
};

}  // namespace zel::framework
