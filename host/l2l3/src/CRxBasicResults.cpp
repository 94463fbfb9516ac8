/*
 * Provides the base metaclass for receive results; its one derived class here builds it by naming
 * it as parent during its own registration.
 */
#include <l2l3/CRxBasicResults.h>

#include <framework/HostClass.h>

namespace zel::l2l3 {

const framework::CMetaClass& CRxBasicResults::GetMetaClassStatic() {
    // Abstract: the stream-block results are made.
    static const framework::HostClass hostClass(CLASS_ID, "RxBasicResults", CResult::GetMetaClassStatic(), nullptr);
    return hostClass.MetaClass();
}

const framework::CMetaClass& CRxBasicResults::GetMetaClass() const { return GetMetaClassStatic(); }

}  // namespace zel::l2l3
