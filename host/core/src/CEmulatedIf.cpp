#include <core/CEmulatedIf.h>

#include <framework/HostClass.h>

namespace zel::core {

const framework::CMetaClass& CEmulatedIf::GetMetaClassStatic() {
    // Abstract: only the per-type layers are made.
    static const framework::HostClass hostClass(CLASS_ID, "EmulatedIf", CNetworkInterface::GetMetaClassStatic(), nullptr);
    return hostClass.MetaClass();
}

const framework::CMetaClass& CEmulatedIf::GetMetaClass() const { return GetMetaClassStatic(); }

bool CEmulatedIf::IsIfStackDirty() const {
    // Asked for every interface at every apply.
    bool dirty = false;
    ForEachLayer([&dirty](const CNetworkInterface& layer) {
        dirty = dirty || layer.GetObjectState() != framework::CScriptable::STATE_CLEAN;
    });
    return dirty;
}

namespace {

// Host classes are known to the metaclass manager from the moment their library is loaded.
[[maybe_unused]] const framework::CMetaClass& g_registeredCEmulatedIf = CEmulatedIf::GetMetaClassStatic();

}  // namespace

}  // namespace zel::core
