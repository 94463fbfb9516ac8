// Writes the plug-in target's seeds: runs of the plug-in world whose requests get the answers the
// chassis's own writers give (IL handles, learning states, counters, the ping program's output and
// end), recorded as the bytes the fuzz target reads, their notifications naming the plug-in's ids by
// position in the run. Run once; its files are kept in the repository.
#include "IlAnswer.h"
#include "PluginScript.h"
#include "RequestId.h"
#include "RunIds.h"

#include <ilwire/CommandWire.h>
#include <ilwire/LearningReplyWriter.h>
#include <ilwire/LearningRequestReader.h>
#include <ilwire/PortInterfaceWire.h>
#include "host/FuzzScriptWriter.h"
#include <wynrpc/WireCodec.h>

#include <string>
#include <vector>

namespace {

using namespace zel::fuzz;
namespace wire = chassis::il::wire;
using Bytes = ScriptBytes;
using Step = PluginWorld::Step;

constexpr wire::MacBytes kGatewayMac{0x02, 0x10, 0x92, 0x00, 0x00, 0xFE};

// Compares the text of the names, not their pointers. The name has to be one of NotificationNames,
// since 0 is also the index of the first entry.
std::uint8_t NameIndex(const char* name)
{
    const auto names = NotificationNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (std::string(names[i]) == name) return static_cast<std::uint8_t>(i);
    }
    return 0;
}

// A body answer and its notifications, as ScriptedAnswers reads them.
Bytes BodyAnswer(const wynrpc::Message& body, const std::vector<wynrpc::Message>& notifications = {})
{
    // This kind is used even without notifications; the reader then still expects a count byte,
    // which is 0.
    Bytes script{static_cast<std::uint8_t>(AnswerKind::BodyThenNotifications)};
    AddChunk(script, body);
    // ScriptedAnswers takes this count modulo 5, so a body can carry at most four notifications;
    // five would be read as none.
    script.push_back(static_cast<std::uint8_t>(notifications.size()));
    for (const wynrpc::Message& notification : notifications) {
        // The name index comes before the message because DeliverNotifications reads them in that
        // order.
        script.push_back(NameIndex(notification.get_request_name().c_str()));
        AddChunk(script, notification);
    }
    return script;
}

// Gives consecutive values, one for each item asked for: Counted(3, 100) is 100, 101, 102.
wire::U32List Counted(std::size_t count, std::uint32_t first)
{
    wire::U32List list(count);
    for (std::uint32_t& value : list) value = first++;
    return list;
}

// Answers the registration with an empty response and follows it with one notification that
// reports everything asked about as resolved to the gateway's MAC.
Bytes LearningStates(const wire::StateNotifierRequest& notifier, std::uint32_t notifierPosition)
{
    wire::StateNotification state;
    // This is a position in the run's ids, not an id; RunIds::Resolve puts the real one in when
    // the notification is delivered, so the seed does not depend on the ids a process hands out.
    state.bllAsyncNotifierId = notifierPosition;
    state.ifHandleList = notifier.ifHandleList;
    // The state and MAC lists run parallel to the handle and index lists, so each takes its size
    // from the list it describes; a request without stream blocks leaves the stream lists empty.
    state.ifLearningStateList.assign(notifier.ifHandleList.size(), wire::LearningState::Successful);
    state.ifLearnedMacList.assign(notifier.ifHandleList.size(), kGatewayMac);
    state.streamBlockIndexList = notifier.streamBlockIndexList;
    state.streamBlockLearningStateList.assign(notifier.streamBlockIndexList.size(), wire::LearningState::Successful);
    state.streamBlockLearnedMacList.assign(notifier.streamBlockIndexList.size(), kGatewayMac);
    wynrpc::Message empty;
    wire::WriteEmptyResponse(empty, "learning_1.RequestStateNotification");
    wynrpc::Message notification;
    wire::WriteStateNotification(notification, state);
    return BodyAnswer(empty, {notification});
}

