/*
 * Exercises the process-wide containers of the learning command helper and the checks that turn a
 * missing object or a bad condition into a failure. The container tests fill the maps through
 * static calls or straight through the map getters and read them back, so they rely on a helper's
 * construction and on Reset for empty maps at both ends. The validation tests pass a real command
 * to the checks, then compare the places where a failure shows: the exception, the command's
 * status text, its flag in the status manager and the error lines of the learning log.
 */
#include "LearningBaseFixture.h"

#include <core/CApplyToILCommand.h>
#include <core/CIpv4If.h>
#include <framework/CCommandErrorException.h>
#include <framework/CCommandStatusManager.h>
#include <framework/CZelRunTimeError.h>

#include <functional>

namespace zel::arp::test {
namespace {

using framework::LOG_DEBUG;
using framework::LOG_ERROR;
using StreamBlockState = CLearningCommon::CStreamBlockArpState;
using DeviceState = CLearningCommon::CDeviceArpState;

class CLearningCommandHelperTest : public LearningBaseFixture {
protected:
    // The containers are the process's: nothing a test put in them is left for the next.
    void TearDown() override {
        // Destroying the helper would not be enough: its destructor empties the flags map only, so
        // the two state list maps and the port list would carry over with pointers to locals of
        // the finished test.
        m_helper.Reset();
        LearningBaseFixture::TearDown();
    }

