// What the learning records do with work the IL did not take (a request not sent, refused, or whose
// reply never came): it stays pending and goes out at the next apply, and the database answers whether
// a port can learn now.
#include "LearningApplyFixture.h"

#include <gmock/gmock.h>

#include <functional>
#include <numeric>

namespace zel::arp::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Contains;
using ::testing::Not;
using framework::LOG_WARN;

const common::CMacAddress kMac("02:10:92:00:00:05");
using IlHandles = std::vector<std::uint32_t>;

// A port with one device per interface, each with one IPv4 interface.
struct PortSetup {
    // The two vectors run in parallel: interfaces[i] sits on devices[i]. The pointers do not own
    // their objects.
    core::CPort* port = nullptr;
    std::vector<core::CEmulatedDevice*> devices;
    std::vector<core::CIpv4If*> interfaces;

    // Handles come in creation order, which is the order the database is expected to list them in,
    // so the result can be compared directly with its lists.
    IlHandles InterfaceHandles() const {
        IlHandles handles;
        for (const core::CIpv4If* interface : interfaces) handles.push_back(interface->GetObjectHandle());
        return handles;
    }
};

// Both change the last device's interface.
void ChangeGateway(PortSetup& setup) { setup.interfaces.back()->SetGateway(common::CIpAddress("10.0.1.254")); }

// The entries are popped as well, so that InterfaceHandles() afterwards describes what should be
// left on the port.
void DeleteLastDevice(PortSetup& setup) {
    setup.devices.back()->MarkDelete(true, true);
    setup.devices.pop_back();
    setup.interfaces.pop_back();
}

// Faults live in a process-wide singleton, so they are cleared before the base teardown and cannot
// leak into it or into the next test.
class Retries : public LearningApplyFixture {
protected:
    void TearDown() override {
        Faults().Clear();
        LearningApplyFixture::TearDown();
    }
    static core::CRpcFaultInjector& Faults() { return core::CRpcManager::Instance().GetFaultInjector(); }

    PortSetup PortWithInterfaces(int count) {
        PortSetup setup;
        setup.port = &AddPort();
        for (int i = 0; i < count; ++i) {
            setup.devices.push_back(&Builder().AddDevice(*setup.port));
            const std::string host = "10.0." + std::to_string(i) + ".";
            setup.interfaces.push_back(&Builder().AddIpv4Stack(*setup.devices.back(),
                                                               common::CIpAddress((host + "2").c_str()),
                                                               common::CIpAddress((host + "1").c_str()), kMac));
        }
        return setup;
    }

public:
    static CLearningDb::HandleVec Unconfigured(const core::CPort& port) {
        CLearningDb::HandleVec interfaces;
        Db().GetUnconfiguredInterfacesOnPort(port.GetObjectHandle(), interfaces);
        return interfaces;
    }
    // The port's IL gives the first configuration one IL handle too few, the later ones one each.
    void AnswerTheFirstConfigurationShort(core::CPort& port) {
        // Restarted for each use, so the next port's first answer is short again.
        m_configAnswers = 0;
        Peer(port).Answer("learning_1.ConfigInterfaces",
                          [this](const wynrpc::Message& request, wynrpc::Message& answer) {
                              IlHandles ilHandles(wire::ReadConfigInterfacesRequest(request).size());
                              // For two interfaces the first answer is built as 2001 and 2002 and
                              // then loses 2002. The second starts from 2002 and gives 2002 and
                              // 2003 in full.
                              std::iota(ilHandles.begin(), ilHandles.end(), 2001u + m_configAnswers);
                              if (m_configAnswers++ == 0) ilHandles.pop_back();
                              // Saved before the response is written and put back afterwards, so
                              // the answer keeps the sequence number it came with, whatever the
                              // writer does to the header.
                              const std::uint32_t seqNo = answer.get_header().get_seq_no();
                              wire::WriteIlHandleListResponse(answer, "learning_1.ConfigInterfaces", ilHandles);
                              answer.get_header().set_seq_no(seqNo);
                          });
    }

private:
    // Answers given since the last reset. It selects the short answer and also shifts the range of
    // handles.
    std::uint32_t m_configAnswers = 0;
};

