#include <core/CSerialPhy.h>

#include <framework/HostClass.h>

namespace zel::core {

framework::CScriptable* CSerialPhy::Create() { return new CSerialPhy; }

const framework::CMetaClass& CSerialPhy::GetMetaClassStatic() {
    static const framework::HostClass hostClass(CLASS_ID, "SerialPhy", CPhy::GetMetaClassStatic(), &Create);
    return hostClass.MetaClass();
}

const framework::CMetaClass& CSerialPhy::GetMetaClass() const { return GetMetaClassStatic(); }

namespace {

// Host classes are known to the metaclass manager from the moment their library is loaded.
[[maybe_unused]] const framework::CMetaClass& g_registeredCSerialPhy = CSerialPhy::GetMetaClassStatic();

}  // namespace

}  // namespace zel::core
