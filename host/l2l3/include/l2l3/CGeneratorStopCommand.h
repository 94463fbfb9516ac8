// l2l3::CGeneratorStopCommand ("GeneratorStopCommand"): stops the generators of its list. A handle that names no
// generator fails the command, nothing stopped.
#pragma once

#include <l2l3/CGeneratorCommand.h>

namespace zel::l2l3 {

class CGeneratorStopCommand : public CGeneratorCommand {
public:
    static constexpr framework::ClassId CLASS_ID = 0x04043000;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;

protected:
    CGeneratorStopCommand() = default;

    void DoRun() override;

private:
    static framework::CScriptable* Create();
};

}  // namespace zel::l2l3
