// The learning record of one test port. It mirrors on the port's IL module learning_1 the port's
// ARP/ND-capable emulated interfaces (configured, updated and deleted there, with the IL handles the
// IL gave them) and its stream blocks, sends the port's learning parameters, and holds the port-wide
// state notifier whose notifications it writes into the data model and cuts into one slice per ARP/ND
// job.
//
// The record is not copied or moved: the IL event handler addresses its callback members while
// requests or notifiers are outstanding. A record that must go away while one of its own members is
// running (its port goes offline inside a callback or a wait) is freed when the outermost of them
// returns.
#pragma once

#include "ArpNdIlEventHandler.h"
#include "FlatHandleLists.h"
#include "FlatHandleMap.h"
#include "ILearningDb.h"
#include "PortChanges.h"
#include "SparseHandleLists.h"

#include <common/CMacAddress.h>
#include <framework/CScriptable.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zel::core {
class CEmulatedDevice;
class CNetworkInterface;
class CPort;
}  // namespace zel::core

namespace zel::arp {

class CArpNdConfig;

class CPortIfCfgMgr {
public:
    using HandleVec = std::vector<std::uint32_t>;
    using StackVec = CArpNdIlEventHandler::StackVec;

    // The six lists of one state notification, in the order of the notification.
    struct StateNotificationRecord {
        HandleList streamIndexes;
        LearningStateList streamStates;
        MacAddressList streamMacs;
        HandleList ilHandles;
        LearningStateList interfaceStates;
        MacAddressList interfaceMacs;
    };

    // Request actions of the table of outstanding requests.
    static constexpr std::uint8_t ACTION_ADD = 0;
    static constexpr std::uint8_t ACTION_DELETE = 1;
    static constexpr std::uint8_t ACTION_UPDATE = 2;

    explicit CPortIfCfgMgr(core::CPort* port);
    ~CPortIfCfgMgr();
    CPortIfCfgMgr(const CPortIfCfgMgr&) = delete;
    CPortIfCfgMgr& operator=(const CPortIfCfgMgr&) = delete;

    // Frees the record now, or, while one of its members is on the stack, when the outermost returns.
    static void Free(std::unique_ptr<CPortIfCfgMgr> record);

    // ---- life
    bool Setup(const CArpNdConfig* config);
    // Visits what changed behind the port and the work left from the last apply. True when it sent
    // the learning parameters or ran the interface requests.
    bool Update(const CArpNdConfig* config, const PortChanges& changes);
    // Forgets the items and the port's notifiers; nothing is sent.
    bool Teardown();
    void OnPortOnlineChanged(framework::CScriptable* object, framework::PropId id);

    // ---- learning parameters: one learning_1.SetLearningParams; only a fault answer is looked at
    void SendBasePortConfig(const CArpNdConfig* config);
    static learning_1_bll::LearningConfig_t LearningConfigFrom(const CArpNdConfig& config);
    // The IL faulted the request of that sequence number; when it is this record's last learning
    // parameters, they go out again at the next apply.
    void OnLearningParamsFault(std::uint32_t seqNo);

    // ---- interface requests and their answers
    void ConfigInterfaces();
    void DeleteInterfaces();
    void UpdateInterfaces();
    void CfgIfRespHandler(std::uint32_t requestId, const HandleVec& ilHandles);
    void IlStatusMessageHandler(std::uint32_t requestId, bool ok);
    // Late answers to these requests are dropped by the IL event handler; the table stays.
    void ReleasePendingRequests();

    // ---- the port-wide notifier and the distribution of its notifications
    void UpdateLearningNotifications();
    void RequestStatusCallback(std::uint32_t notifier, bool ok, const HandleVec& sizes, const HandleVec& unused);
    void StateNotification(const HandleList& streamIndexes, const LearningStateList& streamStates,
                           const MacAddressList& streamMacs, const HandleList& ilHandles,
                           const LearningStateList& interfaceStates, const MacAddressList& interfaceMacs);

