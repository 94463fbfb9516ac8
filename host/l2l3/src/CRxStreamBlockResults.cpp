/*
 * Registers the receive results of a stream block as a class that can be created, derived from the
 * basic receive results.
 */
#include <l2l3/CRxStreamBlockResults.h>

#include <framework/HostClass.h>

namespace zel::l2l3 {

framework::CScriptable* CRxStreamBlockResults::Create() { return new CRxStreamBlockResults; }

const framework::CMetaClass& CRxStreamBlockResults::GetMetaClassStatic() {
    static const framework::HostClass hostClass(CLASS_ID, "RxStreamBlockResults", CRxBasicResults::GetMetaClassStatic(),
                                                &Create);
    return hostClass.MetaClass();
}

const framework::CMetaClass& CRxStreamBlockResults::GetMetaClass() const { return GetMetaClassStatic(); }

namespace {

// Initializing this reference builds the metaclass at load, and the abstract parent's metaclass
// with it.
[[maybe_unused]] const framework::CMetaClass& g_registeredCRxStreamBlockResults =
    CRxStreamBlockResults::GetMetaClassStatic();

}  // namespace

}  // namespace zel::l2l3
