// L3 learning as a caller of the plug-in's exported learning interface runs it against the simulated
// chassis: the fixture derives from the helper to reach its protected statics, and reads what a run did
// from the frames at a tap on the device under test's switch, the device under test's MAC table, the
// host's traffic and analyzer counters, and the user's settings afterwards.
#include "e2e/ChassisFixture.h"
#include "e2e/FrameTap.h"
#include "e2e/StreamBlockResults.h"

#include "learning/CLearningCommandHelper.h"

#include <core/CEthIIIf.h>
#include <core/CResultDataSet.h>
#include <core/CResultQuery.h>
#include <framework/CClock.h>
#include <framework/CCommandStatusManager.h>
#include <framework/CScriptableCreator.h>
#include <framework/CZelRunTimeError.h>
#include <l2l3/CAnalyzerPortResults.h>
#include <l2l3/CGenerator.h>
#include <l2l3/CGeneratorConfig.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zel::e2e {
namespace {

using arp::CLearningCommandHelper;
using l2l3::CGeneratorConfig;
using l2l3::CStreamBlock;

constexpr int kL3 = 2;
constexpr int kRxSideOnly = 1;
constexpr int kBothSides = 2;
constexpr int kIpv4 = 1;
constexpr int kIpv6 = 2;
constexpr unsigned int kRate = 100;
// The tests expect bursts of kCount + 1 frames, so 5 a burst and 10 for the two bursts a run sends
// in each direction.
constexpr unsigned int kCount = 4;

// The settings L3 learning changes and must give back: the generator's and the user block's.
struct UserSettings {
    std::uint8_t txDurationMode, rxDurationMode;
    double txDuration;
    std::uint16_t burstSize;
    double load;
    std::uint8_t loadUnit;
    // The defaulted comparison covers each member, and load and duration must match exactly, so a
    // value that comes back slightly rounded fails. A new field is compared by itself but has to
    // be filled in Settings too.
    friend bool operator==(const UserSettings&, const UserSettings&) = default;
};

// The user's addresses of one IP version.
struct Addresses {
    int ipVersion;
    const char* source;
    const char* destination;
    const char* gateway;
    // The piece of the tap's text for a frame that stands between the MAC pair and the IP
    // addresses.
    const char* ipText;
};

// Tests that need just one version take element 0, so the IPv4 entry has to stay first.
const Addresses kVersions[] = {
    {kIpv4, "10.0.0.2", "10.0.1.2", "10.0.0.1", "type 0x0800 ip"},
    {kIpv6, "2001:db8::2", "2001:db8:1::2", "2001:db8::1", "type 0x86dd ip6"},
};

const std::string kTxMac = "02:00:00:00:01:01";
const std::string kRxMac = "02:00:00:00:02:01";

class L3LearningChassis : public ChassisFixture, public CLearningCommandHelper {
protected:
    void SetUp() override {
        ChassisFixture::SetUp();
        Chassis().Fabric().Attach(FrameTap::PORT, m_tap);
        // The user's own: generators that run for seconds, one rate-based, one continuous.
        ConfigOf(m_tx).SetDurationMode(CGeneratorConfig::DURATION_SECONDS);
        // The two ports start in different duration modes, so restoring one port's mode onto the
        // other would show up in Settings.
        ConfigOf(m_rx).SetDurationMode(CGeneratorConfig::DURATION_CONTINUOUS);
        for (core::CPort* port : {&m_tx, &m_rx}) {
            ConfigOf(*port).SetSchedulingMode(CGeneratorConfig::SCHEDULING_RATE_BASED);
            ConfigOf(*port).SetDuration(2);
            ConfigOf(*port).SetBurstSize(kCount + 1);
        }
        // The run's outcome is recorded under this command, and Passed looks it up by the
        // command's handle and class. Verify has to be given the same object.
        m_command = &NewCommand("StreamBlockStartCommand");
    }
    void TearDown() override {
        Chassis().Fabric().Detach(FrameTap::PORT);
        ChassisFixture::TearDown();
    }

