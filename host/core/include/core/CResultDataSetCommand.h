// core::CResultDataSetCommand ("ResultDataSetCommand"): the base of the commands that act on one result
// data set (subscribe, unsubscribe); ResultDataSet holds its handle.
#pragma once

#include <framework/CCommand.h>

#include <cstdint>

namespace zel::core {

class CResultDataSet;

class CResultDataSetCommand : public framework::CCommand {
public:
    static constexpr framework::ClassId CLASS_ID = 0x0104F000;
    static constexpr framework::PropId PROP_RESULT_DATA_SET = 0x0104F001;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;

    std::uint32_t GetResultDataSet() const { return GetU32(PROP_RESULT_DATA_SET); }
    void SetResultDataSet(std::uint32_t handle) { Set(PROP_RESULT_DATA_SET, handle); }

protected:
    CResultDataSetCommand() = default;

    // CCommandErrorException for a handle of no live result data set.
    CResultDataSet& DataSet() const;
};

}  // namespace zel::core
