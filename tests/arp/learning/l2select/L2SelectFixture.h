// The fixture of L2 learning's transmit-side building blocks: ports with a generator and a PHY of a
// chosen class, stream blocks with headers or bound to interface stacks, the plug-in's format
// resources, and every line of the helper's and the learning utilities' loggers captured from debug
// level up. TxHelper opens the helper's protected members to the tests, as a learning command derives
// from the helper.
#pragma once

#include "arp/engine/HandleList.h"

#include "LearningCommonUtils.h"
#include "init.h"
#include "learning/CLearningCommandHelper.h"

#include "support/ScopedLogCapture.h"

#include <core/CEmulatedDevice.h>
#include <core/CEthernetPhy.h>
#include <core/CNetworkInterface.h>
#include <core/CPhy.h>
#include <core/CPort.h>
#include <framework/CHandleRegistry.h>
#include <framework/CProject.h>
#include <framework/CSafePoint.h>
#include <framework/CScriptableCreator.h>
#include <framework/CZelSystem.h>
#include <framework/HostClass.h>
#include <framework/LogLevel.h>
#include <l2l3/CGenerator.h>
#include <l2l3/CGeneratorConfig.h>
#include <l2l3/CStreamBlock.h>
#include <l2l3/ConfigPdu.h>
#include <l2l3/PduScriptable.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace zel::arp::test {

inline const std::string kHelperLog = "content.learning.arp";
inline const std::string kCommandLog = "user.command";
inline const std::string kUtilsLog = "content.learning.CommonLearningUtils";
inline const std::string kUtilsUserLog = "user.arpnd.CommonLearningUtils";

// A PHY class of the given id, for lines the host's stand-in has no class of.
template <framework::ClassId Id>
class CTestPhy : public core::CPhy {
public:
    static constexpr framework::ClassId CLASS_ID = Id;

    static const framework::CMetaClass& GetMetaClassStatic() {
        static const framework::HostClass hostClass(CLASS_ID, ("TestPhy" + std::to_string(Id)).c_str(),
                                                    core::CPhy::GetMetaClassStatic(), &Create);
        return hostClass.MetaClass();
    }
    const framework::CMetaClass& GetMetaClass() const override { return GetMetaClassStatic(); }

private:
    static framework::CScriptable* Create() { return new CTestPhy; }
};

struct TxHelper : CLearningCommandHelper {
    using CLearningCommandHelper::GetPortStreamBlockSetMapOnTxSide;
    using CLearningCommandHelper::InsertPort;
    using CLearningCommandHelper::InsertPortInPortScriptableSetMap;
    using CLearningCommandHelper::IsPortActivePhyL2LearningCapable;
    using CLearningCommandHelper::IsRawCustomStrmBlk;

    using CLearningCommandHelper::IsBoundStrmBlkArpNdCapable;
    using CLearningCommandHelper::IsBoundStrmBlkL2LearningCapable;
    using CLearningCommandHelper::IsNICombinationArpNdCapable;
    using CLearningCommandHelper::IsNICombinationL2LearningCapable;
    using CLearningCommandHelper::IsRawStrmBlkArpNdCapable;
    using CLearningCommandHelper::IsRawStrmBlkL2LearningCapable;
    using CLearningCommandHelper::IsStrmBlkArpNdCapable;
    using CLearningCommandHelper::IsStrmBlkL2LearningCapable;

    using CLearningCommandHelper::GetTotalNumberOfFlowsOnPort;
    using CLearningCommandHelper::InsertPortGeneratorConfigMap;
    using CLearningCommandHelper::SaveChangeGeneratorConfigForL2Learning;
};

class L2SelectFixture : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterStringResources();
        for (const std::string* name : {&kHelperLog, &kCommandLog, &kUtilsLog, &kUtilsUserLog})
            testsupport::ScopedLogCapture::Factory().SetLevel(*name, framework::LOG_DEBUG);
    }

    void TearDown() override {
        SetSimulationMode(false);
        framework::CHandleRegistry::Instance().ForEach(
            [](framework::CScriptable& object) { object.MarkDelete(true, false); });
        framework::CScriptable::MarkAllApplied();
        framework::CSafePoint::Collect();
    }

