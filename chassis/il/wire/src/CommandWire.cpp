/*
 * Translates the command_2 messages between their wire form and plain values. The readers take a
 * request's members in wire order through RequestBody, which rejects a request of another name,
 * and end with Finish, so that a leftover member fails the request. The writers call BeginReply
 * first, because it empties the message, and then add their members to the group IL_GROUP.
 */
#include <ilwire/CommandWire.h>

#include <ilwire/WireValues.h>

namespace chassis::il::wire {

ExecBgRequest ReadExecBgRequest(const wynrpc::Message& request) {
    StrictStructReader r = RequestBody(request, "command_2.ExecBg");
    ExecBgRequest exec;
    // These reads must keep their order: each takes the next member and checks its name, so
    // swapping two would reject a well-formed request.
    exec.command = r.Text("command");
    exec.asyncOutput = r.Bool("asyncOutput");
    exec.notifyId = r.U32("notifyId");
    r.Finish();
    return exec;
}

std::int32_t ReadQuitRequest(const wynrpc::Message& request) {
    StrictStructReader r = RequestBody(request, "command_2.Quit");
    const std::int32_t processId = r.I32("processId");
    r.Finish();
    return processId;
}

void WriteExecBgResponse(wynrpc::Message& response, std::int32_t processId) {
    BeginReply(response, wynrpc::MSG_TYPE_RESPONSE, "command_2.ExecBg");
    response.add_member(IL_GROUP, "processId", processId);
}

void WriteQuitResponse(wynrpc::Message& response, std::int32_t exitCode) {
    BeginReply(response, wynrpc::MSG_TYPE_RESPONSE, "command_2.Quit");
    response.add_member(IL_GROUP, "exitCode", exitCode);
}

void WriteOutputNotify(wynrpc::Message& notification, std::uint32_t id, std::int32_t processId, std::string_view output) {
    BeginReply(notification, wynrpc::MSG_TYPE_NOTIFICATION, "command_2.OutputNotify");
    notification.add_member(IL_GROUP, "id", id);
    notification.add_member(IL_GROUP, "processId", processId);
    notification.add_member(IL_GROUP, "output", output);
}

void WriteExitNotify(wynrpc::Message& notification, std::uint32_t id, std::int32_t processId, std::int32_t exitCode) {
    BeginReply(notification, wynrpc::MSG_TYPE_NOTIFICATION, "command_2.ExitNotify");
    notification.add_member(IL_GROUP, "id", id);
    notification.add_member(IL_GROUP, "processId", processId);
    notification.add_member(IL_GROUP, "exitCode", exitCode);
}

}  // namespace chassis::il::wire
