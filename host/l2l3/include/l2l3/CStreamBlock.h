// l2l3::CStreamBlock ("StreamBlock"): one block of generated traffic, under a port or the project.
//
// Carries what the learning engine reads and writes: the block's state (0 while usable), its index on
// its port, its stream count, its ARP/ND outcome (resolved flag and alarm), whether it is bound to
// network endpoints (source binding), and, for a project-level block, its port-level blocks. Its IL
// stream index is its own handle. NeedApply is true while the block changed since the last apply. The
// ARP/ND outcome is the IL's report, not configuration: writing it leaves the object state as it was,
// so that a resolved block does not count as changed at the next apply.
//
// Its frame is its headers (CPduContainer) with the frame-length settings; its load and burst size are
// what the generator sends it at; its modifiers are its CModifier children. A bound block has traffic
// paths between the source and destination endpoints it is bound to; a raw one has none.
#pragma once

#include <l2l3/CPduContainer.h>
#include <l2l3/StreamBlockTrafficPath.h>

#include <cstdint>
#include <vector>

namespace zel::l2l3 {

class CModifier;

class CStreamBlock : public CPduContainer {
public:
    static constexpr framework::ClassId CLASS_ID = 0x04002000;
    static constexpr framework::PropId PROP_STATE = 0x04002001;
    static constexpr framework::PropId PROP_STREAM_BLOCK_INDEX = 0x04002002;
    static constexpr framework::PropId PROP_STREAM_COUNT = 0x04002003;
    static constexpr framework::PropId PROP_IS_ARP_RESOLVED = 0x04002004;
    static constexpr framework::PropId PROP_ARP_ALARM = 0x04002005;
    static constexpr framework::PropId PROP_FRAME_LENGTH_MODE = 0x04002006;
    static constexpr framework::PropId PROP_FIXED_FRAME_LENGTH = 0x04002007;
    static constexpr framework::PropId PROP_MIN_FRAME_LENGTH = 0x04002008;
    static constexpr framework::PropId PROP_MAX_FRAME_LENGTH = 0x04002009;
    static constexpr framework::PropId PROP_STEP_FRAME_LENGTH = 0x0400200A;
    static constexpr framework::PropId PROP_ENABLE_STREAM_ONLY_GENERATION = 0x0400200B;
    static constexpr framework::PropId PROP_ENABLE_TX_PORT_SENDING_TRAFFIC_TO_SELF = 0x0400200C;
    static constexpr framework::PropId PROP_INSERT_SIG = 0x0400200D;
    static constexpr framework::PropId PROP_LOAD_UNIT = 0x0400200E;
    static constexpr framework::PropId PROP_BURST_SIZE = 0x0400200F;
    // FrameLengthMode values.
    static constexpr std::uint8_t FRAME_LENGTH_FIXED = 1;
    static constexpr std::uint8_t FRAME_LENGTH_INCR = 2;
    // LoadUnit values.
    static constexpr std::uint8_t LOAD_PERCENT_LINE_RATE = 0;
    static constexpr std::uint8_t LOAD_FRAMES_PER_SECOND = 1;
    // Project-level block to its port-level blocks, direction 0 from the project-level one.
    static constexpr framework::RelationId RELATION_PORT_STREAM_BLOCKS = 0x04000001;
    // Block to the ports that should receive it, direction 0 from the block.
    static constexpr framework::RelationId RELATION_EXPECTED_RX_PORT = 0x04000002;
    // Block to the network endpoints its traffic comes from, direction 0 from the block.
    static constexpr framework::RelationId RELATION_SOURCE_BINDING = 0x04000003;
    // Block to the network endpoints its traffic goes to, direction 0 from the block.
    static constexpr framework::RelationId RELATION_DESTINATION_BINDING = 0x04000004;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;

    std::uint8_t GetState() const { return GetU8(PROP_STATE); }
    void SetState(std::uint8_t state) { Set(PROP_STATE, state); }
    std::uint32_t GetStreamBlockIndex() const { return GetU32(PROP_STREAM_BLOCK_INDEX); }
    void SetStreamBlockIndex(std::uint32_t index) { Set(PROP_STREAM_BLOCK_INDEX, index); }
    std::uint32_t GetStreamCount() const { return GetU32(PROP_STREAM_COUNT); }
    void SetStreamCount(std::uint32_t count) { Set(PROP_STREAM_COUNT, count); }
    std::uint32_t GetStreamIndex() const { return GetObjectHandle(); }
    // One flow per stream.
    std::uint32_t GetFlowCount() const { return GetStreamCount(); }

