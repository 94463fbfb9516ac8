// The chassis readers of the learning_1, PortInterface_1 and command_2 requests that the IL readers'
// target leaves out, on whatever message arbitrary bytes decode to: each reads it under the name it
// expects, or refuses it with a typed error, and never reads or writes out of bounds. The same bytes go
// to the readers of the requests the port reads straight from their bytes, as the port gets them, and
// those must accept what the readers of the decoded request accept, and read the same out of it.
#include <ilwire/CommandWire.h>
#include <ilwire/LearningRequestReader.h>
#include <ilwire/PortInterfaceWire.h>

#include <wynrpc/Rv_exception.h>
#include <wynrpc/WireCodec.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <utility>
#include <vector>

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

using Bytes = std::span<const std::uint8_t>;

// What a reader made of a request, none for a refusal.
template <typename Read>
auto Outcome(Read read) -> std::optional<decltype(read())> {
    try {
        return read();
    } catch (const wynrpc::Rv_exception&) {
        return std::nullopt;
    }
}

// The reader of the request's bytes and the reader of the decoded request accept and refuse alike, and
// what they read is the same; bytes that do not decode are refused.
template <typename FromBytes, typename FromDecoded>
void ExpectAgreement(Bytes input, const std::optional<wynrpc::Message>& decoded, FromBytes fromBytes,
                     FromDecoded fromDecoded) {
    const auto read = Outcome([&] { return fromBytes(input); });
    const auto expected = decoded ? Outcome([&] { return fromDecoded(*decoded); }) : std::nullopt;
    if (read != expected) std::abort();
}

using Stacks = std::vector<wire::InterfaceStack>;

// The port reads the interface stacks one by one as they come.
Stacks VisitedStacks(Bytes request, std::uint32_t (*read)(Bytes, const wire::StackVisitor&)) {
    Stacks stacks;
    const std::uint32_t count = read(
        request, [&stacks](wire::InterfaceStack&& stack, std::uint32_t) { stacks.push_back(std::move(stack)); });
    if (count != stacks.size()) std::abort();
    return stacks;
}

// Each reader the port reads straight from the bytes on the input, checked against its reader of the
// decoded request (none when the input does not decode).
void ReadTheBytes(Bytes input, const std::optional<wynrpc::Message>& decoded) {
    ExpectAgreement(
        input, decoded, [](Bytes b) { return VisitedStacks(b, wire::ReadConfigInterfacesRequest); },
        [](const wynrpc::Message& m) { return wire::ReadConfigInterfacesRequest(m); });
    ExpectAgreement(
        input, decoded, [](Bytes b) { return VisitedStacks(b, wire::ReadPortInterfaceConfigInterfacesRequest); },
        [](const wynrpc::Message& m) { return wire::ReadPortInterfaceConfigInterfacesRequest(m); });
    ExpectAgreement(
        input, decoded, [](Bytes b) { return wire::ReadStartLearningRequest(b); },
        [](const wynrpc::Message& m) { return wire::ReadStartLearningRequest(m); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > zel::fuzz::MAX_REQUESTS_INPUT) {
        return 0;
    }
    const Bytes input(data, size);
    std::optional<wynrpc::Message> message;
    try {
        message = wynrpc::Decode(input);
    } catch (const wynrpc::Rv_exception&) {
    }
    ReadTheBytes(input, message);
    if (message) zel::fuzz::ReadUnderTheirNames(*message, READERS);
    return 0;
}
