#include <core/CEmulatedIf.h>

#include <framework/HostClass.h>

#include <algorithm>
#include <vector>

namespace zel::core {

const framework::CMetaClass& CEmulatedIf::GetMetaClassStatic() {
    // Abstract: only the per-type layers are made.
    static const framework::HostClass hostClass(CLASS_ID, "EmulatedIf", CNetworkInterface::GetMetaClassStatic(), nullptr);
    return hostClass.MetaClass();
}

const framework::CMetaClass& CEmulatedIf::GetMetaClass() const { return GetMetaClassStatic(); }

bool CEmulatedIf::IsIfStackDirty() const {
    std::vector<CNetworkInterface*> layers;
    GetNetworkInterfaceStack(layers);
    return std::any_of(layers.begin(), layers.end(),
                       [](const CNetworkInterface* layer) { return layer->GetObjectState() != STATE_CLEAN; });
}

namespace {

// Host classes are known to the metaclass manager from the moment their library is loaded.
[[maybe_unused]] const framework::CMetaClass& g_registeredCEmulatedIf = CEmulatedIf::GetMetaClassStatic();

}  // namespace

}  // namespace zel::core
