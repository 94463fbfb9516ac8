// The class description of CL2LearningStartCommand, registered with the host when the plug-in loads.
#include "CL2LearningStartCommand.h"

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

// The row with the null name ends the table. The default text of the state property, IDLE, is
// given by name and so has to match a row here.
const framework::EnumNameValuePair kEnumL2LearningState[] = {
    {"IDLE", CL2LearningStartCommand::IDLE},
    {"CONFIGURING", CL2LearningStartCommand::CONFIGURING},
    {"INPROGRESS", CL2LearningStartCommand::INPROGRESS},
    {"SUCCESSFUL", CL2LearningStartCommand::SUCCESSFUL},
    {"FAILURE", CL2LearningStartCommand::FAILURE},
    {nullptr, 0},
};

// A new option needs a row here as well as a case in the run's switch. The property defaults to
// TX_RX although m_option starts as TX_ONLY; the member is overwritten from the property before a
// phase reads it.
const framework::EnumNameValuePair kEnumL2LearningOption[] = {
    {"TX_ONLY", CL2LearningStartCommand::TX_ONLY},
    {"RX_ONLY", CL2LearningStartCommand::RX_ONLY},
    {"TX_RX", CL2LearningStartCommand::TX_RX},
    {nullptr, 0},
};

}  // namespace

// Being a member, it can reach the protected constructor on behalf of the factory pointer. With
// nothrow, a failed allocation of the command gives null instead of an exception.
framework::CScriptable* CL2LearningStartCommand::Create() { return new (std::nothrow) CL2LearningStartCommand; }

// The attributes are handed over by address and the result is returned by reference, so they and
// the builder are static and stay valid after the return. The builder is constructed last and
// therefore destroyed before the attributes it was given.
const framework::CMetaClass& CL2LearningStartCommand::InitStaticMetaClass() {
    static const core::AttributeSequenceable sequenceable(true);
    static const core::AttributeRequireApplyToIL requireApply(true);
    static const framework::AttributeCommandDescription commandDescription(
        "Teach the DUT the MAC addresses of streams or devices.");
    static const framework::AttributeCommandCategory category("Learning");
    static const core::AttributeValidHandleTypes handleTypes("Port,StreamBlock");
    static const Description option("L2LearningOption takes places on Tx, or Rx, or both Tx and Rx.");
    static const Description handles("Port or stream handle list.");

    // The type texts have to agree with the accessors in the class: u16 with GetU16 for the
    // option, u8 with GetU8 for the state. The parent's description is obtained while this one is
    // being built, so it exists first.
    static const ScriptableClassBuilder builder({
        .id = CLASS_ID,
        .name = "L2LearningStartCommand",
        .baseClass = "framework.Command",
        .profile = "none",
        .displayName = "Start L2 Learning",
        .parent = CCommand::GetMetaClassStatic(),
        .factory = &Create,
        .enumerations = {{"EnumL2LearningState", kEnumL2LearningState},
                         {"EnumL2LearningOption", kEnumL2LearningOption}},
        .properties = {
            {.id = PROP_L2_LEARNING_OPTION, .name = "L2LearningOption", .displayName = "EnumL2LearningOption",
             .type = "u16", .defaultText = "TX_RX", .category = "input", .notifyMode = "none",
             .enumeration = "EnumL2LearningOption", .attributes = {&option}},
            {.id = PROP_HANDLE_LIST, .name = "HandleList", .displayName = "Port or stream handle list",
             .type = "handle", .defaultText = "0", .category = "input", .notifyMode = "none", .collection = true,
             .attributes = {&handles, &handleTypes}},
            {.id = PROP_L2_LEARNING_STATE, .name = "L2LearningState", .displayName = "L2 Learning State",
             .type = "u8", .defaultText = "IDLE", .category = "state", .notifyMode = "queued", .noSave = true,
             .isReadOnly = true, .enumeration = "EnumL2LearningState"},
        },
        .classAttributes = {&sequenceable, &requireApply, &commandDescription, &category},
    });
    return builder.MetaClass();
}

// The first call builds the description and later calls return the same object. Initialization on
// first use also avoids depending on the order in which static objects of different source files
// are set up.
const framework::CMetaClass& CL2LearningStartCommand::GetMetaClassStatic() {
    static const framework::CMetaClass& metaClass = InitStaticMetaClass();
    return metaClass;
}

// Lets an object reached through a base pointer report the same description as the static call.
const framework::CMetaClass& CL2LearningStartCommand::GetMetaClass() const { return GetMetaClassStatic(); }

}  // namespace zel::arp
