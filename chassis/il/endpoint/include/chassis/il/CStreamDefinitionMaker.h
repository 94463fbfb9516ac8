// Turns a host stream block, sent by its port's generator, into the chassis's stream:
// - frame: a raw block's headers (its frame text, read with XmlPdu, or else its header children; with
//   neither, the default Ethernet II header); a bound block's Ethernet II, VLAN tags and IP header from
//   its first traffic path's source interface to the destination interface's MAC and address. Where the
//   port resolved the block, or a bound block's source interface's gateway, the frame goes to the
//   resolved MAC, as a real port fills it from its own resolution.
// - length: FixedFrameLength in the fixed mode; every other mode sends MinFrameLength, one length per
//   stream.
// - load: rate-based scheduling sends each block at its own load, port-based the generator's FixedLoad
//   shared evenly among the blocks sent; a percentage is of the 10 Gbit/s line rate at the frame length,
//   and a load above the line rate is sent at the line rate.
// - duration: the generator's mode (Duration bursts of BurstSize frames, Duration seconds, or until
//   stopped) and its start delay; counts too large for the chassis are saturated.
// - modifier: the block's first range modifier; the field starts at its Data and steps by its
//   StepValue for RecycleCount frames (the last 8 bytes of a wider field).
#pragma once

#include <l2l3/CGeneratorConfig.h>
#include <l2l3/CStreamBlock.h>

#include <cstddef>

#include "chassis/il/CLearningEngine.h"
#include "chassis/il/TrafficTypes.h"

namespace zel::chassis {

class CStreamDefinitionMaker {
public:
    // The line rate the load percentages are of.
    static constexpr double LINE_RATE_BPS = 10e9;

    CStreamDefinitionMaker(const l2l3::CGeneratorConfig& config, const CLearningEngine& engine, std::size_t blockCount)
        : m_config(config), m_engine(engine), m_blockCount(blockCount) {}

    // CZelRunTimeError naming the block and what it cannot send.
    StreamDefinition Make(const l2l3::CStreamBlock& block) const;

private:
    void SetFrame(const l2l3::CStreamBlock& block, StreamDefinition& stream) const;
    double LoadFps(const l2l3::CStreamBlock& block, std::uint16_t frameLength) const;
    void SetDuration(StreamDefinition& stream) const;

    const l2l3::CGeneratorConfig& m_config;
    const CLearningEngine& m_engine;
    std::size_t m_blockCount;
};

}  // namespace zel::chassis
