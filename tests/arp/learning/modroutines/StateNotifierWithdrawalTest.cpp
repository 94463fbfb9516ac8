/*
 * Checks that withdrawing a state notifier removes it from both places that hold it, the host's
 * registration and the port's IL. The setup puts a notifier on the IL, registers for its
 * notifications and creates a command whose status flag is true. RegisteredNotifiers::Map connects
 * the two sides by giving the registration for a notifier id, so a test fills it before calling
 * Withdraw. Without an entry for the id nothing is sent, and a deregistration that fails clears
 * the flag and raises an error.
 */
#include "ModRoutinesFixture.h"

#include "e2e/ChassisFixture.h"

#include <core/CRpcManager.h>
#include <framework/CCommandStatusManager.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace zel::arp::test {
namespace {

using framework::LOG_ERROR;

// Thrown as it stands, and logged with "Error: " in front.
const std::string kFailure = "Could not deregister notification for DeleteStateNotifier message\n";

core::CRpcManager& Rpc() { return core::CRpcManager::Instance(); }

// A learning-state notifier on a port's IL, and a host registration a caller keeps for it.
class NotifierWithdrawal : public e2e::ChassisFixture {
protected:
    void SetUp() override {
        ChassisFixture::SetUp();
        // One test looks for a debug line, which needs this level.
        testsupport::ScopedLogCapture::Factory().SetLevel(kDevLog, framework::LOG_DEBUG);
        m_port = &AddPort();
        l2l3::CStreamBlock& block = AddStreamBlock(*m_port, "10.1.1.5", {"10.2.2.7"});
        Apply();
        m_notifier = Handler().RequestStateNotification(m_port->GetObjectHandle(), {}, {block.GetStreamIndex()}, 0,
                                                        nullptr);
        // Gives the request time to reach the IL, on which the next assertion depends.
        Advance(10);
        ASSERT_TRUE(OnIl(m_notifier));
        // Zero means success; the id of the registration is written to m_registration.
        ASSERT_EQ(Rpc().RegisterForNotification(*m_port, "learning_1.StateNotification", m_delegate, nullptr,
                                                &m_registration),
                  0);
        m_command = &NewCommand("StreamBlockStartCommand");
        Statuses().SetCommandStatus(m_command->GetObjectHandle(), m_command->GetClassId(), true);
    }
    void TearDown() override {
        // The map is reached through a static call and outlives the fixture, so entries left here
        // would be found by the next test.
        RegisteredNotifiers::Map().clear();
        // Runs even when the test has already deregistered, so the result is ignored.
        Rpc().DeregisterForNotification(*m_port, m_registration);
        Handler().DeleteNotifier(m_notifier);
        Advance(10);
        ChassisFixture::TearDown();
    }

public:
    static framework::CCommandStatusManager& Statuses() { return framework::CCommandStatusManager::Instance(); }
    bool CommandFlag() const {
        return Statuses().GetCommandStatus(m_command->GetObjectHandle(), m_command->GetClassId());
    }
    // Asks the port's engine and not the host, so it shows whether the IL side still has the
    // notifier.
    bool OnIl(std::uint32_t notifier) {
        const std::vector<std::uint32_t> ids = Engine(*m_port).StateNotifierIds();
        return std::find(ids.begin(), ids.end(), notifier) != ids.end();
    }
    // The id is signed because the routine takes it so; callers cast from the unsigned ids used
    // elsewhere. Time then moves on so that a delete message can be served before the test looks.
    void Withdraw(std::int32_t notifier) {
        RoutineHelper::DeleteStateNotifierFromBLLAndIL(m_port, notifier, m_command);
        Advance(10);
    }
    // A running total for the port, so a test with several withdrawals compares it with an earlier
    // reading.
    std::size_t DeletesServed() { return Served(*m_port, "learning_1.DeleteStateNotifier"); }
    std::vector<std::string> DevErrors() {
        std::vector<std::string> texts;
        for (const auto& record : Log().Find(kDevLog, LOG_ERROR)) texts.push_back(record.text);
        return texts;
    }

    core::CPort* m_port = nullptr;
    framework::CCommand* m_command = nullptr;
    std::uint32_t m_notifier = 0;
    std::int32_t m_registration = 0;

