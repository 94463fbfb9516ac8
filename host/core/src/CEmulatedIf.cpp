#include <core/CEmulatedIf.h>

#include <framework/HostClass.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace zel::core {

const framework::CMetaClass& CEmulatedIf::GetMetaClassStatic() {
    // Abstract: only the per-type layers are made.
    static const framework::HostClass hostClass(CLASS_ID, "EmulatedIf", CNetworkInterface::GetMetaClassStatic(), nullptr);
    return hostClass.MetaClass();
}

const framework::CMetaClass& CEmulatedIf::GetMetaClass() const { return GetMetaClassStatic(); }

namespace {

// Deeper than any stack the host builds: a walk that gets this far may loop.
constexpr std::size_t kShallowStack = 16;

bool IsDirty(const CNetworkInterface* layer) { return layer->GetObjectState() != framework::CScriptable::STATE_CLEAN; }

}  // namespace

bool CEmulatedIf::IsIfStackDirty() const {
    // Asked for every interface at every apply: the layers are walked in place, and only a deep stack
    // takes the full walk, which refuses a loop.
    std::size_t depth = 0;
    bool dirty = false;
    for (const CNetworkInterface* layer = this; layer != nullptr; layer = layer->GetStackedOnInterface()) {
        if (++depth > kShallowStack) {
            std::vector<CNetworkInterface*> layers;
            GetNetworkInterfaceStack(layers);
            return std::any_of(layers.begin(), layers.end(), IsDirty);
        }
        dirty = dirty || IsDirty(layer);
    }
    return dirty;
}

namespace {

// Host classes are known to the metaclass manager from the moment their library is loaded.
[[maybe_unused]] const framework::CMetaClass& g_registeredCEmulatedIf = CEmulatedIf::GetMetaClassStatic();

}  // namespace

}  // namespace zel::core
