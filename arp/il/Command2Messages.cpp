/*
 * Builds the requests that start and stop a background command, and unpacks their responses and
 * the output and exit notifications. Every member is written and read under the same group,
 * IL_GROUP, and by name, so the names and integer types here must match the other side. Each
 * builder starts with BeginRequest, which takes the method name, and then adds the arguments.
 */
#include "Command2Messages.h"

#include "SharedMessageBodies.h"

using il_values::IL_GROUP;

void BuildExecBgRequest(wynrpc::Message& message, std::string command, bool asyncOutput, std::uint32_t notifyId) {
    il_values::BeginRequest(message, "command_2.ExecBg");
    message.add_member(IL_GROUP, "command", std::string_view(command));
    message.add_member(IL_GROUP, "asyncOutput", asyncOutput);
    message.add_member(IL_GROUP, "notifyId", notifyId);
}

void BuildQuitRequest(wynrpc::Message& message, std::int32_t processId) {
    il_values::BeginRequest(message, "command_2.Quit");
    message.add_member(IL_GROUP, "processId", processId);
}

void ReadExecBgResponse(const wynrpc::Message& response, std::int32_t& processId) {
    // The process id is signed here, as it is in the quit request and both notifications.
    processId = response.get_member_int32(IL_GROUP, "processId");
}

void ReadQuitResponse(const wynrpc::Message& response, std::int32_t& exitCode) {
    exitCode = response.get_member_int32(IL_GROUP, "exitCode");
}

void ReadOutputNotify(const wynrpc::Message& notification, std::uint32_t& id, std::int32_t& processId, std::string& output) {
    // Unlike the process id, the notification id is unsigned, the same type as notifyId in the
    // request.
    id = notification.get_member_uint32(IL_GROUP, "id");
    processId = notification.get_member_int32(IL_GROUP, "processId");
    output = notification.get_member_string(IL_GROUP, "output");
}

void ReadExitNotify(const wynrpc::Message& notification, std::uint32_t& id, std::int32_t& processId,
                    std::int32_t& exitCode) {
    id = notification.get_member_uint32(IL_GROUP, "id");
    processId = notification.get_member_int32(IL_GROUP, "processId");
    exitCode = notification.get_member_int32(IL_GROUP, "exitCode");
}
