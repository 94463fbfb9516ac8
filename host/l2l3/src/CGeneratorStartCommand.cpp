#include <l2l3/CGeneratorStartCommand.h>

#include "GeneratorList.h"

#include <framework/HostClass.h>

namespace zel::l2l3 {

framework::CScriptable* CGeneratorStartCommand::Create() { return new CGeneratorStartCommand; }

const framework::CMetaClass& CGeneratorStartCommand::GetMetaClassStatic() {
    using framework::HostProperty;
    static const framework::HostClass hostClass(CLASS_ID, "GeneratorStartCommand", CCommand::GetMetaClassStatic(), &Create,
                                                {HostProperty::Collection<std::uint32_t>(PROP_GENERATOR_LIST, "GeneratorList")});
    return hostClass.MetaClass();
}

const framework::CMetaClass& CGeneratorStartCommand::GetMetaClass() const { return GetMetaClassStatic(); }

void CGeneratorStartCommand::DoRun() {
    const std::vector<CGenerator*> generators = GeneratorsOf(GetGeneratorList());
    CGenerator::ObjectSet ports;
    for (CGenerator* generator : generators)
        if (framework::CScriptable* port = generator->GetParent()) ports.insert(port);
    CGenerator::StartTraffic(generators, ports);
}

namespace {

[[maybe_unused]] const framework::CMetaClass& g_registeredCGeneratorStartCommand = CGeneratorStartCommand::GetMetaClassStatic();

}  // namespace

}  // namespace zel::l2l3