TEST_F(Retries, AConfigurationTheIlDidNotTakeStaysPendingAndGoesOutAtTheNextApply) {
    struct Case {
        const char* name;
        // The fixture is passed as Retries&, and a derived test class may not call protected
        // members through a base reference, so the helper used here has to be public.
        std::function<void(Retries&, core::CPort&)> fail;
    };
    // The last case is the subtle one: the IL answered without a fault, but one handle for two
    // interfaces cannot be paired up, so the reply counts as a failure.
    const Case cases[] = {
        {"faulted", [](Retries&, core::CPort&) { Faults().FaultRequest("learning_1.ConfigInterfaces", 17, "no room", 1); }},
        {"reply lost", [](Retries&, core::CPort&) { Faults().DropReply("learning_1.ConfigInterfaces", 1); }},
        {"one IL handle short", [](Retries& test, core::CPort& port) { test.AnswerTheFirstConfigurationShort(port); }},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        const PortSetup setup = PortWithInterfaces(2);
        core::CPort& port = *setup.port;
        one.fail(*this, port);
        Apply();
        EXPECT_TRUE(Logged(kRecordLog, LOG_WARN, "Received bad response to Config Interfaces. Aborting"));
        // Nothing is committed in part: even with one valid handle in the short reply, both
        // interfaces stay unconfigured.
        EXPECT_THAT(Interfaces(port).interfaces, IsEmpty());
        EXPECT_EQ(Unconfigured(port), setup.InterfaceHandles());
        NewRequests(port);

        Apply();
        EXPECT_THAT(NewRequests(port), ElementsAre("learning_1.ConfigInterfaces", "learning_1.RequestStateNotification"));
        // The retry carries both interfaces in one request, not just the one that lacked a handle.
        EXPECT_EQ(wire::ReadConfigInterfacesRequest(LastRequest(port, "learning_1.ConfigInterfaces")).size(), 2u);
        const auto items = Interfaces(port);
        EXPECT_EQ(items.interfaces, setup.InterfaceHandles());
        EXPECT_THAT(items.ilHandles, Not(Contains(0u)));
        EXPECT_THAT(Unconfigured(port), IsEmpty());
        // The notifier must name the handles from the retry, so it has to be built after they are
        // committed.
        EXPECT_EQ(wire::ReadRequestStateNotificationRequest(LastRequest(port, "learning_1.RequestStateNotification"))
                      .ifHandleList,
                  items.ilHandles);
        // The warning text names no port, so an entry left from this case would satisfy the check
        // of the next one.
        Log().Clear();
    }
}

TEST_F(Retries, APendingConfigurationSendsEachRecordedInterfaceOnce) {
    struct Case {
        const char* name;
        // The update scan queues an unconfigured interface whose stack changed once more.
        void (*meanwhile)(PortSetup&);
        // Number of interfaces in the retried request. A changed stack still gives 2 and not 3, as
        // the queued interface is not added twice; a removed device gives 1.
        std::size_t sent;
    };
    const Case cases[] = {{"its stack changed", ChangeGateway, 2}, {"a device removed", DeleteLastDevice, 1}};
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        PortSetup setup = PortWithInterfaces(2);
        core::CPort& port = *setup.port;
        Faults().FaultRequest("learning_1.ConfigInterfaces", 17, "no room", 1);
        Apply();
        one.meanwhile(setup);
        Apply();
        EXPECT_EQ(wire::ReadConfigInterfacesRequest(LastRequest(port, "learning_1.ConfigInterfaces")).size(), one.sent);
        // The setup shrinks together with the deletion, so this expects two interfaces in the
        // first case and one in the second.
        EXPECT_EQ(Interfaces(port).interfaces, setup.InterfaceHandles());
        EXPECT_THAT(Unconfigured(port), IsEmpty());
        EXPECT_FALSE(Logged(kRecordLog, LOG_WARN, "Bad handle detected in CommitAddedInterfaces"));
    }
}

// A change of one interface of a configured port, the request that carries it to the IL, and the IL
// handles that request names.
struct InterfaceChange {
    const char* name;
    const char* request;
    void (*change)(PortSetup&);
    IlHandles (*ilHandlesOf)(const wynrpc::Message&);
};

// These two live at namespace scope because the case tables hold references to them and one test
// tells them apart by address.
const InterfaceChange kUpdate{"update", "learning_1.UpdateInterfaces", ChangeGateway,
                              [](const wynrpc::Message& m) { return wire::ReadUpdateInterfacesRequest(m).ifHandleList; }};
const InterfaceChange kDelete{"delete", "learning_1.DeleteInterfaces", DeleteLastDevice,
                              [](const wynrpc::Message& m) { return IlHandles(wire::ReadDeleteInterfacesRequest(m)); }};

