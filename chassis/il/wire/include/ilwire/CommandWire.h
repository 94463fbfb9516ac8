// The command_2 messages on the chassis side: ExecBg and Quit read strictly; their responses and the
// output and exit notifications written.
#pragma once

#include <ilwire/WireTypes.h>

#include <wynrpc/Message.h>

#include <cstdint>
#include <string_view>

namespace chassis::il::wire {

ExecBgRequest ReadExecBgRequest(const wynrpc::Message& request);
// The process id to stop.
std::int32_t ReadQuitRequest(const wynrpc::Message& request);

void WriteExecBgResponse(wynrpc::Message& response, std::int32_t processId);
void WriteQuitResponse(wynrpc::Message& response, std::int32_t exitCode);
void WriteOutputNotify(wynrpc::Message& notification, std::uint32_t id, std::int32_t processId, std::string_view output);
void WriteExitNotify(wynrpc::Message& notification, std::uint32_t id, std::int32_t processId, std::int32_t exitCode);

}  // namespace chassis::il::wire