// Reports the same outcome as LearningStates, but in the response itself, so no notification
// follows and no position is needed.
Bytes LearningResult(const wire::StreamAndInterfaceLists& asked)
{
    wire::LearningResultResponse result;
    result.ifHandleList = asked.ifHandleList;
    result.ifLearningStateList.assign(asked.ifHandleList.size(), wire::LearningState::Successful);
    result.ifLearningResultList.assign(asked.ifHandleList.size(), wire::LearnedEntry{{}, {}, {kGatewayMac}});
    result.streamIndexList = asked.streamBlockIndexList;
    result.streamLearningStateList.assign(asked.streamBlockIndexList.size(), wire::LearningState::Successful);
    result.streamLearningResultList.assign(asked.streamBlockIndexList.size(), wire::LearnedEntry{{}, {}, {kGatewayMac}});
    wynrpc::Message response;
    wire::WriteLearningResultResponse(response, result);
    return BodyAnswer(response);
}

// The ARP counters differ from each other, three requests against two replies, while the ND
// counters keep their defaults.
Bytes Counters(std::uint32_t notifierPosition)
{
    wire::ArpCounters arp;
    arp.txArpRequests = 3;
    arp.rxArpReplies = 2;
    wire::NdCounters nd;
    wynrpc::Message empty;
    wire::WriteEmptyResponse(empty, "learning_1.RequestStatsNotification");
    wynrpc::Message notification;
    wire::WriteStatsNotification(notification, notifierPosition, arp, nd);
    return BodyAnswer(empty, {notification});
}

// The response and both notifications carry the same process id, which ties the output and the
// exit to the program just started. The output goes ahead of the exit, and its two packets match
// the FrameCount of 2 that the world's ping commands set.
Bytes PingRun(std::uint32_t notifyPosition)
{
    constexpr std::int32_t kProcessId = 4242;
    wynrpc::Message response;
    wire::WriteExecBgResponse(response, kProcessId);
    wynrpc::Message output;
    wire::WriteOutputNotify(output, notifyPosition, kProcessId,
                            "2 packets transmitted, 2 packets received, 0% packet loss\n");
    wynrpc::Message exit;
    wire::WriteExitNotify(exit, notifyPosition, kProcessId, 0);
    return BodyAnswer(response, {output, exit});
}

// What the chassis would answer, as script bytes; idPosition is where the run keeps the id the request
// hands out, if it does.
Bytes ChassisAnswer(const wynrpc::Message& request, std::uint32_t idPosition)
{
    const std::string& name = request.get_request_name();
    if (name == "learning_1.ConfigInterfaces") {
        wynrpc::Message response;
        // These handles count from 1 and those of PortInterface_1 from 100, so two interfaces get
        // 1 and 2 here but 100 and 101 there, and the two sets stay apart for small
        // configurations.
        wire::WriteIlHandleListResponse(response, name, Counted(wire::ReadConfigInterfacesRequest(request).size(), 1));
        return BodyAnswer(response);
    }
    if (name == "PortInterface_1.ConfigInterfaces") {
        const std::size_t count = wire::ReadPortInterfaceConfigInterfacesRequest(request).size();
        wynrpc::Message response;
        wire::WriteIlHandleListResponse(response, name, Counted(count, 100));
        return BodyAnswer(response);
    }
    if (name == "PortInterface_1.MapIfBlockIndexToIfName") {
        std::vector<std::string> names;
        // One name is made for each handle asked about, in the order of the handles: if0, if1 and
        // so on.
        for (std::size_t i = 0; i < wire::ReadMapIfBlockIndexToIfNameRequest(request).ifHandleList.size(); ++i) {
            names.push_back("if" + std::to_string(i));
        }
        wynrpc::Message response;
        wire::WriteMapIfBlockIndexToIfNameResponse(response, names);
        return BodyAnswer(response);
    }
    if (name == "learning_1.RequestStateNotification") return LearningStates(wire::ReadRequestStateNotificationRequest(request), idPosition);
    if (name == "learning_1.RequestStatsNotification") return Counters(idPosition);
    if (name == "learning_1.GetLearningResult") return LearningResult(wire::ReadGetLearningResultRequest(request));
    if (name == "command_2.ExecBg") return PingRun(idPosition);
    // Any other request gets the single kind byte, as an Empty answer reads nothing after it.
    return {static_cast<std::uint8_t>(AnswerKind::Empty)};
}

