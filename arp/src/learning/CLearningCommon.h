// CLearningCommon: the process-wide object of the learning code. It holds the look-up maps of the
// exported learning interface, forwards command statuses to the host, and declares the records the
// learning routines pass around (ARP states, saved generator and frame-length settings).
//
// Nothing in the plug-in fills the maps: their look-ups are part of the exported interface. Single
// task: the maps are not guarded.
#pragma once

#include "ByObjectHandle.h"
#include "il/Learning1Types.h"

#include <framework/BaseTypes.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zel::framework {
class CCommand;
class CScriptable;
}  // namespace zel::framework
namespace zel::core {
class CEmulatedDevice;
class CNetworkInterface;
class CPort;
}  // namespace zel::core
namespace zel::l2l3 {
class CStreamBlock;
}

namespace zel::arp {

class CArpNdConfig;
class CLearningCommandHelper;

class CLearningCommon {
public:
    class CPortArpState {};

    class CStreamBlockArpState {
    public:
        l2l3::CStreamBlock* m_streamBlock = nullptr;
    };

    class CDeviceArpState {
    public:
        core::CEmulatedDevice* m_device = nullptr;
    };

    class CArpCachePortSourceInf {
    public:
        std::map<std::uint32_t, std::uint32_t> m_sourceMap;
        std::map<std::uint32_t, std::uint32_t> m_targetMap;
    };

    // Ordered by port first, then by IL handle.
    struct ILInterfaceHandleWithPort_t {
        std::uint32_t ilHandle = 0;
        std::uint32_t port = 0;

        friend bool operator<(const ILInterfaceHandleWithPort_t& a, const ILInterfaceHandleWithPort_t& b) {
            return a.port != b.port ? a.port < b.port : a.ilHandle < b.ilHandle;
        }
    };

    // A port's generator settings from before learning changed them.
    struct GeneratorConfigLearning_t {
        std::uint8_t durationMode = 0;
        double duration = 0;
        std::uint8_t schedulingMode = 0;
        std::uint8_t loadUnit = 0;
        double fixedLoad = 0;
        // The host's 32 bits, kept whole so that a restore gives back what was saved.
        std::uint32_t burstSize = 0;
    };

    // A stream block's frame-length settings from before learning changed them.
    struct StreamBlockConfigLearning_t {
        std::uint8_t frameLengthMode = 0;
        std::uint16_t fixedFrameLength = 0;
    };

    using GeneratorConfigMap = HandleOrderedMap<core::CPort, GeneratorConfigLearning_t>;
    using StreamBlockConfigMap = HandleOrderedMap<l2l3::CStreamBlock, StreamBlockConfigLearning_t>;
    using StreamBlockSet = HandleOrderedSet<l2l3::CStreamBlock>;

    static CLearningCommon& Instance();

    CLearningCommon(const CLearningCommon&) = delete;
    CLearningCommon& operator=(const CLearningCommon&) = delete;

protected:
    CLearningCommon() = default;
    virtual ~CLearningCommon();

    // 0 when the handle is not a key.
    std::uint32_t FindPort(std::uint32_t handle) const;
    bool FindNotifiyIdListHandle(std::uint32_t key, std::vector<std::uint32_t>*& out);
    std::int32_t FindRegisteredNotifyId(std::uint32_t notifierId) const;
    bool FindNetworkInterfaceHandleWithPort(ILInterfaceHandleWithPort_t key, core::CNetworkInterface*& out) const;
    bool FindStreamBlockHandle(std::uint32_t handle, l2l3::CStreamBlock*& out) const;
    bool FindArpCachePortSourceInf(core::CPort* port, CArpCachePortSourceInf*& out);

    void SetCommandStatus(framework::StcHandle handle, framework::ClassId classId, bool flag);
    void HandleArpNdConfig(CArpNdConfig* config, learning_1_bll::LearningConfig_t& learningConfig, int index);

    struct NotifierEntry {
        std::uint32_t notifierId = 0;
        std::vector<std::uint32_t> items;
    };

