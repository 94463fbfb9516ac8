/*
 * Checks the look-ups of the learning-common object against maps filled by hand, the order of its
 * interface keys, and the passing on of a command's status flag to the host. FilledCommon opens
 * the maps and the Find methods, so a test writes an entry directly and reads it back through the
 * matching look-up. Look-ups with an out argument return false on a miss and leave the argument
 * alone, while those that return the value itself give 0. The tests fill objects of their own; the
 * shared instance is used only to show that there is one.
 */
#include "learning/CLearningCommon.h"

#include "arp/engine/EngineFixture.h"

#include <core/CIpv4If.h>
#include <core/CPort.h>
#include <framework/CCommandStatusManager.h>
#include <l2l3/CStreamBlock.h>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace zel::arp::test {
namespace {

using Key = CLearningCommon::ILInterfaceHandleWithPort_t;

// A learning-common object of its own, with its maps open to the test.
struct FilledCommon : CLearningCommon {
    using CLearningCommon::FindArpCachePortSourceInf;
    using CLearningCommon::FindNetworkInterfaceHandleWithPort;
    using CLearningCommon::FindNotifiyIdListHandle;
    using CLearningCommon::FindPort;
    using CLearningCommon::FindRegisteredNotifyId;
    using CLearningCommon::FindStreamBlockHandle;
    using CLearningCommon::SetCommandStatus;

