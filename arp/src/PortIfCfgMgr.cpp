/*
 * Runs the life of one port's learning record: Setup fills it from the port's stream blocks and
 * devices, Update brings it in line at an apply, and Teardown empties it. The scans fill pending
 * lists of interface adds, updates and deletes, which the request methods then work off; what
 * stays in them is tried again at the next Update. The learning parameters travel separately,
 * matched to a fault answer by sequence number. Entry points that can lead to the record being let
 * go hold a CallScope, so that Free can postpone the destruction until the outermost one ends.
 */
#include "PortIfCfgMgr.h"

#include "LearningCommonUtils.h"
#include "LearningDb.h"
#include "PortIfCfgMgrLog.h"
#include "il/Learning1Messages.h"
#include "model/CArpNdConfig.h"

#include <core/CPort.h>
#include <core/CRpcManager.h>
#include <framework/LogLevel.h>
#include <framework/ScriptableCast.h>
#include <wynrpc/Message.h>

namespace zel::arp {
namespace {

using framework::LOG_DEBUG;
using framework::LOG_WARN;
using port_record_log::Dev;

// The state of an object unchanged since the last apply.
constexpr std::uint8_t STATE_UNCHANGED_SINCE_APPLY = 3;

}  // namespace

CPortIfCfgMgr::CallScope::CallScope(CPortIfCfgMgr& record) : m_record(record) { ++m_record.m_callDepth; }

CPortIfCfgMgr::CallScope::~CallScope() {
    // The pointer is moved into a local first, so the member is already empty when the record is
    // destroyed and its destructor does not meet a pointer to itself. With nothing retired the
    // local is null and nothing is freed.
    if (--m_record.m_callDepth == 0) {
        // Frees the record when it was let go meanwhile; nothing touches it afterwards.
        const std::unique_ptr<CPortIfCfgMgr> gone = std::move(m_record.m_retired);
    }
}

CPortIfCfgMgr::CPortIfCfgMgr(core::CPort* port)
    : m_pPort(port),
      m_cfgIfCb(this, &CPortIfCfgMgr::CfgIfRespHandler),
      m_ilStatusCb(this, &CPortIfCfgMgr::IlStatusMessageHandler),
      m_reqCb(this, &CPortIfCfgMgr::RequestStatusCallback),
      m_portStateCb(this, &CPortIfCfgMgr::StateNotification),
      m_noDeleteIfsCb(this, &CPortIfCfgMgr::IgnoreHandles),
      m_noDeleteSbsCb(this, &CPortIfCfgMgr::IgnoreHandles),
      m_noAbortCb(this, &CPortIfCfgMgr::IgnoreAbort),
      m_onlineChanged(fastdelegate::FastDelegate2<framework::CScriptable*, framework::PropId>(
          this, &CPortIfCfgMgr::OnPortOnlineChanged)) {
    if (m_pPort) m_pPort->RegisterPropertyChangeDelegate(core::CPort::PROP_ONLINE, m_onlineChanged);
}

CPortIfCfgMgr::~CPortIfCfgMgr() {
    Dev(LOG_DEBUG, "PortLearningInfo Destructor: Port: ", PortHandle());
    if (!m_requestActions.empty()) {
        Dev(LOG_WARN, "PortLearningInfo: Need to clear callbacks. This means that caller didnt Wait()");
        ReleasePendingRequests();
    }
    // The delegate is bound to this record, so a property change after the destruction would call
    // into freed memory if it stayed registered.
    if (m_pPort) m_pPort->UnregisterPropertyChangeDelegate(core::CPort::PROP_ONLINE, m_onlineChanged);
    Dev(LOG_DEBUG, "PortLearningInfo Destructor: Done");
}

// With no call running, the record dies with the parameter as this returns; null does nothing.
// Otherwise the record comes to own itself through m_retired until the last CallScope ends. The
// reference is taken before the move because the parameter is null afterwards.
void CPortIfCfgMgr::Free(std::unique_ptr<CPortIfCfgMgr> record) {
    if (record && record->m_callDepth > 0) {
        CPortIfCfgMgr& self = *record;
        self.m_retired = std::move(record);
    }
}

bool CPortIfCfgMgr::HasUnsentInterfaceWork() const {
    return !m_addIfHandles.empty() || !m_updIlHandles.empty() || !m_delIlHandles.empty();
}

std::uint32_t CPortIfCfgMgr::PortHandle() const { return m_pPort ? m_pPort->GetObjectHandle() : 0; }

bool CPortIfCfgMgr::Setup(const CArpNdConfig* config) {
    const CallScope scope(*this);
    Dev(LOG_DEBUG, "Setup");
    framework::ScriptableVec found;
    CLearningCommonUtils::FindStreamBlocksByPort(m_pPort, found);
    AddStreamBlocks(found);
    CLearningCommonUtils::FindDevicesByPort(m_pPort, found);
    ScanInterfaces(found);
    // Given back before the requests are written: a port's devices are many (an assigned {} would
    // keep the room).
    found = framework::ScriptableVec();
    SendBasePortConfig(config);
    ConfigInterfaces();
    UpdateLearningNotifications();
    Dev(LOG_DEBUG, "Setup: Done");
    return true;
}

bool CPortIfCfgMgr::Update(const CArpNdConfig* config, const PortChanges& changes) {
    const CallScope scope(*this);
    Dev(LOG_DEBUG, "Update");
    bool worked = false;
    DeleteStreamBlocks(changes.streamBlocks);
    AddStreamBlocks(changes.streamBlocks);
    // Parameters that failed to go out are sent again here even though the configuration itself
    // has not changed since.
    if (config && (config->GetObjectState() != STATE_UNCHANGED_SINCE_APPLY || m_learningParamsDue)) {
        SendBasePortConfig(config);
        worked = true;
    }
    // An apply that removes the interfaces of deleted devices picks up the changed ones at the next apply.
    // Requests that could not be sent before, or that the IL did not take, go out again even when
    // nothing else changed.
    for (const framework::CScriptable* device : changes.devices) m_devicesToScan.push_back(device->GetObjectHandle());
    // When interfaces were removed, the short circuit below skips ScanChangedDevices, so
    // m_devicesToScan keeps its handles for the next Update. KeepChangedStacks has to note the
    // changed stacks now, since this apply commits them and they would no longer look changed by
    // then.
    const bool removed = CollectDeletedInterfaces();
    if (removed) KeepChangedStacks();
    const bool scanned = removed || ScanChangedDevices();
    if (scanned || HasUnsentInterfaceWork()) {
        DeleteInterfaces();
        UpdateInterfaces();
        ConfigInterfaces();
        worked = true;
    }
    UpdateLearningNotifications();
    Dev(LOG_DEBUG, "Update: DONE");
    return worked;
}

bool CPortIfCfgMgr::Teardown() {
    const CallScope scope(*this);
    Dev(LOG_DEBUG, "Teardown");
    ReleasePendingRequests();
    CArpNdIlEventHandler& handler = CArpNdIlEventHandler::Instance();
    // Has to run before the maps are cleared: the notifier and IL handle to withdraw are read from
    // the interface's record. A notifier of 0 means no job holds the interface, so there is
    // nothing to withdraw.
    for (const auto& [device, interface] : m_deviceIfs.All()) {
        const auto found = m_ifRecords.find(interface);
        if (found != m_ifRecords.end() && found->second.currentNotifier != 0)
            handler.DeleteNotifierInterfaces(found->second.currentNotifier, found->second.ilHandle);
    }
    m_deviceIfs.clear();
    m_ifRecords.clear();
    m_ifFollowers.clear();
    for (const auto& [streamBlock, record] : m_sbRecords) {
        if (record.currentNotifier != 0) handler.DeleteNotifierStreamBlocks(record.currentNotifier, record.streamIndex);
    }
    m_sbRecords.clear();
    m_sbFollowers.clear();
    handler.ResetPorts(PortHandle(), true);
    return true;
}

void CPortIfCfgMgr::OnPortOnlineChanged(framework::CScriptable* object, framework::PropId) {
    const auto* port = framework::ScriptableCast<core::CPort>(object);
    // A record already retired is still alive until its calls return, so a further offline change
    // must not tear it down again.
    if (m_retired || !port || port != m_pPort || port->GetOnline()) return;
    // Keeps the depth at 1 or more, so Free below parks the record rather than destroying it while
    // this method is still running.
    const CallScope scope(*this);
    Teardown();
    Free(CLearningDb::Instance().RemovePortFromDb(PortHandle(), this));
}

learning_1_bll::LearningConfig_t CPortIfCfgMgr::LearningConfigFrom(const CArpNdConfig& config) {
    // Only the low byte is kept: a count of 3 stays 3, while 300 would become 44. The one value
    // serves ARP requests as well as router and neighbor solicitations.
    const auto retryCount = static_cast<std::uint8_t>(config.GetRetryCount() & 0xFF);
    learning_1_bll::LearningConfig_t out;
    auto& arp = out.arpConfig;
    arp.ratePps = config.GetLearningRate();
    arp.maxBurst = config.GetMaxBurst();
    arp.cyclicAddressExpansion = config.GetEnableCyclicArp();
    arp.dupGatewayDetection = config.GetDuplicateGatewayDetection();
    arp.retryCount = retryCount;
    arp.retryTimeoutMsec = config.GetTimeOut();
    arp.replyReqs = true;
    arp.replyAllReqsUniqueMac = config.GetEnableUniqueMacAddrInReply();
    arp.uniqueMacPattern = config.GetEnableUniqueMacPattern();
    arp.allowGratuitousRequests = config.GetProcessGratuitousArpRequests();
    arp.allowUnsolicitedReplies = config.GetProcessUnsolicitedArpReplies();
    auto& nd = out.ndConfig;
    nd.ratePps = arp.ratePps;
    nd.maxBurst = arp.maxBurst;
    nd.cyclicAddressExpansion = arp.cyclicAddressExpansion;
    nd.dupGatewayDetection = arp.dupGatewayDetection;
    nd.rsRetryCount = retryCount;
    nd.rsRetryTimeoutMsec = arp.retryTimeoutMsec;
    nd.nsRetryCount = retryCount;
    nd.nsRetryTimeoutMsec = arp.retryTimeoutMsec;
    nd.replyReqs = true;
    nd.replyAllReqsUniqueMac = arp.replyAllReqsUniqueMac;
    nd.uniqueMacPattern = arp.uniqueMacPattern;
    nd.allowUnsolicitedReplies = arp.allowUnsolicitedReplies;
    return out;
}

void CPortIfCfgMgr::SendBasePortConfig(const CArpNdConfig* config) {
    if (!config || !m_pPort) return;
    wynrpc::Message message;
    BuildSetLearningParamsRequest(message, LearningConfigFrom(*config), true);
    const bool sent = core::CRpcManager::Instance().SendAsyncMessage(
                          *m_pPort, message, &CLearningDb::LearningParamsAnswerDelegate(), nullptr, 0) == 0;
    // Replaces the number of any earlier request, so a late fault for that one no longer matches.
    // A failed send stores 0 and marks the parameters due for the next Update.
    m_learningParamsSeqNo = sent ? message.get_header().get_seq_no() : 0;
    m_learningParamsDue = !sent;
    if (!sent) WarnLearningParamsFailed();
}

void CPortIfCfgMgr::OnLearningParamsFault(std::uint32_t seqNo) {
    // If requests 7 and then 9 were sent, a fault for 7 is ignored and one for 9 marks the
    // parameters due. Clearing the number makes a repeated fault for 9 ignored too.
    if (seqNo == 0 || seqNo != m_learningParamsSeqNo) return;
    m_learningParamsSeqNo = 0;
    m_learningParamsDue = true;
    WarnLearningParamsFailed();
}

void CPortIfCfgMgr::WarnLearningParamsFailed() const {
    // The port is not null here: SendBasePortConfig returns early without one, and the fault path
    // needs a nonzero sequence number, which only a send through a port stores.
    Dev(LOG_WARN, "Attempt to send base port configuration for port ", m_pPort->GetName(), " failed");
}

}  // namespace zel::arp
