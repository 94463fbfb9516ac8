// The class description of CPingStopCommand, registered with the host when the plug-in loads.
#include "CPingStopCommand.h"

#include "model/ScriptableClassBuilder.h"

#include <new>

namespace zel::arp {

// Reaches the protected constructor as a member, and reports a failed allocation as null.
framework::CScriptable* CPingStopCommand::Create() { return new (std::nothrow) CPingStopCommand; }

// Property ids, types and defaults must match the header's accessors: DeviceList is a collection
// of handles, ExitCode a "u32" that is read-only and not saved.
const framework::CMetaClass& CPingStopCommand::InitStaticMetaClass() {
    // Built once and kept until the program ends, because callers hold references to the
    // description.
    static const ScriptableClassBuilder builder({
        .id = CLASS_ID,
        .name = "PingStopCommand",
        .baseClass = "framework.Command",
        .profile = "none",
        .displayName = nullptr,
        .parent = CCommand::GetMetaClassStatic(),
        .factory = &Create,
        .properties = {
            {.id = PROP_PROCESS_ID, .name = "ProcessId", .displayName = "Process Id", .type = "u32",
             .defaultText = "0", .category = "input", .notifyMode = "none"},
            {.id = PROP_DEVICE_LIST, .name = "DeviceList", .displayName = "Device Handle List", .type = "handle",
             .defaultText = "0", .category = "input", .notifyMode = "none", .collection = true},
            {.id = PROP_EXIT_CODE, .name = "ExitCode", .displayName = "Exit Code", .type = "u32",
             .defaultText = "0", .category = "output", .notifyMode = "instant", .noSave = true,
             .isReadOnly = true},
        },
    });
    return builder.MetaClass();
}

// The first call builds the description and later calls return the same object; the language
// guards that first initialization against concurrent callers.
const framework::CMetaClass& CPingStopCommand::GetMetaClassStatic() {
    static const framework::CMetaClass& metaClass = InitStaticMetaClass();
    return metaClass;
}

// Virtual, so a base pointer leads to this class's description.
const framework::CMetaClass& CPingStopCommand::GetMetaClass() const { return GetMetaClassStatic(); }

}  // namespace zel::arp
