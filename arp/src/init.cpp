/*
 * Introduces the plug-in to the host: string resources, the commands each class of object accepts,
 * and the handlers that serve and clear results. PluginRegister drives it in one fixed order, and
 * two constant tables supply the data for the strings and the commands. What is registered lives
 * in the singletons of the framework and core libraries, so nothing is kept here between calls.
 * The strings go in first, because the log line that follows is formatted from one of them.
 */
#include "init.h"

#include "Logging.h"
#include "model/ClassIds.h"
#include "stats/ClearAllArpNdHandler.h"
#include "stats/LearningResultsHandler.h"

#include <core/CClearResultHandlerRegistry.h>
#include <core/CEmulatedDevice.h>
#include <core/CPort.h>
#include <core/CResultModule.h>
#include <framework/CCommandStatusManager.h>
#include <framework/CResourceManager.h>
#include <framework/LogLevel.h>
#include <framework/ResourceFormatter.h>
#include <l2l3/CStreamBlock.h>

namespace zel::arp {
namespace {

using framework::ClassId;

// One row of the string table. The text points to a literal, which lasts as long as the library
// stays loaded, so the pointer handed over at registration stays valid after the call.
struct StringResource {
    std::uint64_t id;
    const char* text;
};

// In registration order; 0x09000014 is not one of ours.
constexpr StringResource kStringResources[] = {
    {0x09000001, "Registering Arp..."},
    {0x09000000, "{1}"},
    {0x09000002, "Error: {1}"},
    {0x09000003, "Failed: {1}"},
    {0x09000004, "Succeeded: {1}"},
    {0x09000005, "{1}"},
    {0x09000006, "StartArp Cache On Device"},
    {0x09000007, "StartArpCacheOnPort: Wrong command type"},
    {0x09000008, "Validate on StartArpCacheOnDevice: devArpState object is NULL"},
    {0x09000009, "Validate on HandleArpCacheOnDevice: intfList.size() is zero"},
    {0x0900000B, "Stop arp cache on device is NOT implemented"},
    {0x0900000C, "Stop arp cache on stream"},
    {0x0900000D, "Validate on StartArpCacheOnStream: streamBlockArpState object is NULL"},
    {0x0900000E, "Validate on StartArpCacheOnStream: streamIndexList.size() is zero"},
    {0x0900000F, "Stop arp cache on stream is NOT implemented"},
    {0x09000010, "StartArp Cache On Port"},
    {0x09000011, "Stop arp cache on port is NOT implemented"},
    {0x0900000A, "Validate on StartArpCacheOnPort: intfList.size() is zero"},
    {0x09000012, "GetStreamIndexForArpCache"},
    {0x09000013, "GetDeviceInterfaceForArpCache"},
    {0x09000015, "StopArpOnDevice: devArpState object is NULL"},
};

// Must name a row of the table above, as LogRegistering builds its line from it.
constexpr std::uint64_t kRegisteringResource = 0x09000001;

// One row pairs a class of object with a command it accepts, so a command for several classes
// needs a row for each. ARP/ND commands are listed for ports, devices and stream blocks, L2
// learning for ports and stream blocks, and ping for ports alone.
struct CommandRegistration {
    ClassId objectClass;
    ClassId commandClass;
    bool flag;
};

// Short names for the table's first column; being constexpr, they let the whole table be built at
// compile time.
constexpr ClassId kPort = core::CPort::CLASS_ID;
constexpr ClassId kDevice = core::CEmulatedDevice::CLASS_ID;
constexpr ClassId kStreamBlock = l2l3::CStreamBlock::CLASS_ID;

// The flag is false for the three stop commands only.
constexpr CommandRegistration kCommandRegistrations[] = {
    {kPort, class_ids::L2LearningStartCommand, true},
    {kPort, class_ids::L2LearningStopCommand, false},
    {kStreamBlock, class_ids::L2LearningStartCommand, true},
    {kStreamBlock, class_ids::L2LearningStopCommand, false},
    {kPort, class_ids::ArpNdStartCommand, true},
    {kPort, class_ids::ArpNdStopCommand, false},
    {kPort, class_ids::ArpNdVerifyResolvedCommand, true},
    {kDevice, class_ids::ArpNdStartCommand, true},
    {kDevice, class_ids::ArpNdStopCommand, false},
    {kDevice, class_ids::ArpNdVerifyResolvedCommand, true},
    {kStreamBlock, class_ids::ArpNdStartCommand, true},
    {kStreamBlock, class_ids::ArpNdStopCommand, false},
    {kStreamBlock, class_ids::ArpNdVerifyResolvedCommand, true},
    {kPort, class_ids::PingStartCommand, true},
    {kPort, class_ids::PingStopCommand, false},
    {kPort, class_ids::ArpNdUpdateArpCacheCommand, true},
    {kDevice, class_ids::ArpNdUpdateArpCacheCommand, true},
    {kStreamBlock, class_ids::ArpNdUpdateArpCacheCommand, true},
};

// Needs RegisterStringResources to have run. The lambda holds the formatter by reference, so it
// may run only while this function is active.
void LogRegistering() {
    framework::ResourceFormatter formatter(kRegisteringResource);
    formatter << "";
    LogLine(GetEntryLogger(), framework::LOG_INFO, __FILE__, __LINE__,
            [&](std::ostream& text) { text << formatter; });
}

}  // namespace

void RegisterStringResources() {
    auto& resources = framework::CResourceManager::Instance();
    for (const auto& resource : kStringResources) resources.AddStringResource(resource.id, resource.text);
}

// Rows are passed on unchanged and in table order: the ping stop row becomes
// RegisterCommand(kPort, PingStopCommand, false).
void RegisterCommands() {
    auto& statusManager = framework::CCommandStatusManager::Instance();
    for (const auto& r : kCommandRegistrations) statusManager.RegisterCommand(r.objectClass, r.commandClass, r.flag);
}

void RegisterResultHandlers() {
    core::CResultModule::Instance().RegisterResultHandler(&CLearningResultsHandler::Instance(), false);
    // The registry takes a collection of handlers, so the single clear-all function is wrapped in
    // a list of one.
    const core::CClearResultHandlerRegistry::Handlers clearAll{
        core::CClearResultHandlerRegistry::Handler(&CClearAllArpNdHandler::ClearAllArpNdResults)};
    core::CClearResultHandlerRegistry::Instance().RegisterClearResultHandler(clearAll);
}

framework::BLLLogger* GetEntryLogger() { return NamedLogger<"content.arp">(); }

}  // namespace zel::arp

// The order matters for the first two steps: the strings, then the log line that uses them. The
// steps report nothing back, so the result is 0 whenever the function returns.
std::int32_t PluginRegister() {
    zel::arp::RegisterStringResources();
    zel::arp::LogRegistering();
    zel::arp::RegisterCommands();
    zel::arp::RegisterResultHandlers();
    return 0;
}

// Nothing registered at load or in PluginRegister is withdrawn: the host keeps it for the process.
std::int32_t PluginUnregister() { return 0; }
