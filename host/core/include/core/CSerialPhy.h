// core::CSerialPhy ("SerialPhy"): a serial (packet over a synchronous line) PHY, on which no learning runs.
#pragma once

#include <core/CPhy.h>

namespace zel::core {

class CSerialPhy : public CPhy {
public:
    static constexpr framework::ClassId CLASS_ID = 0x0102B000;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;

protected:
    CSerialPhy() = default;

private:
    static framework::CScriptable* Create();
};

}  // namespace zel::core
