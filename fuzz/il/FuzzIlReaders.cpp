// Every IL message reader, the plug-in's and the chassis's, on whatever message arbitrary bytes decode
// to: each either reads it or fails with a typed error, and never reads or writes out of bounds.
#include "il/Command2Messages.h"
#include "il/Learning1Messages.h"
#include "il/SharedMessageBodies.h"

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

void ReadPluginSide(const wynrpc::Message& m) {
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
        try {
            read(m);
        } catch (const wynrpc::Rv_exception&) {
        }
    }
}

void ReadChassisSide(const wynrpc::Message& m) {
    namespace wire = chassis::il::wire;
    const Reader readers[] = {
        [](const wynrpc::Message& x) { wire::ReadConfigInterfacesRequest(x); },
        [](const wynrpc::Message& x) { wire::ReadUpdateInterfacesRequest(x); },
        [](const wynrpc::Message& x) { wire::ReadStartLearningRequest(x); },
        [](const wynrpc::Message& x) { wire::ReadRequestStateNotificationRequest(x); },
        [](const wynrpc::Message& x) { wire::ReadSetLearningParamsRequest(x); },
        [](const wynrpc::Message& x) { wire::ReadMapIfBlockIndexToIfNameRequest(x); },
        [](const wynrpc::Message& x) { wire::ReadExecBgRequest(x); },
    };
    for (const Reader& read : readers) {
        try {
            read(m);
        } catch (const wynrpc::Rv_exception&) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    wynrpc::Message message;
    try {
        message = wynrpc::Decode(std::span<const std::uint8_t>(data, size));
    } catch (const wynrpc::Rv_exception&) {
        return 0;
    }
    ReadPluginSide(message);
    // The chassis readers check the request name first: try each request under the name it expects.
    for (const char* name : {"learning_1.ConfigInterfaces", "learning_1.UpdateInterfaces", "learning_1.StartLearning",
                             "learning_1.RequestStateNotification", "learning_1.SetLearningParams",
                             "PortInterface_1.MapIfBlockIndexToIfName", "command_2.ExecBg"}) {
        message.set_msg_type(wynrpc::MSG_TYPE_REQUEST);
        message.set_request_name(name);
        ReadChassisSide(message);
    }
    return 0;
}