    // ---- queries; output lists are appended to
    // True when the IL accepted the port-wide notifier and the port is registered for its notifications.
    bool HasPortNotifier() const;
    // The port's or the device's interfaces in one walk, as the learning database gives them.
    bool GetInterfacesOnPort(ILearningDb::InterfaceLists& lists) const;
    bool GetInterfacesOnDevice(std::uint32_t device, ILearningDb::InterfaceLists& lists) const;
    // The recorded interfaces that have no IL handle yet.
    void GetUnconfiguredInterfacesOnPort(HandleVec& interfaces) const;
    bool GetAllInterfacesOnPort(HandleVec& interfaces, HandleVec& ilHandles, HandleVec& notifiers) const;
    bool GetAllInterfacesOnDevice(std::uint32_t device, HandleVec& interfaces, HandleVec& ilHandles,
                                  HandleVec& notifiers) const;
    bool GetAllStreamBlocksOnPort(HandleVec& streamBlocks, HandleVec& streamIndexes, HandleVec& notifiers) const;
    // Leaves out bound stream blocks.
    bool GetAllRawStreamBlocksOnPort(HandleVec& streamBlocks, HandleVec& streamIndexes, HandleVec& notifiers) const;
    bool GetStreamBlockOnPort(std::uint32_t streamBlock, std::uint32_t& streamIndex, std::uint32_t& notifier) const;
    bool UpdateInterfaceNotifier(std::uint32_t interface, std::uint32_t notifier);
    bool UpdateStreamBlockNotifier(std::uint32_t streamBlock, std::uint32_t notifier);
    bool IsArpInProgressOnSb(std::uint32_t streamBlock) const;
    bool UpdateIfState(std::uint32_t interface, std::uint8_t resolveState, const common::CMacAddress& mac);
    // Both of the above on the interface's entry, found once.
    bool UpdateIfStateAndNotifier(std::uint32_t interface, std::uint8_t resolveState, const common::CMacAddress& mac,
                                  std::uint32_t notifier);
    // The same for each of the interfaces; a record let go by one of the writes writes no more.
    void UpdateIfStatesAndNotifier(const HandleVec& interfaces, std::uint8_t resolveState,
                                   const common::CMacAddress& mac, std::uint32_t notifier);
    void RegisterStateNotification(std::uint32_t notifier, const HandleVec& streamBlocks, const HandleVec& interfaces);
    void UnRegisterStateNotification(std::uint32_t notifier);

    // ---- what tests observe
    std::uint32_t GetPortNotifierId() const { return m_portNotifierId; }
    std::size_t GetOutstandingRequestCount() const { return m_requestActions.size(); }

private:
    struct InterfaceRecord {
        std::uint32_t ilHandle = 0;
        std::uint32_t currentNotifier = 0;
        // The first job following the interface; the others are in m_ifFollowers.
        std::uint32_t firstFollower = 0;
        // The stack's first IP layer, found when the stack was recorded; 0 when none qualifies.
        std::uint32_t ipLayer = 0;
        // The outcome last written into the data model and the distribution it was written in.
        struct {
            std::uint32_t distribution = 0;
            std::uint8_t state = 0;
            common::CMacAddress mac;
        } written;
    };
    struct StreamBlockRecord {
        std::uint32_t streamIndex = 0;
        std::uint32_t currentNotifier = 0;
        // The first job following the stream block; the others are in m_sbFollowers.
        std::uint32_t firstFollower = 0;
    };
    // A notification's items by the jobs that follow them.
    class Slices;

    // Counts the record's members on the stack; the last one out frees a record retired meanwhile.
    class CallScope {
    public:
        explicit CallScope(CPortIfCfgMgr& record);
        ~CallScope();
        CallScope(const CallScope&) = delete;
        CallScope& operator=(const CallScope&) = delete;

    private:
        CPortIfCfgMgr& m_record;
    };

    std::uint32_t PortHandle() const;
    void WarnLearningParamsFailed() const;
    // Pending lists left filled by a request that could not be sent or that the IL did not take.
    bool HasUnsentInterfaceWork() const;

    // ---- scans
    // Of the port's stream blocks given, records the new ones and updates the known ones.
    void AddStreamBlocks(const framework::ScriptableVec& streamBlocks);
    // Forgets the deleted stream blocks and those of changed made inactive.
    void DeleteStreamBlocks(const framework::ScriptableVec& changed);
    void RemoveStreamBlocks(const framework::ScriptableVec& streamBlocks);
    // Records the new interfaces of the port's devices given and classifies the known ones.
    bool ScanInterfaces(const framework::ScriptableVec& devices);
    // Scans the devices left to scan, those of the port's still: the changed ones, with those an
    // earlier apply that removed interfaces left.
    bool ScanChangedDevices();
    // On an apply that removed interfaces: the known interfaces of the devices left to scan whose
    // stacks changed, taken as changed by the next scan though that apply commits them.
    void KeepChangedStacks();
    bool IsChangedStack(std::uint32_t interface, const core::CNetworkInterface& networkInterface) const;
    // Room a scan keeps from one device to the next, so that a device costs no block of its own.
    struct ScanRoom {
        framework::ScriptableVec found;
        // The device's recorded interfaces, classified in place.
        HandleVec known;
        HandleVec updates;
        HandleVec added;
    };
    bool ClassifyInterfaces(const core::CEmulatedDevice& device, ScanRoom& room);
    bool AddInterfaces(HandleVec& handles);
    void MarkUpdatedInterfaces(HandleVec& handles);
    void RemoveInterfaces(const HandleVec& handles);
    bool CollectDeletedInterfaces();
    // The IL structures of the interface's stack; false when the handle names no interface or the
    // stack cannot be described.
    static bool BuildStack(std::uint32_t handle, IFSETUP_1_bll::NetworkInterfaceStack_t& stack);
    // True when BuildStack would build the stack, found by walking its layers only.
    static bool CanBuildStack(std::uint32_t handle);

