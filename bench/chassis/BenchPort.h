// One simulated port and its device under test for the chassis benchmarks: notifications go nowhere
// and ARP requests go out without a rate limit.
#pragma once

#include "chassis/il/CSimulatedPort.h"

namespace zel::chassis {

class NullLearningObserver : public ILearningObserver {
public:
    void OnStateNotification(const StateNotice&) override {}
    void OnStatsNotification(const StatsNotice&) override {}
};

struct BenchPort {
    BenchPort() {
        LearningConfig config = DefaultLearningConfig();
        config.arp.ratePps = 0;
        port.Engine().SetLearningParams(config, 0);
    }

    CDut dut;
    NullLearningObserver observer;
    CSimulatedPort port{dut, observer};
};

}  // namespace zel::chassis
