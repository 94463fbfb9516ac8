// l2l3::CGeneratorStartCommand ("GeneratorStartCommand"): starts the generators of its list. The
// generator-start handlers are called once, with the generators' ports, before any of them runs; each
// then sends its port's active stream blocks. A handle that names no generator fails the command,
// nothing started.
#pragma once

#include <l2l3/CGeneratorCommand.h>

namespace zel::l2l3 {

class CGeneratorStartCommand : public CGeneratorCommand {
public:
    static constexpr framework::ClassId CLASS_ID = 0x04041000;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;

protected:
    CGeneratorStartCommand() = default;

    void DoRun() override;

private:
    static framework::CScriptable* Create();
};

}  // namespace zel::l2l3
