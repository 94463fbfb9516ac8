// l2l3::CTxStreamBlockResults ("TxStreamBlockResults"): what a stream block sent, the stream block's child; the
// receive results of the ports that got it are its result children (AddRxResults); those it makes itself
// (RxResultsOf) are its children too, so they go with it.
#pragma once

#include <l2l3/CTxBasicResults.h>

#include <framework/BaseTypes.h>

#include <vector>

namespace zel::l2l3 {

class CRxStreamBlockResults;
class CStreamBlock;

class CTxStreamBlockResults : public CTxBasicResults {
public:
    static constexpr framework::ClassId CLASS_ID = 0x04028000;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;

    void AddRxResults(CRxStreamBlockResults& results);
    std::vector<CRxStreamBlockResults*> GetRxResults() const;

    // The block's transmit results, made with the block's stream-block index as BlockId when first asked for.
    static CTxStreamBlockResults& OfBlock(CStreamBlock& block);
    // What the port received of the block, made when first asked for.
    CRxStreamBlockResults& RxResultsOf(framework::StcHandle port);

protected:
    CTxStreamBlockResults() = default;

private:
    static framework::CScriptable* Create();
};

}  // namespace zel::l2l3
