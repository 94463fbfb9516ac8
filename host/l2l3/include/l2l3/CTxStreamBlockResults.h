// l2l3::CTxStreamBlockResults ("TxStreamBlockResults"): what a stream block sent, the stream block's child; the
// receive results of the ports that got it are its result children (AddRxResults).
#pragma once

#include <l2l3/CTxBasicResults.h>

#include <vector>

namespace zel::l2l3 {

class CRxStreamBlockResults;

class CTxStreamBlockResults : public CTxBasicResults {
public:
    static constexpr framework::ClassId CLASS_ID = 0x04028000;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;

    void AddRxResults(CRxStreamBlockResults& results);
    std::vector<CRxStreamBlockResults*> GetRxResults() const;

protected:
    CTxStreamBlockResults() = default;

private:
    static framework::CScriptable* Create();
};

}  // namespace zel::l2l3
