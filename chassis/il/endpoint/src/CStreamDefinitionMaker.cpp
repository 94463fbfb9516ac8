/*
 * Translates a stream block and the generator's configuration into a stream definition with frame,
 * modifier, length, rate and duration. The frame is written either from the block's headers, given
 * as text or as objects, or, for a bound block with a traffic path, from the interface stacks at
 * both ends of that path. A MAC the learning engine has resolved then replaces the frame's
 * destination. Run-time errors raised on the way leave Make with the block's name in front.
 */
#include "chassis/il/CStreamDefinitionMaker.h"

#include <core/CEthIIIf.h>
#include <core/CIpv4If.h>
#include <core/CIpv6If.h>
#include <core/CVlanIf.h>
#include <framework/CHandleRegistry.h>
#include <framework/CScriptableCreator.h>
#include <framework/CZelRunTimeError.h>
#include <l2l3/CRangeModifier.h>
#include <l2l3/PduClasses.h>
#include <xmlpdu/XmlFrameBuilder.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <sstream>

#include "chassis/il/CStreamFrameWriter.h"
#include "chassis/il/CTrafficGenerator.h"

namespace zel::chassis {
namespace {

using l2l3::CStreamBlock;
using l2l3::PduScriptable;

// Preamble, start of frame and the gap between frames: what a frame takes on the line besides itself.
constexpr double LINE_OVERHEAD_BYTES = 20;
// BigEndian packs a step into 64 bits, so of a wider field, such as a 16-byte IPv6 address, the
// last eight bytes are modified.
constexpr std::uint8_t MAX_MODIFIER_WIDTH = 8;

// Headers made only to be read, deleted when read.
struct MadeHeaders {
    MadeHeaders() = default;
    // A copy would mark the same headers for deletion a second time.
    MadeHeaders(const MadeHeaders&) = delete;
    MadeHeaders& operator=(const MadeHeaders&) = delete;
    ~MadeHeaders() {
        for (PduScriptable* header : headers) header->MarkDelete();
    }
    std::vector<PduScriptable*> headers;
};

void ReadFrameText(const std::string& text, MadeHeaders& made) {
    common::XmlFrameBuilder& builder = common::XmlFrameBuilder::Instance();
    std::vector<common::ConfigPdu*> pdus;
    common::ConfigModifierSet modifiers;
    bool strict = false;
    std::ostringstream errors;
    if (!builder.ParseFrame(text, pdus, modifiers, strict, &errors))
        throw framework::CZelRunTimeError("its frame text is no frame: " + errors.str());
    try {
        // Each header goes into made as soon as it exists, so if a later one throws, those before
        // it are still deleted. The parsed PDUs are released on both ways out.
        for (const common::ConfigPdu* pdu : pdus)
            made.headers.push_back(PduScriptable::MakeFromPdu(pdu, nullptr, CStreamBlock::CLASS_ID, false));
    } catch (...) {
        builder.ReleasePdus(pdus);
        throw;
    }
    builder.ReleasePdus(pdus);
}

// Frame text takes precedence over the block's own headers, and a block with neither gets one
// default Ethernet II header. The block's own headers are returned without entering made, which
// would otherwise delete them from the block.
std::vector<PduScriptable*> RawHeaders(const CStreamBlock& block, MadeHeaders& made) {
    if (const std::string text = block.GetFrameConfig(); !text.empty()) {
        ReadFrameText(text, made);
        return made.headers;
    }
    if (std::vector<PduScriptable*> own = block.GetPdus(); !own.empty()) return own;
    made.headers.push_back(
        static_cast<PduScriptable*>(framework::CScriptableCreator::Create(l2l3::pduclass::ETHERNET_II)));
    return made.headers;
}

// A bound block's end: its Ethernet II header (no destination yet) and its address.
struct Station {
    CEthernetHeader ethernet;
    std::optional<AnyIpAddress> address;
};

std::uint16_t Number(const framework::CScriptable& layer, framework::PropId id) {
    return static_cast<std::uint16_t>(std::stoul(layer.GetString(id)));
}

CVlanTag TagOf(const framework::CScriptable& vlan) {
    using core::CVlanIf;
    return CVlanTag{Number(vlan, CVlanIf::PROP_TPID), static_cast<std::uint8_t>(Number(vlan, CVlanIf::PROP_PRIORITY)),
                    Number(vlan, CVlanIf::PROP_CFI) != 0, Number(vlan, CVlanIf::PROP_VLAN_ID)};
}

// A layer of another class changes nothing. If a stack has several IP layers, the one visited
// last, farthest from the wire, supplies the address.
void AddLayer(const core::CNetworkInterface& layer, Station& station) {
    if (layer.IsTypeOf(core::CEthIIIf::CLASS_ID))
        station.ethernet.source = layer.GetMac(core::CEthIIIf::PROP_SOURCE_MAC);
    if (layer.IsTypeOf(core::CVlanIf::CLASS_ID)) station.ethernet.tags.push_back(TagOf(layer));
    if (layer.IsTypeOf(core::CIpv4If::CLASS_ID))
        station.address = static_cast<const core::CIpv4If&>(layer).GetAddress();
    if (layer.IsTypeOf(core::CIpv6If::CLASS_ID))
        station.address = static_cast<const core::CIpv6If&>(layer).GetAddress();
}

Station StationOf(framework::StcHandle handle) {
    const auto* endpoint =
        dynamic_cast<const core::CNetworkInterface*>(framework::CHandleRegistry::Instance().Find(handle));
    if (!endpoint || endpoint->IsDeleted())
        throw framework::CZelRunTimeError("its endpoint " + std::to_string(handle) + " is no network interface");
    std::vector<core::CNetworkInterface*> layers;
    endpoint->GetNetworkInterfaceStack(layers);
    Station station;
    // The layer nearest the wire first: tags go outermost first.
    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) AddLayer(**layer, station);
    // Missing VLAN layers just mean no tags, but the frame cannot be written without an IP address
    // at each end.
    if (!station.address) throw framework::CZelRunTimeError("its endpoint " + endpoint->GetName() + " has no IP layer");
    return station;
}

std::optional<common::CMacAddress> Learned(const ItemState& state) {
    if (state.state != LearningState::Successful) return std::nullopt;
    return state.learnedMac;
}

// The gateway MAC the port resolved for the interface it knows as the station, if it did.
std::optional<common::CMacAddress> ResolvedGateway(const CLearningEngine& engine, const Station& station) {
    for (const auto& [handle, stack] : engine.Interfaces().All()) {
        // The engine files interfaces under handles of its own, so the station is recognised by
        // MAC, VLAN tags and address together. The first match settles the answer, even if its
        // gateway is not learned.
        const bool same = stack.mac == station.ethernet.source && engine.Interfaces().Vlans(stack) == station.ethernet.tags &&
                          stack.address == *station.address;
        if (same) return Learned(engine.CurrentState(false, handle));
    }
    return std::nullopt;
}

std::uint64_t Saturated(double value) {
    // Converting a double beyond the integer's range is undefined, so such values are capped
    // first: 1e20 gives 18446744073709551615.
    constexpr double most = static_cast<double>(std::numeric_limits<std::uint64_t>::max());
    return value >= most ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(value);
}

// Reads the last width bytes: 00 01 02 with width 2 gives 0x0102, which is 258. The width must not
// exceed the number of bytes, or the start index wraps around.
std::uint64_t BigEndian(const std::vector<std::uint8_t>& bytes, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = bytes.size() - width; i < bytes.size(); ++i) value = (value << 8) | bytes[i];
    return value;
}

