// The fixture of the L2 learning stops: the transmit-side fixture's ports, stream blocks and captured
// loggers, with generators marked running as the host's traffic would leave them, and the clock read
// so that a test sees whether the host was given time.
#pragma once

#include "arp/learning/l2select/L2SelectFixture.h"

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
    static std::uint64_t NowMs() { return framework::CClock::NowMs(); }
};

}  // namespace zel::arp::test
