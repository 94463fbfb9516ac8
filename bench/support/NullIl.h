// A port's IL that does no work: it answers every request from replies encoded beforehand (only the
// sequence number patched in) and answers a start of learning with one state notification marking
// every item of the port resolved. Benchmarks put it on a port to time the plug-in, the host stand-in
// and the codec apart from the simulated chassis.
//
// It hands out IL handles 1..interfaceCount to the one learning_1.ConfigInterfaces it expects per port.
// The notification is encoded by Prepare, after the apply that registered the port's state notifier and
// outside any timed region. Like every peer it delivers through CTaskManager tasks and cancels what it
// has not delivered when it goes away; it must not outlive its messenger. A reply goes out as the bytes
// encoded beforehand, its sequence number patched into them as it is delivered: no copy of them is made.
#pragma once

#include <core/IRpcTransport.h>
#include <core/Messenger.h>
#include <framework/CTaskManager.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <span>
#include <vector>

namespace zel::bench {

class NullIl : public core::IRpcTransport {
public:
    using Bytes = std::vector<std::uint8_t>;
    // A reply's bytes and where its sequence number lies in them.
    struct EncodedReply {
        Bytes bytes;
        std::size_t seqNoAt = 0;
    };

    NullIl(core::Messenger& messenger, std::uint32_t interfaceCount);
    ~NullIl() override;
    NullIl(const NullIl&) = delete;
    NullIl& operator=(const NullIl&) = delete;

    // A new IL, installed as the messenger's transport.
    static std::shared_ptr<NullIl> Attach(core::Messenger& messenger, std::uint32_t interfaceCount);

    bool Send(std::span<const std::uint8_t> request) override;

    // Encodes the notification that answers the next start; std::runtime_error before the port asked for
    // its state notifications, or while a delivery is queued (it would go out as the new encoding).
    void Prepare();

    std::size_t RequestCount() const { return m_requestCount; }

private:
    // A message still to be delivered: a reply and its sequence number, or (no reply) the notification.
    struct Delivery {
        EncodedReply* reply = nullptr;
        std::uint32_t seqNo = 0;
        framework::CTaskManager::TaskId task = 0;
    };

    EncodedReply& ReplyTo(std::string_view name);
    void Deliver(EncodedReply* reply, std::uint32_t seqNo = 0);
    void DeliverFirst();

    core::Messenger& m_messenger;
    // Looked up by the request's name as the wire gives it, without a string of its own.
    std::map<std::string, EncodedReply, std::less<>> m_replies;
    // The port's last state notifier request, read by Prepare.
    Bytes m_notifierRequest;
    Bytes m_notification;
    std::size_t m_requestCount = 0;
    // What is still to be delivered, in the order sent.
    std::deque<Delivery> m_outbox;
};

}  // namespace zel::bench
