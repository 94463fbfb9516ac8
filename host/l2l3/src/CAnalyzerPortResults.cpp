/*
 * Defines the metaclass of a port's analyzer results and finds the results under a given port.
 */
#include <l2l3/CAnalyzerPortResults.h>

#include <framework/HostClass.h>

namespace zel::l2l3 {

framework::CScriptable* CAnalyzerPortResults::Create() { return new CAnalyzerPortResults; }

const framework::CMetaClass& CAnalyzerPortResults::GetMetaClassStatic() {
    static const framework::HostClass hostClass(CLASS_ID, "AnalyzerPortResults", CResult::GetMetaClassStatic(),
                                                &Create);
    return hostClass.MetaClass();
}

const framework::CMetaClass& CAnalyzerPortResults::GetMetaClass() const { return GetMetaClassStatic(); }

// The lookup by this class's own id is what lets the result be cast without a check.
CAnalyzerPortResults* CAnalyzerPortResults::OfPort(const framework::CScriptable& port) {
    return static_cast<CAnalyzerPortResults*>(port.GetObject(CLASS_ID));
}

}  // namespace zel::l2l3