// Further range modifiers of the block are not used, and neither are modifiers of other classes.
const l2l3::CRangeModifier* FirstRangeModifier(const CStreamBlock& block) {
    for (const l2l3::CModifier* modifier : block.GetModifiers())
        if (modifier->IsTypeOf(l2l3::CRangeModifier::CLASS_ID))
            return static_cast<const l2l3::CRangeModifier*>(modifier);
    return nullptr;
}

std::optional<FrameModifier> ModifierOf(const CStreamBlock& block, CStreamFrameWriter& writer) {
    const l2l3::CRangeModifier* range = FirstRangeModifier(block);
    if (!range) return std::nullopt;
    const CStreamFrameWriter::Field& field = writer.FieldOf(range->GetOffsetReference());
    // The modifier's start value is written into the frame itself. Without one, counting starts
    // from what the header put there.
    if (!range->GetData().empty()) {
        const std::vector<std::uint8_t> start = CStreamFrameWriter::ValueBytes(field, range->GetData());
        std::copy(start.begin(), start.end(), writer.Bytes().begin() + static_cast<std::ptrdiff_t>(field.offset));
    }
    FrameModifier modifier;
    modifier.width = static_cast<std::uint8_t>(std::min<std::size_t>(field.width, MAX_MODIFIER_WIDTH));
    // The modified part is the low end of the field. An IPv6 destination behind an untagged
    // Ethernet header starts at 14 + 24 = 38 and is 16 bytes wide, so the modifier covers 8 bytes
    // from 38 + 16 - 8 = 46.
    modifier.offset = field.offset + field.width - modifier.width;
    modifier.step = BigEndian(CStreamFrameWriter::ValueBytes(field, range->GetStepValue()), modifier.width);
    // A recycle count of zero is taken as one.
    modifier.count = std::max<std::uint32_t>(range->GetRecycleCount(), 1);
    return modifier;
}

}  // namespace

