// The learning database: the process-wide register of the per-port learning records, one for every
// port that is online and whose active PHY is of the learning class, kept current at every apply by
// its apply handler "ArpNd:LearningDb". Everyone else reaches the records through it.
//
// The database owns the records. A record that lets itself go (its port went offline) is taken out
// of the map at once; the map never holds a record that has been freed.
#pragma once

#include "FlatHandleMap.h"
#include "ILearningDb.h"
#include "PortChanges.h"

#include <common/CMacAddress.h>
#include <core/CRpcManager.h>
#include <framework/CScriptable.h>

#include <cstdint>
#include <memory>

namespace zel::core {
class ApplyContext;
}

namespace zel::arp {

class CArpNdConfig;
class CPortIfCfgMgr;

class CLearningDb : public ILearningDb {
public:
    static CLearningDb& Instance();
    static void OnApply(core::ApplyContext& context);

    CLearningDb(const CLearningDb&) = delete;
    CLearningDb& operator=(const CLearningDb&) = delete;

    bool HasPort(std::uint32_t port) const override;
    bool HasPortNotifier(std::uint32_t port) const override;
    bool GetInterfacesOnPort(std::uint32_t port, InterfaceLists& lists) const override;
    bool GetInterfacesOnDevice(std::uint32_t port, std::uint32_t device, InterfaceLists& lists) const override;
    // Hands the port's record to the caller when it is the one given; the record is not torn down.
    [[nodiscard]] std::unique_ptr<CPortIfCfgMgr> RemovePortFromDb(std::uint32_t port, const CPortIfCfgMgr* record);
    // Receives the answers to the records' learning parameters; it outlives every record, so an answer
    // that comes after its record has gone reaches nothing.
    static const core::CRpcManager::ResponseDelegate& LearningParamsAnswerDelegate();

    // ---- forwarded to the port's record; false (or nothing) for a port without one
    // The configured interfaces of GetInterfacesOnPort, GetInterfacesOnDevice, and the unconfigured
    // ones of the port.
    bool GetAllInterfacesOnPort(std::uint32_t port, HandleVec& interfaces, HandleVec& ilHandles,
                                HandleVec& notifiers) const;
    bool GetAllInterfacesOnDevice(std::uint32_t port, std::uint32_t device, HandleVec& interfaces,
                                  HandleVec& ilHandles, HandleVec& notifiers) const;
    void GetUnconfiguredInterfacesOnPort(std::uint32_t port, HandleVec& interfaces) const;
    bool UpdateInterfaceNotifier(std::uint32_t port, std::uint32_t interface, std::uint32_t notifier);
    bool UpdateIfState(std::uint32_t port, std::uint32_t interface, std::uint8_t resolveState,
                       const common::CMacAddress& mac);
    // Both of the above on the one record, found once.
    bool UpdateIfStateAndNotifier(std::uint32_t port, std::uint32_t interface, std::uint8_t resolveState,
                                  const common::CMacAddress& mac, std::uint32_t notifier);
    // The same for each of the interfaces, the port's record found once.
    void UpdateIfStatesAndNotifier(std::uint32_t port, const HandleVec& interfaces, std::uint8_t resolveState,
                                   const common::CMacAddress& mac, std::uint32_t notifier);
    bool GetAllStreamBlocksOnPort(std::uint32_t port, HandleVec& streamBlocks, HandleVec& streamIndexes,
                                  HandleVec& notifiers) const override;
    bool GetAllRawStreamBlocksOnPort(std::uint32_t port, HandleVec& streamBlocks, HandleVec& streamIndexes,
                                     HandleVec& notifiers) const;
    bool GetStreamBlockOnPort(std::uint32_t port, std::uint32_t streamBlock, std::uint32_t& streamIndex,
                              std::uint32_t& notifier) const override;
    bool UpdateStreamBlockNotifier(std::uint32_t port, std::uint32_t streamBlock, std::uint32_t notifier);
    bool IsArpInProgressOnSb(std::uint32_t port, std::uint32_t streamBlock) const;
    void RegisterStateNotification(std::uint32_t port, std::uint32_t notifier, const HandleVec& streamBlocks,
                                   const HandleVec& interfaces) override;
    void UnRegisterStateNotification(std::uint32_t port, std::uint32_t notifier) override;

private:
    CLearningDb();
    ~CLearningDb() override;

    CPortIfCfgMgr* Find(std::uint32_t port) const;
    void AddPorts(const framework::ScriptableVec& ports, const CArpNdConfig* config);
    void UpdatePorts(const framework::ScriptableVec& ports, const CArpNdConfig* config, const PortChangeMap& changes);
    void RemovePorts(const framework::ScriptableVec& ports);
    void OnLearningParamsAnswer(std::uint16_t type, wynrpc::Message* message, void* context);

    core::CRpcManager::ResponseDelegate m_onLearningParams;
    FlatHandleMap<std::unique_ptr<CPortIfCfgMgr>> m_portRecords;
};

}  // namespace zel::arp