// Answers as the chassis would and keeps the bytes; once closed, answers empty as a used-up input does.
class RecordingAnswers : public PluginWorld::IAnswers {
public:
    explicit RecordingAnswers(Bytes& script) : m_script(script) {}

    // Builds the answer as script bytes and plays them through the same ScriptedAnswers the fuzz
    // target uses, so the plug-in reacts to exactly what is being recorded.
    void Answer(zel::core::Messenger& port, std::span<const std::uint8_t> request) override
    {
        // The answer names the request's id by its position in a list of the recorder's own, which holds
        // what the played answers' list holds.
        const std::uint32_t idPosition = m_written.Record(ReadRequestId(request), request).value_or(0);
        // Once closed, the answer has no bytes: the player sees a used-up input and answers empty,
        // and nothing is added to the script.
        const Bytes answer = m_closed ? Bytes{} : ChassisAnswer(wynrpc::Decode(request), idPosition);
        FuzzInput input(answer.data(), answer.size());
        ScriptedAnswers(input, m_played).Answer(port, request);
        m_script.insert(m_script.end(), answer.begin(), answer.end());
    }
    void Close() { m_closed = true; }
    const RunIds& Ids() const { return m_played; }

private:
    Bytes& m_script;
    // Kept apart from m_played because the position is needed to build the answer, before
    // ScriptedAnswers records the request in m_played. Both lists see the same requests in the
    // same order, so their positions agree.
    RunIds m_written;
    RunIds m_played;
    bool m_closed = false;
};

// Runs the steps in a world of their own and writes the step bytes and the answers given meanwhile
// as one script. The script and the answers are declared outside the world's block because its
// destructor still sends requests through them.
void Record(const std::string& path, const std::vector<Step>& steps)
{
    Bytes script;
    RecordingAnswers answers(script);
    {
        PluginWorld world(answers);
        for (const Step step : steps) {
            // RunScriptStep reads an argument byte after each world step, so one is written even
            // where the step ignores it. For Pass, 20 means 100 * 20 = 2000 ms.
            const Bytes bytes{static_cast<std::uint8_t>(step), step == Step::Pass ? std::uint8_t{20} : std::uint8_t{0}};
            // The step goes into the script before it runs, since the requests it causes append
            // their answers behind it, and a replay reads the step first.
            script.insert(script.end(), bytes.begin(), bytes.end());
            FuzzInput input(bytes.data(), bytes.size());
            RunScriptStep(world, input, answers.Ids());
        }
        // Must come before the block ends: the world's destructor applies the port's removal, and
        // RunWorld has those requests answered empty too, with no script bytes left for them.
        answers.Close();
    }
    WriteScript(path, script);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    const std::string directory = argv[1];
    // Each run starts with an Apply, which sends the configuration the later commands work on, and
    // stays well below the sixteen steps a replay carries out.
    Record(directory + "/arpnd", {Step::Apply, Step::ArpNdStart, Step::UpdateArpCache, Step::VerifyResolved});
    Record(directory + "/ping", {Step::Apply, Step::PingStart, Step::VerifyConnectivity, Step::PingStop});
    // The first Pass gives the subscription two seconds before ARP/ND starts; the start that does
    // not wait lets the stop follow it directly.
    Record(directory + "/counters", {Step::Apply, Step::SubscribeCounters, Step::Pass, Step::ArpNdStartNoWait,
                                     Step::ArpNdStop, Step::Pass});
    return 0;
}