TEST_F(Retries, AnUpdateOrDeleteTheIlDidNotTakeIsSentAgainAtTheNextApply) {
    struct Case {
        const InterfaceChange& change;
        const char* how;
        void (*fail)(const char*);
    };
    // Lambdas without captures convert to the plain function pointer in Case; Faults() is static,
    // so they need no this.
    const auto fault = [](const char* request) { Faults().FaultRequest(request, 9, "busy", 1); };
    const auto drop = [](const char* request) { Faults().DropReply(request, 1); };
    const Case cases[] = {{kUpdate, "faulted", fault}, {kUpdate, "reply lost", drop},
                          {kDelete, "faulted", fault}, {kDelete, "reply lost", drop}};
    for (const Case& one : cases) {
        SCOPED_TRACE(std::string(one.change.name) + " " + one.how);
        PortSetup setup = PortWithInterfaces(2);
        core::CPort& port = *setup.port;
        Apply();
        // Both kinds of change act on the last interface, so its handle is at the back. It is read
        // while the port is still in its configured state.
        const std::uint32_t ilHandle = Interfaces(port).ilHandles.back();
        one.change.change(setup);
        // Armed only after the first apply, with a count of 1, so it hits the request that carries
        // the change and not the retry.
        one.fail(one.change.request);
        Apply();
        NewRequests(port);

        Apply();
        EXPECT_THAT(NewRequests(port), ElementsAre(one.change.request, "learning_1.RequestStateNotification"));
        // The retry names the original handle, so the record must keep it until the IL has
        // confirmed the deletion or the update.
        EXPECT_EQ(one.change.ilHandlesOf(LastRequest(port, one.change.request)), IlHandles{ilHandle});
        Apply();
        EXPECT_THAT(NewRequests(port), ElementsAre("learning_1.RequestStateNotification")) << "done once taken";
        // An apply without other work leaves its notifier request to the next pump.
        core::CRpcManager::Instance().Wait();
    }
}

TEST_F(Retries, APendingUpdateGoesOutOnceWithTheLatestStackAndNotForAnInterfaceBeingDeleted) {
    struct Case {
        const char* name;
        void (*meanwhile)(PortSetup&);
        const InterfaceChange& sent;
    };
    // In the first case gateway .254 is still pending when .253 replaces it, and one update must
    // go out. In the second the pending update is pointless, and only the delete may follow.
    const Case cases[] = {
        {"changed again",
         [](PortSetup& setup) { setup.interfaces.back()->SetGateway(common::CIpAddress("10.0.1.253")); }, kUpdate},
        {"its device removed", DeleteLastDevice, kDelete},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        PortSetup setup = PortWithInterfaces(2);
        core::CPort& port = *setup.port;
        Apply();
        const std::uint32_t ilHandle = Interfaces(port).ilHandles.back();
        ChangeGateway(setup);
        Faults().FaultRequest("learning_1.UpdateInterfaces", 9, "busy", 1);
        Apply();
        one.meanwhile(setup);
        NewRequests(port);
        Apply();
        EXPECT_THAT(NewRequests(port), ElementsAre(one.sent.request, "learning_1.RequestStateNotification"));
        EXPECT_EQ(one.sent.ilHandlesOf(LastRequest(port, one.sent.request)), IlHandles{ilHandle});
        // A delete request carries handles alone, so there is no stack to inspect.
        if (&one.sent != &kUpdate) continue;
        const auto sent = wire::ReadUpdateInterfacesRequest(LastRequest(port, one.sent.request)).ifStackList;
        ASSERT_EQ(sent.size(), 1u);
        ASSERT_EQ(sent.front().ipv4.size(), 1u);
        EXPECT_EQ(sent.front().ipv4.front().gateway, (wire::Ipv4Bytes{10, 0, 1, 253})) << "the latest stack";
    }
}

TEST_F(Retries, LearningParametersTheIlDidNotTakeAreSentAgainAtTheNextApply) {
    struct Case {
        const char* name;
        void (*fail)(const char*);
    };
    const char* request = "learning_1.SetLearningParams";
    const Case cases[] = {
        {"not sent", [](const char* name) { Faults().RefuseSend(name, 1); }},
        {"faulted", [](const char* name) { Faults().FaultRequest(name, 3, "bad rate", 1); }},
        {"reply lost", [](const char* name) { Faults().DropReply(name, 1); }},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        // A port without devices, so the parameters and the notifier are the only traffic and a
        // repeated parameter request stands out.
        core::CPort& port = AddPort();
        one.fail(request);
        Apply();
        EXPECT_TRUE(Logged(kRecordLog, LOG_WARN,
                           "Attempt to send base port configuration for port " + port.GetName() + " failed"));
        NewRequests(port);
        Apply();
        // The apply with the failure must not mark the parameters as sent, or this one would leave
        // them out as unchanged.
        EXPECT_THAT(NewRequests(port), ElementsAre(request, "learning_1.RequestStateNotification"));
        Apply();
        EXPECT_THAT(NewRequests(port), ElementsAre("learning_1.RequestStateNotification")) << "done once taken";
        Log().Clear();
    }
}