public:
    static framework::CProject& Project() { return framework::CProject::GetCurrentActiveInstance(); }
    static void SetSimulationMode(bool on) { framework::CZelSystem::Instance().SetInSimulationMode(on); }

    // With its default children (a port's generator with its configuration).
    template <typename T>
    static T& Make(framework::CScriptable& parent, const std::string& name = "") {
        auto* object = dynamic_cast<T*>(framework::CScriptableCreator::Create(T::CLASS_ID, &parent, true, true, 0));
        EXPECT_NE(object, nullptr);
        if (!name.empty()) object->SetName(name);
        return *object;
    }

    static core::CPort& MakePortWithoutPhy(const std::string& name) { return Make<core::CPort>(Project(), name); }
    static core::CPort& MakePort(const std::string& name, framework::ClassId phyClass = core::CEthernetPhy::CLASS_ID) {
        core::CPort& port = MakePortWithoutPhy(name);
        auto* phy = dynamic_cast<core::CPhy*>(framework::CScriptableCreator::Create(phyClass, &port, true, true, 0));
        EXPECT_NE(phy, nullptr);
        port.SetActivePhy(*phy);
        return port;
    }

    static l2l3::CStreamBlock& MakeBlock(framework::CScriptable& parent, const std::string& name, bool active = true) {
        auto& block = Make<l2l3::CStreamBlock>(parent, name);
        block.SetActive(active);
        return block;
    }
    // A project-level stream block over the given port-level ones.
    static l2l3::CStreamBlock& MakeProjectBlock(const std::string& name,
                                                std::initializer_list<l2l3::CStreamBlock*> portBlocks) {
        auto& block = MakeBlock(Project(), name);
        for (l2l3::CStreamBlock* portBlock : portBlocks) block.AddPortStreamBlock(*portBlock);
        return block;
    }
    // Headers of those types ("ethernet:EthernetII", "custom:Custom"), in frame order.
    static void AddHeaders(l2l3::CStreamBlock& block, std::initializer_list<const char*> types) {
        for (const char* type : types) {
            const l2l3::ConfigPdu header{std::string("pdu") + std::to_string(block.GetPdus().size()), type, {}, {}};
            block.AddObject(*l2l3::PduScriptable::MakeFromPdu(&header, nullptr, l2l3::CStreamBlock::CLASS_ID, false));
        }
    }
    // An interface stack of those classes on a device of the port, the top first; returns the top.
    static core::CNetworkInterface& MakeStack(core::CPort& port, const std::vector<framework::ClassId>& classes) {
        auto& device = Make<core::CEmulatedDevice>(Project());
        device.SetPort(port);
        core::CNetworkInterface* upper = nullptr;
        core::CNetworkInterface* top = nullptr;
        for (framework::ClassId classId : classes) {
            auto* layer = dynamic_cast<core::CNetworkInterface*>(
                framework::CScriptableCreator::Create(classId, &device, true, true, 0));
            EXPECT_NE(layer, nullptr);
            if (upper) upper->StackOn(*layer);
            top = top ? top : layer;
            upper = layer;
        }
        return *top;
    }

    // A port with one stream block "block", beside what no handle list can take: an emulated device
    // "device" and a stream block "under a device".
    struct UntakableScene {
        core::CPort& port;
        core::CEmulatedDevice& device;
        l2l3::CStreamBlock& underDevice;
    };
    static UntakableScene MakeUntakableScene() {
        core::CPort& port = MakePort("port");
        MakeBlock(port, "block");
        auto& device = Make<core::CEmulatedDevice>(Project(), "device");
        return {port, device, MakeBlock(device, "under a device")};
    }

    std::vector<std::string> Lines(const std::string& logger, int level) const {
        std::vector<std::string> texts;
        for (const auto& record : m_log.Sink().Find(logger, level)) texts.push_back(record.text);
        return texts;
    }
    void ClearLog() { m_log.Sink().Clear(); }

    static std::string Text(const framework::CScriptable& object) { return std::to_string(object.GetObjectHandle()); }

private:
    mutable testsupport::ScopedLogCapture m_log;
};

}  // namespace zel::arp::test
