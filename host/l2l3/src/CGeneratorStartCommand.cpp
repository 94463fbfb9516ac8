/*
 * Starts the listed generators through CGenerator::StartTraffic, which also undoes a partial
 * start. The generators are resolved first, so an invalid handle fails the command before the
 * start handlers are called.
 */
#include <l2l3/CGeneratorStartCommand.h>

#include <l2l3/CGenerator.h>

#include <framework/HostClass.h>

namespace zel::l2l3 {

framework::CScriptable* CGeneratorStartCommand::Create() { return new CGeneratorStartCommand; }

const framework::CMetaClass& CGeneratorStartCommand::GetMetaClassStatic() {
    static const framework::HostClass hostClass(CLASS_ID, "GeneratorStartCommand",
                                                CGeneratorCommand::GetMetaClassStatic(), &Create);
    return hostClass.MetaClass();
}

const framework::CMetaClass& CGeneratorStartCommand::GetMetaClass() const { return GetMetaClassStatic(); }

void CGeneratorStartCommand::DoRun() {
    const std::vector<CGenerator*> generators = GetGenerators();
    // The handlers get the ports, each once however many listed generators share it. A generator
    // without a parent adds no port but is still started.
    CGenerator::ObjectSet ports;
    for (CGenerator* generator : generators)
        if (framework::CScriptable* port = generator->GetParent()) ports.insert(port);
    CGenerator::StartTraffic(generators, ports);
}

namespace {

[[maybe_unused]] const framework::CMetaClass& g_registeredCGeneratorStartCommand =
    CGeneratorStartCommand::GetMetaClassStatic();

}  // namespace

}  // namespace zel::l2l3
