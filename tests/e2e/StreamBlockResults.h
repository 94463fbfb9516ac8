// What the host's traffic results say of a stream block: the frames it sent, and per receiving port
// (by handle) the frames of it that port received.
#pragma once

#include <framework/BaseTypes.h>
#include <l2l3/CRxStreamBlockResults.h>
#include <l2l3/CStreamBlock.h>
#include <l2l3/CTxStreamBlockResults.h>

#include <cstdint>
#include <map>

namespace zel::e2e {

inline const l2l3::CTxStreamBlockResults* TxResultsOf(const l2l3::CStreamBlock& block) {
    return dynamic_cast<const l2l3::CTxStreamBlockResults*>(block.GetObject(l2l3::CTxStreamBlockResults::CLASS_ID));
}

inline std::uint64_t Sent(const l2l3::CStreamBlock& block) {
    const l2l3::CTxStreamBlockResults* tx = TxResultsOf(block);
    return tx ? tx->GetFrameCount() : 0;
}

inline std::map<framework::StcHandle, std::uint64_t> Received(const l2l3::CStreamBlock& block) {
    std::map<framework::StcHandle, std::uint64_t> received;
    if (const l2l3::CTxStreamBlockResults* tx = TxResultsOf(block))
        for (const l2l3::CRxStreamBlockResults* rx : tx->GetRxResults())
            received[rx->GetPortHandle()] = rx->GetFrameCount();
    return received;
}

}  // namespace zel::e2e
