// The class description of CArpNdStartCommand, registered with the host when the plug-in loads.
#include "CArpNdStartCommand.h"

#include "model/ScriptableClassBuilder.h"

#include <core/AttributeRequireApplyToIL.h>
#include <core/AttributeSequenceable.h>
#include <core/AttributeValidHandleTypes.h>
#include <framework/AttributeCommandCategory.h>
#include <framework/AttributeCommandDescription.h>
#include <framework/AttributePropertyDescription.h>

#include <new>

namespace zel::arp {
namespace {

using Description = framework::AttributePropertyDescription;

// The values come from the class's own enumeration, so names and numbers cannot drift apart. The
// entry with the null name marks the end and must stay last. The default text of ArpNdState,
// "IDLE", has to match a name in this table.
const framework::EnumNameValuePair kEnumArpNdState[] = {
    {"IDLE", CArpNdStartCommand::IDLE},
    {"WAITING", CArpNdStartCommand::WAITING},
    {"SUCCESSFUL", CArpNdStartCommand::SUCCESSFUL},
    {"FAILURE", CArpNdStartCommand::FAILURE},
    {"CONGESTED", CArpNdStartCommand::CONGESTED},
    {nullptr, 0},
};

// Lists all three options, although DoSimpleValidationChecks accepts only TX_ONLY among them. That
// name is also the default text of ArpNdOption, so the two must be changed together.
const framework::EnumNameValuePair kEnumArpNdOption[] = {
    {"TX_ONLY", CArpNdStartCommand::TX_ONLY},
    {"RX_ONLY", CArpNdStartCommand::RX_ONLY},
    {"TX_RX", CArpNdStartCommand::TX_RX},
    {nullptr, 0},
};

// An internal collection of the command: not shown, not saved, empty at first.
PropertySpec InternalList(framework::PropId id, const char* name, const char* displayName, const char* type,
                          const char* defaultElement, const Description& description) {
    // The address of the description is stored, not a copy, so the caller has to pass an object
    // that outlives the specification. The default text describes a single element and does not
    // put one into the list.
    return {.id = id, .name = name, .displayName = displayName, .type = type, .defaultText = defaultElement,
            .category = "internal", .notifyMode = "periodic", .isInternal = true, .noSave = true, .collection = true,
            .attributes = {&description}};
}

// Both flags made here start as true, so a command left at its defaults waits for the result and
// forces ARP. Unlike the internal lists, they are not marked internal or unsaved.
PropertySpec ConfigFlag(framework::PropId id, const char* name, const char* displayName,
                        const Description& description) {
    return {.id = id, .name = name, .displayName = displayName, .type = "bool", .defaultText = "true",
            .category = "config", .notifyMode = "periodic", .attributes = {&description}};
}

}  // namespace

// With the nothrow form, a failed allocation gives a null pointer to the caller of the factory
// instead of an exception. Being a member, this function can reach the protected constructor.
framework::CScriptable* CArpNdStartCommand::Create() { return new (std::nothrow) CArpNdStartCommand; }

const framework::CMetaClass& CArpNdStartCommand::InitStaticMetaClass() {
    // The attributes are static because the specification below holds their addresses. They are
    // declared before the builder, so they exist when it is constructed and are destroyed after
    // it.
    static const core::AttributeSequenceable sequenceable(true);
    static const core::AttributeRequireApplyToIL requireApply(true);
    static const framework::AttributeCommandDescription commandDescription("ARP the DUT for the gateway MAC Address.");
    static const framework::AttributeCommandCategory category("Learning");
    static const core::AttributeValidHandleTypes handleTypes("Port,StreamBlock,Host,Router");
    static const Description option("Arp/Nd option takes places on Tx, or Rx, or both Tx and Rx.");
    static const Description handles("List of Port, Stream, Host or Router handles.");
    static const Description state("The state of Arp/Nd.");
    static const Description wait("Wait for Arp to Finish.");
    static const Description force("Always Arp");
    static const Description streamIndexes(
        "List of individual stream index id of the stream block using for Rx side binding between stream block and "
        "encapsulation on Rx side.");
    static const Description encapsulations(
        "List of enacapsulation handle using for Rx side binding between stream block and encapsulation on Rx side.");
    static const Description report("List of the report of this command.");

    // Designated initializers must follow the order in which the specification declares its
    // fields. Report is written out instead of using InternalList because it is not marked noSave,
    // as the other two internal lists are. ArpNdState is declared read-only, yet the command
    // itself writes it through SetArpNdState.
    static const ScriptableClassBuilder builder({
        .id = CLASS_ID,
        .name = "ArpNdStartCommand",
        .baseClass = "framework.Command",
        .profile = "none",
        .displayName = "Start ArpNd",
        .parent = CCommand::GetMetaClassStatic(),
        .factory = &Create,
        .enumerations = {{"EnumArpNdState", kEnumArpNdState}, {"EnumArpNdOption", kEnumArpNdOption}},
        .properties = {
            {.id = PROP_ARP_ND_OPTION, .name = "ArpNdOption", .displayName = "ArpNd Option", .type = "u16",
             .defaultText = "TX_ONLY", .category = "internal", .notifyMode = "periodic", .isInternal = true,
             .noSave = true, .enumeration = "EnumArpNdOption", .attributes = {&option}},
            {.id = PROP_HANDLE_LIST, .name = "HandleList", .displayName = "Port, Stream, Host or Router handle list",
             .type = "handle", .defaultText = "0", .category = "input", .notifyMode = "none", .collection = true,
             .attributes = {&handles, &handleTypes}},
            {.id = PROP_ARP_ND_STATE, .name = "ArpNdState", .displayName = "ArpNd State", .type = "u8",
             .defaultText = "IDLE", .category = "state", .notifyMode = "queued", .noSave = true, .isReadOnly = true,
             .enumeration = "EnumArpNdState", .attributes = {&state}},
            ConfigFlag(PROP_WAIT_FOR_ARP_TO_FINISH, "WaitForArpToFinish", "Wait for Arp To Finish", wait),
            ConfigFlag(PROP_FORCE_ARP, "ForceArp", "Always Arp", force),
            InternalList(PROP_STREAM_INDEX_ID_LIST, "StreamIndexIdList", "Stream Index Id", "u32", "0", streamIndexes),
            InternalList(PROP_ENCAP_LIST, "EncapList", "Encapsulation Handle", "handle", "0", encapsulations),
            {.id = PROP_REPORT, .name = "Report", .displayName = "Report", .type = "string", .defaultText = "",
             .category = "internal", .notifyMode = "periodic", .isInternal = true, .collection = true,
             .attributes = {&report}},
        },
        .classAttributes = {&sequenceable, &requireApply, &commandDescription, &category},
    });
    return builder.MetaClass();
}

const framework::CMetaClass& CArpNdStartCommand::GetMetaClassStatic() {
    // The local static makes the description once, on the first call, even when several threads
    // ask together. The parent's metaclass is requested during that call, so it is available
    // before this one is complete.
    static const framework::CMetaClass& metaClass = InitStaticMetaClass();
    return metaClass;
}

// Gives callers that hold only a base reference the same metaclass object that the static function
// returns.
const framework::CMetaClass& CArpNdStartCommand::GetMetaClass() const { return GetMetaClassStatic(); }

}  // namespace zel::arp
