// l2l3::CGeneratorWaitForStopCommand ("GeneratorWaitForStopCommand"): waits, yielding to the task manager,
// until every generator of its list has stopped, at most WaitTimeout seconds. A generator still running
// then, or a handle that names no generator, fails the command.
#pragma once

#include <framework/CCommand.h>
#include <framework/CollectionProperty.h>

#include <cstdint>

namespace zel::l2l3 {

class CGeneratorWaitForStopCommand : public framework::CCommand {
public:
    static constexpr framework::ClassId CLASS_ID = 0x04044000;
    static constexpr framework::PropId PROP_GENERATOR_LIST = 0x04044001;
    static constexpr framework::PropId PROP_WAIT_TIMEOUT = 0x04044002;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;

    framework::CollectionProperty<std::uint32_t>& GetGeneratorList() {
        return GetCollection<std::uint32_t>(PROP_GENERATOR_LIST);
    }
    const framework::CollectionProperty<std::uint32_t>& GetGeneratorList() const {
        return GetCollection<std::uint32_t>(PROP_GENERATOR_LIST);
    }
    std::uint32_t GetWaitTimeout() const { return GetU32(PROP_WAIT_TIMEOUT); }
    void SetWaitTimeout(std::uint32_t seconds) { Set(PROP_WAIT_TIMEOUT, seconds); }

protected:
    CGeneratorWaitForStopCommand() = default;

    void DoRun() override;

private:
    static framework::CScriptable* Create();
};

}  // namespace zel::l2l3
