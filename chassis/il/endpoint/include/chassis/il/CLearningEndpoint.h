// The learning_1, PortInterface_1 and command_2 services of one simulated port behind the RPC manager:
// the messenger's transport.
//
// Each request is decoded, read by member name with the chassis' own wire code, carried out on the port's
// learning engine, tool interfaces or processes and answered at once (a fault, code FAULT_BAD_REQUEST,
// for a request of a wrong form, an unknown handle, process or name). The port's clock follows the
// host's clock: its next event is a peer task on the host's task manager, so frames, time-outs and
// notifications happen while the host pumps, and a notification never overtakes the answer it follows
// (a started process writes nothing before its ExecBg is answered). The output and exit notifications
// of a process carry the notifyId of its ExecBg as their "id". The port's generator runs on the same
// clock; the port's traffic observer hears each time the port has caught up with it. Not thread-safe.
#pragma once

#include <core/IRpcTransport.h>
#include <core/Messenger.h>
#include <framework/CTaskManager.h>
#include <ilwire/InterfaceStackReader.h>
#include <wynrpc/Message.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "chassis/il/CSimulatedPort.h"

namespace zel::chassis {

class CLearningEndpoint : public core::IRpcTransport, private ILearningObserver, private ICommandObserver {
public:
    static constexpr std::int32_t FAULT_BAD_REQUEST = 400;

    // messenger and dut must outlive the endpoint; install it with messenger.SetTransport.
    CLearningEndpoint(core::Messenger& messenger, CDut& dut);
    ~CLearningEndpoint() override;
    CLearningEndpoint(const CLearningEndpoint&) = delete;
    CLearningEndpoint& operator=(const CLearningEndpoint&) = delete;

    bool Send(std::span<const std::uint8_t> request) override;

    CSimulatedPort& Port() noexcept { return m_port; }
    // The port's generator from the host's time on (its streams are defined on Port().Generator()).
    void StartTraffic();
    void StopTraffic();
    // Whether a stream still has frames to send at the host's time.
    bool IsTransmitting();
    // Defines a stream block the learning requests can name (what it resolves; its frames are the generator's).
    void DefineStreamBlock(std::uint32_t index, const StreamBlockDefinition& definition);
    // How many requests of that name (e.g. "learning_1.SetLearningParams") were answered, faults included.
    std::size_t Served(const std::string& requestName) const;

private:
    using Handler = void (CLearningEndpoint::*)(const wynrpc::Message& request, wynrpc::Message& response);
    // A wire reader of a request's interface stack list, from its bytes.
    using StackListReader = std::uint32_t (*)(std::span<const std::uint8_t> request,
                                              const ::chassis::il::wire::StackVisitor& visit);

    void OnStateNotification(const StateNotice& notice) override;
    void OnStatsNotification(const StatsNotice& notice) override;

    void OnOutput(std::uint32_t notifyId, std::int32_t processId, const std::string& line) override;
    void OnExit(std::uint32_t notifyId, std::int32_t processId, std::int32_t exitCode) override;

    void ConfigPortInterfaces(const wynrpc::Message& request, wynrpc::Message& response);
    void DeletePortInterfaces(const wynrpc::Message& request, wynrpc::Message& response);
    void MapIfBlockIndexToIfName(const wynrpc::Message& request, wynrpc::Message& response);
    void ExecBg(const wynrpc::Message& request, wynrpc::Message& response);
    void Quit(const wynrpc::Message& request, wynrpc::Message& response);
    void ConfigInterfaces(const wynrpc::Message& request, wynrpc::Message& response);
    void UpdateInterfaces(const wynrpc::Message& request, wynrpc::Message& response);
    void DeleteInterfaces(const wynrpc::Message& request, wynrpc::Message& response);
    void SetLearningParams(const wynrpc::Message& request, wynrpc::Message& response);
    void StartLearning(const wynrpc::Message& request, wynrpc::Message& response);
    void StopLearning(const wynrpc::Message& request, wynrpc::Message& response);
    void GetLearningResult(const wynrpc::Message& request, wynrpc::Message& response);
    void RequestStateNotification(const wynrpc::Message& request, wynrpc::Message& response);
    void DeleteStateNotifier(const wynrpc::Message& request, wynrpc::Message& response);
    void RequestStatsNotification(const wynrpc::Message& request, wynrpc::Message& response);
    void DeleteStatsNotifier(const wynrpc::Message& request, wynrpc::Message& response);
    void ResetStats(const wynrpc::Message& request, wynrpc::Message& response);

    // The stacks of the request being answered, read from its bytes by read as they are configured.
    CInterfaceTable::StackReader StacksOfRequest(StackListReader read) const;
    // The request as the handlers take it: decoded whole, or only its head for a request its handler
    // reads from m_requestBytes.
    static wynrpc::Message ReadHeadOrWhole(std::span<const std::uint8_t> bytes);
    // Raises Rv_wire_error when a request read from its bytes proves malformed past its head.
    wynrpc::Message Answer(const wynrpc::Message& request);
    void Deliver(const wynrpc::Message& message);
    void Deliver(std::span<const std::uint8_t> bytes);
    // Delivers at once, or after the answer when a request is being answered (a stopped process's last
    // lines and its exit follow the Quit answer).
    void Notify(wynrpc::Message message);
    // Brings the port to the host's time, then schedules its next event.
    void CatchUp();
    void Rearm();

    static const std::map<std::string, Handler>& Handlers();

    core::Messenger& m_messenger;
    CSimulatedPort m_port;
    std::map<std::string, std::size_t> m_served;
    framework::CTaskManager::TaskId m_nextEvent = 0;
    bool m_armed = false;
    bool m_answering = false;
    std::vector<wynrpc::Message> m_heldNotifications;
    // The bytes of the request being answered.
    std::span<const std::uint8_t> m_requestBytes;
};

}  // namespace zel::chassis
