#include <core/CPhy.h>

#include <framework/HostClass.h>

namespace zel::core {

framework::CScriptable* CPhy::Create() { return new CPhy; }

const framework::CMetaClass& CPhy::GetMetaClassStatic() {
    static const framework::HostClass hostClass(CLASS_ID, "Phy", CScriptable::GetMetaClassStatic(), &Create);
    return hostClass.MetaClass();
}

const framework::CMetaClass& CPhy::GetMetaClass() const { return GetMetaClassStatic(); }

namespace {

// Host classes are known to the metaclass manager from the moment their library is loaded.
[[maybe_unused]] const framework::CMetaClass& g_registeredCPhy = CPhy::GetMetaClassStatic();

}  // namespace

}  // namespace zel::core
