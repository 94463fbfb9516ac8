/*
 * Checks two separate records kept by the status manager: the list of command registrations, and
 * the running flag for each pair of object handle and command class.
 */
#include <framework/CCommandStatusManager.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zel::framework {
namespace {

using ::testing::ElementsAre;
using Registration = CCommandStatusManager::Registration;

// The tests use these ids only as distinct keys.
constexpr ClassId kPort = 0x01028000;
constexpr ClassId kStreamBlock = 0x04002000;
constexpr ClassId kStart = 0x0900B000;
constexpr ClassId kStop = 0x0900E000;

// The fourth registration equals the first and must be kept, so the list is a log of calls and not
// a set.
TEST(CCommandStatusManagerTest, KeepsEveryRegistrationInCallOrder) {
    CCommandStatusManager manager;
    manager.RegisterCommand(kPort, kStart, true);
    manager.RegisterCommand(kPort, kStop, false);
    manager.RegisterCommand(kStreamBlock, kStart, true);
    manager.RegisterCommand(kPort, kStart, true);

    EXPECT_THAT(manager.GetRegistrations(),
                ElementsAre(Registration{kPort, kStart, true}, Registration{kPort, kStop, false},
                            Registration{kStreamBlock, kStart, true}, Registration{kPort, kStart, true}));
}

// With handle 7 and the start class running, changing either half of the key must give false.
TEST(CCommandStatusManagerTest, RunningStateIsPerObjectAndCommandClass) {
    CCommandStatusManager manager;
    manager.SetCommandRunning(7, kStart, true);

    EXPECT_TRUE(manager.IsCommandRunning(7, kStart));
    EXPECT_FALSE(manager.IsCommandRunning(7, kStop));
    EXPECT_FALSE(manager.IsCommandRunning(8, kStart));

    // Clearing a flag for another object must leave the one that is set alone.
    manager.SetCommandRunning(8, kStart, false);  // never set: harmless
    EXPECT_TRUE(manager.IsCommandRunning(7, kStart));

    manager.SetCommandRunning(7, kStart, false);
    EXPECT_FALSE(manager.IsCommandRunning(7, kStart));
}

TEST(CCommandStatusManagerTest, InstanceIsOneObject) {
    EXPECT_EQ(&CCommandStatusManager::Instance(), &CCommandStatusManager::Instance());
}

}  // namespace
}  // namespace zel::framework