    bool GetIsArpResolved() const { return GetBool(PROP_IS_ARP_RESOLVED); }
    void SetIsArpResolved(bool resolved) { SetOutcome(PROP_IS_ARP_RESOLVED, resolved); }
    bool GetArpAlarm() const { return GetBool(PROP_ARP_ALARM); }
    void RaiseArpAlarm() { SetOutcome(PROP_ARP_ALARM, true); }
    void ClearArpAlarm() { SetOutcome(PROP_ARP_ALARM, false); }

    std::uint8_t GetFrameLengthMode() const { return GetU8(PROP_FRAME_LENGTH_MODE); }
    void SetFrameLengthMode(std::uint8_t mode) { Set(PROP_FRAME_LENGTH_MODE, mode); }
    std::uint16_t GetFixedFrameLength() const { return GetU16(PROP_FIXED_FRAME_LENGTH); }
    void SetFixedFrameLength(std::uint16_t length) { Set(PROP_FIXED_FRAME_LENGTH, length); }
    std::uint16_t GetMinFrameLength() const { return GetU16(PROP_MIN_FRAME_LENGTH); }
    void SetMinFrameLength(std::uint16_t length) { Set(PROP_MIN_FRAME_LENGTH, length); }
    std::uint16_t GetMaxFrameLength() const { return GetU16(PROP_MAX_FRAME_LENGTH); }
    void SetMaxFrameLength(std::uint16_t length) { Set(PROP_MAX_FRAME_LENGTH, length); }
    std::uint16_t GetStepFrameLength() const { return GetU16(PROP_STEP_FRAME_LENGTH); }
    void SetStepFrameLength(std::uint16_t step) { Set(PROP_STEP_FRAME_LENGTH, step); }
    bool GetEnableStreamOnlyGeneration() const { return GetBool(PROP_ENABLE_STREAM_ONLY_GENERATION); }
    void SetEnableStreamOnlyGeneration(bool enable) { Set(PROP_ENABLE_STREAM_ONLY_GENERATION, enable); }
    bool GetEnableTxPortSendingTrafficToSelf() const { return GetBool(PROP_ENABLE_TX_PORT_SENDING_TRAFFIC_TO_SELF); }
    void SetEnableTxPortSendingTrafficToSelf(bool enable) { Set(PROP_ENABLE_TX_PORT_SENDING_TRAFFIC_TO_SELF, enable); }
    bool GetInsertSig() const { return GetBool(PROP_INSERT_SIG); }
    void SetInsertSig(bool insert) { Set(PROP_INSERT_SIG, insert); }

    std::uint8_t GetLoadUnit() const { return GetU8(PROP_LOAD_UNIT); }
    void SetLoadUnit(std::uint8_t unit) { Set(PROP_LOAD_UNIT, unit); }
    double GetLoad() const { return m_load; }
    // CZelRunTimeError, nothing changed, for a negative or non-finite load.
    void SetLoad(double load);
    std::uint16_t GetBurstSize() const { return GetU16(PROP_BURST_SIZE); }
    void SetBurstSize(std::uint16_t size) { Set(PROP_BURST_SIZE, size); }

    // The modifiers in child order.
    std::vector<CModifier*> GetModifiers() const;
    // Copies of other's modifiers become this block's last children, after those it has.
    void CopyModifiers(const CStreamBlock& other);
    // Counts the block as changed, so that the next apply sends it again.
    void Refresh();

    bool NeedApply() const;
    bool IsBound() const;
    void AddSourceBinding(framework::CScriptable& endpoint);
    // Binds the block to both endpoints (source and destination binding) and adds their traffic path.
    void AddTrafficPath(framework::CScriptable& source, framework::CScriptable& destination);
    const std::vector<StreamBlockTrafficPath>& GetTrafficPaths() const { return m_trafficPaths; }

    void AddPortStreamBlock(CStreamBlock& portLevelBlock);
    void GetPortStreamBlocks(framework::ScriptableVec& blocks) const;

protected:
    CStreamBlock() = default;

    // The load and the traffic paths go with the copy.
    void OnCopied(const framework::CScriptable& source) override;

private:
    static framework::CScriptable* Create();
    void SetOutcome(framework::PropId id, bool value);

    double m_load = 10.0;
    std::vector<StreamBlockTrafficPath> m_trafficPaths;
};

}  // namespace zel::l2l3
