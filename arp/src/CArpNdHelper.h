// The ARP/ND learning job of one port for one run of the ARP/ND start command: it sends one start for
// the port's interfaces (with their gateway targets) and stream blocks, follows the IL's state
// notifications for them, writes each result into the data model and the port's ArpNdReport, and keeps
// an attempted / successful / failed accounting that closes the job when nothing is pending.
//
// No job waits for ever: it starts only on a port whose port-wide state notifier is in place (its
// results can reach it only through that notifier), interfaces the IL has not configured fail at once,
// and a port that goes offline fails what is unresolved. A job that hears nothing for longer than its
// learning can take, or whose start answer is a fault (the IL may have started all the same), stops its
// items on the IL and asks it once for their results: what the IL resolved counts successful, the rest
// fails, so the counts and the interfaces agree.
//
// The IL event handler reaches the job only through the five delegates below, whose addresses it keeps
// until the notifier is removed; the destructor removes the notifier first (which also makes the handler
// forget an outstanding start answer), so nothing reaches a destroyed job. No lock: every callback runs
// on the thread that pumps the RPC manager.
#pragma once

#include "ArpNdIlEventHandler.h"
#include "ILearningHelper.h"
#include "PendingItems.h"
#include "il/Learning1Types.h"

#include <fastdelegate/FastDelegate.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zel::arp {

class CArpNdHelper : public ILearningHelper {
public:
    using HandleVec = std::vector<std::uint32_t>;
    // Each interface's IL handle with its gateway target, as the start request lists them.
    using IfListVec = std::vector<learning_1_bll::IfListEntry_t>;
    // The starting command's status update; kept, never called.
    using StatusDelegate = fastdelegate::FastDelegate1<std::uint8_t>;
    // The project's learning parameters that bound a job's silence: read once for every job of a start.
    struct LearningTiming {
        std::uint64_t attempts = 1;
        std::uint64_t timeOutMs = 0;
        std::uint64_t ratePps = 0;
        // Those of the active project's ArpNdConfig; one attempt, no time-out and no rate without one.
        static LearningTiming OfActiveProject();
    };

    // ifHandles, ilIfHandles and interfaces (the same IL handles with their targets) are index-parallel,
    // and so are sbHandles and streamIndexes; the job keeps the lists, moved in where the caller has no
    // more use for them.
    CArpNdHelper(std::uint32_t port, StatusDelegate* statusDelegate, const LearningTiming& timing, HandleVec ifHandles,
                 HandleVec ilIfHandles, IfListVec interfaces, HandleVec sbHandles, HandleVec streamIndexes);
    ~CArpNdHelper() override;

    bool StartLearning() override;
    bool AbortLearning() override;
    bool StopLearning() override;
    bool GetReport(std::string& text) override;
    void CheckProgress() override;
    void EndLearning() override;

    // ---- what the IL event handler calls through the delegates
    // sizes are index-parallel to the stream indexes; the notifier and the last list are not read.
    void StartStatusCallback(std::uint32_t notifier, bool ok, const HandleVec& sizes, const HandleVec& unused);
    void StateNotification(const HandleList& streamIndexes, const LearningStateList& streamStates,
                           const MacAddressList& streamMacs, const HandleList& ilHandles,
                           const LearningStateList& interfaceStates, const MacAddressList& interfaceMacs);
    void OnDeleteInterfaces(const HandleVec& ilHandles);
    void OnDeleteStreamBlocks(const HandleVec& streamIndexes);
    // The answer to the results query; a fault or an unreadable answer fails what is pending.
    void OnLearningResult(std::uint32_t requestId, bool ok, const HandleVec& streamIndexes,
                          const CArpNdIlEventHandler::LearningResultVec& streamResults, const HandleVec& ilHandles,
                          const CArpNdIlEventHandler::LearningResultVec& interfaceResults);

    // Each takes the item out of its pending items, counts it and runs the accounting; the result is that
    // of the notifier reset in the learning database (true without updateDb).
    bool DeleteInterface(PendingItems::iterator entry, bool success, bool updateDb);
    bool DeleteStreamBlock(PendingItems::iterator entry, bool success, bool updateDb);
    // False when the index is not pending.
    bool DeleteStreamBlock(std::uint32_t streamIndex, bool success, bool updateDb);

