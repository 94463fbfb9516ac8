// The fixture of the learning-common object's IL interface routines: the end-to-end chassis fixture with
// the routines opened to the test (a caller of the exported interface derives from the learning-common
// object), hosts with locally administered MACs, a command whose status the routines set, and the lines
// of the learning logger.
#pragma once

#include "e2e/ChassisFixture.h"
#include "learning/CLearningCommon.h"

#include <common/CIpAddress.h>
#include <common/CIpv6Address.h>
#include <common/CMacAddress.h>
#include <core/CIpv4If.h>
#include <core/CIpv6If.h>
#include <core/CPort.h>
#include <core/CRpcManager.h>
#include <framework/CCommand.h>
#include <framework/CCommandStatusManager.h>
#include <framework/LogLevel.h>
#include <wynrpc/Message.h>

#include <cstdint>
#include <exception>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace zel::arp::test {

inline const std::string kLearningLog = "content.learning.arp";
inline const std::string kConfigInterfaces = "learning_1.ConfigInterfaces";
inline const std::string kDeleteInterfaces = "learning_1.DeleteInterfaces";

struct IlRoutines : CLearningCommon {
    using CLearningCommon::ConfigILInterface;
    using CLearningCommon::DeleteILInterface;
    using CLearningCommon::ProcessNetworkInterface;
    using CLearningCommon::WaitForErrors;
};

inline core::CRpcManager& Rpc() { return core::CRpcManager::Instance(); }
inline core::CRpcFaultInjector& Injector() { return Rpc().GetFaultInjector(); }

// The text of what the call raised; nothing when it returned.
template <typename Call>
std::optional<std::string> RaisedText(Call call) {
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    return std::nullopt;
}

// A case of a table prints as its name.
template <typename Case>
    requires requires(const Case& c) { c.name; }
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class IlRoutinesFixture : public e2e::ChassisFixture {
protected:
    void SetUp() override {
        ChassisFixture::SetUp();
        testsupport::ScopedLogCapture::Factory().SetLevel(kLearningLog, framework::LOG_DEBUG);
        m_command = &NewCommand("ArpNdStartCommand");
    }

public:
    // A host on the port with one IP layer over Ethernet II; the hosts' MACs are 02:00:00:00:00:01, :02, ...
    core::CIpv4If& AddIpv4(core::CPort& port, const std::string& address, const std::string& gateway) {
        return Builder().AddIpv4Stack(Builder().AddDevice(port), common::CIpAddress(address),
                                      common::CIpAddress(gateway), NextHostMac());
    }
    core::CIpv6If& AddIpv6(core::CPort& port, const std::string& address, const std::string& gateway) {
        return Builder().AddIpv6Stack(Builder().AddDevice(port), common::CIpv6Address(address),
                                      common::CIpv6Address(gateway), NextHostMac());
    }
    // A port on the chassis named "Chassis port", whatever ports the process made before.
    core::CPort& AddNamedPort() {
        core::CPort& port = AddPort();
        port.SetName("Chassis port");
        return port;
    }
    // "Scripted port": its IL is a scripted peer in place of the chassis; offline, so that no apply takes it up.
    core::CPort& AddScriptedPort() {
        testsupport::ProjectBuilder::PortOptions options;
        options.online = false;
        core::CPort& port = Builder().AddPort("//10.0.0.9/1/1", options);
        port.SetName("Scripted port");
        return port;
    }

    framework::CCommand& Command() { return *m_command; }
    bool CommandStatus() const {
        return framework::CCommandStatusManager::Instance().GetCommandStatus(m_command->GetObjectHandle(),
                                                                            m_command->GetClassId());
    }
    void SetCommandStatus(bool flag) {
        framework::CCommandStatusManager::Instance().SetCommandStatus(m_command->GetObjectHandle(),
                                                                     m_command->GetClassId(), flag);
    }

    // Every line of the learning logger in its one-line form, in the order written.
    std::vector<std::string> LearningLines() {
        std::vector<std::string> lines;
        for (const framework::LogRecord& record : Log().Records())
            if (record.logger == kLearningLog) lines.push_back(record.FormatLine());
        return lines;
    }

    // The sequence number the RPC manager gives the next request: a refused probe takes the one before.
    static std::string NextSeqNo(core::CPort& port) {
        Injector().RefuseSend("probe", 1);
        wynrpc::Message probe;
        probe.set_request_name("probe");
        Rpc().SendAsyncMessage(port, probe, nullptr, nullptr);
        return std::to_string(probe.get_header().get_seq_no() + 1);
    }

    IlRoutines m_common;

private:
    common::CMacAddress NextHostMac() {
        return common::CMacAddress(common::CMacAddress::Bytes_t{0x02, 0, 0, 0, 0, ++m_hosts});
    }

    framework::CCommand* m_command = nullptr;
    std::uint8_t m_hosts = 0;
};

}  // namespace zel::arp::test
