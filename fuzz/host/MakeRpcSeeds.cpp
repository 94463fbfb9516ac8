// Writes the RPC target's seeds, its messages encoded by the codec: a request answered, one faulted,
// a registration notified, a pump past the reply time-out. Run once; its files are kept in the repository.
#include "FuzzScriptWriter.h"

#include <cstdint>
#include <string>

namespace {

using zel::fuzz::AddChunk;
using Bytes = zel::fuzz::ScriptBytes;

// The script's choices, as FuzzRpcReceive reads them.
enum Choice : std::uint8_t { kSend = 0, kAnswer = 1, kNotify = 2, kRegister = 3, kYield = 5 };

wynrpc::Message Answer(std::int32_t type)
{
    wynrpc::Message message;
    message.set_request_name("learning_1.GetStats");
    message.set_msg_type(type);
    message.add_member(1, "handle", std::uint32_t{7});
    message.add_member(1, "ifName", "eth0");
    if (type == wynrpc::MSG_TYPE_FAULT) message.set_fault(5, "port is busy");
    return message;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) return 2;
    const std::string directory = argv[1];
    Bytes answered{kSend, kSend, kAnswer, 1};
    AddChunk(answered, Answer(wynrpc::MSG_TYPE_RESPONSE));
    answered.insert(answered.end(), {kAnswer, 0});
    AddChunk(answered, Answer(wynrpc::MSG_TYPE_FAULT));
    Bytes notified{kRegister, 0, kSend, kNotify, 0};
    AddChunk(notified, Answer(wynrpc::MSG_TYPE_NOTIFICATION));
    notified.insert(notified.end(), {kYield, 255, kAnswer, 0});
    AddChunk(notified, Answer(wynrpc::MSG_TYPE_RESPONSE));
    zel::fuzz::WriteScript(directory + "/answered", answered);
    zel::fuzz::WriteScript(directory + "/notified", notified);
    return 0;
}
