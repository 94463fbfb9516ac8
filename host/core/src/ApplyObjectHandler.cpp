/*
 * Holds a named function to be called at apply for the objects of one class, and takes itself off
 * its registry when destroyed.
 */
#include <core/ApplyObjectHandler.h>

#include <core/ApplyToILHandlerRegistry.h>
#include <framework/CZelRunTimeError.h>

namespace zel::core {

ApplyObjectHandler::ApplyObjectHandler(const std::string& name, const std::string& secondName,
                                       framework::ClassId classId, Handler handler, bool flag)
    : m_name(name), m_secondName(secondName), m_classId(classId), m_handler(handler), m_flag(flag) {}

ApplyObjectHandler::~ApplyObjectHandler() {
    // Null when the handler was never registered, was unregistered, or outlived the registry.
    if (m_registry) m_registry->UnregisterObjectHandler(this);
}

void ApplyObjectHandler::Invoke(ApplyContext& context) const {
    if (m_handler.empty()) throw framework::CZelRunTimeError("apply handler " + m_name + " has no function");
    m_handler(context);
}

}  // namespace zel::core
