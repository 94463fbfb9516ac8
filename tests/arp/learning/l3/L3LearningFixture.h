// The fixture of L3 learning's routines: ports with their generators, stream blocks written as frame
// text, the routines in reach as a caller of the exported learning interface derives from the helper,
// and a record of what each generator start and apply saw.
#pragma once

#include "arp/learning/modroutines/ModRoutinesFixture.h"

#include <core/CApplyToILCommand.h>
#include <core/CIpv4If.h>
#include <l2l3/CGeneratorStartCommand.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zel::arp::test {

struct L3Helper : CLearningCommandHelper {
    using CLearningCommandHelper::CopyAndApplyModifierOnNewStreamBlock;
    using CLearningCommandHelper::CreateStreamBlockonRxSide;
    using CLearningCommandHelper::CreateStreamBlockOnRxPort;
    using CLearningCommandHelper::CreateStreamBlockWithXML;
    using CLearningCommandHelper::DoVerification;
    using CLearningCommandHelper::GetDestinationPortWithTrafficPath;
    using CLearningCommandHelper::GetSourcePortWithTrafficPath;
    using CLearningCommandHelper::GetStreamBlockInfoFromXML;
    using CLearningCommandHelper::StartL3StreamBlockLearningOnRxSide;
    using CLearningCommandHelper::StartL3StreamBlockLearningOnTxSide;
};

using StreamBlockSet = CLearningCommandHelper::StreamBlockSet;
using PortSet = CLearningCommandHelper::PortSet;
using PortStreamBlockSetMap = CLearningCommandHelper::PortStreamBlockSetMap;

// What a frame text says of a stream block, as the helper reads it.
struct FrameAddresses {
    std::string srcMac, dstMac, srcAddr, dstAddr, gateway;
    int ipVersion = 0;
    bool bound = false;
    friend bool operator==(const FrameAddresses&, const FrameAddresses&) = default;
};

// Every host command of a class, as it starts to run.
class CommandRuns {
public:
    CommandRuns()
        : m_previous(framework::CCommand::SetBeforeRunHook([this](framework::CCommand& command) {
              if (m_previous) m_previous(command);
              classes.push_back(command.GetClassId());
              if (onRun) onRun(command);
          })) {}
    ~CommandRuns() { framework::CCommand::SetBeforeRunHook(m_previous); }
    CommandRuns(const CommandRuns&) = delete;
    CommandRuns& operator=(const CommandRuns&) = delete;

    std::size_t Of(framework::ClassId id) const {
        std::size_t count = 0;
        for (const framework::ClassId run : classes) count += run == id;
        return count;
    }

    std::vector<framework::ClassId> classes;
    std::function<void(framework::CCommand&)> onRun;

private:
    framework::CCommand::BeforeRunHook m_previous;
};

class L3LearningFixture : public ModRoutinesFixture {
public:
    static constexpr int kIpv4 = 1;
    static constexpr int kIpv6 = 2;

    // A raw block of the port written as frame text with an IP header of the version.
    static l2l3::CStreamBlock& TxBlock(core::CPort& port, const std::string& srcMac, const std::string& dstMac,
                                       const std::string& srcAddr, const std::string& dstAddr,
                                       const std::string& gateway, int ipVersion = kIpv4) {
        return *L3Helper::CreateStreamBlockWithXML(&port, srcMac, dstMac, srcAddr, dstAddr, gateway, 2, ipVersion,
                                                   false);
    }
    static void ExpectReceivedBy(l2l3::CStreamBlock& block, framework::CScriptable& port) {
        block.AddObject(port, {0, l2l3::CStreamBlock::RELATION_EXPECTED_RX_PORT});
    }
    static FrameAddresses AddressesOf(l2l3::CStreamBlock& block) {
        FrameAddresses read;
        read.ipVersion = 1;
        L3Helper::GetStreamBlockInfoFromXML(&block, read.srcMac, read.dstMac, read.srcAddr, read.dstAddr,
                                            read.gateway, 2, &read.ipVersion, read.bound);
        return read;
    }
    static core::CIpv4If& Ipv4Endpoint(core::CPort& port) {
        return dynamic_cast<core::CIpv4If&>(
            *framework::CScriptableCreator::Create(core::CIpv4If::CLASS_ID, &port, true, true, 0));
    }

    // The transmit blocks and the receive side's output collections a caller passes.
    StreamBlockSet m_txBlocks;
    PortSet m_rxPorts;
    StreamBlockSet m_created;
    PortStreamBlockSetMap m_rxPortBlocks;
};

}  // namespace zel::arp::test