    core::CRpcManager::ResponseDelegate m_delegate{
        core::CRpcManager::ResponseHandler(this, &NotifierWithdrawal::OnNotification)};

private:
    // Empty because the tests concern the registration itself, not what a notification carries.
    void OnNotification(std::uint16_t, wynrpc::Message*, void*) {}
};

TEST_F(NotifierWithdrawal, TheRegistrationGoesOnTheHostAndTheNotifierOnTheIlOnce) {
    RegisteredNotifiers::Map()[m_notifier] = m_registration;
    const std::size_t registrations = Rpc().GetRegistrationCount();

    Withdraw(static_cast<std::int32_t>(m_notifier));

    EXPECT_EQ(Rpc().GetRegistrationCount(), registrations - 1);
    EXPECT_FALSE(OnIl(m_notifier));
    EXPECT_EQ(DeletesServed(), 1u);
    EXPECT_TRUE(CommandFlag());
    EXPECT_TRUE(Log().Contains(kDevLog, framework::LOG_DEBUG, "DeleteStateNotifierFromBLLAndIL"));

    // The first call removed the map entry, so this one finds none: it sends no second delete,
    // logs no error and leaves the flag alone.
    Withdraw(static_cast<std::int32_t>(m_notifier));

    EXPECT_EQ(DeletesServed(), 1u) << "a withdrawn notifier is not withdrawn again";
    EXPECT_TRUE(DevErrors().empty());
    EXPECT_TRUE(CommandFlag());
}

TEST_F(NotifierWithdrawal, ANotifierWithoutRegistrationSendsNothing) {
    // The map holds an entry, but under the neighbouring id, so the routine must look up the exact
    // id and not just find the map filled.
    RegisteredNotifiers::Map()[m_notifier + 1] = m_registration;
    const std::size_t registrations = Rpc().GetRegistrationCount();

    Withdraw(static_cast<std::int32_t>(m_notifier));

    EXPECT_EQ(DeletesServed(), 0u);
    EXPECT_TRUE(OnIl(m_notifier));
    EXPECT_EQ(Rpc().GetRegistrationCount(), registrations);
}

TEST_F(NotifierWithdrawal, AnIdOf2To31OrAboveArrivesNegativeAndIsWithdrawnAsItsUnsignedValue) {
    // As signed values these are -2147483648 and -1. The map and the IL use the unsigned ids, so
    // the routine has to convert back before its lookup and its message.
    for (const std::uint32_t notifier : {0x80000000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(notifier);
        // Here the caller names the id and must get the same one back, whereas the setup passes 0
        // and uses the id returned.
        ASSERT_EQ(Handler().RequestStateNotification(m_port->GetObjectHandle(), {}, {}, notifier, nullptr), notifier);
        Advance(10);
        ASSERT_TRUE(OnIl(notifier));
        std::int32_t registration = 0;
        ASSERT_EQ(Rpc().RegisterForNotification(*m_port, "learning_1.StateNotification", m_delegate, nullptr,
                                                &registration),
                  0);
        RegisteredNotifiers::Map()[notifier] = registration;
        // Both totals carry over from the setup and the earlier round, so they are read afresh
        // here.
        const std::size_t registrations = Rpc().GetRegistrationCount();
        const std::size_t deletes = DeletesServed();

        Withdraw(static_cast<std::int32_t>(notifier));

        EXPECT_FALSE(OnIl(notifier));
        EXPECT_EQ(DeletesServed(), deletes + 1);
        EXPECT_EQ(Rpc().GetRegistrationCount(), registrations - 1);
        EXPECT_EQ(RegisteredNotifiers::Map().count(notifier), 0u);
        EXPECT_TRUE(CommandFlag());
        Handler().DeleteNotifier(notifier);  // the event handler's own record of it
        Advance(10);
    }
    EXPECT_TRUE(DevErrors().empty());
}

TEST_F(NotifierWithdrawal, AFailedDeregistrationClearsTheCommandsFlagAndFails) {
    struct Case {
        const char* name;
        void (*arrange)(NotifierWithdrawal&);
    };
    // The two ways to fail, an id the host does not know and an exception from the RPC layer, must
    // end in the same text and the same cleared flag.
    const Case cases[] = {
        {"a registration the host does not hold",
         [](NotifierWithdrawal& t) { RegisteredNotifiers::Map()[t.m_notifier] = t.m_registration + 1000; }},
        {"an RPC layer that throws",
         [](NotifierWithdrawal& t) {
             RegisteredNotifiers::Map()[t.m_notifier] = t.m_registration;
             Rpc().GetFaultInjector().ThrowOnDeregistration(1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first round clears the flag and leaves an error line, so both are reset before the
        // second.
        Statuses().SetCommandStatus(m_command->GetObjectHandle(), m_command->GetClassId(), true);
        Log().Clear();
        // Each row assigns the map entry itself, so the second starts from the real registration
        // whatever the first left there.
        c.arrange(*this);

        ExpectRunTimeError([&] { Withdraw(static_cast<std::int32_t>(m_notifier)); }, kFailure);

        EXPECT_FALSE(CommandFlag());
        EXPECT_EQ(DevErrors(), std::vector<std::string>{"Error: " + kFailure});
    }
}

TEST_F(NotifierWithdrawal, AMissingPortOrCommandFailsWithTheRoutinesText) {
    RegisteredNotifiers::Map()[m_notifier] = m_registration;
    ExpectRunTimeError([&] { RoutineHelper::DeleteStateNotifierFromBLLAndIL(nullptr, 1, m_command); },
                       "arp:Validate on DeleteStateNotifierFromBLLAndIL: port object is NULL");
    ExpectRunTimeError([&] { RoutineHelper::DeleteStateNotifierFromBLLAndIL(m_port, 1, nullptr); },
                       "arp:Validate on DeleteStateNotifierFromBLLAndIL: command object is NULL");
    // Both calls fail before a delete message is sent.
    EXPECT_EQ(DeletesServed(), 0u);
}

}  // namespace
}  // namespace zel::arp::test
