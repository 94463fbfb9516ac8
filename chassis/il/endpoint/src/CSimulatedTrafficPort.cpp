/*
 * Turns stream blocks into streams of the endpoint's frame generator and brings the outcome back
 * as result counters. Start builds and tries out the definitions before it touches running
 * traffic, then swaps them for the streams of the previous start and begins sending. Frames sent
 * and received come back through the observer callbacks, which raise the counters of the block and
 * the port. OnCaughtUp tells the host's generator when sending is over, and going offline ends in
 * the same call.
 */
#include "chassis/il/CSimulatedTrafficPort.h"

#include <framework/CHandleRegistry.h>
#include <framework/CZelRunTimeError.h>
#include <l2l3/CAnalyzerPortResults.h>
#include <l2l3/CGenerator.h>
#include <l2l3/CGeneratorConfig.h>
#include <l2l3/CRxStreamBlockResults.h>
#include <l2l3/CStreamBlock.h>
#include <l2l3/CTxStreamBlockResults.h>

#include "chassis/il/CStreamDefinitionMaker.h"
#include "chassis/il/CTrafficError.h"

namespace zel::chassis {
namespace {

// Where a trial generator sends: nowhere.
class CNoWire : public IFrameWire {
public:
    void Transmit(std::uint64_t, std::vector<std::uint8_t>) override {}
};

// A stream id is looked up as an object handle. An id that names nothing, another kind of object
// or a deleted block gives null, so late frames of a removed block are not counted.
l2l3::CStreamBlock* LiveBlock(std::uint32_t streamId) {
    auto* block = dynamic_cast<l2l3::CStreamBlock*>(framework::CHandleRegistry::Instance().Find(streamId));
    return block && !block->IsDeleted() ? block : nullptr;
}

template <typename Results>
void CountOne(Results& results) {
    results.SetFrameCount(results.GetFrameCount() + 1);
}

}  // namespace

CSimulatedTrafficPort::CSimulatedTrafficPort(core::CPort& port, CLearningEndpoint& endpoint)
    : m_port(port),
      m_endpoint(endpoint),
      m_onlineChanged(fastdelegate::MakeDelegate(this, &CSimulatedTrafficPort::OnOnlineChanged)) {
    // Both registrations hold a plain pointer to this object, so the destructor has to undo them.
    m_endpoint.Port().SetTrafficObserver(this);
    m_port.RegisterPropertyChangeDelegate(core::CPort::PROP_ONLINE, m_onlineChanged);
}

// The port's connection, and so this, may end while the port is being freed: its handle tells.
CSimulatedTrafficPort::~CSimulatedTrafficPort() {
    m_endpoint.Port().SetTrafficObserver(nullptr);
    if (framework::CHandleRegistry::Instance().Find(m_port.GetObjectHandle()) == &m_port)
        m_port.UnregisterPropertyChangeDelegate(core::CPort::PROP_ONLINE, m_onlineChanged);
}

void CSimulatedTrafficPort::OnOnlineChanged(framework::CScriptable*, framework::PropId) {
    if (m_port.GetOnline()) return;
    // Stopping comes first: OnCaughtUp reports the end only if the generator no longer transmits.
    m_endpoint.StopTraffic();
    OnCaughtUp();
}

l2l3::CGenerator& CSimulatedTrafficPort::Generator() const {
    l2l3::CGenerator* generator = l2l3::CGenerator::OfPort(m_port);
    if (!generator || !generator->GetGeneratorConfig())
        throw framework::CZelRunTimeError("Port " + m_port.GetName() + " has no generator configuration");
    return *generator;
}

std::vector<StreamDefinition> CSimulatedTrafficPort::Streams(const std::vector<l2l3::CStreamBlock*>& blocks) const {
    const CStreamDefinitionMaker maker(*Generator().GetGeneratorConfig(), m_endpoint.Port().Engine(), blocks.size());
    std::vector<StreamDefinition> streams;
    CNoWire nowhere;
    // The trial generator takes the streams in turn as the real one will, so a definition it
    // refuses throws while the current traffic is still untouched.
    CTrafficGenerator trial(nowhere);
    for (const l2l3::CStreamBlock* block : blocks) {
        streams.push_back(maker.Make(*block));
        try {
            trial.DefineStream(streams.back());
        } catch (const CTrafficError& error) {
            throw framework::CZelRunTimeError("Stream block " + block->GetName() + " cannot be sent: " + error.what());
        }
    }
    return streams;
}

void CSimulatedTrafficPort::Start(const std::vector<l2l3::CStreamBlock*>& blocks) {
    if (!m_port.GetOnline()) throw framework::CZelRunTimeError("Port " + m_port.GetName() + " is offline");
    const std::vector<StreamDefinition> streams = Streams(blocks);
    m_endpoint.StopTraffic();
    CTrafficGenerator& generator = m_endpoint.Port().Generator();
    // Just the streams of the last start are removed. An id enters m_defined after its definition
    // succeeded, so the set stays right even if a later definition throws.
    for (std::uint32_t streamId : m_defined) generator.RemoveStream(streamId);
    m_defined.clear();
    for (const StreamDefinition& stream : streams) {
        generator.DefineStream(stream);
        m_defined.insert(stream.streamId);
    }
    m_endpoint.StartTraffic();
}

void CSimulatedTrafficPort::OnStreamFrameSent(std::uint32_t streamId) {
    if (l2l3::CStreamBlock* block = LiveBlock(streamId)) CountOne(l2l3::CTxStreamBlockResults::OfBlock(*block));
}

void CSimulatedTrafficPort::OnFrameCounted(std::optional<std::uint32_t> streamId) {
    // The port total rises for a frame without a stream id too. The block's receive count is kept
    // with the sending block's results, under the handle of this receiving port.
    if (l2l3::CAnalyzerPortResults* total = l2l3::CAnalyzerPortResults::OfPort(m_port))
        total->SetTotalFrameCount(total->GetTotalFrameCount() + 1);
    if (l2l3::CStreamBlock* block = streamId ? LiveBlock(*streamId) : nullptr)
        CountOne(l2l3::CTxStreamBlockResults::OfBlock(*block).RxResultsOf(m_port.GetObjectHandle()));
}

void CSimulatedTrafficPort::OnCaughtUp() {
    const CTrafficGenerator& generator = m_endpoint.Port().Generator();
    l2l3::CGenerator* host = l2l3::CGenerator::OfPort(m_port);
    if (host && host->IsRunning() && !generator.IsTransmitting()) host->OnTrafficEnded();
}

}  // namespace zel::chassis
