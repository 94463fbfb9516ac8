#include <l2l3/CStreamBlock.h>

#include <framework/HostClass.h>

namespace zel::l2l3 {

framework::CScriptable* CStreamBlock::Create() { return new CStreamBlock; }

const framework::CMetaClass& CStreamBlock::GetMetaClassStatic() {
    static const framework::HostClass hostClass(CLASS_ID, "StreamBlock", CScriptable::GetMetaClassStatic(), &Create);
    return hostClass.MetaClass();
}

const framework::CMetaClass& CStreamBlock::GetMetaClass() const { return GetMetaClassStatic(); }

namespace {

// Host classes are known to the metaclass manager from the moment their library is loaded.
[[maybe_unused]] const framework::CMetaClass& g_registeredCStreamBlock = CStreamBlock::GetMetaClassStatic();

}  // namespace

}  // namespace zel::l2l3
