// l2l3::CRxStreamBlockResults ("RxStreamBlockResults"): what one port received of a stream block, a result child
// of the block's transmit results; it names the receiving port by its handle.
#pragma once

#include <l2l3/CRxBasicResults.h>

namespace zel::l2l3 {

class CRxStreamBlockResults : public CRxBasicResults {
public:
    static constexpr framework::ClassId CLASS_ID = 0x04029000;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;

    framework::StcHandle GetPortHandle() const { return m_portHandle; }
    void SetPortHandle(framework::StcHandle port) { m_portHandle = port; }

protected:
    CRxStreamBlockResults() = default;

private:
    static framework::CScriptable* Create();

    framework::StcHandle m_portHandle = framework::NULL_STCHANDLE;
};

}  // namespace zel::l2l3
