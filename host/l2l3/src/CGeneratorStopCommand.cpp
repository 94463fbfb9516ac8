/*
 * Stops each listed generator, ending its traffic and setting its State to stopped.
 */
#include <l2l3/CGeneratorStopCommand.h>

#include <l2l3/CGenerator.h>

#include <framework/HostClass.h>

namespace zel::l2l3 {

framework::CScriptable* CGeneratorStopCommand::Create() { return new CGeneratorStopCommand; }

const framework::CMetaClass& CGeneratorStopCommand::GetMetaClassStatic() {
    static const framework::HostClass hostClass(CLASS_ID, "GeneratorStopCommand",
                                                CGeneratorCommand::GetMetaClassStatic(), &Create);
    return hostClass.MetaClass();
}

const framework::CMetaClass& CGeneratorStopCommand::GetMetaClass() const { return GetMetaClassStatic(); }

void CGeneratorStopCommand::DoRun() {
    // The list is resolved once, in full, before the first Stop, so an invalid handle stops
    // nothing. A generator listed twice is simply stopped twice.
    for (CGenerator* generator : GetGenerators()) generator->Stop();
}

namespace {

[[maybe_unused]] const framework::CMetaClass& g_registeredCGeneratorStopCommand =
    CGeneratorStopCommand::GetMetaClassStatic();

}  // namespace

}  // namespace zel::l2l3
