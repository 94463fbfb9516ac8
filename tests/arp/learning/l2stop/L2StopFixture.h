// The fixture of the L2 learning stops: the transmit-side fixture's ports, stream blocks and captured
// loggers, with generators marked running as the host's traffic would leave them, and the clock read
// so that a test sees whether the host was given time.
#pragma once

#include "arp/learning/l2select/L2SelectFixture.h"

#include <core/CEthIIIf.h>
#include <core/CIpv4If.h>
#include <framework/CClock.h>
#include <l2l3/CGenerator.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace zel::arp::test {

class L2StopFixture : public L2SelectFixture {
public:
    static l2l3::CGenerator& GeneratorOf(const core::CPort& port) { return *l2l3::CGenerator::OfPort(port); }
    static void Run(std::initializer_list<const core::CPort*> ports) {
        for (const core::CPort* port : ports)
            GeneratorOf(*port).Set(l2l3::CGenerator::PROP_STATE, l2l3::CGenerator::STATE_RUNNING);
    }
    // Which of the ports still run, in the order given.
    static std::vector<bool> Running(std::initializer_list<const core::CPort*> ports) {
        std::vector<bool> running;
        for (const core::CPort* port : ports) running.push_back(GeneratorOf(*port).IsRunning());
        return running;
    }
    // A port learning can run on whose generator is gone.
    static core::CPort& MakePortWithoutGenerator(const std::string& name) {
        core::CPort& port = MakePort(name);
        GeneratorOf(port).MarkDelete(true, false);
        return port;
    }
    // An IPv4 over Ethernet II interface of a device on the port, for a block to be bound to.
    static core::CNetworkInterface& Endpoint(core::CPort& port) {
        return MakeStack(port, {core::CIpv4If::CLASS_ID, core::CEthIIIf::CLASS_ID});
    }
    // A sender with a block bound to an endpoint of the bound port, beside two more ports: one for a
    // block to list as its expected receive port, one that no block names.
    struct ReachScene {
        core::CPort& sender;
        core::CPort& listed;
        core::CPort& bound;
        core::CPort& bystander;
        l2l3::CStreamBlock& toBound;
    };
    static ReachScene MakeReachScene() {
        core::CPort& sender = MakePort("sender");
        core::CPort& listed = MakePort("listed");
        core::CPort& bound = MakePort("bound");
        core::CPort& bystander = MakePort("bystander");
        l2l3::CStreamBlock& toBound = MakeBlock(sender, "bound block");
        toBound.AddTrafficPath(Endpoint(sender), Endpoint(bound));
        return {sender, listed, bound, bystander, toBound};
    }
    static std::uint64_t NowMs() { return framework::CClock::NowMs(); }
};

}  // namespace zel::arp::test
