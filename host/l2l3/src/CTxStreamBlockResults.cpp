#include <l2l3/CTxStreamBlockResults.h>

#include <l2l3/CRxStreamBlockResults.h>
#include <framework/HostClass.h>

namespace zel::l2l3 {

framework::CScriptable* CTxStreamBlockResults::Create() { return new CTxStreamBlockResults; }

const framework::CMetaClass& CTxStreamBlockResults::GetMetaClassStatic() {
    static const framework::HostClass hostClass(CLASS_ID, "TxStreamBlockResults", CTxBasicResults::GetMetaClassStatic(),
                                                &Create);
    return hostClass.MetaClass();
}

const framework::CMetaClass& CTxStreamBlockResults::GetMetaClass() const { return GetMetaClassStatic(); }

void CTxStreamBlockResults::AddRxResults(CRxStreamBlockResults& results) {
    AddObject(results, {0, framework::RESULT_CHILD});
}

std::vector<CRxStreamBlockResults*> CTxStreamBlockResults::GetRxResults() const {
    framework::ScriptableVec children;
    GetObjects(children, CRxStreamBlockResults::CLASS_ID, {0, framework::RESULT_CHILD});
    std::vector<CRxStreamBlockResults*> results;
    for (framework::CScriptable* child : children) results.push_back(static_cast<CRxStreamBlockResults*>(child));
    return results;
}

namespace {

[[maybe_unused]] const framework::CMetaClass& g_registeredCTxStreamBlockResults =
    CTxStreamBlockResults::GetMetaClassStatic();

}  // namespace

}  // namespace zel::l2l3