    static CGeneratorConfig& ConfigOf(const core::CPort& port) {
        return *l2l3::CGenerator::OfPort(port)->GetGeneratorConfig();
    }
    // A raw user block on the transmit port towards the receive port's MAC, with settings of its own.
    CStreamBlock& UserBlock(const Addresses& a) {
        CStreamBlock& block = *CreateStreamBlockWithXML(&m_tx, kTxMac, kRxMac, a.source, a.destination, a.gateway, kL3,
                                                        a.ipVersion, false);
        // Burst size, unit and load are chosen unlike the values a run works with (9 against
        // bursts of 5, 0.001 against a rate of 100), so a setting that is not given back cannot go
        // unnoticed.
        block.SetBurstSize(9);
        block.SetLoadUnit(CStreamBlock::LOAD_PERCENT_LINE_RATE);
        block.SetLoad(0.001);
        // Verify hands this set over as the blocks to learn, so each block made here takes part in
        // later runs until the set is cleared.
        m_txBlocks.insert(&block);
        return block;
    }
    UserSettings Settings(const CStreamBlock& block) const {
        return {ConfigOf(m_tx).GetDurationMode(), ConfigOf(m_rx).GetDurationMode(), ConfigOf(m_tx).GetDuration(),
                block.GetBurstSize(),             block.GetLoad(),                  block.GetLoadUnit()};
    }
    void Verify(int option = kBothSides) {
        // The fixture's own collections are passed in, so after the call the tests can see which
        // receive ports were found and whether any learning block is still listed.
        DoVerification(&m_tx, m_command, m_txBlocks, m_rxPorts, m_created, m_rxPortBlocks, kRate, kCount, option, kL3,
                       true);
    }
    bool Passed() const {
        return framework::CCommandStatusManager::Instance().GetCommandStatus(m_command->GetObjectHandle(),
                                                                            m_command->GetClassId());
    }
    std::vector<std::string> Learned() {
        std::vector<std::string> learned;
        for (const chassis::CMacTable::Entry& entry : Chassis().Fabric().MacTable().Entries(framework::CClock::NowMs()))
            learned.push_back(entry.mac.ToString() + (entry.port == m_tx.GetObjectHandle()   ? " on the transmit port"
                                                      : entry.port == m_rx.GetObjectHandle() ? " on the receive port"
                                                                                             : " elsewhere"));
        return learned;
    }
    // A running total since before the run, so the tests compare the difference between two
    // readings.
    static std::uint64_t AnalyzerTotal(const core::CPort& port) {
        return l2l3::CAnalyzerPortResults::OfPort(port)->GetTotalFrameCount();
    }
    // The result data sets under the project, each with its number of queries.
    std::vector<std::size_t> ResultObjects() {
        // The result has one element per data set, holding its number of queries: two runs with
        // two queries each give {2, 2}. Its size alone is the number of data sets.
        framework::ScriptableVec dataSets;
        Builder().Project().GetObjects(dataSets, core::CResultDataSet::CLASS_ID);
        std::vector<std::size_t> queries;
        for (const framework::CScriptable* dataSet : dataSets) {
            framework::ScriptableVec found;
            dataSet->GetObjects(found, core::CResultQuery::CLASS_ID);
            queries.push_back(found.size());
        }
        return queries;
    }

public:
    // The members are public because the case functions of the failure test reach them through an
    // L3LearningChassis reference, which protected access from a derived test class would not
    // allow. Both ports are added during construction, so SetUp can already configure them.
    core::CPort& m_tx = AddPort();
    core::CPort& m_rx = AddPort();
    FrameTap m_tap;
    framework::CCommand* m_command = nullptr;
    StreamBlockSet m_txBlocks;
    PortSet m_rxPorts;
    StreamBlockSet m_created;
    PortStreamBlockSetMap m_rxPortBlocks;
};

TEST_F(L3LearningChassis, ARawBlockIsLearnedBothWaysAndTheUsersSettingsComeBack) {
    const std::size_t dataSets = ResultObjects().size();
    for (const Addresses& a : kVersions) {
        SCOPED_TRACE(a.source);
        // The second pass must learn its own block alone. The set holds plain pointers, so it is
        // cleared right after the blocks are marked deleted.
        for (CStreamBlock* earlier : m_txBlocks) earlier->MarkDelete(true, true);
        m_txBlocks.clear();
        m_tap.Clear();
        // Both passes use the same MACs. If the switch still knew the receive port's MAC, the
        // second pass's frames would go straight there and the tap would stay empty.
        for (const core::CPort* port : {&m_tx, &m_rx}) Chassis().Fabric().MacTable().Forget(port->GetObjectHandle());
        CStreamBlock& user = UserBlock(a);
        // This relation is how the run finds the receive port for a block without a traffic path.
        user.AddObject(m_rx, {0, CStreamBlock::RELATION_EXPECTED_RX_PORT});
        const UserSettings before = Settings(user);
        const std::uint64_t txAnalyzer = AnalyzerTotal(m_tx);
        const std::uint64_t sentBefore = Sent(user);

        Verify();
        Advance(1000);

        EXPECT_TRUE(Passed());
        EXPECT_EQ(Settings(user), before);
        // Two bursts of count + 1 each way; the far end's frames go where the switch learned the near end.
        EXPECT_EQ(Sent(user) - sentBefore, 2 * (kCount + 1));
        // Ten equal lines, all from the transmit side. The user block's two bursts are flooded
        // because the receive MAC is still unknown; the answers go to a MAC the switch has learned
        // by then, so none of them reaches the tap.
        EXPECT_EQ(m_tap.frames, std::vector<std::string>(2 * (kCount + 1), "eth " + kTxMac + " > " + kRxMac + " " +
                                                                              a.ipText + " " + a.source + " > " +
                                                                              a.destination + " len 124"));
        EXPECT_EQ(AnalyzerTotal(m_tx) - txAnalyzer, 2 * (kCount + 1)) << "the learning block's frames came back";
        // One entry for each direction: the user's frames teach the switch the first, the learning
        // block's frames the second.
        EXPECT_EQ(Learned(),
                  (std::vector<std::string>{kTxMac + " on the transmit port", kRxMac + " on the receive port"}));
        EXPECT_EQ(m_rxPorts, PortSet{&m_rx});
        EXPECT_TRUE(m_created.empty()) << "the learning block is deleted and out of the collections";
        EXPECT_TRUE(m_rxPortBlocks.empty());
    }
    // Checked after the loop, because each of the two passes adds one data set and neither is
    // removed.
    EXPECT_EQ(ResultObjects(), std::vector<std::size_t>(dataSets + 2, 2)) << "each run's data set and queries stay";
}

TEST_F(L3LearningChassis, TheLearningBlockVariesTheSourceWhereTheUserBlockVariesTheDestination) {
    CStreamBlock& user = UserBlock(kVersions[0]);
    user.AddObject(m_rx, {0, CStreamBlock::RELATION_EXPECTED_RX_PORT});
    // The modifier counts the destination MAC through three values, 02:01, 02:02 and 02:03 in the
    // last two bytes. The far end must send from all three, or the switch would go on flooding
    // frames to the ones left out.
    framework::CScriptable& modifier = *framework::CScriptableCreator::Create("RangeModifier", &user);
    modifier.Set("OffsetReference", "eth1.dstMac");
    modifier.Set("Data", kRxMac);
    modifier.Set("RecycleCount", "3");

    Verify();
    Advance(1000);

    EXPECT_TRUE(Passed());
    // A burst has five frames, enough to go through the three source addresses, so each of them
    // ends up on the receive port.
    EXPECT_EQ(Learned(), (std::vector<std::string>{kTxMac + " on the transmit port",
                                                   "02:00:00:00:02:01 on the receive port",
                                                   "02:00:00:00:02:02 on the receive port",
                                                   "02:00:00:00:02:03 on the receive port"}));
    EXPECT_EQ(m_tap.frames.size(), 2 * (kCount + 1)) << "every destination was unknown when the user block sent";
}

TEST_F(L3LearningChassis, ABoundBlockIsAnsweredFromItsDestinationInterfaceToItsSource) {
    for (const Addresses& a : kVersions) {
        SCOPED_TRACE(a.source);
        for (CStreamBlock* earlier : m_txBlocks) earlier->MarkDelete(true, true);
        m_txBlocks.clear();
        framework::CScriptable* from = nullptr;
        framework::CScriptable* to = nullptr;
        common::CMacAddress fromMac, toMac;
        if (a.ipVersion == kIpv4) {
            const Host<core::CIpv4If> source = AddIpv4Host(m_tx, {a.source, a.gateway});
            const Host<core::CIpv4If> destination = AddIpv4Host(m_rx, {a.destination, "10.0.1.1"});
            // The hosts' own MACs are kept for the check below, since a bound block is expected to
            // be learned under its interfaces' addresses and not under kTxMac and kRxMac.
            from = source.ip, to = destination.ip, fromMac = source.mac, toMac = destination.mac;
        } else {
            const Host<core::CIpv6If> source = AddIpv6Host(m_tx, {a.source, a.gateway});
            const Host<core::CIpv6If> destination = AddIpv6Host(m_rx, {a.destination, "2001:db8:1::1"});
            from = source.ip, to = destination.ip, fromMac = source.mac, toMac = destination.mac;
        }
        CStreamBlock& user = UserBlock(a);
        // No expected-receiver relation is added here: the path's destination interface is what
        // leads to the receive port.
        user.AddTrafficPath(*from, *to);
        // The hosts are new in this pass and have to be on the chassis before the run sends from
        // them.
        Apply();
        const UserSettings before = Settings(user);
        const std::uint64_t txAnalyzer = AnalyzerTotal(m_tx);

        Verify();
        Advance(1000);

        EXPECT_TRUE(Passed());
        EXPECT_EQ(Settings(user), before);
        EXPECT_EQ(AnalyzerTotal(m_tx) - txAnalyzer, 2 * (kCount + 1)) << "the answers reached the transmit port";
        const std::vector<std::string> learned = Learned();
        // A search instead of a comparison of the whole table, because the entries of the IPv4
        // pass are not cleared before the IPv6 pass.
        EXPECT_NE(std::find(learned.begin(), learned.end(), fromMac.ToString() + " on the transmit port"),
                  learned.end());
        EXPECT_NE(std::find(learned.begin(), learned.end(), toMac.ToString() + " on the receive port"), learned.end());
    }
}

TEST_F(L3LearningChassis, AFailedRunLeavesTheUsersSettingsNoLearningBlockAndTheResultObjects) {
    struct Case {
        const char* what;
        int option;
        // The far end of the failing block's path, on the receive port.
        framework::CScriptable& (*farEnd)(L3LearningChassis&);
        // Null means that the case checks that an error is raised but not its text.
        const char* raised;
    };
    const Case cases[] = {
        {"an endpoint the chassis cannot send to: the transmit apply fails", kBothSides,
         [](L3LearningChassis& t) -> framework::CScriptable& {
             // The interface is created directly under the port, with no host around it.
             return *framework::CScriptableCreator::Create(core::CEthIIIf::CLASS_ID, &t.m_rx);
         },
         nullptr},
        {"an endpoint of no IP network class: the receive side fails", kRxSideOnly,
         [](L3LearningChassis& t) -> framework::CScriptable& {
             // Returns the host's device and not its IP interface, which is what the address check
             // on the receive side rejects.
             return *t.AddIpv4Host(t.m_rx, {"10.0.3.2", "10.0.3.1"}).device;
         },
         "arp:Validate on CreateStreamBlockonRxSide: since deviceParamDst is not a type of "
         "CORE_Ipv4NetworkBlock or CORE_Ipv6NetworkBlock\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (CStreamBlock* earlier : m_txBlocks) earlier->MarkDelete(true, true);
        m_txBlocks.clear();
        // A block that could be learned runs beside the failing one, so the checks show that a
        // failure over one block also gives the other its settings back.
        CStreamBlock& good = UserBlock(kVersions[0]);
        good.AddObject(m_rx, {0, CStreamBlock::RELATION_EXPECTED_RX_PORT});
        CStreamBlock& bad = UserBlock(kVersions[0]);
        // The near end is a proper host, so the far end is the one part of the path that can make
        // the run fail.
        bad.AddTrafficPath(*AddIpv4Host(m_tx, {"10.0.2.2", "10.0.2.1"}).ip, c.farEnd(*this));
        const UserSettings before = Settings(good);
        // Taken after both blocks exist and before the run, so an equal count afterwards means no
        // learning block was left on the receive port.
        const std::size_t rxBlocks = l2l3::CGenerator::OfPort(m_rx)->GetActiveStreamBlocks().size();
        const std::size_t dataSets = ResultObjects().size();

        try {
            Verify(c.option);
            // Records the failure without leaving the test, so the state checks below still run.
            // Errors of another type are not caught here.
            ADD_FAILURE() << "nothing raised";
        } catch (const framework::CZelRunTimeError& error) {
            if (c.raised) {
                EXPECT_STREQ(error.what(), c.raised);
            }
        }
        Advance(1000);

        EXPECT_FALSE(Passed());
        EXPECT_EQ(Settings(good), before);
        EXPECT_EQ(Settings(bad), before);
        EXPECT_TRUE(m_created.empty());
        EXPECT_EQ(l2l3::CGenerator::OfPort(m_rx)->GetActiveStreamBlocks().size(), rxBlocks);
        EXPECT_FALSE(l2l3::CGenerator::OfPort(m_rx)->IsRunning());
        // The baseline is read anew in each case, because the data set of the case before is still
        // there. One more is expected, with its two queries, although the run failed.
        EXPECT_EQ(ResultObjects(), std::vector<std::size_t>(dataSets + 1, 2)) << "the run's data set stays";
    }
}

}  // namespace
}  // namespace zel::e2e
