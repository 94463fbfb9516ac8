/*
 * Describes the project class and tracks the active project in one pointer, which does not own it.
 * A project constructed while none is active takes the place and gives it up when it is marked
 * deleted or destroyed. GetCurrentActiveInstance creates a project when there is none.
 */
#include <framework/CProject.h>

#include <framework/CMetaClassManager.h>
#include <framework/CScriptableCreator.h>

#include "HostClassBuilder.h"

namespace zel::framework {
namespace {

// The pair of nulls marks the end of the list.
constexpr ConstStrPtrPair kClassTags[] = {
    {"name", "Project"}, {"isReadOnly", "false"}, {"isInternal", "false"}, {"noSave", "false"},
    {"isSingleton", "true"}, {"canCreate", "true"}, {"baseClass", "framework.Scriptable"}, {"id", "0x00003000"},
    {nullptr, nullptr}};

CProject* g_activeProject = nullptr;

}  // namespace

// A project made while another is active stays inactive, and does not move up when the active one
// goes.
CProject::CProject() {
    if (!HasCurrentActiveInstance()) g_activeProject = this;
}

// Covers a project destroyed without having been marked deleted first, which would leave the
// pointer dangling.
CProject::~CProject() {
    if (g_activeProject == this) g_activeProject = nullptr;
}

// A marked project exists until its destructor runs, so the place is freed here for a new one.
void CProject::OnMarkDelete() {
    if (g_activeProject == this) g_activeProject = nullptr;
}

CScriptable* CProject::Create() { return new CProject; }

// Runs once, from the static in GetMetaClassStatic. The metaclass and the archetype are static
// because the class manager and the metaclass keep pointers to them.
const CMetaClass& CProject::InitStaticMetaClass() {
    static CMetaClass metaClass(hostclass::ClassInfo(CLASS_ID, "Project", kClassTags),
                                &CScriptable::GetMetaClassStatic(), &Create, nullptr);
    CMetaClassManager::Instance().Register(metaClass);
    static ArchetypeDataStore archetype(metaClass);
    hostclass::InstallArchetype(metaClass, archetype);
    return metaClass;
}

const CMetaClass& CProject::GetMetaClassStatic() {
    static const CMetaClass& metaClass = InitStaticMetaClass();
    return metaClass;
}

const CMetaClass& CProject::GetMetaClass() const { return GetMetaClassStatic(); }

bool CProject::HasCurrentActiveInstance() { return g_activeProject && !g_activeProject->IsDeleted(); }

CProject& CProject::GetCurrentActiveInstance() {
    if (!HasCurrentActiveInstance()) {
        // The class must be registered before an object can be created by its id.
        GetMetaClassStatic();
        // The result is not needed: the constructor puts the new project into g_activeProject.
        CScriptableCreator::Create(CLASS_ID);
    }
    return *g_activeProject;
}

namespace {

// Host classes are known to the metaclass manager from the moment their library is loaded.
[[maybe_unused]] const CMetaClass& g_registeredCProject = CProject::GetMetaClassStatic();

}  // namespace

}  // namespace zel::framework
