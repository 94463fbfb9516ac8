// core::Messenger: the end of an RPC conversation with one peer, the part of a port that the RPC manager
// sends through. It holds the port's transport and names itself for fault records (ErrorMsg). When it
// goes away the RPC manager forgets its registrations and queued messages; its unanswered requests end
// with the time-out fault, under its name when the derived messenger forgot itself in its own destructor.
#pragma once

#include <core/IRpcTransport.h>

#include <memory>
#include <string>

namespace zel::core {

class Messenger {
public:
    virtual ~Messenger();
    Messenger(const Messenger&) = delete;
    Messenger& operator=(const Messenger&) = delete;

    virtual std::string GetMessengerName() const = 0;

    // Null leaves the messenger without a wire: every send on it is refused.
    void SetTransport(std::shared_ptr<IRpcTransport> transport) { m_transport = std::move(transport); }
    IRpcTransport* GetTransport() const { return m_transport.get(); }

protected:
    Messenger() = default;

private:
    std::shared_ptr<IRpcTransport> m_transport;
};

}  // namespace zel::core