    LearningHelper m_helper;  // made first: the containers start empty
};

TEST_F(CLearningCommandHelperTest, AHandleStoredTwiceKeepsItsFirstFlags) {
    LearningHelper::StoreGenAnaInfo(21, true, false);
    // The second store for handle 21 must change nothing, so info still reads true and false
    // below. Handle 22 then takes the very pair that 21 did not accept, which shows the handle is
    // what decides, and the map ends with 2 entries from 3 calls.
    LearningHelper::StoreGenAnaInfo(21, false, true);
    LearningHelper::StoreGenAnaInfo(22, false, true);

    CLearningCommandHelper::GeneratorAnalyzerInfo* info = nullptr;
    // An assertion rather than an expectation, because info is still null here and is dereferenced
    // on the next line.
    ASSERT_TRUE(LearningHelper::FindGeneratorAnalyzerInfo(21, info));
    EXPECT_TRUE(info->genInfo);
    EXPECT_FALSE(info->anaInfo);
    ASSERT_TRUE(LearningHelper::FindGeneratorAnalyzerInfo(22, info));
    EXPECT_FALSE(info->genInfo);
    EXPECT_TRUE(info->anaInfo);
    EXPECT_EQ(LearningHelper::GetPortGenAnaInfoMap().size(), 2u);
}

// A find by handle: a missing handle leaves the out argument alone, a stored one gets the stored value itself.
template <typename Map>
void ExpectFindByHandle(bool (*find)(std::uint32_t, typename Map::mapped_type*&), Map& map) {
    // The caller must have stored an entry under 21 and none under 99. The address of this local
    // marks the out argument: a find that set it to null or to a new entry on a miss would no
    // longer match.
    typename Map::mapped_type callerValue{};
    typename Map::mapped_type* out = &callerValue;
    EXPECT_FALSE(find(99, out));
    EXPECT_EQ(out, &callerValue);
    // On a failure this leaves the helper only, and the calling test goes on to its next map.
    ASSERT_TRUE(find(21, out));
    // Addresses are compared, not contents, so a find that handed out a copy of the entry would
    // fail.
    EXPECT_EQ(out, &map.at(21));
}

TEST_F(CLearningCommandHelperTest, FindsHandOutTheStoredValueAndLeaveOutAloneForAMissingHandle) {
    LearningHelper::StoreGenAnaInfo(21, false, false);
    StreamBlockState blockState;
    DeviceState deviceState;
    // The lists hold the addresses of the two locals above, which end with the test body; the
    // Reset in TearDown then drops the entries.
    LearningHelper::GetPortStreamBlockArpStateListMap()[21] = {&blockState};
    LearningHelper::GetPortDeviceArpStateListMap()[21] = {&deviceState};

    // Map is deduced from the second argument alone, as mapped_type in the first cannot be
    // deduced. A find whose out type differs from the map's value type therefore does not compile.
    ExpectFindByHandle(&LearningHelper::FindGeneratorAnalyzerInfo, LearningHelper::GetPortGenAnaInfoMap());
    ExpectFindByHandle(&LearningHelper::FindStreamBlockArpStateList,
                       LearningHelper::GetPortStreamBlockArpStateListMap());
    ExpectFindByHandle(&LearningHelper::FindDeviceArpStateList, LearningHelper::GetPortDeviceArpStateListMap());
}

TEST_F(CLearningCommandHelperTest, AStreamBlockOrDeviceStateIsTheFirstOneDescribingIt) {
    core::CPort& port = MakePort("Port 1");
    l2l3::CStreamBlock& block = MakeStreamBlock(port, "Block 1");
    l2l3::CStreamBlock& otherBlock = MakeStreamBlock(port, "Block 2");
    StreamBlockState other{&otherBlock}, first{&block}, second{&block};
    // The null entry and the other block's state come before the two that match, so the search has
    // to step over null without reading it, pass by other, and stop at first rather than run on to
    // second.
    const CLearningCommandHelper::StreamBlockArpStates blockStates{nullptr, &other, &first, &second};

    StreamBlockState* foundBlock = nullptr;
    ASSERT_TRUE(LearningHelper::FindStreamBlockArpState(&block, blockStates, foundBlock));
    EXPECT_EQ(foundBlock, &first);
    l2l3::CStreamBlock& absentBlock = MakeStreamBlock(port, "Block 3");
    // A miss leaves the earlier result in place, so foundBlock still points to first. The return
    // value, not the pointer, tells a caller whether this search succeeded.
    EXPECT_FALSE(LearningHelper::FindStreamBlockArpState(&absentBlock, blockStates, foundBlock));
    EXPECT_EQ(foundBlock, &first);

    core::CEmulatedDevice& device = MakeDevice(port, "Device 1");
    core::CEmulatedDevice& otherDevice = MakeDevice(port, "Device 2");
    DeviceState otherDeviceState{&otherDevice}, firstDevice{&device}, secondDevice{&device};
    // Here the null stands between a state that does not match and the first that does, so it is
    // also met in the middle of a search.
    const CLearningCommandHelper::DeviceArpStates deviceStates{&otherDeviceState, nullptr, &firstDevice,
                                                               &secondDevice};
    DeviceState* foundDevice = nullptr;
    ASSERT_TRUE(LearningHelper::FindDeviceArpState(&device, deviceStates, foundDevice));
    EXPECT_EQ(foundDevice, &firstDevice);
    // The device does have states, but not in the list passed: an empty list is a plain miss and
    // keeps the earlier result too.
    EXPECT_FALSE(LearningHelper::FindDeviceArpState(&device, {}, foundDevice));
    EXPECT_EQ(foundDevice, &firstDevice);
}

TEST_F(CLearningCommandHelperTest, InsertingForAPortAlreadyInTheMapKeepsItsValue) {
    core::CPort& port = MakePort("Port 1");
    core::CPort& otherPort = MakePort("Port 2");
    l2l3::CStreamBlock& first = MakeStreamBlock(port, "Block 1");
    l2l3::CStreamBlock& second = MakeStreamBlock(port, "Block 2");
    CLearningCommandHelper::PortStreamBlockMap blocks;
    EXPECT_TRUE(LearningHelper::InsertPortStrmBlkMap(blocks, &port, &first));
    // One port holds one block: the refused insert reports false and the entry stays at first. The
    // same block is then accepted under otherPort, although it was made on port, so it was the key
    // that stood in the way and not the value.
    EXPECT_FALSE(LearningHelper::InsertPortStrmBlkMap(blocks, &port, &second));
    EXPECT_TRUE(LearningHelper::InsertPortStrmBlkMap(blocks, &otherPort, &second));
    EXPECT_EQ(blocks.at(&port), &first);
    EXPECT_EQ(blocks.at(&otherPort), &second);

    core::CEmulatedDevice& device = MakeDevice(port, "Device 1");
    auto& firstEndpoint = Make<core::CIpv4If>(&device, "IPv4 1");
    auto& secondEndpoint = Make<core::CIpv4If>(&device, "IPv4 2");
    CLearningCommandHelper::PortScriptableMap endpoints;
    EXPECT_TRUE(LearningHelper::InsertPortScriptableMap(endpoints, &port, &firstEndpoint));
    // The endpoint map follows the same rule. Both interfaces belong to one device on one port, so
    // the second meets an occupied key.
    EXPECT_FALSE(LearningHelper::InsertPortScriptableMap(endpoints, &port, &secondEndpoint));
    EXPECT_EQ(endpoints.at(&port), &firstEndpoint);
}

TEST_F(CLearningCommandHelperTest, ResetAndANewHelperEmptyAllFourContainersADestroyedOneTheFlagsOnly) {
    CLearningCommon::CPortArpState portState;
    // Indexing with a new handle creates an empty list, which is enough to give the map a size of
    // 1. After a fill of empty containers each of the four holds one entry.
    const auto fill = [&portState] {
        LearningHelper::StoreGenAnaInfo(1, true, true);
        LearningHelper::GetPortStreamBlockArpStateListMap()[1];
        LearningHelper::GetPortDeviceArpStateListMap()[1];
        LearningHelper::GetPortList().insert(&portState);
    };
    // The order is flags, stream block lists, device lists, port list; the expected vectors below
    // are read in that order.
    const auto sizes = [] {
        return std::vector<std::size_t>{
            LearningHelper::GetPortGenAnaInfoMap().size(), LearningHelper::GetPortStreamBlockArpStateListMap().size(),
            LearningHelper::GetPortDeviceArpStateListMap().size(), LearningHelper::GetPortList().size()};
    };
    fill();
    m_helper.Reset();
    EXPECT_EQ(sizes(), (std::vector<std::size_t>{0, 0, 0, 0}));

    fill();
    { LearningHelper another; }
    // The last three zeros are the constructor's work, since the next step shows that the
    // destructor leaves those containers alone.
    EXPECT_EQ(sizes(), (std::vector<std::size_t>{0, 0, 0, 0}));

    fill();
    {
        LearningHelper another;
        // Filled after the constructor has emptied everything, so what is left once the scope
        // closes shows what the destructor does: the flags go to 0 and the other three stay at 1.
        fill();
    }
    EXPECT_EQ(sizes(), (std::vector<std::size_t>{0, 1, 1, 1}));
}

TEST_F(CLearningCommandHelperTest, EveryStoreFindAndInsertLogsItsNameAtDebugLevel) {
    core::CPort& port = MakePort("Port 1");
    CLearningCommandHelper::GeneratorAnalyzerInfo* info = nullptr;
    CLearningCommandHelper::StreamBlockArpStates* blocks = nullptr;
    CLearningCommandHelper::DeviceArpStates* devices = nullptr;
    StreamBlockState* blockState = nullptr;
    DeviceState* deviceState = nullptr;
    CLearningCommandHelper::PortScriptableMap endpoints;
    CLearningCommandHelper::PortStreamBlockMap portBlocks;
    struct Case {
        // Serves both as the trace label and as the exact text of the expected log line.
        const char* name;
        std::function<void()> call;
    };
    // The rows run in order: the first stores flags for handle 1, so the flags find after it hits,
    // while the two list finds for handle 1 miss. The line is expected either way, and also for
    // null objects and empty lists.
    const Case cases[] = {
        {"StoreGenAnaInfo", [] { LearningHelper::StoreGenAnaInfo(1, true, true); }},
        {"FindGeneratorAnalyzerInfo", [&] { LearningHelper::FindGeneratorAnalyzerInfo(1, info); }},
        {"FindStreamBlockArpStateList", [&] { LearningHelper::FindStreamBlockArpStateList(1, blocks); }},
        {"FindStreamBlockArpState", [&] { LearningHelper::FindStreamBlockArpState(nullptr, {}, blockState); }},
        {"FindDeviceArpStateList", [&] { LearningHelper::FindDeviceArpStateList(1, devices); }},
        {"FindDeviceArpState", [&] { LearningHelper::FindDeviceArpState(nullptr, {}, deviceState); }},
        {"InsertPortScriptableMap", [&] { LearningHelper::InsertPortScriptableMap(endpoints, &port, nullptr); }},
        {"InsertPortStrmBlkMap", [&] { LearningHelper::InsertPortStrmBlkMap(portBlocks, &port, nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lines returns everything captured since the last clear, so without this the comparison
        // with a single line would fail from the second row on.
        ClearLog();
        c.call();
        EXPECT_EQ(Lines(LOG_DEBUG), (std::vector<std::string>{c.name}));
    }
}

// Gives the validation tests commands whose flag in the status manager is already true, so that a
// check which fails a command shows as a change to false.
class CLearningCommandHelperValidationTest : public LearningBaseFixture {
protected:
    // The status manager outlives the test's objects: no flag is left behind for a handle used again.
    void TearDown() override {
        // The loop reads each command's handle and class id, so it has to run while the commands
        // still exist, ahead of the base class's TearDown.
        for (const framework::CCommand* command : m_commands)
            Statuses().SetCommandStatus(command->GetObjectHandle(), command->GetClassId(), false);
        LearningBaseFixture::TearDown();
    }

public:
    static framework::CCommandStatusManager& Statuses() { return framework::CCommandStatusManager::Instance(); }

    // The flag is raised before the command is returned; a test that expects false would otherwise
    // prove nothing. The command is also remembered, so that TearDown can lower the flag again.
    framework::CCommand& MakeCommand() {
        auto& command = Make<core::CApplyToILCommand>(nullptr, "Apply 1");
        Statuses().SetCommandStatus(command.GetObjectHandle(), command.GetClassId(), true);
        m_commands.push_back(&command);
        return command;
    }
    // The flag is kept under the object handle and class id together, the same pair MakeCommand
    // sets it with.
    bool Running(const framework::CCommand& command) {
        return Statuses().GetCommandStatus(command.GetObjectHandle(), command.GetClassId());
    }

private:
    std::vector<const framework::CCommand*> m_commands;
};

using Validation = void (*)(const framework::CScriptable*, const std::string&, framework::CCommand*);

TEST_F(CLearningCommandHelperValidationTest, AnObjectThatIsThereIsNoFailure) {
    core::CPort& port = MakePort("Port 1");
    framework::CCommand& command = MakeCommand();
    // Both checks have the same signature, so one loop runs them on one command, and a status text
    // or log line left by either shows in the expectations after it.
    for (const Validation validate :
         {&LearningHelper::ValidateNullObject, &LearningHelper::ValidateNullObjectOnCommand})
        EXPECT_NO_THROW(validate(&port, "port is NULL", &command));
    // The condition states the failure, not the requirement: false passes and true raises.
    EXPECT_NO_THROW(LearningHelper::ValidateCondition(false, "no failure"));
    EXPECT_EQ(command.GetStatus(), "");
    EXPECT_TRUE(Running(command));
    EXPECT_TRUE(Lines(LOG_ERROR).empty());
}

TEST_F(CLearningCommandHelperValidationTest, ANullObjectFailsTheCommandLogsAndRaisesTheMessage) {
    framework::CCommand& command = MakeCommand();
    try {
        LearningHelper::ValidateNullObject(nullptr, "arp:Validate on X: port object is NULL", &command);
        // Reached only if the check returns normally. An exception of another type passes the
        // handler below and is reported by the test framework as a failure.
        FAIL() << "no exception";
    } catch (const framework::CZelRunTimeError& error) {
        EXPECT_STREQ(error.what(), "arp:Validate on X: port object is NULL");
        EXPECT_TRUE(error.IsForUser());
    }
    // The text given to the check arrives unchanged in the exception, the command's status and the
    // log, with no prefix added.
    EXPECT_EQ(command.GetStatus(), "arp:Validate on X: port object is NULL");
    EXPECT_FALSE(Running(command));
    EXPECT_EQ(Lines(LOG_ERROR), (std::vector<std::string>{"arp:Validate on X: port object is NULL"}));
}

TEST_F(CLearningCommandHelperValidationTest, OnCommandTheNullObjectRaisesACommandError) {
    framework::CCommand& command = MakeCommand();
    try {
        LearningHelper::ValidateNullObjectOnCommand(nullptr, "generator object is NULL", &command);
        FAIL() << "no exception";
    } catch (const framework::CZelRunTimeError&) {
        // Handlers are tried in order, so a command error that was also a run-time error would end
        // up here. The test thus shows too that the two types are not interchangeable to a
        // caller's catch.
        FAIL() << "a run-time error in place of a command error";
    } catch (const framework::CCommandErrorException& error) {
        EXPECT_STREQ(error.what(), "generator object is NULL");
    }
    EXPECT_EQ(command.GetStatus(), "generator object is NULL");
    EXPECT_FALSE(Running(command));
    EXPECT_EQ(Lines(LOG_ERROR), (std::vector<std::string>{"generator object is NULL"}));
}

TEST_F(CLearningCommandHelperValidationTest, WithoutACommandANullObjectTouchesNoCommandStatus) {
    // A live command that is not passed to the checks: its empty status text and raised flag must
    // survive both failures.
    framework::CCommand& bystander = MakeCommand();
    for (const Validation validate :
         {&LearningHelper::ValidateNullObject, &LearningHelper::ValidateNullObjectOnCommand})
        EXPECT_THROW(validate(nullptr, "object is NULL", nullptr), framework::CZelException);
    EXPECT_EQ(bystander.GetStatus(), "");
    EXPECT_TRUE(Running(bystander));
    // One line from each check: the error is logged even when there is no command to carry it.
    EXPECT_EQ(Lines(LOG_ERROR), (std::vector<std::string>{"object is NULL", "object is NULL"}));
}

TEST_F(CLearningCommandHelperValidationTest, ATrueConditionRaisesItsMessageEvenAnEmptyOne) {
    // The empty text makes sure that the condition alone decides; a check that looked for a
    // non-empty message would let the second round pass without raising.
    for (const std::string message : {"arp:Validate on Y: no ports", ""}) {
        SCOPED_TRACE(message);
        ClearLog();
        try {
            LearningHelper::ValidateCondition(true, message);
            FAIL() << "no exception";
        } catch (const framework::CZelRunTimeError& error) {
            // Since message is a std::string, this compares the characters and not the pointer
            // that what() returns.
            EXPECT_EQ(error.what(), message);
            EXPECT_TRUE(error.IsForUser());
        }
        // For the empty message the expected result is still one error line, with an empty text,
        // and not an empty list.
        EXPECT_EQ(Lines(LOG_ERROR), (std::vector<std::string>{message}));
    }
}

}  // namespace
}  // namespace zel::arp::test
