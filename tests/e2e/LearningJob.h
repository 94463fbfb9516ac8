// A learning run on one port, driven as an ARP/ND job drives it: started through the IL event handler
// (which registers the job's notifier on its items in the learning database), committed once the IL
// accepted the start, and fed by the port's learning record with the slices of the state notifications
// that concern its items. The job is not moved once made: the handler holds its callbacks.
#pragma once

#include "ArpNdIlEventHandler.h"
#include "PortIfCfgMgr.h"

#include <core/CNetworkInterface.h>
#include <core/CPort.h>
#include <l2l3/CStreamBlock.h>

#include <cstdint>
#include <vector>

namespace zel::e2e {

class LearningJob {
public:
    using Slice = arp::CPortIfCfgMgr::StateNotificationRecord;

    LearningJob();
    // Forgets the notifier on the handler and on the port's items.
    ~LearningJob();
    LearningJob(const LearningJob&) = delete;
    LearningJob& operator=(const LearningJob&) = delete;

    // Starts learning the gateways of the interfaces (configured on the IL) and the destinations of the
    // stream blocks; the notifier id, 0 when nothing was sent.
    std::uint32_t Start(const core::CPort& port, const std::vector<const core::CNetworkInterface*>& interfaces,
                        const std::vector<const l2l3::CStreamBlock*>& streamBlocks);

    std::uint32_t Notifier() const { return m_notifier; }
    // True once the IL accepted the start and the notifier was committed.
    bool IsCommitted() const { return m_committed; }
    const std::vector<Slice>& Slices() const { return m_slices; }
    // Every IL interface handle and every stream index the slices carried, in order.
    std::vector<std::uint32_t> NotifiedIlHandles() const;
    std::vector<std::uint32_t> NotifiedStreamIndexes() const;

private:
    void OnStarted(std::uint32_t notifier, bool ok, const arp::CArpNdIlEventHandler::HandleVec& sizes,
                   const arp::CArpNdIlEventHandler::HandleVec& unused);
    void OnState(const ::HandleList& streamIndexes, const ::LearningStateList& streamStates,
                 const ::MacAddressList& streamMacs, const ::HandleList& ilHandles,
                 const ::LearningStateList& interfaceStates, const ::MacAddressList& interfaceMacs);
    void OnHandles(const arp::CArpNdIlEventHandler::HandleVec&) {}
    void OnAbort() {}

    arp::CArpNdIlEventHandler::NotifierStartCallback m_onStarted;
    arp::CArpNdIlEventHandler::StateCallback m_onState;
    arp::CArpNdIlEventHandler::HandleListCallback m_onDeleteInterfaces;
    arp::CArpNdIlEventHandler::HandleListCallback m_onDeleteStreamBlocks;
    arp::CArpNdIlEventHandler::AbortCallback m_onAbort;
    std::uint32_t m_port = 0;
    std::uint32_t m_notifier = 0;
    bool m_committed = false;
    std::vector<Slice> m_slices;
};

}  // namespace zel::e2e
