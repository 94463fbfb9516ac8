#include <core/CPort.h>

#include <framework/HostClass.h>

namespace zel::core {

framework::CScriptable* CPort::Create() { return new CPort; }

const framework::CMetaClass& CPort::GetMetaClassStatic() {
    static const framework::HostClass hostClass(CLASS_ID, "Port", CScriptable::GetMetaClassStatic(), &Create,
                                                {framework::HostProperty::Single<bool>(PROP_ONLINE, "Online", false)});
    return hostClass.MetaClass();
}

const framework::CMetaClass& CPort::GetMetaClass() const { return GetMetaClassStatic(); }

namespace {

// Host classes are known to the metaclass manager from the moment their library is loaded.
[[maybe_unused]] const framework::CMetaClass& g_registeredCPort = CPort::GetMetaClassStatic();

}  // namespace

}  // namespace zel::core
