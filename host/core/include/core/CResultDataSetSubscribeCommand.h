// core::CResultDataSetSubscribeCommand ("ResultDataSetSubscribeCommand"): subscribes its result data set
// (CResultDataSet::Subscribe). A handle that names no result data set fails the command.
#pragma once

#include <core/CResultDataSetCommand.h>

namespace zel::core {

class CResultDataSetSubscribeCommand : public CResultDataSetCommand {
public:
    static constexpr framework::ClassId CLASS_ID = 0x01050000;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;

protected:
    CResultDataSetSubscribeCommand() = default;

    void DoRun() override;

private:
    static framework::CScriptable* Create();
};

}  // namespace zel::core
