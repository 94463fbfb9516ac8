// The class description of CPingVerifyConnectivityCommand, registered with the host when the plug-in
// loads.
#include "CPingVerifyConnectivityCommand.h"

#include "model/ScriptableClassBuilder.h"

#include <core/AttributeSequenceable.h>
#include <core/AttributeValidHandleTypes.h>
#include <framework/AttributeCommandCategory.h>
#include <framework/AttributeCommandDescription.h>
#include <framework/AttributePropertyDescription.h>

#include <new>

namespace zel::arp {

// Static and passed on as the factory, since the constructor is protected. With std::nothrow a
// failed allocation comes back as a null pointer instead of an exception, so whoever calls the
// factory has to expect null.
framework::CScriptable* CPingVerifyConnectivityCommand::Create() {
    return new (std::nothrow) CPingVerifyConnectivityCommand;
}

const framework::CMetaClass& CPingVerifyConnectivityCommand::InitStaticMetaClass() {
    // The description refers to these attributes by address, so they are static and outlive this
    // call; they also have to stand before the builder that takes their addresses.
    static const core::AttributeSequenceable sequenceable(true);
    static const framework::AttributeCommandDescription commandDescription("Verify if Host is pingable.");
    static const framework::AttributeCommandCategory category("Learning");
    static const framework::AttributePropertyDescription devices("List of Host or Router handles.");
    static const core::AttributeValidHandleTypes handleTypes("Host,Router");

    // Each id is CLASS_ID plus an offset from the header, the same constant the typed accessors
    // use, so id and type here must stay in step with them: GetTimeInterval reads its property
    // with GetU32 and needs "u32".
    static const ScriptableClassBuilder builder({
        .id = CLASS_ID,
        .name = "PingVerifyConnectivityCommand",
        .baseClass = "framework.PassFailCommand",
        .profile = "none",
        .displayName = "Verify Ping Status",
        .parent = CPassFailCommand::GetMetaClassStatic(),
        .factory = &Create,
        .properties = {
            {.id = PROP_DEVICE_LIST, .name = "DeviceList", .displayName = "Host or Router handle list",
             .type = "handle", .defaultText = "0", .category = "input", .notifyMode = "none", .collection = true,
             .attributes = {&devices, &handleTypes}},
            {.id = PROP_TIME_INTERVAL, .name = "TimeInterval", .displayName = "Time Interval(Sec)", .type = "u32",
             .defaultText = "1", .category = "input", .notifyMode = "none"},
            {.id = PROP_FRAME_COUNT, .name = "FrameCount", .displayName = "Frame Count", .type = "u32",
             .defaultText = "1", .category = "input", .notifyMode = "none"},
        },
        .classAttributes = {&sequenceable, &commandDescription, &category},
    });
    return builder.MetaClass();
}

const framework::CMetaClass& CPingVerifyConnectivityCommand::GetMetaClassStatic() {
    // The first call builds the description and every later one returns the same object; the
    // language makes this first call safe among threads.
    static const framework::CMetaClass& metaClass = InitStaticMetaClass();
    return metaClass;
}

const framework::CMetaClass& CPingVerifyConnectivityCommand::GetMetaClass() const { return GetMetaClassStatic(); }

}  // namespace zel::arp
