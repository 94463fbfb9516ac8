// A port's IL that does no work: it answers every request from replies encoded beforehand (only the
// sequence number patched in) and answers a start of learning with one state notification marking
// every item of the port resolved. Benchmarks put it on a port to time the plug-in, the host stand-in
// and the codec apart from the simulated chassis.
//
// It hands out IL handles 1..interfaceCount to the one learning_1.ConfigInterfaces it expects per port.
// The notification is encoded by Prepare, after the apply that registered the port's state notifier and
// outside any timed region. It answers from inside Send, as a transport may: the RPC manager decodes and
// queues the answer there and delivers it in its pump as any other, so the IL itself schedules no work
// and holds nothing undelivered. A reply goes out as the bytes encoded beforehand, its sequence number
// patched into them: no copy of them is made. It must not outlive its messenger.
#pragma once

#include <core/IRpcTransport.h>
#include <core/Messenger.h>

#include <cstddef>
#include <cstdint>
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
    NullIl(const NullIl&) = delete;
    NullIl& operator=(const NullIl&) = delete;

    // A new IL, installed as the messenger's transport.
    static std::shared_ptr<NullIl> Attach(core::Messenger& messenger, std::uint32_t interfaceCount);

    bool Send(std::span<const std::uint8_t> request) override;

    // Encodes the notification that answers the next start; std::runtime_error before the port asked for
    // its state notifications.
    void Prepare();

    std::size_t RequestCount() const { return m_requestCount; }

private:
    EncodedReply& ReplyTo(std::string_view name);
    void Answer(EncodedReply& reply, std::uint32_t seqNo);

    struct NamedReply {
        std::string requestName;
        EncodedReply reply;
    };

    core::Messenger& m_messenger;
    // Found by the request's name as the wire gives it, compared with each of the few: a lookup that
    // costs no more than a fast IL's dispatch of a request by its name.
    std::vector<NamedReply> m_replies;
    // The port's last state notifier request, read by Prepare.
    Bytes m_notifierRequest;
    Bytes m_notification;
    std::size_t m_requestCount = 0;
};

}  // namespace zel::bench
