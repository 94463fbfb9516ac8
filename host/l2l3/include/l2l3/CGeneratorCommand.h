// l2l3::CGeneratorCommand ("GeneratorCommand"): the base of the commands that act on a list of
// generators (start, stop, wait for stop); GeneratorList holds their handles.
#pragma once

#include <framework/CCommand.h>
#include <framework/CollectionProperty.h>

#include <cstdint>
#include <vector>

namespace zel::l2l3 {

class CGenerator;

class CGeneratorCommand : public framework::CCommand {
public:
    static constexpr framework::ClassId CLASS_ID = 0x04040000;
    static constexpr framework::PropId PROP_GENERATOR_LIST = 0x04040001;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;

    framework::CollectionProperty<std::uint32_t>& GetGeneratorList() {
        return GetCollection<std::uint32_t>(PROP_GENERATOR_LIST);
    }
    const framework::CollectionProperty<std::uint32_t>& GetGeneratorList() const {
        return GetCollection<std::uint32_t>(PROP_GENERATOR_LIST);
    }

protected:
    CGeneratorCommand() = default;

    // The listed generators in list order; CCommandErrorException for a handle of no live generator.
    std::vector<CGenerator*> GetGenerators() const;
};

}  // namespace zel::l2l3
