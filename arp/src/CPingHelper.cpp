/*
 * Drives one ping as a chain of asynchronous requests, where the handler of one answer sets off
 * the next step. Three members shared by the handlers decide how it ends: m_state holds the phase,
 * m_pendingRequests counts the asynchronous requests still unanswered, and m_interfaceConfigured
 * tells whether interfaces remain to be deleted. Answers and notifications can arrive in different
 * orders, so several paths reach Terminate, and the helper deletes itself only on the one that
 * finds nothing outstanding. After a call to CleanUp or Terminate the object may be gone, so no
 * member may be touched.
 */
#include "CPingHelper.h"

#include "CPingHelperManager.h"
#include "LearningCommonUtils.h"
#include "LogCall.h"
#include "il/Command2Messages.h"
#include "il/PortInterface1Messages.h"
#include "il/SharedMessageBodies.h"
#include "model/ReportProperties.h"

#include <core/CEmulatedDevice.h>
#include <core/CNetworkInterface.h>
#include <framework/CClock.h>
#include <framework/CHandleRegistry.h>
#include <framework/LogLevel.h>
#include <wynrpc/Rv_exception.h>

namespace zel::arp {
namespace {

using framework::LOG_DEBUG;
using framework::LOG_ERROR;
using framework::LOG_WARN;

inline constexpr LoggerName kDevLog{"content.learning.PingHelper"};
inline constexpr LoggerName kUserLog{"user.arpnd.PingHelper"};
// Dev writes to the first logger alone and carries the RPC details; Both also reaches the user's
// logger and is kept for errors that stop a ping.
constexpr LogTo<kDevLog> Dev;
constexpr LogToBoth<kDevLog, kUserLog> Both;

// The longest a ping program waits for replies after its last request.
constexpr std::uint64_t kProgramLingerMs = 10000;

// The get_msg_type values ReadExpected is asked for: kAnswer in the handlers of requests,
// kNotification in the output and exit handlers.
constexpr int kAnswer = 1;
constexpr int kNotification = 0;

void LogFault(const char* what, const wynrpc::Message& message) {
    Dev(LOG_WARN, "Received fault for ", what, ": Code : ", message.get_fault_code(), " Msg : ",
        message.get_fault_string());
}

void LogNotSent(const wynrpc::Message& message) {
    Dev(LOG_WARN, "Could not send ", message.get_request_name(), " message ", "\n");
}

// A message of the expected type whose members can be read; anything else is logged as a fault of what.
template <typename Read>
bool ReadExpected(const wynrpc::Message* message, int expectedType, const char* what, Read&& read) {
    // A null message is refused without a log line, while a wrong type or an unreadable member is
    // logged. Callers see the same false for all three. Only Rv_exception is caught, so another
    // exception thrown by read would pass through.
    if (message == nullptr) return false;
    if (message->get_msg_type() != expectedType) {
        LogFault(what, *message);
        return false;
    }
    try {
        read(*message);
        return true;
    } catch (const wynrpc::Rv_exception&) {
        Dev(LOG_WARN, "Received fault for ", what, ": Code : 0 Msg : unreadable ", message->get_request_name());
        return false;
    }
}

}  // namespace

CPingHelper::CPingHelper(std::uint32_t deviceHandle, std::uint32_t interval, std::uint32_t frameCount,
                         const common::CIpAddress& ipv4Dst, const common::CIpv6Address& ipv6Dst, bool autoTerminate)
    : m_deviceHandle(deviceHandle),
      m_frameCount(frameCount),
      m_interval(interval),
      m_autoTerminate(autoTerminate),
      m_ipv4DstAddr(ipv4Dst),
      m_ipv6DstAddr(ipv6Dst),
      m_interfaceNameCallback(this, &CPingHelper::ConfigInterfaceCallBack),
      m_startPingDelegate(core::CRpcManager::ResponseHandler(this, &CPingHelper::OnStartPing)),
      m_outputDelegate(core::CRpcManager::ResponseHandler(this, &CPingHelper::OnOutputNotification)),
      m_deleteInterfacesDelegate(core::CRpcManager::ResponseHandler(this, &CPingHelper::OnDeleteInterfaces)),
      m_configInterfacesDelegate(core::CRpcManager::ResponseHandler(this, &CPingHelper::OnConfigInterfaces)),
      m_exitDelegate(core::CRpcManager::ResponseHandler(this, &CPingHelper::OnExitDelegate)),
      m_quitDelegate(core::CRpcManager::ResponseHandler(this, &CPingHelper::OnQuitDelegate)) {
    // m_port stays null when the handle is not registered or no port is found for the device.
    // StartPing tests for that before anything is sent, and the sending methods then dereference
    // m_port without a test.
    if (framework::CScriptable* device = framework::CHandleRegistry::Instance().Find(deviceHandle))
        m_port = dynamic_cast<core::CPort*>(device->GetObject(
            core::CPort::CLASS_ID, {0, core::CEmulatedDevice::RELATION_DEVICE_PORT}));
}

// The end states are listed one by one because their values are not contiguous:
// PING_COULD_NOT_START is 1, below the live states 2 and 3, so a test such as "at least 4" would
// miss it.
bool CPingHelper::IsEnded() const {
    return m_state == PING_COULD_NOT_START || m_state == PING_ENDED_WITH_ERROR || m_state == PING_ENDED;
}

std::string CPingHelper::GetDeviceName() const {
    // Looked up by handle on each call instead of through a kept pointer, so a device that is no
    // longer registered gives "Unknown".
    framework::CScriptable* device = framework::CHandleRegistry::Instance().Find(m_deviceHandle);
    return device ? device->GetName() : "Unknown";
}

std::uint32_t CPingHelper::PortHandle() const { return m_port ? m_port->GetObjectHandle() : 0; }

// ---- starting

bool CPingHelper::StartPing(std::ostream& messages) {
    CPingHelperManager& manager = CPingHelperManager::Instance();
    // An offline port is refused before its ping status is touched. A failed configuration sets
    // the status to FAILURE, and a missing port gets the general message below, with no status to
    // update.
    if (m_port && !m_port->GetOnline()) {
        messages << "Port " << m_port->GetMessengerName() << "is not Online";
        return false;
    }
    if (m_port && ConfigureInterface()) {
        manager.UpdatePingStatusForPort(PortHandle(), ReportStatus::INPROGRESS);
        return true;
    }
    messages << "Error occured while configuring interfaces for Ping on device " << GetDeviceName();
    if (m_port) manager.UpdatePingStatusForPort(PortHandle(), ReportStatus::FAILURE);
    return false;
}

std::vector<const core::CNetworkInterface*> CPingHelper::NetworkInterfaces() const {
    framework::ScriptableVec found;
    CLearningCommonUtils::FindInterfacesByDevice(m_deviceHandle, found);
    std::vector<const core::CNetworkInterface*> interfaces;
    // Each object found is looked up again by its handle; those no longer registered, or not
    // network interfaces, are dropped and the order of the rest is kept.
    for (const framework::CScriptable* object : found)
        if (const auto* interface = dynamic_cast<const core::CNetworkInterface*>(
                framework::CHandleRegistry::Instance().Find(object->GetObjectHandle())))
            interfaces.push_back(interface);
    return interfaces;
}

bool CPingHelper::ConfigureInterface() {
    const std::vector<const core::CNetworkInterface*> interfaces = NetworkInterfaces();
    if (interfaces.empty()) {
        Both(LOG_ERROR, GetDeviceName(), " does not have valid inteface to use for Ping ", "\n");
        return false;
    }
    InterfaceStackList stacks;
    for (const core::CNetworkInterface* interface : interfaces)
        interface->GetNetworkInterfaceStackAsILStructs(stacks.emplace_back(), nullptr, nullptr);
    wynrpc::Message message;
    BuildPortInterfaceConfigInterfacesRequest(message, stacks, true);
    if (!Send(message, m_configInterfacesDelegate)) return false;
    // Set when the request goes out, not when it is answered. From here CanDelete is false, and a
    // CleanUp after a failed answer still asks for the interfaces to be deleted.
    m_interfaceConfigured = true;
    m_state = PING_INTERFACES_REQUESTED;
    return true;
}

void CPingHelper::OnConfigInterfaces(std::uint16_t, wynrpc::Message* message, void*) {
    Dev(LOG_DEBUG, "OnConfigInterfaces");
    // Counted down before anything else, for a faulty answer too; otherwise CanDelete would stay
    // false and the helper could never delete itself.
    --m_pendingRequests;
    if (!ReadExpected(message, kAnswer, "ConfigInterface",
                      [this](const wynrpc::Message& answer) { ReadIlHandleList(answer, m_ilHandles); })) {
        // The ping never ran.
        m_state = PING_ENDED_WITH_ERROR;
        CleanUp();
        return;
    }
    std::vector<std::string> names;
    // Without handles there is nothing to ask names for. The empty list makes the callback's first
    // argument false, which ends the ping as PING_COULD_NOT_START.
    if (!m_ilHandles.empty()) names = MapInterfaceNames();
    m_interfaceNameCallback(!names.empty(), names);
}

std::vector<std::string> CPingHelper::MapInterfaceNames() {
    wynrpc::Message request;
    wynrpc::Message response;
    // The second list holds one zero for each handle, so three handles go out with {0, 0, 0}. The
    // call below is synchronous and therefore leaves m_pendingRequests alone.
    BuildMapIfBlockIndexToIfNameRequest(request, m_ilHandles, std::vector<std::uint32_t>(m_ilHandles.size(), 0), true);
    std::vector<std::string> names;
    if (core::CRpcManager::Instance().SendSyncMessage(*m_port, request, response, 0) != 0) {
        LogNotSent(request);
        return names;
    }
    if (ReadExpected(&response, kAnswer, "MapIfBlockIndexToIfName",
                     [&names](const wynrpc::Message& answer) { ReadIfNameList(answer, names); }) &&
        names.empty())
        Dev(LOG_WARN, "Could not retrieve interface name ", "\n");
    return names;
}

void CPingHelper::ConfigInterfaceCallBack(bool ok, std::vector<std::string> names) {
    std::string command;
    if (ok) {
        // The registrations come before the command is executed because ExecuteCommand sends
        // m_outputNotifyId along, and IsOwn later recognises the notifications by it. If no
        // command line results, CleanUp withdraws them again.
        RegisterOutputNotification();
        RegisterExitNotification();
        GenerateCommandString(command, names);
    }
    if (command.empty()) {
        m_state = PING_COULD_NOT_START;
        CleanUp();
        return;
    }
    ExecuteCommand(command);
}

// ---- notifications

bool CPingHelper::Register(const std::string& name, const Delegate& delegate, std::int32_t& registrationId) {
    return core::CRpcManager::Instance().RegisterForNotification(*m_port, name, delegate, nullptr, &registrationId) ==
           0;
}

bool CPingHelper::Deregister(std::int32_t& registrationId) {
    // Zero stands for "not registered" and counts as success, so withdrawing twice does nothing
    // the second time. That happens when StopPing cannot send its request and goes on to CleanUp.
    if (registrationId == 0) return true;
    core::CRpcManager::Status status = core::CRpcManager::STATUS_UNKNOWN_REGISTRATION;
    try {
        status = core::CRpcManager::Instance().DeregisterForNotification(*m_port, registrationId);
    } catch (const wynrpc::Rv_exception&) {
        // A failing RPC layer: the registration counts as not withdrawn.
    }
    // Cleared even when the withdrawal failed, so it is not tried again. For the output
    // registration this also makes IsOwn refuse later notifications.
    registrationId = 0;
    return status == 0;
}

bool CPingHelper::RegisterOutputNotification() {
    if (Register("command_2.OutputNotify", m_outputDelegate, m_outputNotifyId)) return true;
    Dev(LOG_DEBUG, "Could not send Output Notify Ping message");
    return false;
}

bool CPingHelper::RegisterExitNotification() {
    if (Register("command_2.ExitNotify", m_exitDelegate, m_exitNotifyId)) return true;
    Dev(LOG_DEBUG, "Could not send Exit Notify Ping message");
    return false;
}

bool CPingHelper::UnRegisterOutputNotification() {
    if (Deregister(m_outputNotifyId)) return true;
    Dev(LOG_DEBUG, "Could not Unregister for Ouput Notify message");
    return false;
}

bool CPingHelper::UnRegisterExitNotification() {
    if (Deregister(m_exitNotifyId)) return true;
    Dev(LOG_DEBUG, "Could not Unregister for Exit Notify message");
    return false;
}

// The output registration's id identifies exit notifications as well, since it is the id sent with
// ExecBg. With id 7 and no process id yet, any notification carrying 7 is accepted; once the
// process id is 412, only 7 together with 412 is.
bool CPingHelper::IsOwn(std::uint32_t id, std::int32_t processId) const {
    // Before the ExecBg answer the process id is not known yet; the registration id alone tells then.
    return m_outputNotifyId != 0 && id == static_cast<std::uint32_t>(m_outputNotifyId) &&
           (m_processId == 0 || processId == m_processId);
}

// ---- the program

void CPingHelper::ExecuteCommand(const std::string& command) {
    wynrpc::Message message;
    BuildExecBgRequest(message, command, true, static_cast<std::uint32_t>(m_outputNotifyId));
    if (core::CRpcManager::Instance().SendAsyncMessage(*m_port, message, &m_startPingDelegate, nullptr, 0) < 0) {
        Dev(LOG_DEBUG, "Error Occured while starting Ping");
        m_state = PING_ENDED_WITH_ERROR;
        CleanUp();
        return;
    }
    ++m_pendingRequests;
    m_state = PING_RUNNING;
    m_runningSinceMs = framework::CClock::NowMs();
}

void CPingHelper::OnStartPing(std::uint16_t, wynrpc::Message* message, void*) {
    --m_pendingRequests;
    std::int32_t processId = 0;
    const bool answered = ReadExpected(message, kAnswer, "StartPing", [&processId](const wynrpc::Message& answer) {
        Dev(LOG_DEBUG, "Processing response for msg type: ", answer.get_request_name());
        ReadExecBgResponse(answer, processId);
    });
    // Example: the exit arrives while ExecBg is unanswered, so CleanUp sends the deletion and two
    // requests are pending. If the deletion is answered first, one is left and OnDeleteInterfaces
    // does not terminate; this branch then does, at zero. In the other order Terminate finds
    // CanDelete false here, and OnDeleteInterfaces finishes the job.
    if (IsEnded()) {
        // The program ended before its start was answered: this answer was the last one awaited.
        Terminate();
    } else if (answered) {
        // StopPing does nothing until this is set, because Quit needs the process id.
        m_processId = processId;
    } else {
        m_state = PING_ENDED_WITH_ERROR;
        CleanUp();
    }
}

void CPingHelper::OnOutputNotification(std::uint16_t, wynrpc::Message* message, void*) {
    std::uint32_t id = 0;
    std::int32_t processId = 0;
    std::string output;
    if (!ReadExpected(message, kNotification, "Ouput Notification", [&](const wynrpc::Message& notification) {
            Dev(LOG_DEBUG, "Processing Output Notification for msg type: ", notification.get_request_name());
            ReadOutputNotify(notification, id, processId, output);
        }))
        return;
    if (!IsOwn(id, processId)) return;
    // m_output gathers the whole text for the log written by Terminate, while UpdateOutput gets
    // just the new piece.
    m_output += output;
    UpdateOutput(output);
}

void CPingHelper::OnExitDelegate(std::uint16_t, wynrpc::Message* message, void*) {
    std::uint32_t id = 0;
    std::int32_t processId = 0;
    std::int32_t exitCode = 0;
    if (!ReadExpected(message, kNotification, "Exit Notification", [&](const wynrpc::Message& notification) {
            Dev(LOG_DEBUG, "Processing Exit Notification for msg type: ", notification.get_request_name());
            ReadExitNotify(notification, id, processId, exitCode);
        })) {
        m_state = PING_ENDED_WITH_ERROR;
    } else if (IsOwn(id, processId)) {
        // A readable notification for another ping falls to the last branch and returns, so it
        // neither changes the state nor starts the clean-up.
        m_state = EndStateOf(exitCode);
    } else {
        return;
    }
    CleanUp();
}

// Only a positive exit code counts as an error: 1 gives PING_ENDED_WITH_ERROR, while 0 and -1 give
// PING_ENDED.
PingHelperState CPingHelper::EndStateOf(std::int32_t exitCode) {
    return exitCode > 0 ? PING_ENDED_WITH_ERROR : PING_ENDED;
}

void CPingHelper::StopPing() {
    if (m_processId == 0) return;
    // Withdrawing first sets m_outputNotifyId to 0, so a readable exit notification still on its
    // way is ignored and the end state comes from the answer to Quit.
    UnRegisterOutputNotification();
    UnRegisterExitNotification();
    wynrpc::Message message;
    BuildQuitRequest(message, m_processId);
    if (core::CRpcManager::Instance().SendAsyncMessage(*m_port, message, &m_quitDelegate, nullptr, 0) < 0) {
        Dev(LOG_DEBUG, "Error Occured while stoppinging Ping");
        m_state = PING_ENDED;
        CleanUp();
        return;
    }
    ++m_pendingRequests;
}

void CPingHelper::OnQuitDelegate(std::uint16_t, wynrpc::Message* message, void*) {
    --m_pendingRequests;
    std::int32_t exitCode = 0;
    const bool answered = ReadExpected(message, kAnswer, "StopPing", [&exitCode](const wynrpc::Message& answer) {
        Dev(LOG_DEBUG, "Processing response for msg type: ", answer.get_request_name());
        ReadQuitResponse(answer, exitCode);
    });
    m_state = answered ? EndStateOf(exitCode) : PING_ENDED_WITH_ERROR;
    // When the deletion was sent, its answer brings the helper to Terminate. When it was not, no
    // answer will come, so the flag is cleared and Terminate is called here.
    if (!DeleteInterface()) {
        m_interfaceConfigured = false;
        Terminate();
    }
}

// ---- the end

bool CPingHelper::DeleteInterface() {
    wynrpc::Message message;
    BuildPortInterfaceDeleteInterfacesRequest(message, m_ilHandles, true);
    return Send(message, m_deleteInterfacesDelegate);
}

void CPingHelper::ReleaseInterfaces() {
    // Interfaces whose deletion cannot be sent are given up: waiting for them would never end.
    if (m_interfaceConfigured && !DeleteInterface()) m_interfaceConfigured = false;
}

void CPingHelper::OnDeleteInterfaces(std::uint16_t, wynrpc::Message* message, void*) {
    --m_pendingRequests;
    ReadExpected(message, kAnswer, "Delete Interface", [](const wynrpc::Message& answer) {
        Dev(LOG_DEBUG, "Processing response for msg type: ", answer.get_request_name());
    });
    // Cleared whatever the answer said, so a refused deletion does not keep the helper alive. If
    // another request is still pending, the handler of its answer has to end the helper.
    m_interfaceConfigured = false;
    if (m_pendingRequests == 0) Terminate();
}

void CPingHelper::CheckProgress() {
    if (m_state != PING_RUNNING) return;
    const bool offline = !m_port || !m_port->GetOnline();
    // A frame count of 0 switches off only the time limit; an offline port still ends such a ping.
    if (!offline && (m_frameCount == 0 || framework::CClock::NowMs() - m_runningSinceMs <= ExitBoundMs())) return;
    Both(LOG_ERROR, "Ping from ", GetDeviceName(), offline ? " ended: its port is offline" : " ended: no exit was reported");
    m_state = PING_ENDED_WITH_ERROR;
    CleanUp();
}

std::uint64_t CPingHelper::ExitBoundMs() const {
    // For 5 frames at an interval of 2 this is 5 * 2 * 1000 = 10000, plus 10000 of linger, plus
    // the reply timeout. The first factor is widened to 64 bits because 100000 frames at 60 would
    // give 6000000000, which does not fit in 32.
    return std::uint64_t{m_frameCount} * m_interval * 1000 + kProgramLingerMs +
           core::CRpcManager::Instance().GetReplyTimeout();
}

void CPingHelper::CleanUp() {
    // With the process id gone, a later StopPing returns at once. Terminate has to stay last, as
    // it may delete this object.
    m_processId = 0;
    ReleaseInterfaces();
    UnRegisterOutputNotification();
    UnRegisterExitNotification();
    Terminate();
}

void CPingHelper::Terminate() {
    // Keeps a failure state set earlier. That matters because Terminate can run twice for one
    // ping: from CleanUp, while the deletion is unanswered, and again from OnDeleteInterfaces.
    if (!IsFailed()) m_state = PING_ENDED;
    Dev(LOG_DEBUG, m_output);
    // Without m_autoTerminate the helper only records its end here; it neither reports nor deletes
    // itself.
    if (!m_autoTerminate || !CanDelete()) return;
    ReportEnd();
    delete this;
}

void CPingHelper::LeaveManager() {
    if (m_leftManager) return;
    CPingHelperManager::Instance().RemoveHelperFromDb(m_deviceHandle);
    m_leftManager = true;
}

void CPingHelper::ReportEnd() {
    LeaveManager();
    if (m_port) CPingHelperManager::Instance().UpdatePingStatusForPort(PortHandle(), ReportStatus::IDLE);
    UpdatePingReportCounters();
}

bool CPingHelper::Send(wynrpc::Message& message, const Delegate& delegate) {
    if (core::CRpcManager::Instance().SendAsyncMessage(*m_port, message, &delegate, nullptr, 0) != 0) {
        LogNotSent(message);
        return false;
    }
    // Counted only after a successful send, since a request that never left gets no answer to
    // count it down again.
    ++m_pendingRequests;
    return true;
}

}  // namespace zel::arp
