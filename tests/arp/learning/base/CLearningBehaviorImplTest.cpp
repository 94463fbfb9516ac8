/*
 * Checks a learning behaviour that remembers one command and otherwise does nothing. Its start and
 * stop calls take a port with lists of device or stream block states, and must leave the port, the
 * lists and the states as they were. The same calls must also cope with null for both port and
 * list.
 */
#include "learning/CLearningBehaviorImpl.h"

#include "arp/engine/EngineFixture.h"

#include <core/CApplyToILCommand.h>

#include <gtest/gtest.h>

namespace zel::arp::test {
namespace {

class CLearningBehaviorImplTest : public EngineFixture {};

TEST_F(CLearningBehaviorImplTest, KeepsTheLastCommandGivenAndNamesItselfNone) {
    CLearningBehaviorImpl behaviour;
    EXPECT_EQ(behaviour.GetCommand(), nullptr);
    auto& first = Make<core::CApplyToILCommand>(nullptr, "Apply 1");
    auto& second = Make<core::CApplyToILCommand>(nullptr, "Apply 2");
    behaviour.SetCommand(&first);
    behaviour.SetCommand(&second);
    EXPECT_EQ(behaviour.GetCommand(), &second);
    // Asked twice so that the first call is shown not to change the answer.
    EXPECT_EQ(behaviour.GetLearningString(), "none");
    EXPECT_EQ(behaviour.GetLearningString(), "none");
    behaviour.SetCommand(nullptr);
    EXPECT_EQ(behaviour.GetCommand(), nullptr);
}

TEST_F(CLearningBehaviorImplTest, StartAndStopLeaveThePortAndTheStatesAsTheyWere) {
    core::CPort& port = MakePort("Port 1");
    l2l3::CStreamBlock& block = MakeStreamBlock(port, "Block 1");
    core::CEmulatedDevice& device = MakeDevice(port, "Device 1");
    CLearningCommon::CStreamBlockArpState blockState{&block};
    CLearningCommon::CDeviceArpState deviceState{&device};
    CLearningBehaviorImpl::StreamBlockArpStates blocks{&blockState};
    CLearningBehaviorImpl::DeviceArpStates devices{&deviceState};
    // Taken before the behaviour exists, as the value to compare with at the end.
    const std::uint8_t portState = port.GetObjectState();

    CLearningBehaviorImpl behaviour;
    // The second round passes null for the port and, through the conditions below, for the lists.
    // The cast is needed because a braced list of a CPort* and a bare nullptr has no common type
    // to deduce.
    for (core::CPort* on : {&port, static_cast<core::CPort*>(nullptr)}) {
        behaviour.StartLearningOnPort(on);
        behaviour.StartLearningOnDevice(on, on ? &devices : nullptr);
        behaviour.StartLearningOnStream(on, on ? &blocks : nullptr);
        behaviour.StopLearningOnStream(on, on ? &blocks : nullptr);
        behaviour.StopLearningOnDevice(on, on ? &devices : nullptr);
        behaviour.StopLearningOnPort(on);
    }
    EXPECT_EQ(blocks, (CLearningBehaviorImpl::StreamBlockArpStates{&blockState}));
    EXPECT_EQ(devices, (CLearningBehaviorImpl::DeviceArpStates{&deviceState}));
    // The lists hold pointers, so their equality says nothing about the states behind them, which
    // are checked here.
    EXPECT_EQ(blockState.m_streamBlock, &block);
    EXPECT_EQ(deviceState.m_device, &device);
    EXPECT_EQ(port.GetObjectState(), portState);
    EXPECT_EQ(behaviour.GetCommand(), nullptr);
}

}  // namespace
}  // namespace zel::arp::test
