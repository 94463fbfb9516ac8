// WaitForErrors against the simulated chassis: the test sends learning_1.DeleteInterfaces requests
// without waiting (one the IL answers, one for a handle it does not know, one the RPC layer faults) and
// names some of them; only a fault of a named request fails.
#include "IlRoutinesFixture.h"

#include "il/Learning1Messages.h"

#include <gtest/gtest.h>

#include <functional>

namespace zel::arp::test {
namespace {

using test::PrintTo;

// Ends without a newline, unlike the raised text, and is logged once for each named entry that
// faulted.
const std::string kCallersText = "Delete of the learning interfaces failed";

// The sequence numbers of the three requests, as a caller keeps them.
struct Sent {
    // Signed, since WaitForErrors is handed its list of numbers as 32-bit signed values.
    std::int32_t answered, unknownHandle, busy;
};

class WaitForErrorsTest : public IlRoutinesFixture {
public:
    // Returns the sequence number the request was sent under. It can be read only after the send,
    // because the RPC manager assigns it then.
    std::int32_t SendDelete(core::CPort& port, const std::vector<std::uint32_t>& ilHandles) {
        wynrpc::Message request;
        BuildLearningDeleteInterfacesRequest(request, ilHandles, true);
        // Zero is expected even for a request that will fault: the fault belongs to the reply and
        // shows up only when WaitForErrors collects it.
        EXPECT_EQ(Rpc().SendAsyncMessage(port, request, nullptr, nullptr), 0);
        return static_cast<std::int32_t>(request.get_header().get_seq_no());
    }
    // In this order, so the faults come back as error 0 (the unknown handle) and error 1 (busy).
    Sent SendThree(core::CPort& port) {
        Sent sent{};
        // An empty handle list is answered without fault, so the later request with the same empty
        // list can fail only through the injected fault.
        sent.answered = SendDelete(port, {});
        sent.unknownHandle = SendDelete(port, {99});
        // Armed directly before the third send. All three requests carry the same name, so arming
        // it earlier would let the fault hit one of the first two.
        Injector().FaultRequest(kDeleteInterfaces, 503, "IL busy", 1);
        sent.busy = SendDelete(port, {});
        return sent;
    }
};

TEST_F(WaitForErrorsTest, RepliesWithoutFaultSucceedTheCommandSilently) {
    core::CPort& port = AddNamedPort();
    // Start from false, so that the true checked below can come only from WaitForErrors.
    SetCommandStatus(false);
    const std::int32_t answered = SendDelete(port, {});

    EXPECT_EQ(RaisedText([&] { m_common.WaitForErrors(&port, {answered}, kCallersText, &Command()); }), std::nullopt);
    EXPECT_TRUE(CommandStatus());
    EXPECT_EQ(Rpc().GetOutstandingCount(), 0u);
    EXPECT_EQ(LearningLines(), std::vector<std::string>{});
}

// Both functions take the sent numbers because these are known only once the requests are out: one
// picks which numbers to name, the other builds the expected log lines from them.
struct WaitCase {
    const char* name;
    std::function<std::vector<std::int32_t>(const Sent&)> named;
    bool fails;
    std::function<std::vector<std::string>(const Sent&)> lines;
};

// The heading line, logged once before the first fault, whichever requests are named.
std::string GotError() { return "ERROR content.learning.arp: Error: got error message\n"; }
std::string UnknownHandleFault(const Sent& sent) {
    return "ERROR content.learning.arp: Error: error 0: msgSeqNum " + std::to_string(sent.unknownHandle) +
           ", msgrString: Chassis port (//10.0.0.1/1/1), faultCode: 400, faultString: unknown interface handle 99\n";
}
std::string BusyFault(const Sent& sent) {
    return "ERROR content.learning.arp: Error: error 1: msgSeqNum " + std::to_string(sent.busy) +
           ", msgrString: Chassis port (//10.0.0.1/1/1), faultCode: 503, faultString: IL busy\n";
}
std::string CallersText() { return "ERROR content.learning.arp: Delete of the learning interfaces failed"; }

// The log follows the order of the faults, not of the names. Each fault is written in turn, and
// the caller's text comes right behind it once per matching name: naming only the unknown handle
// puts that text between error 0 and error 1.
const WaitCase kWaits[] = {
    {"FaultsOfOtherRequestsOnly", [](const Sent& sent) { return std::vector<std::int32_t>{sent.answered}; }, false,
     [](const Sent& sent) { return std::vector<std::string>{GotError(), UnknownHandleFault(sent), BusyFault(sent)}; }},
    {"NoRequestNamed", [](const Sent&) { return std::vector<std::int32_t>{}; }, false,
     [](const Sent& sent) { return std::vector<std::string>{GotError(), UnknownHandleFault(sent), BusyFault(sent)}; }},
    {"OneFaultedRequestNamed", [](const Sent& sent) { return std::vector<std::int32_t>{sent.unknownHandle}; }, true,
     [](const Sent& sent) {
         return std::vector<std::string>{GotError(), UnknownHandleFault(sent), CallersText(), BusyFault(sent)};
     }},
    {"AFaultedRequestNamedTwice", [](const Sent& sent) { return std::vector<std::int32_t>{sent.busy, sent.busy}; },
     true,
     [](const Sent& sent) {
         // The busy request is named twice, so error 1 is followed by the caller's text twice; the
         // list is not reduced to distinct numbers.
         return std::vector<std::string>{GotError(), UnknownHandleFault(sent), BusyFault(sent), CallersText(),
                                         CallersText()};
     }},
    {"EveryRequestNamed",
     [](const Sent& sent) { return std::vector<std::int32_t>{sent.busy, sent.answered, sent.unknownHandle}; }, true,
     [](const Sent& sent) {
         // Busy is named first, yet the unknown handle's fault and its caller's text still lead.
         return std::vector<std::string>{GotError(), UnknownHandleFault(sent), CallersText(), BusyFault(sent),
                                         CallersText()};
     }},
};

class WaitForErrorsCaseTest : public WaitForErrorsTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitForErrorsCaseTest, LogsEveryFaultAndFailsOnlyOnANamedOne) {
    const WaitCase& wait = GetParam();
    core::CPort& port = AddNamedPort();
    SetCommandStatus(false);
    const Sent sent = SendThree(port);

    // The faults are logged before anything is raised, so one call yields both the exception text
    // and the complete log.
    const std::optional<std::string> raised =
        RaisedText([&] { m_common.WaitForErrors(&port, wait.named(sent), kCallersText, &Command()); });
    // The exception carries the general heading; the caller's text appears only in the log.
    EXPECT_EQ(raised, wait.fails ? std::optional<std::string>("got error message\n") : std::nullopt);
    // A failure leaves the command's flag as it was.
    EXPECT_EQ(CommandStatus(), !wait.fails);
    // The wait must use up the replies to all three requests, including those not named and also
    // when it raises.
    EXPECT_EQ(Rpc().GetOutstandingCount(), 0u);
    EXPECT_EQ(LearningLines(), wait.lines(sent));
}

INSTANTIATE_TEST_SUITE_P(Faults, WaitForErrorsCaseTest, ::testing::ValuesIn(kWaits),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zel::arp::test
