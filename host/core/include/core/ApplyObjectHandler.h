// One handler that an apply of the configuration to the IL calls for objects of a class.
//
// Holds the handler's two names, the class it handles, the function to call and a flag whose meaning is
// the host's (it is only stored). A handler is registered with at most one registry at a time; its
// destructor removes it from that registry, so a handler that lives in a plug-in's static storage leaves
// no dangling entry at library exit. Not copyable: the registry keeps its address.
#pragma once

#include <core/ApplyContext.h>
#include <fastdelegate/FastDelegate.h>
#include <framework/BaseTypes.h>

#include <string>

namespace zel::core {

class ApplyToILHandlerRegistry;

class ApplyObjectHandler {
public:
    using Handler = fastdelegate::FastDelegate1<ApplyContext&>;

    ApplyObjectHandler(const std::string& name, const std::string& secondName, framework::ClassId classId,
                       Handler handler, bool flag);
    virtual ~ApplyObjectHandler();
    ApplyObjectHandler(const ApplyObjectHandler&) = delete;
    ApplyObjectHandler& operator=(const ApplyObjectHandler&) = delete;

    const std::string& GetName() const { return m_name; }
    const std::string& GetSecondName() const { return m_secondName; }
    framework::ClassId GetClassId() const { return m_classId; }
    const Handler& GetHandler() const { return m_handler; }
    bool GetFlag() const { return m_flag; }
    // The registry this handler is in, or null.
    ApplyToILHandlerRegistry* GetRegistry() const { return m_registry; }

    // Calls the handler; CZelRunTimeError when it was built with an empty one.
    void Invoke(ApplyContext& context) const;

private:
    friend class ApplyToILHandlerRegistry;

    std::string m_name;
    std::string m_secondName;
    framework::ClassId m_classId;
    Handler m_handler;
    bool m_flag;
    ApplyToILHandlerRegistry* m_registry = nullptr;
};

}  // namespace zel::core
