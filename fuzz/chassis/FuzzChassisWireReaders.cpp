// The chassis readers of the learning_1, PortInterface_1 and command_2 requests that the IL readers'
// target leaves out, on whatever message arbitrary bytes decode to: each reads it under the name it
// expects, or refuses it with a typed error, and never reads or writes out of bounds.
#include <ilwire/CommandWire.h>
#include <ilwire/LearningRequestReader.h>
#include <ilwire/PortInterfaceWire.h>

#include <wynrpc/Rv_exception.h>
#include <wynrpc/WireCodec.h>

#include <cstddef>
#include <cstdint>
#include <span>

#include "FuzzPieces.h"
#include "NamedRequestReaders.h"

namespace {

namespace wire = chassis::il::wire;

const zel::fuzz::NamedReader READERS[] = {
    {"learning_1.DeleteInterfaces", [](const wynrpc::Message& m) { wire::ReadDeleteInterfacesRequest(m); }},
    {"learning_1.StopLearning", [](const wynrpc::Message& m) { wire::ReadStopLearningRequest(m); }},
    {"learning_1.GetLearningResult", [](const wynrpc::Message& m) { wire::ReadGetLearningResultRequest(m); }},
    {"learning_1.DeleteStateNotifier", [](const wynrpc::Message& m) { wire::ReadDeleteStateNotifierRequest(m); }},
    {"learning_1.RequestStatsNotification",
     [](const wynrpc::Message& m) { wire::ReadRequestStatsNotificationRequest(m); }},
    {"learning_1.DeleteStatsNotifier", [](const wynrpc::Message& m) { wire::ReadDeleteStatsNotifierRequest(m); }},
    {"learning_1.ResetStats", [](const wynrpc::Message& m) { wire::ReadResetStatsRequest(m); }},
    {"PortInterface_1.ConfigInterfaces",
     [](const wynrpc::Message& m) { wire::ReadPortInterfaceConfigInterfacesRequest(m); }},
    {"PortInterface_1.DeleteInterfaces",
     [](const wynrpc::Message& m) { wire::ReadPortInterfaceDeleteInterfacesRequest(m); }},
    {"command_2.Quit", [](const wynrpc::Message& m) { wire::ReadQuitRequest(m); }},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > zel::fuzz::MAX_REQUESTS_INPUT) {
        return 0;
    }
    wynrpc::Message message;
    try {
        message = wynrpc::Decode(std::span<const std::uint8_t>(data, size));
    } catch (const wynrpc::Rv_exception&) {
        return 0;
    }
    zel::fuzz::ReadUnderTheirNames(message, READERS);
    return 0;
}