    std::map<std::uint32_t, std::uint32_t> m_portMap;
    std::map<std::uint32_t, std::vector<std::uint32_t>> m_notifyIdListMap;
    std::map<std::uint32_t, std::int32_t> m_registeredNotifyIdMap;
    std::map<ILInterfaceHandleWithPort_t, core::CNetworkInterface*> m_networkInterfaceMap;
    std::map<std::uint32_t, l2l3::CStreamBlock*> m_streamBlockMap;
    std::map<std::uint32_t, std::vector<NotifierEntry>> m_notifierEntryListMap;
    std::map<std::uint32_t, std::vector<std::uint32_t>> m_handleListMap;
    std::map<std::uint32_t, std::uint32_t> m_ilHandleMap;
    std::map<std::uint32_t, std::uint32_t> m_deviceHandleMap;
    std::map<std::uint32_t, std::uint32_t> m_streamIndexMap;
    std::map<std::uint32_t, std::uint32_t> m_notifierPortMap;
    HandleOrderedMap<core::CPort, CArpCachePortSourceInf> m_arpCachePortSourceInfMap;

private:
    friend class CLearningCommandHelper;

protected:
    // IL interface routines: learning_1.ConfigInterfaces and DeleteInterfaces sent synchronously to the
    // port, a wait that turns faults of the caller's requests into a failure, and one interface's IL
    // stack and gateway target. A null port or command is refused (raised) before anything is sent.

    // True when the IL answered; ilHandles then holds the created interfaces' IL handles. Any other
    // outcome is logged, fails the command and leaves ilHandles as it was; only writing the request raises.
    bool ConfigILInterface(core::CPort* port, std::vector<std::uint32_t>& ilHandles,
                           const std::vector<IFSETUP_1_bll::NetworkInterfaceStack_t>& stacks,
                           framework::CCommand* command);
    // Raises nothing once its arguments pass: a failure is logged and fails the command.
    void DeleteILInterface(core::CPort* port, const std::vector<std::uint32_t>& ilHandles,
                           framework::CCommand* command);
    // Waits for every outstanding reply. A fault that answers one of the sequence numbers logs text and
    // raises; otherwise the command succeeds. The port is not used.
    void WaitForErrors(core::CPort* port, const std::vector<std::int32_t>& sequenceNumbers, const std::string& text,
                       framework::CCommand* command);
    // Appends the interface and its IL stack and, for an IPv4 or IPv6 interface, its gateway as a target
    // and the IP version (1 or 2); a zero gateway or a null argument raises with nothing appended.
    void ProcessNetworkInterface(core::CNetworkInterface* interface, std::vector<core::CNetworkInterface*>& interfaces,
                                 std::vector<IFSETUP_1_bll::NetworkInterfaceStack_t>& stacks,
                                 std::vector<learning_1_bll::targetAddress_t>& targets, std::int32_t* ipVersion);

private:
    // ValidateNullObject with the text "arp:Validate on " + routine + ": " + what + " object is NULL".
    static void ValidateIlRoutineArgument(const framework::CScriptable* object, const std::string& routine,
                                          const std::string& what, framework::CCommand* command);

public:
    // Readies one transmit port for L2 learning: with a fixed learning frame size its stream blocks
    // take that length (the user's lengths saved first), every stream block joins the transmit set,
    // and the port's generator gets the learning settings (the user's saved first). The first settings
    // saved for a port or stream block stay. CZelRunTimeError without an L2 learning configuration
    // (nothing changed) or while the port's generator runs (frame lengths already changed and saved).
    void TransmitSetupForL2TxLearning(core::CPort* port, const StreamBlockSet& streamBlocks, std::uint32_t repeatCount,
                                      std::uint32_t rate, GeneratorConfigMap& savedGeneratorConfigs,
                                      StreamBlockConfigMap& savedFrameSettings, StreamBlockSet& transmitSet,
                                      StreamBlockSet& createdStreamBlocks);

public:
    // The receive side's stop: the running generators of the ports that receive the transmit port's
    // stream blocks (a raw block's expected receive ports, or else every other port of the project; a
    // bound block's destination endpoints' ports) are stopped. CZelRunTimeError, nothing stopped, for a
    // null argument, a receive candidate that is no port or an endpoint without a port.
    void StopL2LearningOnStreamBlockOnRxSide(core::CPort* port, const StreamBlockSet& streamBlocks);
    // One host generator stop command over the ports' running generators, run when there is one; it
    // neither waits nor yields. CZelRunTimeError, nothing stopped, for a null port or one without a
    // generator.
    void StopGeneratorOnPortSet(const HandleOrderedSet<core::CPort>& ports);
};

}  // namespace zel::arp
