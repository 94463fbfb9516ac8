/*
 * Runs a port's traffic: chooses the stream blocks, hands them to the installed traffic port and
 * keeps the State property in step. Start commands enter through StartTraffic, which calls the
 * shared start handlers, then runs each generator, and stops those already begun if one fails. Run
 * decides between real sending and a state-only run by whether a traffic port was ever installed.
 */
#include <l2l3/CGenerator.h>

#include <l2l3/CGeneratorConfig.h>
#include <l2l3/CStreamBlock.h>
#include <l2l3/ITrafficPort.h>

#include <core/CPort.h>
#include <framework/CCommandErrorException.h>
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

// The list is a function-local static, built on first use, so other static initializers can
// register handlers in any order.
CGenerator::StartDelegate& CGenerator::StartHandlers() {
    static StartDelegate handlers;
    return handlers;
}

void CGenerator::RegisterOnStartGenerator(const StartDelegate& handler) { StartHandlers() += handler; }

void CGenerator::UnregisterOnStartGenerator(const StartDelegate& handler) { StartHandlers() -= handler; }

// The installed flag, once true, stays true even when a null port is set later. Run needs it to
// tell a generator that never had a traffic port from one that lost it.
void CGenerator::SetTrafficPort(const std::shared_ptr<ITrafficPort>& trafficPort) {
    m_trafficPort = trafficPort;
    m_trafficPortInstalled = m_trafficPortInstalled || trafficPort;
}

void CGenerator::Stop() {
    if (const std::shared_ptr<ITrafficPort> trafficPort = GetTrafficPort()) trafficPort->Stop();
    Set(PROP_STATE, STATE_STOPPED);
}

CGenerator::BlockList CGenerator::GetActiveStreamBlocks() const {
    BlockList blocks;
    const CScriptable* port = GetParent();
    if (!port) return blocks;
    framework::ScriptableVec children;
    port->GetObjects(children, CStreamBlock::CLASS_ID);
    for (CScriptable* child : children)
        if (child->GetActive()) blocks.push_back(static_cast<CStreamBlock*>(child));
    return blocks;
}

// An empty list means the port's active blocks. Otherwise the listed blocks under this generator's
// port are kept, active or not: for a list of a1 and b1, the generator of port a sends a1 alone.
CGenerator::BlockList CGenerator::BlocksToSend(const BlockList& listed) const {
    if (listed.empty()) return GetActiveStreamBlocks();
    BlockList own;
    for (CStreamBlock* block : listed)
        if (block->GetParent() == GetParent()) own.push_back(block);
    return own;
}

void CGenerator::Run(const BlockList& listed) {
    const std::shared_ptr<ITrafficPort> trafficPort = GetTrafficPort();
    if (!trafficPort && m_trafficPortInstalled) {
        const CScriptable* port = GetParent();
        throw framework::CCommandErrorException("The generator of port " + (port ? port->GetName() : GetName()) +
                                                " has lost its traffic port: the port is not connected");
    }
    if (trafficPort) trafficPort->Start(BlocksToSend(listed));
    // Set after Start, so a start that throws does not change State here. Without a traffic port
    // the generator counts as running until stopped; with one, a start that leaves nothing to send
    // ends as STOPPED.
    Set(PROP_STATE, !trafficPort || trafficPort->IsTransmitting() ? STATE_RUNNING : STATE_STOPPED);
}

void CGenerator::StartTraffic(const std::vector<CGenerator*>& generators, const ObjectSet& objects,
                              const BlockList& listed) {
    StartHandlers()(objects);
    ObjectSet started;
    try {
        for (CGenerator* generator : generators) {
            // Deletion is tested after the handlers have run, and the insert makes a generator
            // listed twice run once. It also precedes Run, so a generator whose Run throws is
            // among those stopped: if A starts and B fails, both are stopped and the exception
            // goes on.
            if (generator->IsDeleted() || !started.insert(generator).second) continue;
            generator->Run(listed);
        }
    } catch (...) {
        for (CScriptable* generator : started) static_cast<CGenerator*>(generator)->Stop();
        throw;
    }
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
