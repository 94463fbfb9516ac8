/*
 * Specialises the shared start-on-all command for emulated devices. A constant table supplies the
 * class id, the search that turns a port into its devices, two loggers and the text for an empty
 * result; the constructor passes it to the base. The class description is built on first request
 * from the base's ClassSpec, with Create as its factory.
 */
#include "CArpNdStartOnAllDevicesCommand.h"

#include "LearningCommonUtils.h"
#include "LogCall.h"
#include "model/ScriptableClassBuilder.h"

#include <new>

namespace zel::arp {
namespace {

inline constexpr LoggerName kDevLog{"content.learning.ArpNdStartOnAllDevicesCommand"};
inline constexpr LoggerName kUserLog{"user.arpnd.ArpNdStartOnAllDevicesCommand"};

void FindObjects(std::uint32_t port, framework::ScriptableVec& objects) {
    CLearningCommonUtils::FindDevicesByPort(port, objects);
}

// Static storage lets each instance be built on this one table.
const CArpNdStartOnAllCommand::Kind kKind{
    .classId = CArpNdStartOnAllDevicesCommand::CLASS_ID,
    .findObjects = &FindObjects,
    .devLogger = &LogTo<kDevLog>::Logger,
    .userLogger = &LogTo<kUserLog>::Logger,
    .nothingToStart = "No device on the chosen ports: nothing to start",
};

}  // namespace

CArpNdStartOnAllDevicesCommand::CArpNdStartOnAllDevicesCommand() : CArpNdStartOnAllCommand(kKind) {}

CArpNdStartOnAllDevicesCommand::~CArpNdStartOnAllDevicesCommand() = default;

// Gives null, not an exception, when the allocation fails.
framework::CScriptable* CArpNdStartOnAllDevicesCommand::Create() { return new (std::nothrow) CArpNdStartOnAllDevicesCommand; }

const framework::CMetaClass& CArpNdStartOnAllDevicesCommand::InitStaticMetaClass() {
    // Static, so the description taken from it stays valid after the return.
    static const ScriptableClassBuilder builder(
        ClassSpec(CLASS_ID, "ArpNdStartOnAllDevicesCommand", "Start ArpNd On All Devices", &Create));
    return builder.MetaClass();
}

const framework::CMetaClass& CArpNdStartOnAllDevicesCommand::GetMetaClassStatic() {
    static const framework::CMetaClass& metaClass = InitStaticMetaClass();
    return metaClass;
}

const framework::CMetaClass& CArpNdStartOnAllDevicesCommand::GetMetaClass() const { return GetMetaClassStatic(); }

}  // namespace zel::arp
