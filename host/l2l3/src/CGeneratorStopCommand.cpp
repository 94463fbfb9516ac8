#include <l2l3/CGeneratorStopCommand.h>

#include "GeneratorList.h"

#include <framework/HostClass.h>

namespace zel::l2l3 {

framework::CScriptable* CGeneratorStopCommand::Create() { return new CGeneratorStopCommand; }

const framework::CMetaClass& CGeneratorStopCommand::GetMetaClassStatic() {
    using framework::HostProperty;
    static const framework::HostClass hostClass(CLASS_ID, "GeneratorStopCommand", CCommand::GetMetaClassStatic(), &Create,
                                                {HostProperty::Collection<std::uint32_t>(PROP_GENERATOR_LIST, "GeneratorList")});
    return hostClass.MetaClass();
}

const framework::CMetaClass& CGeneratorStopCommand::GetMetaClass() const { return GetMetaClassStatic(); }

void CGeneratorStopCommand::DoRun() {
    for (CGenerator* generator : GeneratorsOf(GetGeneratorList())) generator->Stop();
}

namespace {

[[maybe_unused]] const framework::CMetaClass& g_registeredCGeneratorStopCommand = CGeneratorStopCommand::GetMetaClassStatic();

}  // namespace

}  // namespace zel::l2l3