TEST_F(Retries, APortNotifierTheIlDidNotTakeIsAskedForAgainAtTheNextApply) {
    struct Case {
        const char* name;
        void (*fail)();
    };
    // The first three cases break the request to the IL. The last one breaks the registration for
    // incoming notifications instead, and that too must leave the port without a notifier.
    const Case cases[] = {
        {"not sent", [] { Faults().RefuseSend("learning_1.RequestStateNotification", 1); }},
        {"refused", [] { Faults().FaultRequest("learning_1.RequestStateNotification", 5, "no notifier", 1); }},
        {"reply lost", [] { Faults().DropReply("learning_1.RequestStateNotification", 1); }},
        {"notifications not registered", [] { Faults().FailRegistration("learning_1.StateNotification", 1); }},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        core::CPort& port = AddPort();
        one.fail();
        Apply();
        EXPECT_FALSE(Db().HasPortNotifier(port.GetObjectHandle()));
        Apply();
        // Both halves are needed before the port can learn: the notifier on the IL and the
        // handler's registration for its notifications.
        EXPECT_TRUE(Db().HasPortNotifier(port.GetObjectHandle()));
        EXPECT_TRUE(Handler().HasPortRegistration(port.GetObjectHandle()));
    }
    EXPECT_FALSE(Db().HasPortNotifier(0xDEAD)) << "a port without a record";
}

using RecordRemoval = Retries;

// A job told to drop its interfaces as the record goes unregisters its notifier from that record.
TEST_F(RecordRemoval, AJobUnregisteringWhileItsPortsRecordGoesFindsTheRecord) {
    // Stands in for a learning job. The callback holds this, so a Job must stay where it was
    // created and must not be copied or moved.
    struct Job {
        void OnInterfaces(const CArpNdIlEventHandler::HandleVec&) { Db().UnRegisterStateNotification(port, notifier); }
        CArpNdIlEventHandler::HandleListCallback onInterfaces{this, &Job::OnInterfaces};
        std::uint32_t port = 0;
        std::uint32_t notifier = 0;
    };
    struct Case {
        const char* name;
        void (*remove)(core::CPort&);
    };
    // A deleted port loses its record at the next apply, an offline one at once, so the callback
    // is reached along two different paths.
    const Case cases[] = {
        {"removed from the project",
         [](core::CPort& port) {
             port.MarkDelete(true, true);
             Apply();
         }},
        {"gone offline", [](core::CPort& port) { port.SetOnline(false); }},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        const PortSetup setup = PortWithInterfaces(1);
        Apply();
        Job job;
        // Kept as a number, because the checks after the removal should not depend on the port
        // object.
        job.port = setup.port->GetObjectHandle();
        job.notifier = Handler().AllocateNotifier(job.port);
        // Only the interface callback is given. It has to be in place before the record goes, as
        // it is what calls back into the database during teardown.
        Handler().CommitNotifier(job.notifier, nullptr, &job.onInterfaces, nullptr, nullptr);
        Db().RegisterStateNotification(job.port, job.notifier, {}, setup.InterfaceHandles());
        Db().UpdateInterfaceNotifier(job.port, setup.interfaces.front()->GetObjectHandle(), job.notifier);

        one.remove(*setup.port);
        EXPECT_FALSE(Db().HasPort(job.port));
        EXPECT_TRUE(Logged(kRecordLog, framework::LOG_DEBUG, "Teardown"));
        // The error would appear if the record were taken out of the database before its jobs were
        // told, since the job's call would then find no port under this handle.
        EXPECT_FALSE(Logged(kDbUserLog, framework::LOG_ERROR,
                            "UnRegistering Notification for invalid port : " + std::to_string(job.port)));
        // The handler still has a pointer to this job's callback, and the job ends with the loop
        // pass, so the notifier is removed first.
        Handler().RemoveNotifier(job.notifier);
    }
}

}  // namespace
}  // namespace zel::arp::test
