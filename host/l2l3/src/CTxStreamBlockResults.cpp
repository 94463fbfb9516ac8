/*
 * Keeps the transmit results of a stream block and, below them, one receive result per port.
 * OfBlock and RxResultsOf both look for an existing object first and create one only when the
 * search fails, so callers need no separate set-up step. Receive results hang on the RESULT_CHILD
 * relation, which AddRxResults writes and GetRxResults reads.
 */
#include <l2l3/CTxStreamBlockResults.h>

#include <l2l3/CRxStreamBlockResults.h>
#include <l2l3/CStreamBlock.h>

#include <framework/CScriptableCreator.h>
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
    // The static_cast relies on GetObjects having been asked for this class id only.
    for (framework::CScriptable* child : children) results.push_back(static_cast<CRxStreamBlockResults*>(child));
    return results;
}

CTxStreamBlockResults& CTxStreamBlockResults::OfBlock(CStreamBlock& block) {
    if (auto* results = static_cast<CTxStreamBlockResults*>(block.GetObject(CLASS_ID))) return *results;
    auto* made = static_cast<CTxStreamBlockResults*>(framework::CScriptableCreator::Create(CLASS_ID, &block));
    // The block index is copied once, at creation; later calls return the existing object without
    // refreshing it.
    made->SetBlockId(block.GetStreamBlockIndex());
    return *made;
}

CRxStreamBlockResults& CTxStreamBlockResults::RxResultsOf(framework::StcHandle port) {
    // Linear search by port handle: with results for ports 5 and 7, asking for 7 returns the
    // second and asking for 9 falls through to creation.
    for (CRxStreamBlockResults* results : GetRxResults())
        if (results->GetPortHandle() == port) return *results;
    auto* made = static_cast<CRxStreamBlockResults*>(
        framework::CScriptableCreator::Create(CRxStreamBlockResults::CLASS_ID, this));
    made->SetPortHandle(port);
    // The search above follows RESULT_CHILD, so the new object must be linked by that relation for
    // the next call to find it.
    AddRxResults(*made);
    return *made;
}

namespace {

[[maybe_unused]] const framework::CMetaClass& g_registeredCTxStreamBlockResults =
    CTxStreamBlockResults::GetMetaClassStatic();

}  // namespace

}  // namespace zel::l2l3
