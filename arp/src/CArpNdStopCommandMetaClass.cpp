// The class description of CArpNdStopCommand, registered with the host when the plug-in loads.
#include "CArpNdStopCommand.h"

#include "model/ScriptableClassBuilder.h"

#include <core/AttributeSequenceable.h>
#include <core/AttributeValidHandleTypes.h>
#include <framework/AttributeCommandCategory.h>
#include <framework/AttributeCommandDescription.h>
#include <framework/AttributePropertyDescription.h>

#include <new>

namespace zel::arp {

// Gives null, not an exception, when the allocation fails.
framework::CScriptable* CArpNdStopCommand::Create() { return new (std::nothrow) CArpNdStopCommand; }

// Describes the command to the framework. It runs once, from the static in GetMetaClassStatic.
const framework::CMetaClass& CArpNdStopCommand::InitStaticMetaClass() {
    using Description = framework::AttributePropertyDescription;
    // Static like the other attributes below, because the description refers to them by address.
    static const core::AttributeSequenceable sequenceable(true);
    static const framework::AttributeCommandDescription commandDescription("Cancel ArpNd.");
    static const framework::AttributeCommandCategory category("Learning");
    // The types a user may put in HandleList. The project is not among them, although OnInit puts
    // its handle there as the default.
    static const core::AttributeValidHandleTypes handleTypes("Port,StreamBlock,Host,Router");
    static const Description handles("List of Port, Stream, Host or Router handles.");
    static const Description report("List of the report.");

    // Static as well, so the metaclass it yields stays valid after the return. The ids
    // PROP_HANDLE_LIST and PROP_REPORT are CLASS_ID plus 4 and plus 5; the accessors in the class
    // use the same constants, so description and accessors have to change together. Report is
    // marked internal, unlike HandleList.
    static const ScriptableClassBuilder builder({
        .id = CLASS_ID,
        .name = "ArpNdStopCommand",
        .baseClass = "framework.Command",
        .profile = "none",
        .displayName = "Stop ArpNd",
        .parent = CCommand::GetMetaClassStatic(),
        .factory = &Create,
        .properties = {
            {.id = PROP_HANDLE_LIST, .name = "HandleList", .displayName = "Port, Stream, Host or Router handle list",
             .type = "handle", .defaultText = "0", .category = "input", .notifyMode = "none", .collection = true,
             .attributes = {&handles, &handleTypes}},
            {.id = PROP_REPORT, .name = "Report", .displayName = "Report", .type = "string", .defaultText = "",
             .category = "internal", .notifyMode = "periodic", .isInternal = true, .collection = true,
             .attributes = {&report}},
        },
        .classAttributes = {&sequenceable, &commandDescription, &category},
    });
    return builder.MetaClass();
}

// The first call builds the description; later calls return the same reference.
const framework::CMetaClass& CArpNdStopCommand::GetMetaClassStatic() {
    static const framework::CMetaClass& metaClass = InitStaticMetaClass();
    return metaClass;
}

// Virtual counterpart of the static accessor, for callers that hold only a base reference.
const framework::CMetaClass& CArpNdStopCommand::GetMetaClass() const { return GetMetaClassStatic(); }

}  // namespace zel::arp
