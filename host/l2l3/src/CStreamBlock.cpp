/*
 * Holds a stream block's settings, its modifiers and the endpoints it sends between. Most settings
 * are framework properties, but load and traffic paths are plain members, so they need their own
 * check and copy code. The object state tells whether the block must be applied: Refresh asks for
 * it, NeedApply reads it, and SetOutcome writes results without changing it. Bindings are kept as
 * relations to the endpoints, while each source and destination pair is kept as handles.
 */
#include <l2l3/CStreamBlock.h>

#include <l2l3/CModifier.h>

#include <framework/CScriptableCreator.h>
#include <framework/CZelRunTimeError.h>
#include <framework/HostClass.h>

#include <cmath>

namespace zel::l2l3 {

framework::CScriptable* CStreamBlock::Create() { return new CStreamBlock; }

const framework::CMetaClass& CStreamBlock::GetMetaClassStatic() {
    using framework::HostProperty;
    static const framework::HostClass hostClass(
        CLASS_ID, "StreamBlock", CPduContainer::GetMetaClassStatic(), &Create,
        {HostProperty::Single<std::uint8_t>(PROP_STATE, "State", 0),
         HostProperty::Single<std::uint32_t>(PROP_STREAM_BLOCK_INDEX, "StreamBlockIndex", 0),
         HostProperty::Single<std::uint32_t>(PROP_STREAM_COUNT, "StreamCount", 1),
         HostProperty::Single<bool>(PROP_IS_ARP_RESOLVED, "IsArpResolved", false),
         HostProperty::Single<bool>(PROP_ARP_ALARM, "ArpAlarm", false),
         HostProperty::Single<std::uint8_t>(PROP_FRAME_LENGTH_MODE, "FrameLengthMode", FRAME_LENGTH_FIXED),
         HostProperty::Single<std::uint16_t>(PROP_FIXED_FRAME_LENGTH, "FixedFrameLength", 128),
         HostProperty::Single<std::uint16_t>(PROP_MIN_FRAME_LENGTH, "MinFrameLength", 128),
         HostProperty::Single<std::uint16_t>(PROP_MAX_FRAME_LENGTH, "MaxFrameLength", 256),
         HostProperty::Single<std::uint16_t>(PROP_STEP_FRAME_LENGTH, "StepFrameLength", 1),
         HostProperty::Single<bool>(PROP_ENABLE_STREAM_ONLY_GENERATION, "EnableStreamOnlyGeneration", true),
         HostProperty::Single<bool>(PROP_ENABLE_TX_PORT_SENDING_TRAFFIC_TO_SELF, "EnableTxPortSendingTrafficToSelf",
                                    false),
         HostProperty::Single<bool>(PROP_INSERT_SIG, "InsertSig", true),
         HostProperty::Single<std::uint8_t>(PROP_LOAD_UNIT, "LoadUnit", LOAD_PERCENT_LINE_RATE),
         HostProperty::Single<std::uint16_t>(PROP_BURST_SIZE, "BurstSize", 1)});
    return hostClass.MetaClass();
}

const framework::CMetaClass& CStreamBlock::GetMetaClass() const { return GetMetaClassStatic(); }

// The state is saved and put back so that recording an outcome, such as an ARP result, does not
// count as an edit that NeedApply would report. A deleted block is left as it is, since restoring
// the old state would undo the deletion.
void CStreamBlock::SetOutcome(framework::PropId id, bool value) {
    const std::uint8_t state = GetObjectState();
    Set(id, value);
    if (!IsDeleted()) SetObjectState(state);
}

bool CStreamBlock::NeedApply() const {
    const std::uint8_t state = GetObjectState();
    return state == STATE_NEW || state == STATE_MODIFIED;
}

// Zero is accepted. A negative or non-finite load throws and leaves the old one in place.
void CStreamBlock::SetLoad(double load) {
    if (!std::isfinite(load) || load < 0)
        throw framework::CZelRunTimeError("Load " + std::to_string(load) + " of " + GetName() + " is not a rate");
    m_load = load;
}

std::vector<CModifier*> CStreamBlock::GetModifiers() const {
    framework::ScriptableVec children;
    GetObjects(children, CModifier::CLASS_ID);
    std::vector<CModifier*> modifiers;
    for (framework::CScriptable* child : children) modifiers.push_back(static_cast<CModifier*>(child));
    return modifiers;
}

// Adds copies to the modifiers this block already has; it replaces none. Chaining relations
// between modifiers are not copied.
void CStreamBlock::CopyModifiers(const CStreamBlock& other) {
    for (const CModifier* modifier : other.GetModifiers()) {
        // The modifier's own metaclass is used, so the copy has the same concrete class as the
        // original.
        const framework::CMetaClass& metaClass = modifier->GetMetaClass();
        framework::CScriptable* copy = framework::CScriptableCreator::Create(metaClass.GetClassId(), this);
        // Each class lists only its own properties, hence the walk up to the root: for a range
        // modifier, first Data, StepValue and RecycleCount, then the base's OffsetReference.
        // Values travel as text, whatever their type.
        for (const framework::CMetaClass* cls = &metaClass; cls; cls = cls->GetParent())
            for (const framework::CMetaProperty* property : cls->GetProperties())
                copy->Set(property->GetPropertyId(), modifier->GetString(property->GetPropertyId()));
    }
}

// Carries over the two members that are not properties. The source must be a stream block, as the
// cast is unchecked. Paths hold handles, so the copy's paths name the same endpoints as the
// source's.
void CStreamBlock::OnCopied(const framework::CScriptable& source) {
    const auto& block = static_cast<const CStreamBlock&>(source);
    m_load = block.m_load;
    m_trafficPaths = block.m_trafficPaths;
}

// Only a clean block changes, so a new one stays new and a deleted one is not revived.
void CStreamBlock::Refresh() {
    if (GetObjectState() == STATE_CLEAN) SetObjectState(STATE_MODIFIED);
}

// One source binding is enough; destinations and traffic paths are not looked at.
bool CStreamBlock::IsBound() const { return GetObject(0, {0, RELATION_SOURCE_BINDING}) != nullptr; }

void CStreamBlock::AddSourceBinding(framework::CScriptable& endpoint) {
    AddObject(endpoint, {0, RELATION_SOURCE_BINDING});
}

// Binds each endpoint once but records a path on each call: A to B, then A to C, gives one source
// binding, two destination bindings and two paths. Repeating a pair adds its path again.
void CStreamBlock::AddTrafficPath(framework::CScriptable& source, framework::CScriptable& destination) {
    if (!ContainsObject(source, {0, RELATION_SOURCE_BINDING})) AddSourceBinding(source);
    if (!ContainsObject(destination, {0, RELATION_DESTINATION_BINDING}))
        AddObject(destination, {0, RELATION_DESTINATION_BINDING});
    m_trafficPaths.push_back({source.GetObjectHandle(), destination.GetObjectHandle()});
}

void CStreamBlock::AddPortStreamBlock(CStreamBlock& portLevelBlock) {
    AddObject(portLevelBlock, {0, RELATION_PORT_STREAM_BLOCKS});
}

void CStreamBlock::GetPortStreamBlocks(framework::ScriptableVec& blocks) const {
    GetObjects(blocks, CLASS_ID, {0, RELATION_PORT_STREAM_BLOCKS});
}

namespace {

// Host classes are known to the metaclass manager from the moment their library is loaded.
[[maybe_unused]] const framework::CMetaClass& g_registeredCStreamBlock = CStreamBlock::GetMetaClassStatic();

}  // namespace

}  // namespace zel::l2l3
