// core::CResultDataSetSubscribeCommand ("ResultDataSetSubscribeCommand"): subscribes its result data set (CResultDataSet::Subscribe).
// A handle that names no result data set fails the command.
#pragma once

#include <framework/CCommand.h>

#include <cstdint>

namespace zel::core {

class CResultDataSetSubscribeCommand : public framework::CCommand {
public:
    static constexpr framework::ClassId CLASS_ID = 0x01050000;
    static constexpr framework::PropId PROP_RESULT_DATA_SET = 0x01050001;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;

    std::uint32_t GetResultDataSet() const { return GetU32(PROP_RESULT_DATA_SET); }
    void SetResultDataSet(std::uint32_t handle) { Set(PROP_RESULT_DATA_SET, handle); }

protected:
    CResultDataSetSubscribeCommand() = default;

    void DoRun() override;

private:
    static framework::CScriptable* Create();
};

}  // namespace zel::core
