// l2l3::CGeneratorStopCommand ("GeneratorStopCommand"): stops the generators of its list. A handle that
// names no generator fails the command, nothing stopped.
#pragma once

#include <framework/CCommand.h>
#include <framework/CollectionProperty.h>

#include <cstdint>

namespace zel::l2l3 {

class CGeneratorStopCommand : public framework::CCommand {
public:
    static constexpr framework::ClassId CLASS_ID = 0x04043000;
    static constexpr framework::PropId PROP_GENERATOR_LIST = 0x04043001;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;

    framework::CollectionProperty<std::uint32_t>& GetGeneratorList() {
        return GetCollection<std::uint32_t>(PROP_GENERATOR_LIST);
    }
    const framework::CollectionProperty<std::uint32_t>& GetGeneratorList() const {
        return GetCollection<std::uint32_t>(PROP_GENERATOR_LIST);
    }

protected:
    CGeneratorStopCommand() = default;

    void DoRun() override;

private:
    static framework::CScriptable* Create();
};

}  // namespace zel::l2l3
