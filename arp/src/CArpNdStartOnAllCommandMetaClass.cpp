// The class description the two start-on-all commands share.
#include "CArpNdStartOnAllCommand.h"

#include <core/AttributeRequireApplyToIL.h>
#include <core/AttributeSequenceable.h>
#include <core/AttributeValidHandleTypes.h>
#include <framework/AttributeCommandCategory.h>
#include <framework/AttributeCommandDescription.h>
#include <framework/AttributePropertyDescription.h>

namespace zel::arp {
namespace {

// The row with the null name closes the table and has to stay last. ClassSpec publishes the table
// as EnumArpNdState, and the default text of ArpNdState, "IDLE", is one of the names listed here.
const framework::EnumNameValuePair kEnumArpNdState[] = {
    {"IDLE", CArpNdStartOnAllCommand::IDLE},
    {"WAITING", CArpNdStartOnAllCommand::WAITING},
    {"SUCCESSFUL", CArpNdStartOnAllCommand::SUCCESSFUL},
    {"FAILURE", CArpNdStartOnAllCommand::FAILURE},
    {"CONGESTED", CArpNdStartOnAllCommand::CONGESTED},
    {nullptr, 0},
};

}  // namespace

// Builds the description from the four things that differ between the commands: id, name, display
// name and factory. Everything else, including the attribute objects, is common to both, so a
// change here reaches both commands.
ScriptableClassSpec CArpNdStartOnAllCommand::ClassSpec(framework::ClassId id, const char* name,
                                                       const char* displayName,
                                                       framework::CMetaClass::Factory factory) {
    using Description = framework::AttributePropertyDescription;
    // These attributes are static because the returned spec holds their addresses, not copies; as
    // plain locals they would be gone once the function returned. A second call reuses the same
    // objects.
    static const core::AttributeSequenceable sequenceable(true);
    static const core::AttributeRequireApplyToIL requireApply(true);
    static const framework::AttributeCommandDescription commandDescription("ARP the DUT for the gateway MAC Address.");
    static const framework::AttributeCommandCategory category("Learning");
    // Attached to PortList alone, not to the class.
    static const core::AttributeValidHandleTypes handleTypes("Port");
    static const Description ports("List of Port handles.");
    static const Description state("The state of Arp/Nd.");
    static const Description wait("Wait for Arp to Finish.");

    // Property ids are the caller's id plus a fixed offset, which keeps the two commands'
    // properties apart as long as their class ids are. ArpNdState is read-only and not saved,
    // since it reports the progress of a run rather than a setting.
    return {
        .id = id,
        .name = name,
        .baseClass = "framework.Command",
        .profile = "none",
        .displayName = displayName,
        .parent = CCommand::GetMetaClassStatic(),
        .factory = factory,
        .enumerations = {{"EnumArpNdState", kEnumArpNdState}},
        .properties = {
            {.id = id + PORT_LIST_OFFSET, .name = "PortList", .displayName = "Port handle list", .type = "handle",
             .defaultText = "0", .category = "input", .notifyMode = "none", .collection = true,
             .attributes = {&ports, &handleTypes}},
            {.id = id + ARP_ND_STATE_OFFSET, .name = "ArpNdState", .displayName = "ArpNd State", .type = "u8",
             .defaultText = "IDLE", .category = "state", .notifyMode = "queued", .noSave = true, .isReadOnly = true,
             .enumeration = "EnumArpNdState", .attributes = {&state}},
            {.id = id + WAIT_FOR_ARP_TO_FINISH_OFFSET, .name = "WaitForArpToFinish",
             .displayName = "Wait for Arp To Finish", .type = "bool", .defaultText = "true", .category = "config",
             .notifyMode = "periodic", .attributes = {&wait}},
        },
        .classAttributes = {&sequenceable, &requireApply, &commandDescription, &category},
    };
}

}  // namespace zel::arp
