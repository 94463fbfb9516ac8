// A sample class derived from SampleConfig with one property of its own, to show what it inherits.
#pragma once

#include "SampleConfig.h"

#include <cstdint>

namespace zel::test {

class CSampleDerived : public CSampleConfig {
public:
    static constexpr framework::ClassId CLASS_ID = 0x7F003000;
    static constexpr framework::PropId PROP_EXTRA = 0x7F003002;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;

    void SetExtra(std::uint16_t value) { Set(PROP_EXTRA, value); }
    std::uint16_t GetExtra() const { return GetU16(PROP_EXTRA); }

protected:
    CSampleDerived() = default;
    ~CSampleDerived() override = default;

private:
    static framework::CScriptable* Factory();
    static const framework::CMetaClass& InitStaticMetaClass();
};

}  // namespace zel::test