    using CLearningCommon::m_arpCachePortSourceInfMap;
    using CLearningCommon::m_networkInterfaceMap;
    using CLearningCommon::m_notifyIdListMap;
    using CLearningCommon::m_portMap;
    using CLearningCommon::m_registeredNotifyIdMap;
    using CLearningCommon::m_streamBlockMap;
};

class CLearningCommonTest : public EngineFixture {
public:
    // The interface hangs below a device, so each call makes a new device on the port as well as
    // the interface.
    core::CNetworkInterface& MakeInterface(core::CPort& port) {
        return Make<core::CIpv4If>(&MakeDevice(port, "Device 1"), "IPv4 1");
    }
};

TEST(CLearningCommonInstanceTest, EveryCallGivesTheOneObject) {
    CLearningCommon& first = CLearningCommon::Instance();
    EXPECT_EQ(&CLearningCommon::Instance(), &first);
}

TEST_F(CLearningCommonTest, EveryLookUpOfAFreshObjectReportsAbsenceAndLeavesItsOutArgument) {
    FilledCommon common;
    core::CPort& port = MakePort("Port 1");
    // With no out argument, 0 is the sign of absence, so a caller cannot tell a missing entry from
    // a stored 0.
    EXPECT_EQ(common.FindPort(7), 0u);
    EXPECT_EQ(common.FindRegisteredNotifyId(7), 0);

    std::vector<std::uint32_t> callerList;
    // Each out argument starts at an object of the caller's own, so a look-up that reset it to
    // null on a miss would be noticed.
    std::vector<std::uint32_t>* list = &callerList;
    EXPECT_FALSE(common.FindNotifiyIdListHandle(7, list));
    EXPECT_EQ(list, &callerList);

    core::CNetworkInterface* const callerInterface = &MakeInterface(port);
    core::CNetworkInterface* networkInterface = callerInterface;
    // The key pairs an IL handle with the handle of an existing port, so the port being real does
    // not make the look-up succeed.
    EXPECT_FALSE(common.FindNetworkInterfaceHandleWithPort({7, port.GetObjectHandle()}, networkInterface));
    EXPECT_EQ(networkInterface, callerInterface);

    l2l3::CStreamBlock& callerBlock = MakeStreamBlock(port, "Block 1");
    l2l3::CStreamBlock* streamBlock = &callerBlock;
    EXPECT_FALSE(common.FindStreamBlockHandle(7, streamBlock));
    EXPECT_EQ(streamBlock, &callerBlock);

    CLearningCommon::CArpCachePortSourceInf callerRecord;
    CLearningCommon::CArpCachePortSourceInf* record = &callerRecord;
    EXPECT_FALSE(common.FindArpCachePortSourceInf(&port, record));
    EXPECT_EQ(record, &callerRecord);
}

TEST_F(CLearningCommonTest, LookUpsFindWhatIsStoredUnderTheirOwnKeyOnly) {
    FilledCommon common;
    core::CPort& port = MakePort("Port 1");
    core::CPort& otherPort = MakePort("Port 2");
    l2l3::CStreamBlock& block = MakeStreamBlock(port, "Block 1");
    core::CNetworkInterface* const networkInterface = &MakeInterface(port);
    // Two entries in each map, with the second asked for here: a look-up that took the first would
    // return 105 instead of 106. The notify ids are signed, and -3 has to come back as it is.
    common.m_portMap = {{5, 105}, {6, 106}};
    common.m_registeredNotifyIdMap = {{9, -3}, {10, 4}};
    common.m_networkInterfaceMap[{3, port.GetObjectHandle()}] = networkInterface;
    common.m_streamBlockMap[block.GetObjectHandle()] = &block;

    EXPECT_EQ(common.FindPort(6), 106u);
    EXPECT_EQ(common.FindRegisteredNotifyId(9), -3);
    core::CNetworkInterface* foundInterface = nullptr;
    EXPECT_TRUE(common.FindNetworkInterfaceHandleWithPort({3, port.GetObjectHandle()}, foundInterface));
    EXPECT_EQ(foundInterface, networkInterface);
    // The IL handle 3 is stored, but for the other port: both halves of the key must match.
    EXPECT_FALSE(common.FindNetworkInterfaceHandleWithPort({3, otherPort.GetObjectHandle()}, foundInterface));
    l2l3::CStreamBlock* foundBlock = nullptr;
    EXPECT_TRUE(common.FindStreamBlockHandle(block.GetObjectHandle(), foundBlock));
    EXPECT_EQ(foundBlock, &block);
}

TEST_F(CLearningCommonTest, ListAndRecordLookUpsHandOutTheStoredValueItself) {
    FilledCommon common;
    core::CPort& port = MakePort("Port 1");
    common.m_notifyIdListMap[4] = {11, 12};
    // This map is keyed by the port's address rather than its handle, and indexing creates the
    // record on first use.
    common.m_arpCachePortSourceInfMap[&port].m_sourceMap[1] = 2;

    std::vector<std::uint32_t>* list = nullptr;
    ASSERT_TRUE(common.FindNotifiyIdListHandle(4, list));
    // The change made through the pointer must appear in the map, which a copied list would not
    // show.
    list->push_back(13);
    EXPECT_EQ(common.m_notifyIdListMap[4], (std::vector<std::uint32_t>{11, 12, 13}));

    CLearningCommon::CArpCachePortSourceInf* record = nullptr;
    ASSERT_TRUE(common.FindArpCachePortSourceInf(&port, record));
    record->m_targetMap[3] = 4;
    EXPECT_EQ(common.m_arpCachePortSourceInfMap[&port].m_targetMap, (std::map<std::uint32_t, std::uint32_t>{{3, 4}}));
}

TEST(CLearningCommonKeyTest, InterfaceKeysOrderByPortFirstThenByIlHandle) {
    struct Case {
        Key lower;
        Key higher;
    };
    // Each key is written as IL handle, then port. In the second row 4 comes before 5 although its
    // IL handle is the largest possible, so the port decides. In the third, 0x80000000 must rank
    // above 0x7FFFFFFF, which holds only for an unsigned comparison. The first and last rows tie
    // on the port and fall to the IL handle.
    const Case cases[] = {
        {{1, 5}, {2, 5}},
        {{0xFFFFFFFF, 4}, {0, 5}},
        {{7, 0x7FFFFFFF}, {1, 0x80000000}},
        {{0x80000000, 3}, {0x80000001, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.lower.port << "/" << c.lower.ilHandle);
        EXPECT_TRUE(c.lower < c.higher);
        // Checking the reverse as well, and equal keys below, covers what an ordered map needs: no
        // key may come before itself, nor two keys before each other.
        EXPECT_FALSE(c.higher < c.lower);
    }
    EXPECT_FALSE((Key{3, 3}) < (Key{3, 3}));
}

TEST_F(CLearningCommonTest, CommandStatusGoesToTheHostWithTheFlagAsGiven) {
    FilledCommon common;
    auto& statuses = framework::CCommandStatusManager::Instance();
    constexpr framework::StcHandle kCommand = 0x7001;
    constexpr framework::ClassId kCommandClass = 0x09012000;
    // The sequence raises the flag, lowers it and raises it again, so neither value can stick.
    for (const bool flag : {true, false, true}) {
        common.SetCommandStatus(kCommand, kCommandClass, flag);
        EXPECT_EQ(statuses.GetCommandStatus(kCommand, kCommandClass), flag);
        // The same handle with the next class id must stay false, which shows that the class is
        // part of the key.
        EXPECT_FALSE(statuses.GetCommandStatus(kCommand, kCommandClass + 1));
    }
    // The loop ends with the flag raised in a manager that outlives this test, so it is lowered
    // here.
    common.SetCommandStatus(kCommand, kCommandClass, false);
}

}  // namespace
}  // namespace zel::arp::test
