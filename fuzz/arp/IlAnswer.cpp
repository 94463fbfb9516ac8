/*
 * Puts messages into the RPC manager as though the port's peer had sent them. Answers and
 * notifications made from fuzzer bytes pass through one decode, change and encode path, where the
 * caller's change decides the fields that route the message. Empty answers and faults need no
 * bytes and start from a response built out of the request alone.
 */
#include "IlAnswer.h"

#include <core/CRpcManager.h>
#include <wynrpc/Rv_exception.h>
#include <wynrpc/WireCodec.h>

#include <array>
#include <vector>

namespace zel::fuzz {
namespace {

// Inputs store a notification's name as an index into this array, so a new order changes what
// existing inputs mean.
constexpr std::array<const char*, 4> kNotificationNames{"learning_1.StateNotification", "learning_1.StatsNotification",
                                                        "command_2.OutputNotify", "command_2.ExitNotify"};

wynrpc::Message ResponseTo(const RequestId& request)
{
    wynrpc::Message response;
    response.set_msg_type(wynrpc::MSG_TYPE_RESPONSE);
    response.set_request_name(request.name);
    response.get_header().set_seq_no(request.seqNo);
    return response;
}

void Send(core::Messenger& port, const wynrpc::Message& message)
{
    core::CRpcManager::Instance().Receive(port, wynrpc::Encode(message));
}

template <typename Change>
void Deliver(core::Messenger& port, std::span<const std::uint8_t> bytes, Change change)
{
    wynrpc::Message message;
    try {
        message = wynrpc::Decode(bytes);
    } catch (const wynrpc::Rv_exception&) {
        // Undecodable bytes have no fields to change, so they go to the manager raw and the change
        // is skipped.
        core::CRpcManager::Instance().Receive(port, bytes);
        return;
    }
    change(message);
    Send(port, message);
}

}  // namespace

std::span<const char* const> NotificationNames() { return kNotificationNames; }

void DeliverAnswer(core::Messenger& port, const RequestId& request, std::span<const std::uint8_t> bytes)
{
    Deliver(port, bytes, [&](wynrpc::Message& message) {
        const wynrpc::Message response = ResponseTo(request);
        message.set_msg_type(response.get_msg_type());
        message.set_request_name(response.get_request_name());
        // The whole header is replaced, so nothing the bytes carried in it survives, not just the
        // sequence number.
        message.get_header() = response.get_header();
    });
}

void DeliverNotification(core::Messenger& port, std::uint8_t nameIndex, std::span<const std::uint8_t> bytes,
                         const RunIds& ids)
{
    Deliver(port, bytes, [&](wynrpc::Message& message) {
        message.set_msg_type(wynrpc::MSG_TYPE_NOTIFICATION);
        // The modulo lets any byte pick a name: 6 % 4 = 2 gives command_2.OutputNotify.
        message.set_request_name(kNotificationNames[nameIndex % kNotificationNames.size()]);
        ids.Resolve(message);
    });
}

void DeliverEmpty(core::Messenger& port, const RequestId& request) { Send(port, ResponseTo(request)); }

void DeliverFault(core::Messenger& port, const RequestId& request, std::int32_t code)
{
    wynrpc::Message fault = ResponseTo(request);
    fault.set_fault(code, "refused by the port");
    Send(port, fault);
}

}  // namespace zel::fuzz
