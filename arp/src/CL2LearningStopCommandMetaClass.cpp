// The class description of CL2LearningStopCommand, registered with the host when the plug-in loads.
#include "CL2LearningStopCommand.h"

#include "model/ScriptableClassBuilder.h"

#include <core/AttributeSequenceable.h>
#include <core/AttributeValidHandleTypes.h>
#include <framework/AttributeCommandCategory.h>
#include <framework/AttributeCommandDescription.h>
#include <framework/AttributePropertyDescription.h>

#include <new>

namespace zel::arp {

// A failed allocation gives a null pointer instead of std::bad_alloc. Being a static member, the
// factory can reach the protected constructor.
framework::CScriptable* CL2LearningStopCommand::Create() { return new (std::nothrow) CL2LearningStopCommand; }

const framework::CMetaClass& CL2LearningStopCommand::InitStaticMetaClass() {
    // The builder is given the addresses of these attributes, so they are static and stay valid
    // after the function returns.
    static const core::AttributeSequenceable sequenceable(true);
    static const framework::AttributeCommandDescription commandDescription("Stop the transmitting L2 learning frames.");
    static const framework::AttributeCommandCategory category("Learning");
    static const framework::AttributePropertyDescription handles("Port or stream handle list.");
    static const core::AttributeValidHandleTypes handleTypes("Port,StreamBlock");

    // Static as well, so that a reference obtained from the builder does not dangle once this
    // function has returned. The default text "0" is not what a new command ends up with alone,
    // since OnInit adds the active project's handle.
    static const ScriptableClassBuilder builder({
        .id = CLASS_ID,
        .name = "L2LearningStopCommand",
        .baseClass = "framework.Command",
        .profile = "none",
        .displayName = "Stop L2 Learning",
        .parent = CCommand::GetMetaClassStatic(),
        .factory = &Create,
        .properties = {
            {.id = PROP_HANDLE_LIST, .name = "HandleList", .displayName = "Port or stream handle list.",
             .type = "handle", .defaultText = "0", .category = "input", .notifyMode = "none", .collection = true,
             .attributes = {&handles, &handleTypes}},
        },
        .classAttributes = {&sequenceable, &commandDescription, &category},
    });
    return builder.MetaClass();
}

// The first call runs InitStaticMetaClass and later calls return the same object; C++ guarantees a
// single initialisation even when threads arrive together.
const framework::CMetaClass& CL2LearningStopCommand::GetMetaClassStatic() {
    static const framework::CMetaClass& metaClass = InitStaticMetaClass();
    return metaClass;
}

const framework::CMetaClass& CL2LearningStopCommand::GetMetaClass() const { return GetMetaClassStatic(); }

}  // namespace zel::arp
