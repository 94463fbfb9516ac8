/*
 * Keeps two ordered lists of apply handlers, on-apply and post-apply, without owning them. While a
 * handler is listed its m_registry points back here, which keeps it to one entry in one list.
 * Either side may be destroyed first: a handler unregisters itself, and the registry clears the
 * back pointers.
 */
#include <core/ApplyToILHandlerRegistry.h>

#include <framework/CZelRunTimeError.h>

#include <algorithm>

namespace zel::core {
namespace {

bool EraseFrom(ApplyToILHandlerRegistry::Handlers& list, ApplyObjectHandler* handler) {
    const auto found = std::find(list.begin(), list.end(), handler);
    if (found == list.end()) return false;
    list.erase(found);
    return true;
}

}  // namespace

ApplyToILHandlerRegistry& ApplyToILHandlerRegistry::Instance() {
    static ApplyToILHandlerRegistry instance;
    return instance;
}

ApplyToILHandlerRegistry::~ApplyToILHandlerRegistry() {
    // Handlers may outlive this static; with the pointer left set, their destructors would call
    // into a destroyed registry.
    for (auto* handler : m_onApply) handler->m_registry = nullptr;
    for (auto* handler : m_postApply) handler->m_registry = nullptr;
}

void ApplyToILHandlerRegistry::RegisterOnApplyObjectHandler(ApplyObjectHandler* handler) {
    Register(m_onApply, handler);
}

void ApplyToILHandlerRegistry::RegisterPostApplyObjectHandler(ApplyObjectHandler* handler) {
    Register(m_postApply, handler);
}

bool ApplyToILHandlerRegistry::UnregisterObjectHandler(ApplyObjectHandler* handler) {
    if (!handler || handler->m_registry != this) return false;
    handler->m_registry = nullptr;
    return EraseFrom(m_onApply, handler) || EraseFrom(m_postApply, handler);
}

void ApplyToILHandlerRegistry::Register(Handlers& list, ApplyObjectHandler* handler) {
    if (!handler) throw framework::CZelRunTimeError("cannot register a null apply handler");
    // This also refuses a handler that is already in the other list.
    if (handler->m_registry)
        throw framework::CZelRunTimeError("apply handler " + handler->GetName() + " is already registered");
    list.push_back(handler);
    handler->m_registry = this;
}

}  // namespace zel::core
