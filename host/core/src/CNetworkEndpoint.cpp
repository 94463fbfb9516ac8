#include <core/CNetworkEndpoint.h>

#include <framework/HostClass.h>

namespace zel::core {

const framework::CMetaClass& CNetworkEndpoint::GetMetaClassStatic() {
    // Abstract: only its subclasses are made.
    static const framework::HostClass hostClass(CLASS_ID, "NetworkEndpoint", CScriptable::GetMetaClassStatic(), nullptr);
    return hostClass.MetaClass();
}

const framework::CMetaClass& CNetworkEndpoint::GetMetaClass() const { return GetMetaClassStatic(); }

std::string CNetworkEndpoint::GetEncapName() const { return GetMetaClass().GetName(); }

std::set<std::string> CNetworkEndpoint::GetEncapNames() const { return {GetEncapName()}; }

namespace {

// Host classes are known to the metaclass manager from the moment their library is loaded.
[[maybe_unused]] const framework::CMetaClass& g_registeredCNetworkEndpoint = CNetworkEndpoint::GetMetaClassStatic();

}  // namespace

}  // namespace zel::core
