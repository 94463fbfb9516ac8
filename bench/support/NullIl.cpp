/*
 * Turns requests into ready-made answers: the constructor encodes the replies, and Send picks one
 * by request name, patches its sequence number and hands it to the RPC manager within the same
 * call. Send also keeps the port's state notifier request, from which Prepare encodes the
 * notification and a start reply of the right length. An apply must therefore have passed through
 * Send before Prepare, and Prepare must run before a start that is to be resolved.
 */
#include "support/NullIl.h"

#include <wynrpc/WireHead.h>

#include <common/ByteOrder.h>
#include <core/CRpcManager.h>
#include <ilwire/LearningReplyWriter.h>
#include <ilwire/LearningRequestReader.h>
#include <wynrpc/WireCodec.h>

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace zel::bench {
namespace {

namespace wire = chassis::il::wire;

constexpr std::string_view kConfigInterfaces = "learning_1.ConfigInterfaces";
constexpr std::string_view kStartLearning = "learning_1.StartLearning";
constexpr std::string_view kRequestStateNotification = "learning_1.RequestStateNotification";
// The requests of an apply or a start that an empty answer serves: their replies are encoded with the
// others when the IL is made, so that a timed run encodes none.
constexpr std::string_view kAnsweredEmpty[] = {"learning_1.StopLearning", kRequestStateNotification,
                                               "learning_1.DeleteStateNotifier", "learning_1.DeleteInterfaces",
                                               "learning_1.UpdateInterfaces"};

// The sequence number is set after write has run, so nothing write does to the header can override
// it.
template <typename Write>
std::vector<std::uint8_t> EncodeWith(Write write, std::uint32_t seqNo = 0) {
    wynrpc::Message message;
    write(message);
    message.get_header().set_seq_no(seqNo);
    return wynrpc::Encode(message);
}

// The sequence number's place is where two encodings that differ only in it first differ, found once per
// reply, so that a reply is patched without encoding it again.
template <typename Write>
NullIl::EncodedReply EncodeReply(Write write) {
    // write runs twice and must produce the same message both times, or the first difference would
    // lie elsewhere than in the sequence number.
    NullIl::EncodedReply reply{EncodeWith(write, 0), 0};
    // 0 and 0xFFFFFFFF differ in each of their four bytes, so the first mismatch is the number's
    // first byte. With smaller values such as 0 and 1, a big-endian number would differ only in
    // its last byte.
    const std::vector<std::uint8_t> high = EncodeWith(write, 0xFFFFFFFFu);
    const auto at = std::mismatch(reply.bytes.begin(), reply.bytes.end(), high.begin()).first;
    reply.seqNoAt = static_cast<std::size_t>(at - reply.bytes.begin());
    // Unequal sizes mean that the number's encoding varies in length and cannot be patched in
    // place. If no byte differs, seqNoAt equals the size and the second test throws.
    if (high.size() != reply.bytes.size() || reply.seqNoAt + 4 > reply.bytes.size())
        throw std::runtime_error("null IL: a reply's sequence number is not four bytes of its own");
    return reply;
}

NullIl::EncodedReply EmptyReply(std::string_view name) {
    return EncodeReply([&](wynrpc::Message& m) { wire::WriteEmptyResponse(m, name); });
}

NullIl::EncodedReply StartReply(std::size_t streamBlocks) {
    return EncodeReply([&](wynrpc::Message& m) { wire::WriteStartLearningResponse(m, wire::U32List(streamBlocks, 1)); });
}

}  // namespace

NullIl::NullIl(core::Messenger& messenger, std::uint32_t interfaceCount)
    : m_messenger(messenger) {
    wire::U32List ilHandles(interfaceCount);
    std::iota(ilHandles.begin(), ilHandles.end(), 1u);
    m_replies.push_back({std::string(kConfigInterfaces), EncodeReply([&](wynrpc::Message& m) {
                             wire::WriteIlHandleListResponse(m, kConfigInterfaces, ilHandles);
                         })});
    // The number of stream blocks is not known yet; Prepare replaces this reply once the port has
    // named them.
    m_replies.push_back({std::string(kStartLearning), StartReply(0)});
    for (const std::string_view name : kAnsweredEmpty) m_replies.push_back({std::string(name), EmptyReply(name)});
}

std::shared_ptr<NullIl> NullIl::Attach(core::Messenger& messenger, std::uint32_t interfaceCount) {
    auto il = std::make_shared<NullIl>(messenger, interfaceCount);
    messenger.SetTransport(il);
    return il;
}

bool NullIl::Send(std::span<const std::uint8_t> request) {
    ++m_requestCount;
    // Only the head is read: the body stays undecoded.
    const wynrpc::WireHead head = wynrpc::ReadWireHead(request);
    // Copied, because the span is the caller's. A later request replaces an earlier one, so
    // Prepare works from the latest.
    if (head.request_name == kRequestStateNotification) m_notifierRequest.assign(request.begin(), request.end());
    // The reply goes out before the notification below, so that the start is answered before its
    // items are reported resolved.
    Answer(ReplyTo(head.request_name), head.seq_no);
    // The notification is empty until Prepare has run; a start before that gets its reply and
    // nothing more.
    if (head.request_name == kStartLearning && !m_notification.empty())
        core::CRpcManager::Instance().Receive(m_messenger, m_notification);
    return true;
}

void NullIl::Prepare() {
    if (m_notifierRequest.empty()) throw std::runtime_error("null IL: the port has not asked for state notifications");
    const wire::StateNotifierRequest asked = wire::ReadRequestStateNotificationRequest(wynrpc::Decode(m_notifierRequest));
    wire::StateNotification resolved;
    resolved.bllAsyncNotifierId = asked.bllAsyncNotifierId;
    resolved.streamBlockIndexList = asked.streamBlockIndexList;
    // The state and MAC lists run parallel to the index and handle lists, so each is sized from
    // the list it describes. Stream blocks get a value-initialized MAC, while the interfaces all
    // share one fixed address.
    resolved.streamBlockLearningStateList.assign(asked.streamBlockIndexList.size(), wire::LearningState::Successful);
    resolved.streamBlockLearnedMacList.assign(asked.streamBlockIndexList.size(), wire::MacBytes{});
    resolved.ifHandleList = asked.ifHandleList;
    resolved.ifLearningStateList.assign(asked.ifHandleList.size(), wire::LearningState::Successful);
    resolved.ifLearnedMacList.assign(asked.ifHandleList.size(), wire::MacBytes{0x02, 0x10, 0x92, 0xfe, 0x00, 0x01});
    m_notification = EncodeWith([&](wynrpc::Message& m) { wire::WriteStateNotification(m, resolved); });
    // Assigned through the returned reference, which replaces the constructor's reply in place.
    // The new one holds one value for each stream block the port asked about.
    ReplyTo(kStartLearning) = StartReply(asked.streamBlockIndexList.size());
}

// A name not seen before gets an empty reply, encoded once and then kept. Adding it can move the
// vector's elements, so a returned reference holds only until a later call adds another name.
NullIl::EncodedReply& NullIl::ReplyTo(std::string_view name) {
    for (NamedReply& named : m_replies) {
        if (named.requestName == name) return named.reply;
    }
    m_replies.push_back({std::string(name), EmptyReply(name)});
    return m_replies.back().reply;
}

// The manager decodes the bytes before Receive returns, so a reply's encoding serves every answer with it.
void NullIl::Answer(EncodedReply& reply, std::uint32_t seqNo) {
    // All four bytes are overwritten, so nothing of the previous answer's number remains.
    zel::common::write_be(reply.bytes.data() + reply.seqNoAt, seqNo);
    core::CRpcManager::Instance().Receive(m_messenger, reply.bytes);
}

}  // namespace zel::bench
