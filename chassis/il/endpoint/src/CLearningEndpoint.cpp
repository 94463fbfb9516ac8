/*
 * Answers encoded requests inside the host process: Send decodes the bytes, runs the simulated
 * port up to the host clock, calls the handler found by the request's name and passes the encoded
 * reply to CRpcManager. The handlers translate between wire messages and the port's engine, tool
 * interfaces and commands. Between requests a single scheduled task wakes the port at its next
 * event and arms itself again. The request bytes, the answering flag and the held notifications
 * belong to the request in progress, so handlers depend on Send having set them up.
 */
#include "chassis/il/CLearningEndpoint.h"

#include <core/CRpcManager.h>
#include <framework/CClock.h>
#include <ilwire/CommandWire.h>
#include <ilwire/LearningReplyWriter.h>
#include <ilwire/LearningRequestReader.h>
#include <ilwire/PortInterfaceWire.h>
#include <wynrpc/Rv_exception.h>
#include <wynrpc/WireCodec.h>
#include <wynrpc/WireStream.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "chassis/il/CHeldRefusal.h"
#include "chassis/il/CIlRequestError.h"
#include "chassis/il/CLearningWireMapping.h"

namespace zel::chassis {
namespace {

namespace wire = ::chassis::il::wire;

// The two interface configurations and the start, by far the largest requests, are read straight from
// their bytes, without a tree of decoded values.
bool IsReadFromBytes(std::string_view requestName) {
    // A name listed here needs a handler that works from m_requestBytes: the message it is given
    // carries only the head, with no decoded values.
    return requestName == "learning_1.ConfigInterfaces" || requestName == "PortInterface_1.ConfigInterfaces" ||
           requestName == "learning_1.StartLearning";
}

// A StartLearning read from its bytes, each target handed to visit as it is read. A malformed request is
// refused first, then an address that does not map, then what the engine refuses: an unmapped address is
// held until the request is read whole.
LearningStart ReadStart(std::span<const std::uint8_t> bytes, const CLearningEngine::TargetVisitor& visit) {
    CHeldRefusal unmapped;
    wire::StartLearningRequest start =
        wire::ReadStartLearningRequest(bytes, [&unmapped, &visit](wire::InterfaceTarget&& target) {
            LearningTarget mapped;
            if (unmapped.Passes([&mapped, &target] { mapped = CLearningWireMapping::ToTarget(target); })) {
                // Only targets whose mapping passed reach visit; the reading goes on past the
                // others.
                visit(mapped);
            }
        });
    // By now visit has already been given the targets that mapped, so a visitor must cope with a
    // start that throws after some of its targets were handed over.
    unmapped.Raise();
    return LearningStart{std::move(start.streamBlockIndexList), start.reqAsyncNotification, start.bllAsyncNotifierId,
                         start.bllAsyncNotifierIntervalMsec};
}

// The notification's bytes, its values let go before it is delivered: a start's first notification
// tells of every item started.
std::vector<std::uint8_t> EncodedNotification(const StateNotice& notice) {
    wynrpc::Message message;
    wire::WriteStateNotification(message, CLearningWireMapping::ToWire(notice));
    return wynrpc::Encode(message);
}

}  // namespace

// The port gets this endpoint as both of its listeners, so the endpoint has to stay at one address
// as long as m_port lives.
CLearningEndpoint::CLearningEndpoint(core::Messenger& messenger, CDut& dut)
    : m_messenger(messenger), m_port(dut, *this, *this) {}

CLearningEndpoint::~CLearningEndpoint() {
    // The pending task captures this; left scheduled, it would run on a destroyed endpoint.
    if (m_armed) {
        framework::CTaskManager::Instance().Cancel(m_nextEvent);
    }
}

// Built on the first call and shared by all endpoints. The key is the full request name, so the
// two ConfigInterfaces requests reach different handlers. A request without an entry here is
// answered with a fault by Answer.
const std::map<std::string, CLearningEndpoint::Handler>& CLearningEndpoint::Handlers() {
    static const std::map<std::string, Handler> handlers{
        {"learning_1.ConfigInterfaces", &CLearningEndpoint::ConfigInterfaces},
        {"learning_1.UpdateInterfaces", &CLearningEndpoint::UpdateInterfaces},
        {"learning_1.DeleteInterfaces", &CLearningEndpoint::DeleteInterfaces},
        {"learning_1.SetLearningParams", &CLearningEndpoint::SetLearningParams},
        {"learning_1.StartLearning", &CLearningEndpoint::StartLearning},
        {"learning_1.StopLearning", &CLearningEndpoint::StopLearning},
        {"learning_1.GetLearningResult", &CLearningEndpoint::GetLearningResult},
        {"learning_1.RequestStateNotification", &CLearningEndpoint::RequestStateNotification},
        {"learning_1.DeleteStateNotifier", &CLearningEndpoint::DeleteStateNotifier},
        {"learning_1.RequestStatsNotification", &CLearningEndpoint::RequestStatsNotification},
        {"learning_1.DeleteStatsNotifier", &CLearningEndpoint::DeleteStatsNotifier},
        {"learning_1.ResetStats", &CLearningEndpoint::ResetStats},
        {"PortInterface_1.ConfigInterfaces", &CLearningEndpoint::ConfigPortInterfaces},
        {"PortInterface_1.DeleteInterfaces", &CLearningEndpoint::DeletePortInterfaces},
        {"PortInterface_1.MapIfBlockIndexToIfName", &CLearningEndpoint::MapIfBlockIndexToIfName},
        {"command_2.ExecBg", &CLearningEndpoint::ExecBg},
        {"command_2.Quit", &CLearningEndpoint::Quit},
    };
    return handlers;
}

// For the requests read from their bytes, copies just what Send and Answer use: sequence number,
// message type and name. Errors in such a request's body therefore show up only when its handler
// reads it, not here.
wynrpc::Message CLearningEndpoint::ReadHeadOrWhole(std::span<const std::uint8_t> bytes) {
    const wynrpc::WireStream head(bytes);
    if (!IsReadFromBytes(head.request_name())) return wynrpc::Decode(bytes);
    wynrpc::Message request;
    request.get_header().set_seq_no(head.seq_no());
    request.set_msg_type(head.msg_type());
    request.set_request_name(std::string(head.request_name()));
    return request;
}

// Returns false, with no reply sent, when the bytes do not decode or a handler finds the body
// malformed. A request refused with a fault still counts as answered and returns true.
bool CLearningEndpoint::Send(std::span<const std::uint8_t> bytes) {
    wynrpc::Message request;
    try {
        request = ReadHeadOrWhole(bytes);
    } catch (const wynrpc::Rv_exception&) {
        return false;
    }
    // Events already due run before the handler, so it sees the port as of now and the NowMs it
    // passes on is current. The answering flag is still false here, so notifications from these
    // events go out ahead of the reply.
    CatchUp();
    // A view of the caller's bytes, not a copy: it is valid only during this call and is cleared
    // once the handler is done.
    m_requestBytes = bytes;
    m_answering = true;
    std::optional<wynrpc::Message> response;
    try {
        response = Answer(request);
    } catch (const wynrpc::Rv_wire_error&) {
        // Refused as a request that does not decode is.
    }
    m_answering = false;
    m_requestBytes = {};
    if (!response) return false;
    // The reply goes first, then the held notifications in the order they were raised. The sender
    // of an ExecBg thus has its response before any output raised while the command was being
    // started.
    Deliver(*response);
    for (const wynrpc::Message& notification : m_heldNotifications) Deliver(notification);
    m_heldNotifications.clear();
    // Counts fault replies too, unknown request names included, but not requests that got no
    // reply.
    ++m_served[request.get_request_name()];
    // The handler may have added, moved or removed timers, so the task armed earlier may be set
    // for the wrong time.
    Rearm();
    return true;
}

// Turns what a handler throws into a fault reply carrying the error's text, except for wire
// errors, which leave here so that Send gives no reply at all.
wynrpc::Message CLearningEndpoint::Answer(const wynrpc::Message& request) {
    wynrpc::Message response;
    try {
        const auto handler = Handlers().find(request.get_request_name());
        if (handler == Handlers().end()) {
            throw CIlRequestError("unknown request \"" + request.get_request_name() + "\"");
        }
        (this->*handler->second)(request, response);
    } catch (const CIlRequestError& error) {
        // Starts over with an empty message, so nothing the handler had already written goes out
        // with the fault.
        response = wynrpc::Message();
        response.set_request_name(request.get_request_name());
        response.set_fault(FAULT_BAD_REQUEST, error.what());
    } catch (const wynrpc::Rv_wire_error&) {
        // This clause has to stay ahead of the one for Rv_exception: clauses are tried in order,
        // and the broader one would answer a malformed body with a fault.
        throw;
    } catch (const wynrpc::Rv_exception& error) {
        response = wynrpc::Message();
        response.set_request_name(request.get_request_name());
        response.set_fault(FAULT_BAD_REQUEST, error.what());
    }
    // Set last, because the fault branches replace the whole message; normal and fault replies
    // alike carry the request's number, by which they can be paired with it.
    response.get_header().set_seq_no(request.get_header().get_seq_no());
    return response;
}

void CLearningEndpoint::Deliver(const wynrpc::Message& message) { Deliver(wynrpc::Encode(message)); }

// Replies and notifications all leave through here as encoded bytes, so the receiving side reads
// them from the wire form and shares no objects with the endpoint.
void CLearningEndpoint::Deliver(std::span<const std::uint8_t> bytes) {
    core::CRpcManager::Instance().Receive(m_messenger, bytes);
}

// While a request is being answered the message waits for Send to deliver it after the reply; at
// other times it goes out at once.
void CLearningEndpoint::Notify(wynrpc::Message message) {
    if (m_answering) {
        m_heldNotifications.push_back(std::move(message));
    } else {
        Deliver(message);
    }
}

void CLearningEndpoint::CatchUp() {
    // The larger of the two times keeps the port from running backwards: with the port at 1200 ms
    // and the clock at 1150 ms it stays at 1200; with the clock at 1300 it runs to 1300.
    m_port.RunUntil(std::max(m_port.NowMs(), framework::CClock::NowMs()));
    // Told after the run, so the observer sees the traffic up to the new time as a whole. There
    // may be no observer.
    if (ITrafficObserver* observer = m_port.TrafficObserver()) observer->OnCaughtUp();
}

// Keeps at most one task pending: drops the old one and schedules the port's next event afresh.
// Call it after anything that can change when that event is due.
void CLearningEndpoint::Rearm() {
    framework::CTaskManager& tasks = framework::CTaskManager::Instance();
    if (m_armed) {
        tasks.Cancel(m_nextEvent);
        m_armed = false;
    }
    // With no event due nothing is scheduled, and the port rests until a request or a traffic call
    // arms it again.
    const std::optional<std::uint64_t> due = m_port.NextEventMs();
    if (!due) {
        return;
    }
    const std::uint64_t next = *due;
    const std::uint64_t now = framework::CClock::NowMs();
    // Both times are unsigned, so an overdue event has to be caught before subtracting: due at
    // 1500 with the clock at 1200 gives a delay of 300, due at 1100 gives 0.
    m_nextEvent = tasks.Schedule(next > now ? next - now : 0,
                                 [this] {
                                     // This task is already running, so the flag is cleared first;
                                     // otherwise Rearm would try to cancel it.
                                     m_armed = false;
                                     CatchUp();
                                     Rearm();
                                 },
                                 framework::CTaskManager::TaskKind::Peer);
    m_armed = true;
}

// Catching up first makes the generator start at the present time rather than at the port's last
// event. Rearm then schedules the event the start brought about.
void CLearningEndpoint::StartTraffic() {
    CatchUp();
    m_port.Generator().Start(m_port.NowMs());
    Rearm();
}

void CLearningEndpoint::StopTraffic() {
    // Frames due up to now are still sent before the generator stops.
    CatchUp();
    m_port.Generator().Stop();
    Rearm();
}

// Catches up first, so a generator whose time has run out since the last event reads as stopped.
// It does not rearm: a task already pending still fires at its old time and then sets the next
// one.
bool CLearningEndpoint::IsTransmitting() {
    CatchUp();
    return m_port.Generator().IsTransmitting();
}

void CLearningEndpoint::DefineStreamBlock(std::uint32_t index, const StreamBlockDefinition& definition) {
    m_port.Engine().DefineStreamBlock(index, definition);
}

// A name that was never answered gives 0 and adds no entry.
std::size_t CLearningEndpoint::Served(const std::string& requestName) const {
    const auto found = m_served.find(requestName);
    return found == m_served.end() ? 0 : found->second;
}

// Goes out directly, not through Notify: a state notification raised while a handler runs arrives
// before that request's reply.
void CLearningEndpoint::OnStateNotification(const StateNotice& notice) { Deliver(EncodedNotification(notice)); }

void CLearningEndpoint::OnStatsNotification(const StatsNotice& notice) {
    wynrpc::Message message;
    // The wire message takes two sets of counters, and both are filled from the notice's single
    // set.
    wire::WriteStatsNotification(message, notice.notifierId, notice.counters, notice.counters);
    Deliver(message);
}

// Uses Notify, as OnExit does, since starting or quitting a command can raise it in the middle of
// a request.
void CLearningEndpoint::OnOutput(std::uint32_t notifyId, std::int32_t processId, const std::string& line) {
    wynrpc::Message message;
    wire::WriteOutputNotify(message, notifyId, processId, line);
    Notify(std::move(message));
}

void CLearningEndpoint::OnExit(std::uint32_t notifyId, std::int32_t processId, std::int32_t exitCode) {
    wynrpc::Message message;
    wire::WriteExitNotify(message, notifyId, processId, exitCode);
    Notify(std::move(message));
}

// The returned reader looks at m_requestBytes when it is run, not when it is made, so it must be
// run before the handler returns. Each run reads the stacks from the beginning, mapping one at a
// time on its way to add.
CInterfaceTable::StackReader CLearningEndpoint::StacksOfRequest(StackListReader read) const {
    return [this, read](const CInterfaceTable::StackAdder& add) {
        read(m_requestBytes, CLearningWireMapping::MappedTo(add));
    };
}

// Only the name is taken from the decoded request; the stacks come from the bytes. The reply lists
// the handles of the added tool interfaces.
void CLearningEndpoint::ConfigPortInterfaces(const wynrpc::Message& request, wynrpc::Message& response) {
    wire::WriteIlHandleListResponse(
        response, request.get_request_name(),
        m_port.ToolInterfaces().AddAsRead(StacksOfRequest(wire::ReadPortInterfaceConfigInterfacesRequest)));
}

// Works on the tool interfaces, whereas learning_1.DeleteInterfaces goes to the engine.
void CLearningEndpoint::DeletePortInterfaces(const wynrpc::Message& request, wynrpc::Message& response) {
    m_port.ToolInterfaces().Remove(wire::ReadPortInterfaceDeleteInterfacesRequest(request));
    wire::WriteEmptyResponse(response, request.get_request_name());
}

void CLearningEndpoint::MapIfBlockIndexToIfName(const wynrpc::Message& request, wynrpc::Message& response) {
    const wire::MapIfBlockIndexRequest map = wire::ReadMapIfBlockIndexToIfNameRequest(request);
    wire::WriteMapIfBlockIndexToIfNameResponse(response,
                                               m_port.ToolInterfaces().Names(map.ifHandleList, map.ifBlockIndexList));
}

void CLearningEndpoint::ExecBg(const wynrpc::Message& request, wynrpc::Message& response) {
    const wire::ExecBgRequest exec = wire::ReadExecBgRequest(request);
    wire::WriteExecBgResponse(response,
                              m_port.Commands().Start(exec.command, exec.asyncOutput, exec.notifyId, m_port.NowMs()));
}

void CLearningEndpoint::Quit(const wynrpc::Message& request, wynrpc::Message& response) {
    wire::WriteQuitResponse(response, m_port.Commands().Quit(wire::ReadQuitRequest(request)));
}

void CLearningEndpoint::ConfigInterfaces(const wynrpc::Message& request, wynrpc::Message& response) {
    wire::WriteIlHandleListResponse(response, request.get_request_name(),
                                    m_port.Engine().ConfigInterfaces(StacksOfRequest(wire::ReadConfigInterfacesRequest)));
}

void CLearningEndpoint::UpdateInterfaces(const wynrpc::Message& request, wynrpc::Message& response) {
    const wire::UpdateInterfacesRequest update = wire::ReadUpdateInterfacesRequest(request);
    // The whole stack list is mapped before the engine is called, so one stack that does not map
    // refuses the request with no interface updated.
    m_port.Engine().UpdateInterfaces(update.ifHandleList, CLearningWireMapping::ToStacks(update.ifStackList));
    wire::WriteEmptyResponse(response, request.get_request_name());
}

void CLearningEndpoint::DeleteInterfaces(const wynrpc::Message& request, wynrpc::Message& response) {
    m_port.Engine().DeleteInterfaces(wire::ReadDeleteInterfacesRequest(request));
    wire::WriteEmptyResponse(response, request.get_request_name());
}

void CLearningEndpoint::SetLearningParams(const wynrpc::Message& request, wynrpc::Message& response) {
    m_port.Engine().SetLearningParams(wire::ReadSetLearningParamsRequest(request), m_port.NowMs());
    wire::WriteEmptyResponse(response, request.get_request_name());
}

// The decoded request holds only the head here, so its parameter is left unnamed.
void CLearningEndpoint::StartLearning(const wynrpc::Message& /*request*/, wynrpc::Message& response) {
    // The engine reads the request from its bytes each time it reads it: its targets are never held.
    const CLearningEngine::StartReader read = [bytes = m_requestBytes](const CLearningEngine::TargetVisitor& visit) {
        // Each call parses the same bytes again from the start. The captured view ends with Send,
        // so the reader must not be kept for later.
        return ReadStart(bytes, visit);
    };
    wire::WriteStartLearningResponse(response, m_port.Engine().StartLearningAsRead(read, m_port.NowMs()));
}

void CLearningEndpoint::StopLearning(const wynrpc::Message& request, wynrpc::Message& response) {
    const wire::StreamAndInterfaceLists stop = wire::ReadStopLearningRequest(request);
    m_port.Engine().StopLearning(stop.streamBlockIndexList, stop.ifHandleList);
    wire::WriteEmptyResponse(response, request.get_request_name());
}

void CLearningEndpoint::GetLearningResult(const wynrpc::Message& request, wynrpc::Message& response) {
    const wire::StreamAndInterfaceLists get = wire::ReadGetLearningResultRequest(request);
    wire::WriteLearningResultResponse(
        response, CLearningWireMapping::ToWire(m_port.Engine().GetLearningResult(get.streamBlockIndexList, get.ifHandleList)));
}

// The interval is passed along with the port's current time, which Send has just brought up to the
// clock.
void CLearningEndpoint::RequestStateNotification(const wynrpc::Message& request, wynrpc::Message& response) {
    const wire::StateNotifierRequest notifier = wire::ReadRequestStateNotificationRequest(request);
    m_port.Engine().RequestStateNotification(notifier.bllAsyncNotifierId, notifier.streamBlockIndexList,
                                             notifier.ifHandleList, notifier.bllAsyncNotifierIntervalMsec,
                                             m_port.NowMs());
    wire::WriteEmptyResponse(response, request.get_request_name());
}

void CLearningEndpoint::DeleteStateNotifier(const wynrpc::Message& request, wynrpc::Message& response) {
    m_port.Engine().DeleteStateNotifier(wire::ReadDeleteStateNotifierRequest(request));
    wire::WriteEmptyResponse(response, request.get_request_name());
}

void CLearningEndpoint::RequestStatsNotification(const wynrpc::Message& request, wynrpc::Message& response) {
    const wire::StatsNotifierRequest notifier = wire::ReadRequestStatsNotificationRequest(request);
    m_port.Engine().RequestStatsNotification(notifier.bllAsyncNotifierId, notifier.bllAsyncNotifierIntervalMsec,
                                             m_port.NowMs());
    wire::WriteEmptyResponse(response, request.get_request_name());
}

void CLearningEndpoint::DeleteStatsNotifier(const wynrpc::Message& request, wynrpc::Message& response) {
    m_port.Engine().DeleteStatsNotifier(wire::ReadDeleteStatsNotifierRequest(request));
    wire::WriteEmptyResponse(response, request.get_request_name());
}

void CLearningEndpoint::ResetStats(const wynrpc::Message& request, wynrpc::Message& response) {
    // The result is not needed, but a body the reader refuses throws here, before the counters are
    // reset.
    wire::ReadResetStatsRequest(request);
    m_port.Engine().ResetStats();
    wire::WriteEmptyResponse(response, request.get_request_name());
}

}  // namespace zel::chassis
