#include "support/NullIl.h"

#include <core/CRpcManager.h>
#include <ilwire/LearningReplyWriter.h>
#include <ilwire/LearningRequestReader.h>
#include <wynrpc/WireCodec.h>

#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <utility>

namespace zel::bench {
namespace {

namespace wire = chassis::il::wire;

constexpr const char* kConfigInterfaces = "learning_1.ConfigInterfaces";
constexpr const char* kStartLearning = "learning_1.StartLearning";
constexpr const char* kRequestStateNotification = "learning_1.RequestStateNotification";

std::uint32_t ReadU32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    if (at + 4 > bytes.size()) throw std::runtime_error("null IL: a message shorter than its header");
    return static_cast<std::uint32_t>(bytes[at]) << 24 | static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

std::vector<std::uint8_t> EncodeProbe(std::uint32_t seqNo, const std::string& name) {
    wynrpc::Message probe;
    probe.get_header().set_seq_no(seqNo);
    probe.set_request_name(name);
    return wynrpc::Encode(probe);
}

// Where a message's sequence number and request name lie in its encoding, found once by encoding
// probes, so that a request is recognised and a reply patched without decoding either.
struct HeaderLayout {
    std::size_t seqNo = 0;
    std::size_t nameLength = 0;

    static const HeaderLayout& Get() {
        static const HeaderLayout layout = Probe();
        return layout;
    }

    static HeaderLayout Probe() {
        const std::string marker = "\x7f\x7e\x7d\x7c";
        const std::vector<std::uint8_t> low = EncodeProbe(0, marker);
        const std::vector<std::uint8_t> high = EncodeProbe(0xFFFFFFFFu, marker);
        const auto first = std::mismatch(low.begin(), low.end(), high.begin()).first;
        const auto name = std::search(low.begin(), low.end(), marker.begin(), marker.end());
        HeaderLayout layout;
        layout.seqNo = static_cast<std::size_t>(first - low.begin());
        layout.nameLength = static_cast<std::size_t>(name - low.begin()) - 4;
        if (low.size() != high.size() || name == low.end() || name - low.begin() < 4 ||
            ReadU32(low, layout.nameLength) != marker.size() || ReadU32(high, layout.seqNo) != 0xFFFFFFFFu)
            throw std::runtime_error("null IL: the wire's header is not a 4-byte sequence number and a named text");
        return layout;
    }
};

std::string RequestName(const std::vector<std::uint8_t>& request) {
    const std::size_t at = HeaderLayout::Get().nameLength;
    const std::uint32_t length = ReadU32(request, at);
    if (at + 4 + length > request.size()) throw std::runtime_error("null IL: a request name past the message's end");
    return {request.begin() + static_cast<std::ptrdiff_t>(at + 4),
            request.begin() + static_cast<std::ptrdiff_t>(at + 4 + length)};
}

void PatchSeqNo(std::vector<std::uint8_t>& reply, std::uint32_t seqNo) {
    const std::size_t at = HeaderLayout::Get().seqNo;
    for (int i = 0; i < 4; ++i) reply[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(seqNo >> (24 - 8 * i));
}

template <typename Write>
std::vector<std::uint8_t> EncodeWith(Write write) {
    wynrpc::Message message;
    write(message);
    return wynrpc::Encode(message);
}

std::vector<std::uint8_t> StartReply(std::size_t streamBlocks) {
    return EncodeWith([&](wynrpc::Message& m) { wire::WriteStartLearningResponse(m, wire::U32List(streamBlocks, 1)); });
}

}  // namespace

NullIl::NullIl(core::Messenger& messenger, std::uint32_t interfaceCount)
    : m_messenger(messenger) {
    wire::U32List ilHandles(interfaceCount);
    std::iota(ilHandles.begin(), ilHandles.end(), 1u);
    m_replies[kConfigInterfaces] =
        EncodeWith([&](wynrpc::Message& m) { wire::WriteIlHandleListResponse(m, kConfigInterfaces, ilHandles); });
    m_replies[kStartLearning] = StartReply(0);
}

NullIl::~NullIl() {
    for (const auto id : m_scheduled) framework::CTaskManager::Instance().Cancel(id);
}

std::shared_ptr<NullIl> NullIl::Attach(core::Messenger& messenger, std::uint32_t interfaceCount) {
    auto il = std::make_shared<NullIl>(messenger, interfaceCount);
    messenger.SetTransport(il);
    return il;
}

bool NullIl::Send(const std::vector<std::uint8_t>& request) {
    ++m_requestCount;
    const std::string name = RequestName(request);
    if (name == kRequestStateNotification) m_notifierRequest = request;
    Reply(name, ReadU32(request, HeaderLayout::Get().seqNo));
    if (name == kStartLearning && !m_notification.empty()) Deliver(m_notification);
    return true;
}

void NullIl::Prepare() {
    if (m_notifierRequest.empty()) throw std::runtime_error("null IL: the port has not asked for state notifications");
    const wire::StateNotifierRequest asked = wire::ReadRequestStateNotificationRequest(wynrpc::Decode(m_notifierRequest));
    wire::StateNotification resolved;
    resolved.bllAsyncNotifierId = asked.bllAsyncNotifierId;
    resolved.streamBlockIndexList = asked.streamBlockIndexList;
    resolved.streamBlockLearningStateList.assign(asked.streamBlockIndexList.size(), wire::LearningState::Successful);
    resolved.streamBlockLearnedMacList.assign(asked.streamBlockIndexList.size(), wire::MacBytes{});
    resolved.ifHandleList = asked.ifHandleList;
    resolved.ifLearningStateList.assign(asked.ifHandleList.size(), wire::LearningState::Successful);
    resolved.ifLearnedMacList.assign(asked.ifHandleList.size(), wire::MacBytes{0x02, 0x10, 0x92, 0xfe, 0x00, 0x01});
    m_notification = EncodeWith([&](wynrpc::Message& m) { wire::WriteStateNotification(m, resolved); });
    m_replies[kStartLearning] = StartReply(asked.streamBlockIndexList.size());
}

void NullIl::Reply(const std::string& name, std::uint32_t seqNo) {
    Bytes reply = EncodedReply(name);
    PatchSeqNo(reply, seqNo);
    Deliver(std::move(reply));
}

const NullIl::Bytes& NullIl::EncodedReply(const std::string& name) {
    auto found = m_replies.find(name);
    if (found == m_replies.end())
        found = m_replies.emplace(name, EncodeWith([&](wynrpc::Message& m) { wire::WriteEmptyResponse(m, name); })).first;
    return found->second;
}

void NullIl::Deliver(Bytes bytes) {
    auto id = std::make_shared<framework::CTaskManager::TaskId>(0);
    *id = framework::CTaskManager::Instance().Schedule(
        0,
        [this, id, bytes = std::move(bytes)] {
            m_scheduled.erase(*id);
            core::CRpcManager::Instance().Receive(m_messenger, bytes);
        },
        framework::CTaskManager::TaskKind::Peer);
    m_scheduled.insert(*id);
}

}  // namespace zel::bench
