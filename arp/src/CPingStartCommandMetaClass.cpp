// The class description of CPingStartCommand, registered with the host when the plug-in loads.
#include "CPingStartCommand.h"

#include "model/ScriptableClassBuilder.h"

#include <new>

namespace zel::arp {

// As a member it can reach the protected constructor. The nothrow form gives null on a failed
// allocation where plain new would throw, so the caller has to check the result.
framework::CScriptable* CPingStartCommand::Create() { return new (std::nothrow) CPingStartCommand; }

// Ties each property id to its name, type and default text. The type must agree with the accessor
// in the header: TimeInterval is "u32" and read with GetU32, and DeviceList is marked as a
// collection because it is read with GetCollection. By default a run sends one frame at an
// interval of 1 second and does not wait. The three output properties are read-only and not saved.
const framework::CMetaClass& CPingStartCommand::InitStaticMetaClass() {
    // Static, so the table is built once and the builder outlives the call, as the returned
    // reference requires. Building it asks CCommand for its description, so the parent's is ready
    // before this one.
    static const ScriptableClassBuilder builder({
        .id = CLASS_ID,
        .name = "PingStartCommand",
        .baseClass = "framework.Command",
        .profile = "none",
        .displayName = nullptr,
        .parent = CCommand::GetMetaClassStatic(),
        .factory = &Create,
        .properties = {
            {.id = PROP_DEVICE_LIST, .name = "DeviceList", .displayName = "Device Handle List", .type = "handle",
             .defaultText = "0", .category = "input", .notifyMode = "none", .collection = true},
            {.id = PROP_WAIT_FOR_PING_TO_FINISH, .name = "WaitForPingToFinish",
             .displayName = "Wait for Ping To Finish", .type = "bool", .defaultText = "false", .category = "input",
             .notifyMode = "none"},
            {.id = PROP_PING_IPV4_SRC_ADDR, .name = "PingIpv4SrcAddr", .displayName = "Ping Source Address",
             .type = "ip", .defaultText = "", .category = "input", .notifyMode = "none"},
            {.id = PROP_PING_IPV4_DST_ADDR, .name = "PingIpv4DstAddr", .displayName = "Ping Target Address",
             .type = "ip", .defaultText = "", .category = "input", .notifyMode = "none"},
            {.id = PROP_PING_IPV6_SRC_ADDR, .name = "PingIpv6SrcAddr", .displayName = "Ping Source Ipv6 Address",
             .type = "ipv6", .defaultText = "", .category = "input", .notifyMode = "none"},
            {.id = PROP_PING_IPV6_DST_ADDR, .name = "PingIpv6DstAddr", .displayName = "Ping Target Ipv6 Address",
             .type = "ipv6", .defaultText = "", .category = "input", .notifyMode = "none"},
            {.id = PROP_TIME_INTERVAL, .name = "TimeInterval", .displayName = "Time Interval(Sec)", .type = "u32",
             .defaultText = "1", .category = "input", .notifyMode = "none"},
            {.id = PROP_FRAME_COUNT, .name = "FrameCount", .displayName = "Frame Count", .type = "u32",
             .defaultText = "1", .category = "input", .notifyMode = "none"},
            {.id = PROP_PING_STATUS, .name = "PingStatus", .displayName = "Status", .type = "bool",
             .defaultText = "false", .category = "output", .notifyMode = "instant", .noSave = true,
             .isReadOnly = true},
            {.id = PROP_PING_RESULT, .name = "PingResult", .displayName = "Ping Result", .type = "string",
             .defaultText = "", .category = "output", .notifyMode = "instant", .noSave = true, .isReadOnly = true},
            {.id = PROP_PROCESS_ID, .name = "ProcessId", .displayName = "Process Id", .type = "u32",
             .defaultText = "0", .category = "output", .notifyMode = "instant", .noSave = true, .isReadOnly = true},
        },
    });
    return builder.MetaClass();
}

// The access point for the description. Initialization of the local static runs on the first call
// only, and the language makes concurrent first calls wait for it, so callers need no lock and get
// the same object.
const framework::CMetaClass& CPingStartCommand::GetMetaClassStatic() {
    static const framework::CMetaClass& metaClass = InitStaticMetaClass();
    return metaClass;
}

// Lets the framework find the description of the actual class through a base pointer.
const framework::CMetaClass& CPingStartCommand::GetMetaClass() const { return GetMetaClassStatic(); }

}  // namespace zel::arp
