// l2l3::CStreamBlock ("StreamBlock"): one block of generated traffic, under a port or the project.
//
// Carries what the learning engine reads and writes: the block's state (0 while usable), its index on
// its port, its stream count, its ARP/ND outcome (resolved flag and alarm), whether it is bound to
// network endpoints (source binding), and, for a project-level block, its port-level blocks. Its IL
// stream index is its own handle. NeedApply is true while the block changed since the last apply. The
// ARP/ND outcome is the IL's report, not configuration: writing it leaves the object state as it was,
// so that a resolved block does not count as changed at the next apply. Frames, PDUs, loads, modifiers
// and traffic paths are left out.
#pragma once

#include <framework/CScriptable.h>

#include <cstdint>

namespace zel::l2l3 {

class CStreamBlock : public framework::CScriptable {
public:
    static constexpr framework::ClassId CLASS_ID = 0x04002000;
    static constexpr framework::PropId PROP_STATE = 0x04002001;
    static constexpr framework::PropId PROP_STREAM_BLOCK_INDEX = 0x04002002;
    static constexpr framework::PropId PROP_STREAM_COUNT = 0x04002003;
    static constexpr framework::PropId PROP_IS_ARP_RESOLVED = 0x04002004;
    static constexpr framework::PropId PROP_ARP_ALARM = 0x04002005;
    // Project-level block to its port-level blocks, direction 0 from the project-level one.
    static constexpr framework::RelationId RELATION_PORT_STREAM_BLOCKS = 0x04000001;
    // Block to the network endpoints its traffic comes from, direction 0 from the block.
    static constexpr framework::RelationId RELATION_SOURCE_BINDING = 0x04000003;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;

    std::uint8_t GetState() const { return GetU8(PROP_STATE); }
    void SetState(std::uint8_t state) { Set(PROP_STATE, state); }
    std::uint32_t GetStreamBlockIndex() const { return GetU32(PROP_STREAM_BLOCK_INDEX); }
    void SetStreamBlockIndex(std::uint32_t index) { Set(PROP_STREAM_BLOCK_INDEX, index); }
    std::uint32_t GetStreamCount() const { return GetU32(PROP_STREAM_COUNT); }
    void SetStreamCount(std::uint32_t count) { Set(PROP_STREAM_COUNT, count); }
    std::uint32_t GetStreamIndex() const { return GetObjectHandle(); }

    bool GetIsArpResolved() const { return GetBool(PROP_IS_ARP_RESOLVED); }
    void SetIsArpResolved(bool resolved) { SetOutcome(PROP_IS_ARP_RESOLVED, resolved); }
    bool GetArpAlarm() const { return GetBool(PROP_ARP_ALARM); }
    void RaiseArpAlarm() { SetOutcome(PROP_ARP_ALARM, true); }
    void ClearArpAlarm() { SetOutcome(PROP_ARP_ALARM, false); }

    bool NeedApply() const;
    bool IsBound() const;
    void AddSourceBinding(framework::CScriptable& endpoint);

    void AddPortStreamBlock(CStreamBlock& portLevelBlock);
    void GetPortStreamBlocks(framework::ScriptableVec& blocks) const;

protected:
    CStreamBlock() = default;

private:
    static framework::CScriptable* Create();
    void SetOutcome(framework::PropId id, bool value);
};

}  // namespace zel::l2l3
