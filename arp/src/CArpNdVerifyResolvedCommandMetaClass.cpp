// The class description of CArpNdVerifyResolvedCommand, registered with the host when the plug-in loads.
#include "CArpNdVerifyResolvedCommand.h"

#include "model/ScriptableClassBuilder.h"

#include <core/AttributeSequenceable.h>
#include <core/AttributeValidHandleTypes.h>
#include <framework/AttributeCommandCategory.h>
#include <framework/AttributeCommandDescription.h>
#include <framework/AttributePropertyDescription.h>

#include <new>

namespace zel::arp {

// Being a static member, the factory can reach the protected constructor. It returns null when
// memory runs out.
framework::CScriptable* CArpNdVerifyResolvedCommand::Create() { return new (std::nothrow) CArpNdVerifyResolvedCommand; }

// Runs once, through GetMetaClassStatic. The attribute objects are static because the builder
// receives pointers to them, which must not outlive what they point to.
const framework::CMetaClass& CArpNdVerifyResolvedCommand::InitStaticMetaClass() {
    static const core::AttributeSequenceable sequenceable(true);
    static const framework::AttributeCommandDescription commandDescription(
        "Verify if ARP is resolved for DUT gateway.");
    static const framework::AttributeCommandCategory category("Learning");
    static const framework::AttributePropertyDescription handles("List of Port, Stream, Host or Router handles.");
    static const core::AttributeValidHandleTypes handleTypes("Port,StreamBlock,Host,Router");

    // The base class appears twice, as the text "framework.PassFailCommand" and as the parent's
    // metaclass, and the two have to agree. HandleList is the only property added at this level.
    // The builder is static as well, because the function returns by reference what MetaClass()
    // gives.
    static const ScriptableClassBuilder builder({
        .id = CLASS_ID,
        .name = "ArpNdVerifyResolvedCommand",
        .baseClass = "framework.PassFailCommand",
        .profile = "none",
        .displayName = "Verify ArpNd Status",
        .parent = CPassFailCommand::GetMetaClassStatic(),
        .factory = &Create,
        .properties = {
            {.id = PROP_HANDLE_LIST, .name = "HandleList", .displayName = "Port, Stream, Host or Router handle list",
             .type = "handle", .defaultText = "0", .category = "input", .notifyMode = "none", .collection = true,
             .attributes = {&handles, &handleTypes}},
        },
        .classAttributes = {&sequenceable, &commandDescription, &category},
    });
    return builder.MetaClass();
}

// Asking for this description first asks for that of CPassFailCommand, so the parent's is obtained
// before this one is finished, whichever class is requested first.
const framework::CMetaClass& CArpNdVerifyResolvedCommand::GetMetaClassStatic() {
    static const framework::CMetaClass& metaClass = InitStaticMetaClass();
    return metaClass;
}

const framework::CMetaClass& CArpNdVerifyResolvedCommand::GetMetaClass() const { return GetMetaClassStatic(); }

}  // namespace zel::arp
