/*
 * Turns the objects of a generator start into the handle list of one ArpNdStartCommand and
 * executes it. The private constructor registers the static handler, and Instance() lets it run
 * once. The handler reads the active project's configuration each time it is called, so a changed
 * setting counts from the next start on. Each object passes through AppendHandlesOf, which uses
 * CollectEmulatedDevices to get from a bound stream block over its source endpoints to the
 * devices.
 */
#include "ArpNdAutoStartManager.h"

#include "CArpNdStartCommand.h"
#include "LogCall.h"
#include "model/CArpNdConfig.h"

#include <core/CEmulatedDevice.h>
#include <core/CNetworkEndpoint.h>
#include <core/CPort.h>
#include <framework/CScriptableCreator.h>
#include <framework/LogLevel.h>
#include <l2l3/CStreamBlock.h>

namespace zel::arp {
namespace {

using framework::LOG_DEBUG;

constexpr LogTo<"content.learning.arp.arpndconfig"> Dev;

// A port stands for itself, a raw stream block too; a bound one for the devices its traffic comes from.
void AppendHandlesOf(const framework::CScriptable& object, CArpNdStartCommand::Collection<std::uint32_t>& handles) {
    if (object.IsTypeOf(core::CPort::CLASS_ID)) {
        Dev(LOG_DEBUG, "Port Object is added into arpCommand handle list");
        handles.Add(object.GetObjectHandle());
        return;
    }
    // An object that is neither a port nor a stream block adds nothing, so a mixed set needs no
    // filtering beforehand.
    const auto* block = dynamic_cast<const l2l3::CStreamBlock*>(&object);
    if (!block) return;
    if (block->GetTrafficPaths().empty()) {
        Dev(LOG_DEBUG, "Raw Stream Block object is added into arpCommand handle list");
        handles.Add(block->GetObjectHandle());
        return;
    }
    std::vector<std::uint32_t> devices;
    ArpNdAutoStartManager::CollectEmulatedDevices(block, devices);
    for (std::uint32_t device : devices) {
        Dev(LOG_DEBUG, "Emulated Device Object is added into arpCommand handle list");
        handles.Add(device);
    }
}

}  // namespace

ArpNdAutoStartManager& ArpNdAutoStartManager::Instance() {
    // The language runs this initialization once, even when several threads call at the same time,
    // so the start handler cannot be registered twice.
    static ArpNdAutoStartManager instance;
    return instance;
}

ArpNdAutoStartManager::ArpNdAutoStartManager() {
    Dev(LOG_DEBUG, "Initialize ArpNdAutoStartManager - Register Generator Start Event.");
    l2l3::CGenerator::RegisterOnStartGenerator(
        l2l3::CGenerator::StartDelegate(fastdelegate::MakeDelegate(&ArpNdAutoStartManager::OnStartGenerator)));
}

void ArpNdAutoStartManager::OnStartGenerator(l2l3::CGenerator::ObjectSet objects) {
    Dev(LOG_DEBUG, "In Start Generator Handler.");
    const CArpNdConfig* config = CArpNdConfig::OfActiveProject();
    // No active configuration counts the same as auto ARP switched off: no command is created.
    if (!config || !config->GetEnableAutoArp()) return;
    // Kept in its holder to the end, so that the command is marked deleted also when its run throws.
    auto command = framework::CScriptableCreator::CreateOwned<CArpNdStartCommand>(nullptr, true, true, 0);
    for (const framework::CScriptable* object : objects) AppendHandlesOf(*object, command->GetHandleList());
    // Only gateways not resolved yet, and traffic starts only once every job has ended.
    command->SetForceArp(false);
    command->SetAutoDestroy(true);
    command->SetWaitForArpToFinish(true);
    // The handle list and the three options above have to be in place before this call, which runs
    // the command on them.
    command->Execute(false);
    Dev(LOG_DEBUG, "Arp Command Executed.");
    command.Reset();
}

void ArpNdAutoStartManager::CollectEmulatedDevices(const l2l3::CStreamBlock* block,
                                                   std::vector<std::uint32_t>& devices) {
    framework::ScriptableVec sources;
    block->GetObjects(sources, core::CNetworkEndpoint::CLASS_ID, {0, l2l3::CStreamBlock::RELATION_SOURCE_BINDING});
    for (const framework::CScriptable* source : sources) {
        framework::ScriptableVec owners;
        // Two steps per source: endpoints bound to the block, then the devices owning each
        // endpoint. An endpoint without an owning device adds nothing.
        source->GetObjects(owners, core::CEmulatedDevice::CLASS_ID,
                           {1, core::CEmulatedDevice::RELATION_DEVICE_INTERFACES});
        for (const framework::CScriptable* owner : owners) devices.push_back(owner->GetObjectHandle());
    }
}

}  // namespace zel::arp
