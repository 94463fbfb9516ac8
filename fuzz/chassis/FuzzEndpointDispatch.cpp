// The chassis endpoint fed arbitrary bytes as the requests of a conversation: each piece of the input
// goes to the transport as one request, which it decodes and dispatches to learning_1, PortInterface_1
// or command_2, answering with a response or a fault, while the host's clock runs the port's learning,
// processes and notifications between requests. Each run is a new endpoint on the device under test set
// back to its script.
#include <core/CRpcManager.h>
#include <core/Messenger.h>
#include <framework/BLLLoggerFactory.h>
#include <framework/CTaskManager.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ChassisFixtures.h"
#include "FuzzPieces.h"
#include "chassis/il/CLearningEndpoint.h"

namespace {

using namespace zel;

class FuzzedPort : public core::Messenger {
public:
    std::string GetMessengerName() const override { return "//1/1"; }
};

// Between two requests, and after the last one: past the retries of a learning (two of 100 ms in the
// seeds) and the pings of a short conversation (a few, 200 ms apart), and no longer, since every notifier
// ticks all that time.
constexpr int BETWEEN_MS = 50;
constexpr int SETTLE_MS = 1000;

FuzzedPort& Port() {
    static FuzzedPort* port = [] {
        // The host logs every reply nobody waits for: a fuzzed conversation is made of those.
        framework::BLLLoggerFactory::GetInstance()->SetSinks({});
        return new FuzzedPort;
    }();
    return *port;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedPort& port = Port();
    zel::chassis::CDut& dut = fuzz::FreshDut();
    auto endpoint = std::make_shared<zel::chassis::CLearningEndpoint>(port, dut);
    port.SetTransport(endpoint);
    framework::CTaskManager& tasks = framework::CTaskManager::Instance();
    // One buffer for every request of every run: its bytes are replaced whole each time.
    static std::vector<std::uint8_t> request;
    for (const std::span<const std::uint8_t> piece : fuzz::Pieces(data, size, fuzz::MAX_REQUESTS_INPUT)) {
        request.assign(piece.begin(), piece.end());
        endpoint->Send(request);
        tasks.CtmYield(BETWEEN_MS);
    }
    tasks.CtmYield(SETTLE_MS);
    port.SetTransport(nullptr);
    endpoint.reset();
    core::CRpcManager::Instance().ForgetMessenger(port);
    return 0;
}
