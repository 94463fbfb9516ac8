// The command_2 messages: a command line run in the background on the port, its output and exit as
// notifications, and a request to stop it. Readers store each member as soon as they have it, so a
// failure on a later member leaves the earlier outputs set.
#pragma once

#include <wynrpc/Message.h>

#include <cstdint>
#include <string>

void BuildExecBgRequest(wynrpc::Message& message, std::string command, bool asyncOutput, std::uint32_t notifyId);
void BuildQuitRequest(wynrpc::Message& message, std::int32_t processId);

void ReadExecBgResponse(const wynrpc::Message& response, std::int32_t& processId);
void ReadQuitResponse(const wynrpc::Message& response, std::int32_t& exitCode);
// output is replaced, not appended to.
void ReadOutputNotify(const wynrpc::Message& notification, std::uint32_t& id, std::int32_t& processId, std::string& output);
void ReadExitNotify(const wynrpc::Message& notification, std::uint32_t& id, std::int32_t& processId,
                    std::int32_t& exitCode);