    // ---- what tests observe
    const StatusDelegate* GetStatusDelegate() const { return m_statusDelegate; }
    std::uint32_t GetNotifierId() const { return m_notifierId; }
    std::uint32_t GetAttempted() const { return m_attempted; }
    std::uint32_t GetSuccessful() const { return m_successful; }
    std::uint32_t GetFailed() const { return m_failed; }
    const PendingItems& GetPendingInterfaces() const { return m_pendingIfs; }
    const PendingItems& GetPendingStreamBlocks() const { return m_pendingSbs; }
    // How long the job may hear nothing once started, in milliseconds.
    std::uint64_t GetSilenceBoundMs() const { return m_silenceBoundMs; }

private:
    void RegisterPendingInterfaces();
    void BuildStreamBlockMap(const HandleVec& sizes);
    void UpdateInterfaceStates(const HandleList& ilHandles, const LearningStateList& states,
                               const MacAddressList& macs);
    void UpdateStreamBlockStates(const HandleList& streamIndexes, const LearningStateList& states);
    // Called as each item leaves: in line, so that only the last one's call costs a call.
    void DoAccounting() {
        if (m_pendingSbs.empty() && m_pendingIfs.empty()) EndAccounting();
    }
    // No item is pending: the job's outcome and the port's report status.
    void EndAccounting();
    void OnAbort();
    // Nothing was sent: every item fails, and so does the port's report.
    void FailStart();
    // Interfaces without an IL handle leave the request and fail.
    void FailUnconfiguredInterfaces();
    // The start answer will not be had (or was a fault): the notifier goes, every item is pending again.
    void AbandonStart();
    // Stops the pending items on the IL and asks it for their results.
    void QueryResults();
    void ApplyResult(PendingItems::iterator entry, const LearningResult* result);
    void ApplyStreamBlockResult(PendingItems::iterator entry, const LearningResult* result);
    bool IsPortOnline() const;
    bool IsSilent() const;
    std::uint64_t ComputeSilenceBoundMs(const HandleVec& sizes) const;
    void Cleanup(bool removeNotifier);
    // Releases the job's notifier in the port's learning record once, when the port still has one.
    void ReleaseNotifierInDb();
    // Fails every pending item (updating the database), interfaces first.
    void FailAllPending();

    std::uint32_t m_port;
    StatusDelegate* m_statusDelegate;
    LearningTiming m_timing;
    HandleVec m_ilIfHandles;
    HandleVec m_streamIndexes;
    HandleVec m_ifHandles;
    HandleVec m_sbHandles;
    // The start request's list, moved into the request, which frees it once encoded: nothing reads it after.
    IfListVec m_interfaces;
    std::uint32_t m_notifierId = 0;
    // The notifier is registered on the port's learning record from the start until its first release:
    // every release after that would walk the record's items for nothing.
    bool m_notifierInDb = false;
    CArpNdIlEventHandler::NotifierStartCallback m_startCb;
    CArpNdIlEventHandler::StateCallback m_stateCb;
    CArpNdIlEventHandler::HandleListCallback m_deleteIfsCb;
    CArpNdIlEventHandler::HandleListCallback m_deleteSbsCb;
    CArpNdIlEventHandler::AbortCallback m_abortCb;
    CArpNdIlEventHandler::LearningResultCallback m_resultCb;
    // Keyed by IL interface handle and by IL stream index.
    PendingItems m_pendingIfs;
    PendingItems m_pendingSbs;
    std::string m_report;
    // The handle of the port's ArpNdReport as last found; 0 before.
    std::uint32_t m_reportHandle = 0;
    std::uint32_t m_attempted;
    std::uint32_t m_failed = 0;
    std::uint32_t m_successful = 0;
    // The results query still outstanding; 0 when none.
    std::uint32_t m_queryId = 0;
    // The start did not go through as asked; the job ends START_FAILED unless the IL resolved something.
    bool m_startFailed = false;
    std::uint64_t m_lastHeardMs = 0;
    std::uint64_t m_silenceBoundMs = 0;
};

}  // namespace zel::arp
