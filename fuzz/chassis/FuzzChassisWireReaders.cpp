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

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <span>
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
// what they read is the same (same(a, b)); bytes that do not decode are refused.
template <typename FromBytes, typename FromDecoded, typename Same>
void ExpectAgreement(Bytes input, const std::optional<wynrpc::Message>& decoded, FromBytes fromBytes,
                     FromDecoded fromDecoded, Same same) {
    const auto read = Outcome([&] { return fromBytes(input); });
    const auto expected = decoded ? Outcome([&] { return fromDecoded(*decoded); }) : std::nullopt;
    if (read.has_value() != expected.has_value() || (read && !same(*read, *expected))) std::abort();
}

template <typename Address>
void Append(std::vector<std::uint32_t>& shape, const Address& address) {
    shape.insert(shape.end(), address.begin(), address.end());
}

// A stack's layers, the size of each layer list, and the addresses the byte reader takes at once.
std::vector<std::uint32_t> Shape(const wire::InterfaceStack& stack) {
    std::vector<std::uint32_t> shape;
    for (const wire::LayerRef& layer : stack.layers) {
        shape.push_back(static_cast<std::uint32_t>(layer.type));
        shape.push_back(layer.indexInList);
    }
    for (const std::size_t size : {stack.ipv6.size(), stack.ipv4.size(), stack.ethII.size(), stack.vlan.size(),
                                   stack.mpls.size(), stack.ppp.size(), stack.pppoe.size(), stack.gre.size(),
                                   stack.hdlc.size(), stack.wimax.size(), stack.l2tpv2.size(), stack.itag.size()}) {
        shape.push_back(static_cast<std::uint32_t>(size));
    }
    const auto appendIp = [&shape](const auto& ip) {
        Append(shape, ip.address);
        Append(shape, ip.gateway);
    };
    std::for_each(stack.ipv6.begin(), stack.ipv6.end(), appendIp);
    std::for_each(stack.ipv4.begin(), stack.ipv4.end(), appendIp);
    for (const wire::EthIILayer& eth : stack.ethII) Append(shape, eth.sourceMac);
    return shape;
}

using Shapes = std::vector<std::vector<std::uint32_t>>;

// The port reads the interface stacks one by one as they come.
Shapes VisitedShapes(Bytes request, std::uint32_t (*read)(Bytes, const wire::StackVisitor&)) {
    Shapes shapes;
    const std::uint32_t count =
        read(request, [&shapes](wire::InterfaceStack&& stack, std::uint32_t) { shapes.push_back(Shape(stack)); });
    if (count != shapes.size()) std::abort();
    return shapes;
}

Shapes ShapesOf(const std::vector<wire::InterfaceStack>& stacks) {
    Shapes shapes;
    for (const wire::InterfaceStack& stack : stacks) shapes.push_back(Shape(stack));
    return shapes;
}

bool SameTarget(const wire::InterfaceTarget& a, const wire::InterfaceTarget& b) {
    return a.ifHandle == b.ifHandle && a.targetAddress.kind == b.targetAddress.kind &&
           a.targetAddress.bytes == b.targetAddress.bytes;
}

bool SameStart(const wire::StartLearningRequest& a, const wire::StartLearningRequest& b) {
    return a.streamBlockIndexList == b.streamBlockIndexList &&
           std::equal(a.ifList.begin(), a.ifList.end(), b.ifList.begin(), b.ifList.end(), SameTarget) &&
           a.reqAsyncNotification == b.reqAsyncNotification && a.bllAsyncNotifierId == b.bllAsyncNotifierId &&
           a.bllAsyncNotifierIntervalMsec == b.bllAsyncNotifierIntervalMsec;
}

// Each reader the port reads straight from the bytes on the input, checked against its reader of the
// decoded request (none when the input does not decode).
void ReadTheBytes(Bytes input, const std::optional<wynrpc::Message>& decoded) {
    ExpectAgreement(
        input, decoded, [](Bytes b) { return VisitedShapes(b, wire::ReadConfigInterfacesRequest); },
        [](const wynrpc::Message& m) { return ShapesOf(wire::ReadConfigInterfacesRequest(m)); }, std::equal_to<>());
    ExpectAgreement(
        input, decoded, [](Bytes b) { return VisitedShapes(b, wire::ReadPortInterfaceConfigInterfacesRequest); },
        [](const wynrpc::Message& m) { return ShapesOf(wire::ReadPortInterfaceConfigInterfacesRequest(m)); },
        std::equal_to<>());
    ExpectAgreement(
        input, decoded, [](Bytes b) { return wire::ReadStartLearningRequest(b); },
        [](const wynrpc::Message& m) { return wire::ReadStartLearningRequest(m); }, SameStart);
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
