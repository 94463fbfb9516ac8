// The class description of CArpNdUpdateArpCacheCommand, registered with the host when the plug-in loads.
#include "CArpNdUpdateArpCacheCommand.h"

#include "model/ScriptableClassBuilder.h"

#include <core/AttributeSequenceable.h>
#include <core/AttributeValidHandleTypes.h>
#include <framework/AttributeCommandCategory.h>
#include <framework/AttributeCommandDescription.h>
#include <framework/AttributePropertyDescription.h>

#include <new>

namespace zel::arp {
namespace {

using Description = framework::AttributePropertyDescription;

// The names are the text form of the values. The ArpCacheState default further down is written as
// "NONE", so renaming that entry means changing the default with it. The entry with the null name
// closes the table.
const framework::EnumNameValuePair kEnumArpCacheState[] = {
    {"NONE", CArpNdUpdateArpCacheCommand::NONE},
    {"FAILED", CArpNdUpdateArpCacheCommand::FAILED},
    {"READY", CArpNdUpdateArpCacheCommand::READY},
    {nullptr, 0},
};

}  // namespace

// With nothrow, a failed allocation gives the caller a null pointer instead of bad_alloc. An
// exception from the constructor itself would still pass through.
framework::CScriptable* CArpNdUpdateArpCacheCommand::Create() { return new (std::nothrow) CArpNdUpdateArpCacheCommand; }

// The attributes are handed to the builder by address, so they are function-local statics: a plain
// local would be gone once this returns, and an address kept from it would dangle. They are
// declared ahead of the builder because its initializer takes their addresses.
const framework::CMetaClass& CArpNdUpdateArpCacheCommand::InitStaticMetaClass() {
    static const core::AttributeSequenceable sequenceable(false);
    static const framework::AttributeCommandDescription commandDescription(
        "Retrieve the arp cache table on ports as well as to retrieve the resolved MAC address for selected streams, "
        "routers, or hosts.");
    static const framework::AttributeCommandCategory category("Learning");
    static const Description handles("Retrieve the mac address and update the ArpCache for ");
    static const core::AttributeValidHandleTypes handleTypes("Port,StreamBlock,Host,Router");
    static const Description state("ARP cache state.");
    static const Description cache("ARP cache handle.");

    // The property ids come from the header, so this table and the accessors there speak of the
    // same properties. Each type must also fit its accessor: ArpCacheState is "u8" here because it
    // is read with GetU8. ArpCacheState and ArpCache hold what a run produces and are marked
    // internal and noSave; HandleList, the input, is neither.
    static const ScriptableClassBuilder builder({
        .id = CLASS_ID,
        .name = "ArpNdUpdateArpCacheCommand",
        .baseClass = "framework.Command",
        .profile = "none",
        .displayName = nullptr,
        .parent = CCommand::GetMetaClassStatic(),
        .factory = &Create,
        .enumerations = {{"EnumArpCacheState", kEnumArpCacheState}},
        .properties = {
            {.id = PROP_HANDLE_LIST, .name = "HandleList", .displayName = "Port, Stream, Host or Router handle list",
             .type = "handle", .defaultText = "0", .category = "config", .notifyMode = "periodic", .collection = true,
             .attributes = {&handles, &handleTypes}},
            {.id = PROP_ARP_CACHE_STATE, .name = "ArpCacheState", .displayName = "ArpCache State", .type = "u8",
             .defaultText = "NONE", .category = "internal", .notifyMode = "periodic", .isInternal = true,
             .noSave = true, .enumeration = "EnumArpCacheState", .attributes = {&state}},
            {.id = PROP_ARP_CACHE, .name = "ArpCache", .displayName = "ArpCache handle", .type = "handle",
             .defaultText = "0", .category = "internal", .notifyMode = "periodic", .isInternal = true, .noSave = true,
             .attributes = {&cache}},
        },
        .classAttributes = {&sequenceable, &commandDescription, &category},
    });
    return builder.MetaClass();
}

// The description is built on the first call, and later calls get the same object. The language
// makes that initialization happen once even when first calls come from several threads.
const framework::CMetaClass& CArpNdUpdateArpCacheCommand::GetMetaClassStatic() {
    static const framework::CMetaClass& metaClass = InitStaticMetaClass();
    return metaClass;
}

const framework::CMetaClass& CArpNdUpdateArpCacheCommand::GetMetaClass() const { return GetMetaClassStatic(); }

}  // namespace zel::arp
