// CPingHelper: one ping from one emulated device, run by the chassis's own ping program on the device's
// port.
//
// The road: PortInterface_1.ConfigInterfaces for the device's interface stacks, the IL's names for
// them (PortInterface_1.MapIfBlockIndexToIfName, synchronous), registrations for command_2's output and
// exit notifications, command_2.ExecBg with the command line; the output is collected into the port's
// PingReport, and after the exit (or a stop: command_2.Quit) PortInterface_1.DeleteInterfaces.
// Every failure takes the same ending sequence (CleanUp). A helper may be deleted only when CanDelete
// says so: no answer of the RPC manager can reach it then.
#pragma once

#include <core/CPort.h>
#include <core/CRpcManager.h>
#include <fastdelegate/FastDelegate.h>
#include <framework/CScriptable.h>
#include <common/CIpAddress.h>
#include <common/CIpv6Address.h>
#include <wynrpc/Message.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace zel::core {
class CNetworkInterface;
}

namespace zel::arp {

// The values of CPingHelper's state.
enum PingHelperState : std::uint8_t {
    PING_NEW = 0,
    PING_COULD_NOT_START = 1,
    PING_INTERFACES_REQUESTED = 2,
    PING_RUNNING = 3,
    PING_ENDED_WITH_ERROR = 4,
    PING_ENDED = 5,
};

class CPingHelper {
public:
    using NameCallback = fastdelegate::FastDelegate2<bool, std::vector<std::string>>;

    static const std::string SPACE_STR;
    static const std::string NEWLINE_STR;
    static const std::string PINGTX_STR;
    static const std::string PINGRX_STR;
    // Part of the exported interface; the plug-in itself neither reads nor writes it.
    static int m_count;

    CPingHelper(std::uint32_t deviceHandle, std::uint32_t interval, std::uint32_t frameCount,
                const common::CIpAddress& ipv4Dst, const common::CIpv6Address& ipv6Dst, bool autoTerminate);
    CPingHelper(const CPingHelper&) = delete;
    CPingHelper& operator=(const CPingHelper&) = delete;
    ~CPingHelper() = default;

    // False, with the reason in messages, when the ping could not be set off; nothing was sent then.
    bool StartPing(std::ostream& messages);
    // Sends command_2.Quit for the running ping; nothing while its process id is not known.
    void StopPing();
    void Terminate();
    void CleanUp();
    // Ends, failed, a running ping that can no longer end by itself: its port went offline, or no exit
    // came long after the program's last reply could have (a ping of N frames, one every interval
    // seconds, exits within N intervals and its linger). A ping without a frame count runs until stopped.
    void CheckProgress();
    // True when the helper's interfaces are gone and none of its requests awaits an answer.
    bool CanDelete() const { return !m_interfaceConfigured && m_pendingRequests == 0; }
    // Takes the helper's entry out of the manager, once, so that no stop reaches it any more.
    void LeaveManager();
    // The end report of a helper about to be deleted: out of the manager, the port's status back to
    // IDLE and the counters into its PingReport.
    void ReportEnd();

    std::uint8_t GetState() const { return m_state; }
    void SetState(std::uint8_t state) { m_state = state; }
    std::uint32_t GetDeviceList() const { return m_deviceHandle; }
    bool IsEnded() const;
    bool IsFailed() const { return m_state == PING_COULD_NOT_START || m_state == PING_ENDED_WITH_ERROR; }

    // ---- the command line and the output (exposed for their tests)
    void GenerateCommandString(std::string& command, std::vector<std::string> names);
    std::string GetDstAddress(const core::CNetworkInterface& interface) const;
    // The interface's own address; the command line names none.
    std::string GetSrcAddress(const core::CNetworkInterface& interface) const;
    static void FindCounts(const std::string& text, const std::string& marker, std::vector<int>& counts);
    void UpdateOutput(const std::string& text);
    void UpdatePingReportCounters();
    const std::string& GetOutput() const { return m_output; }

private:
    using Delegate = core::CRpcManager::ResponseDelegate;

    bool ConfigureInterface();
    void OnConfigInterfaces(std::uint16_t status, wynrpc::Message* message, void* context);
    // The IL's names of the configured interfaces; empty when they could not be had.
    std::vector<std::string> MapInterfaceNames();
    void ConfigInterfaceCallBack(bool ok, std::vector<std::string> names);
    bool RegisterOutputNotification();
    bool RegisterExitNotification();
    bool UnRegisterOutputNotification();
    bool UnRegisterExitNotification();
    void ExecuteCommand(const std::string& command);
    void OnStartPing(std::uint16_t status, wynrpc::Message* message, void* context);
    void OnOutputNotification(std::uint16_t status, wynrpc::Message* message, void* context);
    void OnExitDelegate(std::uint16_t status, wynrpc::Message* message, void* context);
    void OnQuitDelegate(std::uint16_t status, wynrpc::Message* message, void* context);
    bool DeleteInterface();
    void OnDeleteInterfaces(std::uint16_t status, wynrpc::Message* message, void* context);
    // Deletes the interfaces when they were configured; a deletion that cannot be sent gives them up.
    void ReleaseInterfaces();
    std::string GetDeviceName() const;
    bool IsCustomIpv4DstAddr() const { return !m_ipv4DstAddr.IsZero(); }
    bool IsCustomIpv6DstAddr() const { return !m_ipv6DstAddr.IsZero(); }
    // The device's IPv4 interfaces, then its IPv6 ones.
    std::vector<const core::CNetworkInterface*> NetworkInterfaces() const;
    std::uint32_t PortHandle() const;
    std::uint64_t ExitBoundMs() const;
    bool Send(wynrpc::Message& message, const Delegate& delegate);
    bool Register(const std::string& name, const Delegate& delegate, std::int32_t& registrationId);
    bool Deregister(std::int32_t& registrationId);
    // Whether a notification is meant for this helper's ping.
    bool IsOwn(std::uint32_t id, std::int32_t processId) const;
    static PingHelperState EndStateOf(std::int32_t exitCode);
    void AppendPingOptions(const core::CNetworkInterface& interface, const std::string& name, std::string& command);
    framework::CScriptable* PingReport() const;

    std::int32_t m_processId = 0;
    std::int32_t m_outputNotifyId = 0;
    std::int32_t m_exitNotifyId = 0;
    std::vector<std::uint32_t> m_ilHandles;
    std::uint32_t m_deviceHandle;
    core::CPort* m_port = nullptr;
    std::uint32_t m_frameCount;
    std::uint32_t m_interval;
    std::string m_output;
    bool m_autoTerminate;
    std::uint8_t m_state = PING_NEW;
    bool m_interfaceConfigured = false;
    int m_pendingRequests = 0;
    // Removal is by device: a second one would take the entry of a later helper of the same device.
    bool m_leftManager = false;
    // When ExecBg went out; the exit is awaited from then on.
    std::uint64_t m_runningSinceMs = 0;
    common::CIpAddress m_ipv4DstAddr;
    common::CIpv6Address m_ipv6DstAddr;
    NameCallback m_interfaceNameCallback;
    Delegate m_startPingDelegate;
    Delegate m_outputDelegate;
    Delegate m_deleteInterfacesDelegate;
    Delegate m_configInterfacesDelegate;
    Delegate m_exitDelegate;
    Delegate m_quitDelegate;
};

}  // namespace zel::arp
