/*
 * Runs one learning pass and records what it reports, for tests to inspect. Start turns interfaces
 * and stream blocks into a request and keeps the returned notifier id; OnStarted then commits that
 * id with the remaining callbacks, and OnState appends a slice per call. The port and notifier
 * stored by Start are what the destructor later uses to unregister.
 */
#include "e2e/LearningJob.h"

#include "LearningDb.h"
#include "LearningNiUtils.h"

namespace zel::e2e {

using arp::CArpNdIlEventHandler;
using arp::CLearningDb;

LearningJob::LearningJob()
    : m_onStarted(this, &LearningJob::OnStarted),
      m_onState(this, &LearningJob::OnState),
      m_onDeleteInterfaces(this, &LearningJob::OnHandles),
      m_onDeleteStreamBlocks(this, &LearningJob::OnHandles),
      m_onAbort(this, &LearningJob::OnAbort) {}

LearningJob::~LearningJob() {
    // Zero means no start was sent, so there is nothing to undo.
    if (m_notifier == 0) return;
    CArpNdIlEventHandler::Instance().RemoveNotifier(m_notifier);
    // The port may have left the database before the job ends, hence the check before
    // unregistering.
    if (CLearningDb::Instance().HasPort(m_port)) CLearningDb::Instance().UnRegisterStateNotification(m_port, m_notifier);
}

std::uint32_t LearningJob::Start(const core::CPort& port,
                                 const std::vector<const core::CNetworkInterface*>& interfaces,
                                 const std::vector<const l2l3::CStreamBlock*>& streamBlocks) {
    CLearningDb::HandleVec recorded, ilHandles, notifiers;
    CLearningDb::Instance().GetAllInterfacesOnPort(port.GetObjectHandle(), recorded, ilHandles, notifiers);
    std::vector<learning_1_bll::IfListEntry_t> entries;
    CArpNdIlEventHandler::HandleVec interfaceHandles, streamIndexes;
    for (const core::CNetworkInterface* interface : interfaces) {
        learning_1_bll::IfListEntry_t entry;
        // The two vectors are parallel: if recorded is {7, 9} and ilHandles is {70, 90}, interface
        // 9 gets 90. Without a match, ifHandle is not assigned here.
        for (std::size_t i = 0; i < recorded.size(); ++i)
            if (recorded[i] == interface->GetObjectHandle()) entry.ifHandle = ilHandles[i];
        arp::CLearningNiUtils::GetTargetAddress(interface, entry.targetAddress);
        entries.push_back(entry);
        // Pushed together with the entry, so both vectors share the same index per interface.
        interfaceHandles.push_back(interface->GetObjectHandle());
    }
    for (const l2l3::CStreamBlock* block : streamBlocks) streamIndexes.push_back(block->GetStreamIndex());
    m_port = port.GetObjectHandle();
    m_notifier = CArpNdIlEventHandler::Instance().StartArpNd(m_port, entries, interfaceHandles, streamIndexes, &m_onStarted);
    return m_notifier;
}

void LearningJob::OnStarted(std::uint32_t notifier, bool ok, const CArpNdIlEventHandler::HandleVec&,
                            const CArpNdIlEventHandler::HandleVec&) {
    // A refused start leaves m_committed false but keeps m_notifier, so the destructor still
    // removes it.
    if (!ok) return;
    // Uses the id passed in, so this does not depend on Start having stored m_notifier yet.
    CArpNdIlEventHandler::Instance().CommitNotifier(notifier, &m_onState, &m_onDeleteInterfaces,
                                                   &m_onDeleteStreamBlocks, &m_onAbort);
    m_committed = true;
}

void LearningJob::OnState(const ::HandleList& streamIndexes, const ::LearningStateList& streamStates,
                          const ::MacAddressList& streamMacs, const ::HandleList& ilHandles,
                          const ::LearningStateList& interfaceStates, const ::MacAddressList& interfaceMacs) {
    m_slices.push_back(Slice{streamIndexes, streamStates, streamMacs, ilHandles, interfaceStates, interfaceMacs});
}

// Repeats are kept: slices holding {5, 6} and {5} give {5, 6, 5}.
std::vector<std::uint32_t> LearningJob::NotifiedIlHandles() const {
    std::vector<std::uint32_t> handles;
    for (const Slice& slice : m_slices) handles.insert(handles.end(), slice.ilHandles.begin(), slice.ilHandles.end());
    return handles;
}

std::vector<std::uint32_t> LearningJob::NotifiedStreamIndexes() const {
    std::vector<std::uint32_t> indexes;
    for (const Slice& slice : m_slices)
        indexes.insert(indexes.end(), slice.streamIndexes.begin(), slice.streamIndexes.end());
    return indexes;
}

}  // namespace zel::e2e
