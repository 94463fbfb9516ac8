// The fixture of the receive-side learning stream-block tests: ports of a project, user stream blocks
// with their headers and modifiers made in a line each, every log line captured, and a stream block's
// headers written out as one text to compare.
#pragma once

#include "learning/CLearningCommandHelper.h"
#include "init.h"

#include "support/ProjectBuilder.h"
#include "support/ScopedLogCapture.h"

#include <framework/CMetaClass.h>
#include <framework/CSafePoint.h>
#include <framework/CScriptableCreator.h>
#include <framework/LogLevel.h>
#include <l2l3/CModifier.h>
#include <l2l3/CRangeModifier.h>
#include <l2l3/CStreamBlock.h>
#include <l2l3/PduScriptable.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zel::arp::test {

// The developer log and the user log. Errors the user should see are expected in both, while the
// trace lines are looked for in the first only.
inline const std::string kDevLog = "content.learning.arp";
inline const std::string kUserLog = "user.command";

// The protected members under test.
struct Learning : CLearningCommandHelper {
    using CLearningCommandHelper::CopyAndApplyModifierOnNewL2StrmBlk;
    using CLearningCommandHelper::CreateL2LearningStrmBlkOnRxPort;
    using CLearningCommandHelper::FindPortForEndPoint;
    using CLearningCommandHelper::IsEthernetIIPduScriptable;
    using CLearningCommandHelper::IsIPv4PduScriptable;
    using CLearningCommandHelper::IsIPv6PduScriptable;
    using CLearningCommandHelper::IsModifierAppliedOnHeaderField;
    using CLearningCommandHelper::IsWimaxPduScriptable;
    using CLearningCommandHelper::SetCreatedStreamBlockSameToOriginal;
    using CLearningCommandHelper::VlanEncapListr;
};

using Fields = std::vector<std::pair<std::string, std::string>>;

// The project, and with it the ports and blocks, exists from SetUp to TearDown. The port pointers
// and the references handed out by the helpers are not to be used beyond that.
class RxLearningFixture : public ::testing::Test {
protected:
    // GoogleTest calls this once per suite, before the first test's SetUp.
    static void SetUpTestSuite() { RegisterStringResources(); }

    // The builder has to exist before the ports, which are added to its project. The loggers are
    // set to debug level because several tests look for or count debug lines.
    void SetUp() override {
        m_builder.emplace();
        for (const std::string& name : {kDevLog, kUserLog})
            testsupport::ScopedLogCapture::Factory().SetLevel(name, framework::LOG_DEBUG);
        m_txPort = &AddPort();
        m_rxPort = &AddPort();
    }
    // The project is destroyed first, so that the collection that follows can also take what its
    // end released.
    void TearDown() override {
        m_builder.reset();
        framework::CSafePoint::Collect();
    }

    // The counter is raised before use, so the transmit port's location ends in 1, the receive
    // port's in 2 and a port a test adds in 3. No two ports of a test share a location.
    core::CPort& AddPort() {
        testsupport::ProjectBuilder::PortOptions options;
        options.withPeer = false;
        return m_builder->AddPort("//10.0.0.1/1/" + std::to_string(++m_portCount), options);
    }
    // Dereferences the optional without a check, so it may be called only between SetUp and
    // TearDown.
    testsupport::ProjectBuilder& Builder() { return *m_builder; }
    core::CPort& TxPort() { return *m_txPort; }
    core::CPort& RxPort() { return *m_rxPort; }
    framework::CapturingLogSink& Log() { return m_log.Sink(); }

    l2l3::CStreamBlock& AddUserBlock() { return m_builder->AddStreamBlock(TxPort()); }

public:
    // Public and static, like the helpers after it, because free functions outside the fixture
    // call it too. The parent can be a stream block or another header, which is how VLAN tags are
    // nested. Field values are set as text by name, and those not listed stay as created.
    static framework::CScriptable& AddPdu(framework::CScriptable& parent, const std::string& className,
                                          const std::string& name, const Fields& fields = {}) {
        framework::CScriptable* pdu = framework::CScriptableCreator::Create(className, &parent);
        pdu->SetName(name);
        for (const auto& [field, value] : fields) pdu->Set(field, value);
        return *pdu;
    }
    // The header is named "eth1" in each block, which the modifier references and the expected
    // texts rely on. The source address comes first in the arguments, although the destination
    // comes first in the printed headers.
    static framework::CScriptable& AddEthernet(l2l3::CStreamBlock& block, const std::string& srcMac,
                                               const std::string& dstMac) {
        return AddPdu(block, "ethernet:EthernetII", "eth1", {{"srcMac", srcMac}, {"dstMac", dstMac}});
    }
    // The object created is a range modifier, handed back as its base type. A test that sets range
    // values has to cast it back.
    static l2l3::CModifier& AddModifier(l2l3::CStreamBlock& block, const std::string& reference) {
        auto* modifier = static_cast<l2l3::CModifier*>(
            framework::CScriptableCreator::Create(l2l3::CRangeModifier::CLASS_ID, &block));
        modifier->SetOffsetReference(reference);
        return *modifier;
    }
    // Keeps the order of the block's modifiers, so comparing the result checks order as well as
    // content.
    static std::vector<std::string> References(const l2l3::CStreamBlock& block) {
        std::vector<std::string> references;
        for (const l2l3::CModifier* modifier : block.GetModifiers())
            references.push_back(modifier->GetOffsetReference());
        return references;
    }
    // "name class field=value ..." per header, contained headers in brackets, headers joined by " | ".
    static std::string Headers(const framework::CScriptable& container) {
        // Only the container's direct header children are gathered here; deeper ones come from the
        // recursive call below. A block without headers gives an empty text.
        framework::ScriptableVec pdus;
        container.GetObjects(pdus, l2l3::PduScriptable::CLASS_ID);
        std::string text;
        for (const framework::CScriptable* pdu : pdus) {
            if (!text.empty()) text += " | ";
            text += pdu->GetName() + " " + pdu->GetMetaClass().GetName();
            // Prints each property the metaclass lists, in its order, so adding or reordering
            // properties of a header class changes the expected texts. A container without fields
            // shows just its name and class, as in "tags vlans [...]".
            for (const framework::CMetaProperty* field : pdu->GetMetaClass().GetProperties())
                text += " " + field->GetName() + "=" + pdu->GetString(field->GetPropertyId());
            if (const std::string inner = Headers(*pdu); !inner.empty()) text += " [" + inner + "]";
        }
        return text;
    }
    // The stream blocks under a port, live ones only.
    static std::size_t StreamBlocksUnder(const core::CPort& port) {
        // The query passes over blocks marked for deletion, so a test can count right after a
        // failed creation without collecting first.
        framework::ScriptableVec blocks;
        port.GetObjects(blocks, l2l3::CStreamBlock::CLASS_ID);
        return blocks.size();
    }

private:
    // Declared before the builder, so it is constructed earlier and destroyed later, and is in
    // place for as long as the project exists.
    testsupport::ScopedLogCapture m_log;
    // Optional so that the project can be made in SetUp and destroyed at a chosen point in
    // TearDown, before the collection, and not just when the fixture object ends.
    std::optional<testsupport::ProjectBuilder> m_builder;
    core::CPort* m_txPort = nullptr;
    core::CPort* m_rxPort = nullptr;
    int m_portCount = 0;
};

}  // namespace zel::arp::test
