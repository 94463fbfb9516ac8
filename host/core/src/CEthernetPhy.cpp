#include <core/CEthernetPhy.h>

#include <framework/HostClass.h>

namespace zel::core {

framework::CScriptable* CEthernetPhy::Create() { return new CEthernetPhy; }

const framework::CMetaClass& CEthernetPhy::GetMetaClassStatic() {
    static const framework::HostClass hostClass(CLASS_ID, "EthernetPhy", CPhy::GetMetaClassStatic(), &Create);
    return hostClass.MetaClass();
}

const framework::CMetaClass& CEthernetPhy::GetMetaClass() const { return GetMetaClassStatic(); }

namespace {

// Host classes are known to the metaclass manager from the moment their library is loaded.
[[maybe_unused]] const framework::CMetaClass& g_registeredCEthernetPhy = CEthernetPhy::GetMetaClassStatic();

}  // namespace

}  // namespace zel::core
