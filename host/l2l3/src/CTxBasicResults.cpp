/*
 * Supplies the metaclass that concrete transmit result classes name as their base; the null create
 * function leaves it without instances of its own.
 */
#include <l2l3/CTxBasicResults.h>

#include <framework/HostClass.h>

namespace zel::l2l3 {

const framework::CMetaClass& CTxBasicResults::GetMetaClassStatic() {
    // Abstract: the stream-block results are made.
    static const framework::HostClass hostClass(CLASS_ID, "TxBasicResults", CResult::GetMetaClassStatic(), nullptr);
    return hostClass.MetaClass();
}

const framework::CMetaClass& CTxBasicResults::GetMetaClass() const { return GetMetaClassStatic(); }

}  // namespace zel::l2l3
