/*
 * Runs the learning code's synchronous exchanges with a port's IL and gathers the data they work
 * on. ProcessNetworkInterface turns an interface into a stack, of the kind ConfigILInterface
 * sends, and a gateway target. The create and delete routines both go through ExchangeWithIl and
 * differ in their IlExchange record and in the two callables that write the request and read the
 * answer. A failed exchange ends as a false command status, while WaitForErrors raises when a
 * collected error belongs to the caller.
 */
#include "CLearningCommon.h"

#include "CLearningCommandHelper.h"
#include "LearningLog.h"
#include "LearningNiUtils.h"
#include "il/Learning1Messages.h"
#include "il/SharedMessageBodies.h"

#include <core/CIpv4If.h>
#include <core/CIpv6If.h>
#include <core/CPort.h>
#include <core/CRpcManager.h>
#include <framework/CCommand.h>
#include <framework/CZelRunTimeError.h>
#include <framework/LogLevel.h>
#include <wynrpc/Message.h>

#include <cstddef>
#include <utility>

namespace zel::arp {
namespace {

using framework::LOG_ERROR;
using framework::LOG_WARN;

// Serves twice in WaitForErrors: as the line logged ahead of the errors and as the text of the
// exception.
const char* const kGotErrorMessage = "got error message\n";

framework::BLLLogger* GetDevLogger() { return NamedLogger<"content.learning.arp">(); }

// What one synchronous exchange of an IL interface routine writes to the log.
struct IlExchange {
    // Named in the null-argument texts and in the line written for a caught exception.
    const char* routine;
    // The request as the fault lines name it.
    const char* replyName;
    // Raised when the send gives a negative result, but caught again inside ExchangeWithIl, so it
    // reaches the log and not the caller.
    const char* notSent;
    // Used for a refused send and for a reply that is no answer; the line for a caught exception
    // goes through Through::Error whatever stands here.
    Through format;
};

// The reply name differs from the routine here, so a fault with sequence number 7 starts "Failed:
// Rcvd error response on ConfigInterfaces: seq(7)", while an exception is logged as "got exception
// on ConfigILInterface".
const IlExchange kConfigExchange{"ConfigILInterface", "ConfigInterfaces",
                                 "Could not send SetConfigureInterface message\n", Through::Failed};
const IlExchange kDeleteExchange{"DeleteILInterface", "DeleteILInterface", "Could not send DeleteInterfaces message\n",
                                 Through::Error};

// Takes any reply that is not a response: a fault is called "error", every other message type
// "untype".
void LogUnanswered(const IlExchange& exchange, core::CPort& port, const wynrpc::Message& response) {
    const char* kind = response.get_msg_type() == wynrpc::MSG_TYPE_FAULT ? "error" : "untype";
    LogLearning(GetDevLogger(), LOG_WARN, exchange.format, "Rcvd ", kind, " response on ", exchange.replyName,
                ": seq(", response.get_header().get_seq_no(), ") ", response.get_fault_string(), " on port ",
                port.GetMessengerName());
}

// Writes the request, sends it and waits for its reply; true once readAnswer has taken an answer. A
// refused send, a reply that is no answer and anything raised on the way are logged and give false.
template <typename Write, typename ReadAnswer>
bool ExchangeWithIl(const IlExchange& exchange, core::CPort& port, wynrpc::Message& request, Write write,
                    ReadAnswer readAnswer) {
    try {
        // Inside the try, so a request that cannot be written counts as a failed exchange and
        // nothing is sent.
        write(request);
        wynrpc::Message response;
        // FailLearning logs the text and throws into the handler below, so a refused send leaves
        // two lines in the log: this one and "got exception on".
        if (core::CRpcManager::Instance().SendSyncMessage(port, request, response, 0) < 0)
            FailLearning(LOG_ERROR, exchange.format, exchange.notSent);
        // Faults end here too. readAnswer has not run, so the caller's results are untouched.
        if (response.get_msg_type() != wynrpc::MSG_TYPE_RESPONSE) {
            LogUnanswered(exchange, port, response);
            return false;
        }
        // An answer that cannot be read also gives false, although the IL has already replied to
        // the request.
        readAnswer(response);
        return true;
    } catch (...) {
        // The exception stops here; the callers learn of it only through the false result, which
        // they turn into the command's status.
        LogLearning(GetDevLogger(), LOG_WARN, Through::Error, "got exception on ", exchange.routine);
        return false;
    }
}

// False for an interface of another class; a zero gateway raises.
template <typename IpIf, typename Address>
bool ReadGatewayTarget(const core::CNetworkInterface& interface, const Address& zero, std::uint32_t kind,
                       learning_1_bll::targetAddress_t& target) {
    // The cast on a pointer gives null for another class, which lets the caller try one address
    // family after the other.
    const auto* ip = dynamic_cast<const IpIf*>(&interface);
    if (!ip) return false;
    // Raising instead of returning false keeps an interface with a zero gateway from being taken
    // for one of another class.
    const Address gateway = ip->GetGateway();
    if (gateway == zero)
        FailLearning(LOG_ERROR, Through::Error,
                     "arp:Validate on ProcessNetworkInterface: the gateway ip is zero. Please set the gateway ip\n");
    target.kind = kind;
    gateway.CopyTo(target.address);
    return true;
}

}  // namespace

// Puts the text together, for example "arp:Validate on ConfigILInterface: port object is NULL".
void CLearningCommon::ValidateIlRoutineArgument(const framework::CScriptable* object, const std::string& routine,
                                                const std::string& what, framework::CCommand* command) {
    CLearningCommandHelper::ValidateNullObject(object, "arp:Validate on " + routine + ": " + what + " object is NULL",
                                               command);
}

bool CLearningCommon::ConfigILInterface(core::CPort* port, std::vector<std::uint32_t>& ilHandles,
                                        const std::vector<IFSETUP_1_bll::NetworkInterfaceStack_t>& stacks,
                                        framework::CCommand* command) {
    // The command is checked first and with no command to pass along; the port's check can then
    // hand it on.
    ValidateIlRoutineArgument(command, kConfigExchange.routine, "command", nullptr);
    ValidateIlRoutineArgument(port, kConfigExchange.routine, "port", command);
    wynrpc::Message request;
    // A request that cannot be written is the caller's to handle.
    BuildLearningConfigInterfacesRequest(request, stacks, true);
    // The writer does nothing because the request is already built. Building it outside the
    // exchange lets a failure there leave as an exception instead of becoming a false status.
    const bool answered = ExchangeWithIl(
        kConfigExchange, *port, request, [](wynrpc::Message&) {},
        [&ilHandles](const wynrpc::Message& answer) {
            // Read into a local list and moved over only when complete, so a failure halfway
            // leaves ilHandles as it was. On success the old handles are replaced, not added to.
            std::vector<std::uint32_t> created;
            ReadIlHandleList(answer, created);
            ilHandles = std::move(created);
        });
    // Only failure is recorded; after a good exchange the status is left alone.
    if (!answered) SetCommandStatus(command->GetObjectHandle(), command->GetClassId(), false);
    return answered;
}

void CLearningCommon::DeleteILInterface(core::CPort* port, const std::vector<std::uint32_t>& ilHandles,
                                        framework::CCommand* command) {
    ValidateIlRoutineArgument(command, kDeleteExchange.routine, "command", nullptr);
    ValidateIlRoutineArgument(port, kDeleteExchange.routine, "port", command);
    wynrpc::Message request;
    // The request is written inside the exchange, unlike in ConfigILInterface, so a failure to
    // build it also becomes a false status. With no return value, that status is how the caller
    // learns of a failed exchange.
    const bool answered = ExchangeWithIl(
        kDeleteExchange, *port, request,
        [&ilHandles](wynrpc::Message& out) { BuildLearningDeleteInterfacesRequest(out, ilHandles, true); },
        [](const wynrpc::Message&) {});
    if (!answered) SetCommandStatus(command->GetObjectHandle(), command->GetClassId(), false);
}

// Logs every error that Wait hands over, but fails only for those whose sequence number is among
// the given ones.
void CLearningCommon::WaitForErrors(core::CPort*, const std::vector<std::int32_t>& sequenceNumbers,
                                    const std::string& text, framework::CCommand* command) {
    ValidateIlRoutineArgument(command, "WaitForErrors", "command", nullptr);
    std::vector<core::ErrorMsg> errors;
    core::CRpcManager::Instance().Wait(errors);
    bool failed = false;
    if (!errors.empty()) LogLearning(GetDevLogger(), LOG_ERROR, Through::Error, kGotErrorMessage);
    for (std::size_t i = 0; i < errors.size(); ++i) {
        const core::ErrorMsg& error = errors[i];
        LogLearning(GetDevLogger(), LOG_ERROR, Through::Error, "error ", i, ": msgSeqNum ", error.msgSeqNum,
                    ", msgrString: ", error.msgrString, ", faultCode: ", error.faultCode,
                    ", faultString: ", error.faultString, "\n");
        // Compared as unsigned, so a stored -2 matches sequence number 4294967294. The caller's
        // text is written once per match.
        for (const std::int32_t sequenceNumber : sequenceNumbers) {
            // The caller keeps the 32 bits of each sequence number in a signed value.
            if (static_cast<std::uint32_t>(sequenceNumber) != error.msgSeqNum) continue;
            failed = true;
            LogLearning(GetDevLogger(), LOG_ERROR, Through::Text, text);
        }
    }
    // Thrown after the loop so that all errors are logged first; the status is not set on this
    // path.
    if (failed) throw framework::CZelRunTimeError(kGotErrorMessage, true);
    // Reached also when errors came in that match none of the caller's sequence numbers.
    SetCommandStatus(command->GetObjectHandle(), command->GetClassId(), true);
}

void CLearningCommon::ProcessNetworkInterface(core::CNetworkInterface* interface,
                                              std::vector<core::CNetworkInterface*>& interfaces,
                                              std::vector<IFSETUP_1_bll::NetworkInterfaceStack_t>& stacks,
                                              std::vector<learning_1_bll::targetAddress_t>& targets,
                                              std::int32_t* ipVersion) {
    CLearningCommandHelper::ValidateNullObject(
        interface, "arp:Validate on ProcessNetworkInterface: network interface object is NULL", nullptr);
    CLearningCommandHelper::ValidateCondition(ipVersion == nullptr,
                                              "arp:Validate on ProcessNetworkInterface: ip version object is NULL");
    // Everything that can be refused is read into locals before the lists are touched, so a zero
    // gateway leaves no half-added interface.
    learning_1_bll::targetAddress_t target;
    // Stays 0 for an interface that is neither IPv4 nor IPv6: it still adds its stack, but no
    // target, and ipVersion keeps its value.
    std::int32_t version = 0;
    if (ReadGatewayTarget<core::CIpv4If>(*interface, CLearningNiUtils::m_zeroIp, learning_1_bll::TARGET_IPV4, target))
        version = 1;
    else if (ReadGatewayTarget<core::CIpv6If>(*interface, CLearningNiUtils::m_zeroIp6, learning_1_bll::TARGET_IPV6,
                                              target))
        version = 2;
    IFSETUP_1_bll::NetworkInterfaceStack_t stack;
    interface->GetNetworkInterfaceStackAsILStructs(stack, nullptr, nullptr);
    if (version != 0) {
        targets.push_back(target);
        *ipVersion = version;
    }
    // Stacks and interfaces grow by one together, so lists that start equally long keep matching
    // indexes; targets can be shorter.
    stacks.push_back(std::move(stack));
    interfaces.push_back(interface);
}

}  // namespace zel::arp