    // ---- requests
    bool EnterRequest(std::uint32_t requestId, std::uint8_t action);
    void CommitAddedInterfaces(const HandleVec& ilHandles);
    // A refused or faulted request is not done: its IL handles stay pending for the next apply.
    void CommitDeletedInterfaces(bool ok);
    void CommitUpdatedInterfaces(bool ok);
    // Drops pending updates of interfaces no longer configured or whose stacks cannot be described; of
    // one listed twice the last stays. interfaces: the interface of each update left.
    void PrunePendingUpdates(HandleVec& interfaces);

    // ---- distribution
    // A new distribution's number, never 0.
    std::uint32_t NextDistribution();
    // Writes the outcome, and the gateway learning state when given, into the record's IP layer unless
    // this distribution wrote that outcome already; true when the IP layer was written.
    bool WriteIfState(InterfaceRecord& record, std::uint8_t resolveState, const common::CMacAddress& mac,
                      std::optional<std::uint8_t> gatewayState = std::nullopt);
    // The outcome's write (UpdateIfState), then the gateway learning state into the interface itself.
    void UpdateIfAndGatewayState(std::uint32_t interface, std::uint8_t resolveState, const common::CMacAddress& mac,
                                 std::uint8_t gatewayState);
    bool ApplyInterfaceStates(const HandleList& ilHandles, const LearningStateList& states,
                              const MacAddressList& macs, Slices& slices);
    bool ApplyStreamBlockStates(const HandleList& streamIndexes, const LearningStateList& states,
                                const MacAddressList& macs, Slices& slices);
    // item: the interface's (stream block's) place in the notification.
    void GroupInterfaceStatesByNotifier(Slices& slices, std::uint32_t interface, std::size_t item);
    void GroupStreamBlockStatesByNotifier(Slices& slices, std::uint32_t streamIndex, std::size_t item);
    void AppendInterfaces(FlatHandleLists::Range list, ILearningDb::InterfaceLists& lists) const;
    void AppendStreamBlocks(bool rawOnly, HandleVec& streamBlocks, HandleVec& streamIndexes,
                            HandleVec& notifiers) const;

    void IgnoreHandles(const HandleVec&) {}
    void IgnoreAbort() {}

    FlatHandleLists m_deviceIfs;
    FlatHandleMap<InterfaceRecord> m_ifRecords;
    std::map<std::uint32_t, StreamBlockRecord> m_sbRecords;
    SparseHandleLists m_ifFollowers;
    SparseHandleLists m_sbFollowers;
    core::CPort* m_pPort;
    FlatHandleMap<std::uint32_t> m_ilToIf;
    std::map<std::uint32_t, std::uint8_t> m_requestActions;
    // Changed devices an apply that removed interfaces left for the next one, and the interfaces among
    // theirs whose stacks had changed (sorted at the scan).
    HandleVec m_devicesToScan;
    HandleVec m_changedStacks;
    HandleVec m_addIfHandles;
    // IL handles of the interfaces whose stacks go out in the next UpdateInterfaces, each stack built
    // as that request is encoded.
    HandleVec m_updIlHandles;
    std::map<std::uint32_t, HandleVec> m_delIlHandles;
    CArpNdIlEventHandler::ConfigInterfacesCallback m_cfgIfCb;
    CArpNdIlEventHandler::StatusCallback m_ilStatusCb;
    std::uint32_t m_portNotifierId = 0;
    CArpNdIlEventHandler::NotifierStartCallback m_reqCb;
    CArpNdIlEventHandler::StateCallback m_portStateCb;
    CArpNdIlEventHandler::HandleListCallback m_noDeleteIfsCb;
    CArpNdIlEventHandler::HandleListCallback m_noDeleteSbsCb;
    CArpNdIlEventHandler::AbortCallback m_noAbortCb;
    bool m_notificationsDirty = true;
    // The state notification being distributed (0 when none): an outcome written in it already is
    // not written again when a job hands it back.
    std::uint32_t m_distribution = 0;
    std::uint32_t m_distributions = 0;
    framework::CScriptable::PropertyChangeDelegate m_onlineChanged;
    // The learning parameters could not be sent or the IL faulted them: they go out at the next apply.
    bool m_learningParamsDue = false;
    // Sequence number of the last learning parameters sent; 0 when none is outstanding.
    std::uint32_t m_learningParamsSeqNo = 0;

    int m_callDepth = 0;
    // Set when the record was let go while a member ran; freed when the outermost returns.
    std::unique_ptr<CPortIfCfgMgr> m_retired;
};

}  // namespace zel::arp
