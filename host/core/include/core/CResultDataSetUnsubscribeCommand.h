// core::CResultDataSetUnsubscribeCommand ("ResultDataSetUnsubscribeCommand"): unsubscribes its result data set
// (CResultDataSet::Unsubscribe). A handle that names no result data set fails the command.
#pragma once

#include <core/CResultDataSetCommand.h>

namespace zel::core {

class CResultDataSetUnsubscribeCommand : public CResultDataSetCommand {
public:
    static constexpr framework::ClassId CLASS_ID = 0x01051000;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;

protected:
    CResultDataSetUnsubscribeCommand() = default;

    void DoRun() override;

private:
    static framework::CScriptable* Create();
};

}  // namespace zel::core
