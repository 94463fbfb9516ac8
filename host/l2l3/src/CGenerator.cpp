#include <l2l3/CGenerator.h>

#include <l2l3/CGeneratorConfig.h>

#include <core/CPort.h>
#include <framework/HostClass.h>

#include "DefaultChild.h"

namespace zel::l2l3 {

framework::CScriptable* CGenerator::Create() { return new CGenerator; }

const framework::CMetaClass& CGenerator::GetMetaClassStatic() {
    static const framework::HostClass hostClass(
        CLASS_ID, "Generator", CScriptable::GetMetaClassStatic(), &Create,
        {framework::HostProperty::Single<std::uint8_t>(PROP_STATE, "State", STATE_STOPPED)});
    return hostClass.MetaClass();
}

const framework::CMetaClass& CGenerator::GetMetaClass() const { return GetMetaClassStatic(); }

CGeneratorConfig* CGenerator::GetGeneratorConfig() const {
    return static_cast<CGeneratorConfig*>(GetObject(CGeneratorConfig::CLASS_ID));
}

CGenerator::StartDelegate& CGenerator::StartHandlers() {
    static StartDelegate handlers;
    return handlers;
}

void CGenerator::RegisterOnStartGenerator(const StartDelegate& handler) { StartHandlers() += handler; }

void CGenerator::UnregisterOnStartGenerator(const StartDelegate& handler) { StartHandlers() -= handler; }

void CGenerator::StartTraffic(const std::vector<CGenerator*>& generators, const ObjectSet& objects) {
    StartHandlers()(objects);
    for (CGenerator* generator : generators)
        if (!generator->IsDeleted()) generator->Set(PROP_STATE, STATE_RUNNING);
}

CGenerator* CGenerator::OfPort(const framework::CScriptable& port) {
    return static_cast<CGenerator*>(port.GetObject(CLASS_ID));
}

namespace {

bool RegisterClasses() {
    CGenerator::GetMetaClassStatic();
    AddDefaultChild(CGenerator::RELATION_PORT_GENERATOR, core::CPort::CLASS_ID, CGenerator::CLASS_ID);
    AddDefaultChild(CGenerator::RELATION_GENERATOR_CONFIG, CGenerator::CLASS_ID, CGeneratorConfig::CLASS_ID);
    return true;
}

// Every port has its generator from the moment this library is loaded.
[[maybe_unused]] const bool g_registeredCGenerator = RegisterClasses();

}  // namespace

}  // namespace zel::l2l3
