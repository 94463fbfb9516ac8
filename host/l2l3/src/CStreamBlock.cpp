#include <l2l3/CStreamBlock.h>

#include <framework/HostClass.h>

namespace zel::l2l3 {

framework::CScriptable* CStreamBlock::Create() { return new CStreamBlock; }

const framework::CMetaClass& CStreamBlock::GetMetaClassStatic() {
    using framework::HostProperty;
    static const framework::HostClass hostClass(
        CLASS_ID, "StreamBlock", CScriptable::GetMetaClassStatic(), &Create,
        {HostProperty::Single<std::uint8_t>(PROP_STATE, "State", 0),
         HostProperty::Single<std::uint32_t>(PROP_STREAM_BLOCK_INDEX, "StreamBlockIndex", 0),
         HostProperty::Single<std::uint32_t>(PROP_STREAM_COUNT, "StreamCount", 1),
         HostProperty::Single<bool>(PROP_IS_ARP_RESOLVED, "IsArpResolved", false),
         HostProperty::Single<bool>(PROP_ARP_ALARM, "ArpAlarm", false)});
    return hostClass.MetaClass();
}

const framework::CMetaClass& CStreamBlock::GetMetaClass() const { return GetMetaClassStatic(); }

void CStreamBlock::SetOutcome(framework::PropId id, bool value) {
    const std::uint8_t state = GetObjectState();
    Set(id, value);
    if (!IsDeleted()) SetObjectState(state);
}

bool CStreamBlock::NeedApply() const {
    const std::uint8_t state = GetObjectState();
    return state == STATE_NEW || state == STATE_MODIFIED;
}

bool CStreamBlock::IsBound() const { return GetObject(0, {0, RELATION_SOURCE_BINDING}) != nullptr; }

void CStreamBlock::AddSourceBinding(framework::CScriptable& endpoint) {
    AddObject(endpoint, {0, RELATION_SOURCE_BINDING});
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
