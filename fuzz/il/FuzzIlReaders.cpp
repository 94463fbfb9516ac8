// Every IL message reader, the plug-in's and the chassis's, on whatever message arbitrary bytes decode
// to: each either reads it or fails with a typed error, and never reads or writes out of bounds.
#include "il/Command2Messages.h"
#include "il/Learning1Messages.h"
#include "il/SharedMessageBodies.h"
#include "NamedRequestReaders.h"

#include <ilwire/CommandWire.h>
#include <ilwire/LearningRequestReader.h>
#include <ilwire/PortInterfaceWire.h>

#include <wynrpc/Rv_exception.h>
#include <wynrpc/WireCodec.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace {

using Reader = std::function<void(const wynrpc::Message&)>;

// Runs each plug-in reader on the same message whatever its request name is, so a reader also
// meets members laid out for another kind of message. One reader's refusal doesn't keep the rest
// from running.
void ReadPluginSide(const wynrpc::Message& m) {
    // These outputs are shared and not cleared between readers: a goes to ReadIlHandleList and
    // then to ReadStreamBlockSizes, so a later reader can be handed a list that an earlier one
    // filled, or left part-filled when it threw.
    std::vector<std::uint32_t> a, b;
    LearningStateList s1, s2;
    MacAddressList m1, m2;
    LearningResultList r1, r2;
    std::vector<std::string> names;
    std::uint32_t id = 0;
    std::int32_t pid = 0, code = 0;
    std::string text;
    learning_1_bll::ArpStats_t arp;
    learning_1_bll::NdStats_t nd;
    // The lambdas capture the locals above by reference, so the table must stay inside this call.
    const Reader readers[] = {
        [&](const wynrpc::Message& x) { ReadIlHandleList(x, a); },
        [&](const wynrpc::Message& x) { ReadStreamBlockSizes(x, a); },
        [&](const wynrpc::Message& x) { ReadIfNameList(x, names); },
        [&](const wynrpc::Message& x) { ReadStateNotification(x, id, a, s1, m1, b, s2, m2); },
        [&](const wynrpc::Message& x) { ReadLearningResultResponse(x, a, s1, r1, b, s2, r2); },
        [&](const wynrpc::Message& x) { ReadStatsNotification(x, id, arp, nd); },
        [&](const wynrpc::Message& x) { ReadExecBgResponse(x, pid); },
        [&](const wynrpc::Message& x) { ReadQuitResponse(x, code); },
        [&](const wynrpc::Message& x) { ReadOutputNotify(x, id, pid, text); },
        [&](const wynrpc::Message& x) { ReadExitNotify(x, id, pid, code); },
    };
    for (const Reader& read : readers) {
        // The try sits inside the loop so that a typed error ends one reader only. Any other
        // exception type leaves the function uncaught and stops the fuzzer as a finding.
        try {
            read(m);
        } catch (const wynrpc::Rv_exception&) {
        }
    }
}

// These readers need nothing but the message, so their lambdas capture nothing and the table can
// outlive a single run. Each is paired with a request name for ReadUnderTheirNames.
const zel::fuzz::NamedReader CHASSIS_READERS[] = {
    {"learning_1.ConfigInterfaces", [](const wynrpc::Message& x) { chassis::il::wire::ReadConfigInterfacesRequest(x); }},
    {"learning_1.UpdateInterfaces", [](const wynrpc::Message& x) { chassis::il::wire::ReadUpdateInterfacesRequest(x); }},
    {"learning_1.StartLearning", [](const wynrpc::Message& x) { chassis::il::wire::ReadStartLearningRequest(x); }},
    {"learning_1.RequestStateNotification",
     [](const wynrpc::Message& x) { chassis::il::wire::ReadRequestStateNotificationRequest(x); }},
    {"learning_1.SetLearningParams", [](const wynrpc::Message& x) { chassis::il::wire::ReadSetLearningParamsRequest(x); }},
    {"PortInterface_1.MapIfBlockIndexToIfName",
     [](const wynrpc::Message& x) { chassis::il::wire::ReadMapIfBlockIndexToIfNameRequest(x); }},
    {"command_2.ExecBg", [](const wynrpc::Message& x) { chassis::il::wire::ReadExecBgRequest(x); }},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Declared outside the try because the readers use it after decoding.
    wynrpc::Message message;
    try {
        message = wynrpc::Decode(std::span<const std::uint8_t>(data, size));
    } catch (const wynrpc::Rv_exception&) {
        // A typed refusal is a valid outcome, and no reader runs without a decoded message.
        return 0;
    }
    // Takes the message as const, so the chassis readers below start from it as decoded.
    ReadPluginSide(message);
    zel::fuzz::ReadUnderTheirNames(message, CHASSIS_READERS);
    return 0;
}
