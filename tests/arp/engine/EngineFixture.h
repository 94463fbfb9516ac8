// The fixture of the engine tests: host objects made in a line each, a learning database the test
// fills, and every object freed after the test.
#pragma once

#include "FakeLearningDb.h"

#include "ILearningDb.h"

#include <core/CEmulatedDevice.h>
#include <core/CPort.h>
#include <framework/CHandleRegistry.h>
#include <framework/CProject.h>
#include <framework/CSafePoint.h>
#include <framework/CScriptable.h>
#include <framework/CScriptableCreator.h>
#include <l2l3/CStreamBlock.h>

#include <gtest/gtest.h>

#include <string>

namespace zel::arp::test {

// Builds framework objects for a test and swaps its own fake learning database in for the test's
// duration. Setup installs the fake; teardown removes it, marks the objects in the handle registry
// deleted, applies that and then collects, in this order. The Make helpers create an object
// through the framework's creator by class id and name it, so a test needs one line per port,
// device or stream block.
inline constexpr framework::RelationType kDeviceToPort{0, 0x01000003};
inline constexpr framework::RelationType kProjectToPortStreamBlocks{0, 0x04000001};

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override { ILearningDb::Install(&m_db); }

    void TearDown() override {
        // The installed pointer refers to a member of this fixture, so it must not outlive it.
        ILearningDb::Install(nullptr);
        framework::CHandleRegistry::Instance().ForEach(
            [](framework::CScriptable& object) { object.MarkDelete(true, false); });
        framework::CScriptable::MarkAllApplied();
        framework::CSafePoint::Collect();
    }

public:
    FakeLearningDb& Db() { return m_db; }

    static framework::CProject& Project() { return framework::CProject::GetCurrentActiveInstance(); }

    template <typename T>
    static T& Make(framework::CScriptable* parent, const std::string& name) {
        auto* object = dynamic_cast<T*>(framework::CScriptableCreator::Create(T::CLASS_ID, parent, false, true, 0));
        EXPECT_NE(object, nullptr);
        object->SetName(name);
        return *object;
    }
    static core::CPort& MakePort(const std::string& name) { return Make<core::CPort>(&Project(), name); }
    static core::CEmulatedDevice& MakeDevice(core::CPort& port, const std::string& name) {
        auto& device = Make<core::CEmulatedDevice>(&Project(), name);
        // Both objects are children of the project; only this relation ties the device to its
        // port.
        device.AddObject(port, kDeviceToPort);
        return device;
    }
    static l2l3::CStreamBlock& MakeStreamBlock(framework::CScriptable& parent, const std::string& name) {
        return Make<l2l3::CStreamBlock>(&parent, name);
    }

private:
    FakeLearningDb m_db;
};

}  // namespace zel::arp::test
