// A simulated port wired to a device under test, with the notifications it sends recorded.
#pragma once

#include <gtest/gtest.h>

#include "chassis/il/CSimulatedPort.h"

namespace zel::chassis::test {

// Keeps the notices in order of arrival, so a test can check their sequence as well as their
// content.
class RecordingObserver : public ILearningObserver {
public:
    void OnStateNotification(const StateNotice& notice) override { states.push_back(notice); }
    void OnStatsNotification(const StatsNotice& notice) override { stats.push_back(notice); }

    std::vector<StateNotice> states;
    std::vector<StatsNotice> stats;
};

inline const common::CMacAddress HOST_MAC("02:10:92:00:00:02");
inline const common::CMacAddress GATEWAY_MAC("00:00:5e:00:01:01");
inline const common::CMacAddress SECOND_MAC("00:00:5e:00:01:99");
inline const common::CIpAddress HOST_IP("10.0.0.2");
inline const common::CIpAddress GATEWAY_IP("10.0.0.1");
inline const common::CIpv6Address HOST_IP6("2001:db8::2");
inline const common::CIpv6Address GATEWAY_IP6("2001:db8::1");
inline const std::vector<std::uint16_t> VLANS{100};

class PortFixture : public ::testing::Test {
protected:
    // Offset 0 gives the MAC of HOST_MAC. The offset goes into both MAC and address, so stacks
    // with different offsets differ in both; the MAC byte is cut to 8 bits, so offset 254 would
    // wrap to 0.
    static InterfaceStack Stack(const AnyIpAddress& address, std::uint32_t offset = 0) {
        InterfaceStack stack;
        stack.mac = common::CMacAddress(common::CMacAddress::Bytes_t{0x02, 0x10, 0x92, 0x00, 0x00,
                                                                     static_cast<std::uint8_t>(2 + offset)});
        // The same VLAN id as in VLANS, so frames built with that list belong to this interface.
        stack.vlans = {CVlanTag{CVlanTag::TPID_8021Q, 0, false, 100}};
        // Both arms are wrapped in AnyIpAddress because the conditional operator needs a common
        // type.
        stack.address = Stepped(address, IsIpv6(address) ? AnyIpAddress(common::CIpv6Address("::1"))
                                                         : AnyIpAddress(common::CIpAddress("0.0.0.1")),
                                offset);
        stack.addressStep = IsIpv6(address) ? AnyIpAddress(common::CIpv6Address("::1")) : AnyIpAddress(common::CIpAddress("0.0.0.1"));
        stack.gatewayStep = stack.addressStep;
        return stack;
    }
    // Sets the MAC and leaves the rest of the script at its defaults, for the test to change
    // before use.
    CNeighbourScript Gateway(const common::CMacAddress& mac = GATEWAY_MAC) {
        CNeighbourScript script;
        script.mac = mac;
        return script;
    }
    // Configures one interface per address and starts learning its gateway.
    std::vector<std::uint32_t> Learn(const std::vector<std::pair<AnyIpAddress, AnyIpAddress>>& sourceAndGateway) {
        std::vector<InterfaceStack> stacks;
        for (std::size_t i = 0; i < sourceAndGateway.size(); ++i) {
            stacks.push_back(Stack(sourceAndGateway[i].first));
            // Stack was called without an offset, so all interfaces would share one MAC. The index
            // replaces it: entry 300 ends in 01:2c, entry 0 in 00:00. An interface from LearnOne
            // therefore does not have HOST_MAC.
            stacks.back().mac = common::CMacAddress(common::CMacAddress::Bytes_t{
                0x02, 0x10, 0x92, 0x00, static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i)});
        }
        // Handles are matched to gateways by position, which relies on one handle per stack in the
        // order given.
        const std::vector<std::uint32_t> handles = Engine().ConfigInterfaces(stacks);
        std::vector<LearningTarget> targets;
        for (std::size_t i = 0; i < handles.size(); ++i) {
            targets.push_back(LearningTarget{handles[i], sourceAndGateway[i].second});
        }
        Engine().StartLearning({}, targets, false, 0, 1000, m_port.NowMs());
        return handles;
    }
    // Safe to take the front, as exactly one pair is passed in.
    std::uint32_t LearnOne(const AnyIpAddress& source = HOST_IP, const AnyIpAddress& gateway = GATEWAY_IP) {
        return Learn({{source, gateway}}).front();
    }
    // Starts from the defaults and not from the current settings, so a second call drops what the
    // first one changed.
    void Params(const std::function<void(LearningConfig&)>& change) {
        LearningConfig config = DefaultLearningConfig();
        change(config);
        Engine().SetLearningParams(config, m_port.NowMs());
    }
    LearningState StateOf(std::uint32_t handle) const { return m_port.Engine().CurrentState(false, handle).state; }
    CLearningEngine& Engine() { return m_port.Engine(); }

    // The device and the observer come before the port, which is constructed from them.
    CDut m_dut;
    RecordingObserver m_observer;
    CSimulatedPort m_port{m_dut, m_observer};
};

}  // namespace zel::chassis::test