StreamDefinition CStreamDefinitionMaker::Make(const CStreamBlock& block) const {
    try {
        StreamDefinition stream;
        stream.streamId = block.GetStreamIndex();
        SetFrame(block, stream);
        const bool fixed = block.GetFrameLengthMode() == CStreamBlock::FRAME_LENGTH_FIXED;
        // In any mode but the fixed one the block's minimum length is used. The length must be set
        // before the load, which depends on it.
        stream.frameLength = fixed ? block.GetFixedFrameLength() : block.GetMinFrameLength();
        stream.loadFps = LoadFps(block, stream.frameLength);
        SetDuration(stream);
        return stream;
    } catch (const framework::CZelRunTimeError& error) {
        throw framework::CZelRunTimeError("Stream block " + block.GetName() + " cannot be sent: " + error.what());
    }
}

void CStreamDefinitionMaker::SetFrame(const CStreamBlock& block, StreamDefinition& stream) const {
    std::optional<common::CMacAddress> resolved = Learned(m_engine.CurrentState(true, block.GetStreamIndex()));
    // A bound block that has no traffic path yet is written from its headers like an unbound one.
    if (!block.IsBound() || block.GetTrafficPaths().empty()) {
        MadeHeaders made;
        CStreamFrameWriter writer(RawHeaders(block, made));
        // This may still write a start value into the writer's bytes, so it has to come before
        // they are moved out.
        stream.modifier = ModifierOf(block, writer);
        stream.frame = std::move(writer.Bytes());
    } else {
        // Only the first traffic path shapes the frame.
        const l2l3::StreamBlockTrafficPath& path = block.GetTrafficPaths().front();
        Station source = StationOf(path.GetSrc());
        const Station destination = StationOf(path.GetDst());
        // A MAC learned for the stream itself wins over the gateway found through the source
        // interface.
        if (!resolved) resolved = ResolvedGateway(m_engine, source);
        // The far end's own MAC is the destination unless a resolved one replaces it below.
        source.ethernet.destination = destination.ethernet.source;
        stream.frame = std::move(CStreamFrameWriter(source.ethernet, *source.address, *destination.address).Bytes());
    }
    // The destination MAC is the first field of an Ethernet frame. A frame too short to hold one
    // is left as it is.
    if (resolved && stream.frame.size() >= common::CMacAddress::SIZE)
        std::copy(resolved->GetBytes().begin(), resolved->GetBytes().end(), stream.frame.begin());
}

double CStreamDefinitionMaker::LoadFps(const CStreamBlock& block, std::uint16_t frameLength) const {
    const bool rateBased = m_config.GetSchedulingMode() == l2l3::CGeneratorConfig::SCHEDULING_RATE_BASED;
    const double shares = static_cast<double>(std::max<std::size_t>(m_blockCount, 1));
    // With rate-based scheduling each block brings its own load and unit. Otherwise the configured
    // load is split evenly: 100 percent over 4 blocks is 25 percent each. The share count is at
    // least one, so an empty start does not divide by zero.
    const double load = rateBased ? block.GetLoad() : m_config.GetFixedLoad() / shares;
    const std::uint8_t unit = rateBased ? block.GetLoadUnit() : m_config.GetLoadUnit();
    // A 64-byte frame occupies (64 + 20) * 8 = 672 bits of the line. A unit other than frames per
    // second is read as a percentage of the resulting line rate, and a load above that rate is cut
    // down to it.
    const double lineRateFps = LINE_RATE_BPS / ((frameLength + LINE_OVERHEAD_BYTES) * 8);
    const double fps = unit == CStreamBlock::LOAD_FRAMES_PER_SECOND ? load : load / 100 * lineRateFps;
    return std::min({fps, lineRateFps, CTrafficGenerator::MAX_LOAD_FPS});
}

void CStreamDefinitionMaker::SetDuration(StreamDefinition& stream) const {
    stream.startDelayMs = m_config.GetStartDelay();
    switch (m_config.GetDurationMode()) {
        case l2l3::CGeneratorConfig::DURATION_CONTINUOUS:
            stream.durationMode = DurationMode::Continuous;
            return;
        case l2l3::CGeneratorConfig::DURATION_BURSTS:
            stream.durationMode = DurationMode::Bursts;
            // Whole bursts count: a duration of 2.7 with a burst size of 10 gives 2 * 10 = 20.
            stream.burstCount = Saturated(std::floor(m_config.GetDuration()) * m_config.GetBurstSize());
            return;
        case l2l3::CGeneratorConfig::DURATION_SECONDS:
            stream.durationMode = DurationMode::Time;
            // Fractions of a second survive down to the millisecond: 1.5 becomes 1500.
            stream.durationMs = Saturated(m_config.GetDuration() * 1000);
            return;
        default:
            throw framework::CZelRunTimeError("DurationMode " + std::to_string(m_config.GetDurationMode()) +
                                              " is not one the generator knows");
    }
}

}  // namespace zel::chassis
