// framework::CPassFailCommand ("PassFailCommand"): a command whose run is a verdict. Its DoRun calls
// DoPassFailRun and records the answer as PassFailState (PASSED for true, FAILED for false); an
// exception leaves the state as it was and passes on as from any command.
#pragma once

#include <framework/CCommand.h>

#include <cstdint>

namespace zel::framework {

class CPassFailCommand : public CCommand {
public:
    static constexpr ClassId CLASS_ID = 0x00005000;
    static constexpr PropId PROP_PASS_FAIL_STATE = 0x00005001;

    enum EnumPassFailState : std::uint8_t {
        PASS_FAIL_STATE_NONE = 0,
        PASS_FAIL_STATE_PASSED = 1,
        PASS_FAIL_STATE_FAILED = 2,
    };

    static const CMetaClass& GetMetaClassStatic();
    const CMetaClass& GetMetaClass() const override;

    std::uint8_t GetPassFailState() const { return GetU8(PROP_PASS_FAIL_STATE); }

protected:
    CPassFailCommand() = default;

    void DoRun() override;
    // True when the verdict is a pass.
    virtual bool DoPassFailRun() = 0;
};

}  // namespace zel::framework
