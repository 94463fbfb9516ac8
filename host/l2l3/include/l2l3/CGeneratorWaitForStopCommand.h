// l2l3::CGeneratorWaitForStopCommand ("GeneratorWaitForStopCommand"): waits, yielding to the task manager, until
// every generator of its list has stopped, at most WaitTimeout seconds. A generator still running then,
// or a handle that names no generator, fails the command.
#pragma once

#include <l2l3/CGeneratorCommand.h>

#include <cstdint>

namespace zel::l2l3 {

class CGeneratorWaitForStopCommand : public CGeneratorCommand {
public:
    static constexpr framework::ClassId CLASS_ID = 0x04044000;
    static constexpr framework::PropId PROP_WAIT_TIMEOUT = 0x04044001;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;

    std::uint32_t GetWaitTimeout() const { return GetU32(PROP_WAIT_TIMEOUT); }
    void SetWaitTimeout(std::uint32_t seconds) { Set(PROP_WAIT_TIMEOUT, seconds); }

protected:
    CGeneratorWaitForStopCommand() = default;

    void DoRun() override;

private:
    static framework::CScriptable* Create();
};

}  // namespace zel::l2l3
