// l2l3::ITrafficPort: whatever sends a port's traffic (the port's software on the chassis), installed on
// the port's generator by whoever connects the port, as an RPC transport is installed on its messenger.
// The generator hands it the stream blocks to send with the generator's configuration; it reports the
// end of the traffic through CGenerator::OnTrafficEnded and keeps the traffic results current.
#pragma once

#include <vector>

namespace zel::l2l3 {

class CStreamBlock;

class ITrafficPort {
public:
    virtual ~ITrafficPort() = default;

    // Sends exactly these blocks from now on, anew, by the port generator's configuration (what was
    // sending stops). An exception (a block it cannot send, a port that cannot send) leaves the port
    // as it was.
    virtual void Start(const std::vector<CStreamBlock*>& blocks) = 0;
    virtual void Stop() = 0;
    // Whether frames are still to be sent.
    virtual bool IsTransmitting() = 0;
};

}  // namespace zel::l2l3
