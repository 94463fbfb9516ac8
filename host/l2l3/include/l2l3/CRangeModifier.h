// l2l3::CRangeModifier ("RangeModifier"): a base modifier; its field takes Data, then Data plus
// StepValue, and so on for RecycleCount values before it starts again. Values are the field's texts.
#pragma once

#include <l2l3/CModifier.h>

#include <cstdint>

namespace zel::l2l3 {

class CRangeModifier : public CModifier {
public:
    static constexpr framework::ClassId CLASS_ID = 0x04007000;
    static constexpr framework::PropId PROP_DATA = 0x04007001;
    static constexpr framework::PropId PROP_STEP_VALUE = 0x04007002;
    static constexpr framework::PropId PROP_RECYCLE_COUNT = 0x04007003;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;

    std::string GetData() const { return GetString(PROP_DATA); }
    void SetData(const std::string& data) { Set(PROP_DATA, data); }
    std::string GetStepValue() const { return GetString(PROP_STEP_VALUE); }
    void SetStepValue(const std::string& step) { Set(PROP_STEP_VALUE, step); }
    std::uint32_t GetRecycleCount() const { return GetU32(PROP_RECYCLE_COUNT); }
    void SetRecycleCount(std::uint32_t count) { Set(PROP_RECYCLE_COUNT, count); }

protected:
    CRangeModifier() = default;

private:
    static framework::CScriptable* Create();
};

}  // namespace zel::l2l3
