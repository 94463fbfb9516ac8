/*
 * Keeps one delegate registered on at most one port at a time and describes the class to the host.
 * A new port link runs through OnRelationModified into registration, which records the port's
 * handle; a removed link, a new registration and the destructor share one withdrawal that goes by
 * that handle. The metaclass is built on first request from rows supplied by the shared setting
 * and relation helpers.
 */
#include "CL2LearningConfig.h"

#include "ConfigSettings.h"
#include "ParentRelations.h"
#include "ScriptableClassBuilder.h"

#include <core/CPort.h>
#include <framework/CHandleRegistry.h>
#include <framework/ScriptableCast.h>

#include <new>

namespace zel::arp {
namespace {

// The null entry ends the table, which is handed on without a length. The names matter to the
// L2FrameSize row: its default "SAME_AS_STREAM" is looked up here and becomes 0, so renaming an
// entry means changing the row too.
const framework::EnumNameValuePair kEnumL2FrameSizeType[] = {
    {"SAME_AS_STREAM", CL2LearningConfig::SAME_AS_STREAM},
    {"FIXED", CL2LearningConfig::FIXED},
    {nullptr, 0},
};

// The EncapOption default "USE_TX_ENCAP" must likewise be an entry here, or building the class
// throws.
const framework::EnumNameValuePair kEnumEncapOption[] = {
    {"USE_TX_ENCAP", CL2LearningConfig::USE_TX_ENCAP},
    {"NONE", CL2LearningConfig::NONE},
    {nullptr, 0},
};

constexpr framework::RelationType kToParent{1, framework::PARENT_CHILD};

}  // namespace

CL2LearningConfig::CL2LearningConfig() {
    // Bound to this object once and then used for both registering and withdrawing, so the port is
    // given an equal delegate each time.
    m_onlineDelegate = PropertyChangeDelegate(fastdelegate::MakeDelegate(this, &CL2LearningConfig::OnOnlineModified));
}

CL2LearningConfig::~CL2LearningConfig() { UnregisterOnlineProperty(); }

void CL2LearningConfig::OnRelationModified(framework::RelationType type, framework::CScriptable& other, bool added) {
    // Links of another kind or direction, and links to anything but a port, such as the parent
    // project, stop here.
    if (type != kToParent || other.GetClassId() != core::CPort::CLASS_ID) return;
    if (added) {
        // Uses the port from the notification, so this call is made even if the registration below
        // finds no port as parent.
        m_onlineDelegate(&other, core::CPort::PROP_ONLINE);
        RegisterOnlineProperty();
    } else {
        UnregisterOnlineProperty();
    }
}

void CL2LearningConfig::RegisterOnlineProperty() {
    auto* port = framework::ScriptableCast<core::CPort>(GetParent());
    // Leaves before the withdrawal, so an earlier registration and its handle stay as they were.
    if (!port) return;
    // There is room for one handle only. Withdrawing first keeps the old port from being forgotten
    // while it still holds the delegate, and keeps a repeated call from registering twice.
    UnregisterOnlineProperty();
    port->RegisterPropertyChangeDelegate(core::CPort::PROP_ONLINE, m_onlineDelegate);
    // Has to come after the withdrawal, which resets the handle.
    m_onlinePort = port->GetObjectHandle();
}

// Withdraws from the port that holds the delegate, which by now need not be the parent any more: the
// host unlinks before it tells of a removed link.
void CL2LearningConfig::UnregisterOnlineProperty() {
    auto* port = framework::ScriptableCast<core::CPort>(framework::CHandleRegistry::Instance().Find(m_onlinePort));
    // Cleared once the lookup has used it, and cleared even if the port is gone, so a later
    // withdrawal does not act on an old handle.
    m_onlinePort = framework::NULL_STCHANDLE;
    if (port) port->UnregisterPropertyChangeDelegate(core::CPort::PROP_ONLINE, m_onlineDelegate);
}

void CL2LearningConfig::OnOnlineModified(framework::CScriptable*, framework::PropId) {}

void CL2LearningConfig::StatusHandler(std::uint16_t, wynrpc::Message*, void*) {}

// A failed allocation gives null instead of an exception, so the caller has to check the result.
framework::CScriptable* CL2LearningConfig::Create() { return new (std::nothrow) CL2LearningConfig; }

const framework::CMetaClass& CL2LearningConfig::InitStaticMetaClass() {
    // Static because the builder owns the metaclass and the texts its tags point to; both must
    // outlast this call.
    static const ScriptableClassBuilder builder({
        .id = CLASS_ID,
        .name = "L2LearningConfig",
        .baseClass = "framework.Scriptable",
        .profile = "core",
        .displayName = nullptr,
        .parent = CScriptable::GetMetaClassStatic(),
        .factory = &Create,
        .enumerations = {{"EnumL2FrameSizeType", kEnumL2FrameSizeType}, {"EnumEncapOption", kEnumEncapOption}},
        .properties = {
            ConfigSetting(PROP_RATE, "Rate", "Rate (fps)", "u32", "1000"),
            ConfigSetting(PROP_REPEAT_COUNT, "RepeatCount", "Repeat Count", "u32", "3"),
            ConfigSetting(PROP_LEARNING_START_DELAY, "LearningStartDelay", "Learning Start Delay", "u32", "1"),
            InternalSetting(PROP_ENABLE_VERIFICATION, "EnableVerification", "Send Verification", "bool", "false"),
            InternalSetting(PROP_VERIFICATION_FRAME_COUNT, "VerificationFrameCount", "Frame Count", "u32", "10"),
            InternalSetting(PROP_VERIFICATION_FRAME_RATE, "VerificationFrameRate", "Rate (fps)", "u32", "10000"),
            Enumerated(ConfigSetting(PROP_L2_FRAME_SIZE, "L2FrameSize", "L2 Frame Size", "u8", "SAME_AS_STREAM"),
                       "EnumL2FrameSizeType"),
            ConfigSetting(PROP_L2_FRAME_SIZE_FIXED, "L2FrameSizeFixed", "Fixed", "u32", "128"),
            Enumerated(ConfigSetting(PROP_ENCAP_OPTION, "EncapOption", "Use Tx Encap", "u8", "USE_TX_ENCAP"),
                       "EnumEncapOption"),
        },
        .relations = {ParentProjectRelation(RELATION_PARENT_PROJECT)},
    });
    return builder.MetaClass();
}

const framework::CMetaClass& CL2LearningConfig::GetMetaClassStatic() {
    static const framework::CMetaClass& metaClass = InitStaticMetaClass();
    return metaClass;
}

const framework::CMetaClass& CL2LearningConfig::GetMetaClass() const { return GetMetaClassStatic(); }

}  // namespace zel::arp
