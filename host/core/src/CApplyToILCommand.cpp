/*
 * Applies the configuration by running the registered handlers over the live objects of their
 * classes. ApplyConfiguration runs the on-apply handlers, then the post-apply ones, with one
 * shared context, and finally marks everything applied. A hook installed at load does the same
 * before a command whose metaclass asks for it through AttributeRequireApplyToIL.
 */
#include <core/CApplyToILCommand.h>

#include <core/ApplyContext.h>
#include <core/ApplyToILHandlerRegistry.h>
#include <core/AttributeRequireApplyToIL.h>
#include <framework/CHandleRegistry.h>
#include <framework/CProject.h>
#include <framework/CSafePoint.h>
#include <framework/HostClass.h>

#include <algorithm>

namespace zel::core {
namespace {

std::uint32_t g_lastApplyId = 0;

// The live objects a handler of classId is called for.
framework::ScriptableVec TargetsOf(framework::ClassId classId, framework::CProject& project) {
    // When the project itself matches the class it is the only target, and the handle registry is
    // not searched.
    if (project.IsTypeOf(classId)) return {&project};
    framework::ScriptableVec targets = framework::CHandleRegistry::Instance().GetObjectsOfClass(classId);
    std::erase_if(targets, [](const framework::CScriptable* object) { return object->IsDeleted(); });
    return targets;
}

bool StillRegistered(const ApplyToILHandlerRegistry::Handlers& handlers, const ApplyObjectHandler* handler) {
    // Compares pointers without dereferencing, so it can be asked about a handler that has since
    // been destroyed.
    return std::find(handlers.begin(), handlers.end(), handler) != handlers.end();
}

void RunHandlers(const ApplyToILHandlerRegistry::Handlers& handlers, ApplyContext& context,
                 framework::CProject& project) {
    // Handlers may register or unregister others while they run, which would upset a loop over the
    // live list. One added to this list during the pass is not called in it; one removed is
    // skipped by the checks below.
    const ApplyToILHandlerRegistry::Handlers snapshot = handlers;
    for (ApplyObjectHandler* handler : snapshot) {
        if (!StillRegistered(handlers, handler)) continue;
        for (framework::CScriptable* target : TargetsOf(handler->GetClassId(), project)) {
            // An earlier handler may have deleted the object or unregistered this handler.
            if (target->IsDeleted() || !StillRegistered(handlers, handler)) continue;
            // The context is shared by all calls, so the current object must be set before each
            // one.
            context.SetCurrentObject(target);
            handler->Invoke(context);
        }
    }
}

void ApplyWhenRequired(framework::CCommand& command) {
    const auto* required = command.GetMetaClass().FindAttribute<AttributeRequireApplyToIL>();
    // A command without the attribute, or with it set to false, runs with no apply.
    if (required && required->GetValue()) CApplyToILCommand::ApplyConfiguration();
}

}  // namespace

framework::CScriptable* CApplyToILCommand::Create() { return new CApplyToILCommand; }

const framework::CMetaClass& CApplyToILCommand::GetMetaClassStatic() {
    static const framework::HostClass hostClass(CLASS_ID, "ApplyToILCommand", CCommand::GetMetaClassStatic(), &Create);
    return hostClass.MetaClass();
}

const framework::CMetaClass& CApplyToILCommand::GetMetaClass() const { return GetMetaClassStatic(); }

std::uint32_t CApplyToILCommand::GetLastApplyId() { return g_lastApplyId; }

void CApplyToILCommand::ApplyConfiguration() {
    const framework::CSafePoint safePoint;
    framework::CProject& project = framework::CProject::GetCurrentActiveInstance();
    // The id goes up before any handler runs, so the first apply is number 1 and a handler that
    // asks GetLastApplyId gets the apply in progress. An apply that throws still uses up its
    // number.
    ApplyContext context(++g_lastApplyId, &project);
    ApplyToILHandlerRegistry& registry = ApplyToILHandlerRegistry::Instance();
    RunHandlers(registry.GetOnApplyObjectHandlers(), context, project);
    RunHandlers(registry.GetPostApplyObjectHandlers(), context, project);
    // Reached only when no handler threw; otherwise the objects are not marked.
    framework::CScriptable::MarkAllApplied();
}

namespace {

// Host classes are known to the metaclass manager from the moment their library is loaded; commands
// that ask for an applied configuration get it from then on.
[[maybe_unused]] const framework::CMetaClass& g_registeredCApplyToILCommand = CApplyToILCommand::GetMetaClassStatic();
[[maybe_unused]] const bool g_applyBeforeRequiringCommands =
    (framework::CCommand::SetBeforeRunHook(&ApplyWhenRequired), true);

}  // namespace

}  // namespace zel::core
