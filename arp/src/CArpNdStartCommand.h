// CArpNdStartCommand ("ArpNdStartCommand"): resolves the gateway MAC addresses of the IPv4 and IPv6
// interfaces and stream blocks that its HandleList reaches (ports, stream blocks, hosts and routers; the
// project's handle, its default, standing for every active port), by ARP and Neighbor Discovery.
//
// A run groups the handles by port, asking its two predicates which items take part (and collecting
// each interface's gateway target), checks the ports' links, starts one job per port and hands the jobs
// to an internal wait command, run to its end unless WaitForArpToFinish is off. ArpNdState then holds
// the wait command's result: SUCCESSFUL or FAILURE, or WAITING while the wait goes on in the background.
// ARP/ND-capable interfaces that the IL has not configured yet are attempted too, and fail in their job.
#pragma once

#include "CArpNdHelper.h"
#include "CArpNdWaitForCompletionCommand.h"
#include "FlatHandleMap.h"
#include "LearningHandleMapBuilder.h"
#include "LearningHandles.h"
#include "il/Learning1Types.h"
#include "model/ClassIds.h"

#include <framework/CCommand.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace zel::arp {

class CArpNdStartCommand : public framework::CCommand {
public:
    static constexpr framework::ClassId CLASS_ID = class_ids::ArpNdStartCommand;
    static constexpr framework::PropId PROP_ARP_ND_OPTION = CLASS_ID + 0x05;
    static constexpr framework::PropId PROP_HANDLE_LIST = CLASS_ID + 0x06;
    static constexpr framework::PropId PROP_ARP_ND_STATE = CLASS_ID + 0x07;
    static constexpr framework::PropId PROP_WAIT_FOR_ARP_TO_FINISH = CLASS_ID + 0x08;
    static constexpr framework::PropId PROP_FORCE_ARP = CLASS_ID + 0x09;
    static constexpr framework::PropId PROP_STREAM_INDEX_ID_LIST = CLASS_ID + 0x0A;
    static constexpr framework::PropId PROP_ENCAP_LIST = CLASS_ID + 0x0B;
    static constexpr framework::PropId PROP_REPORT = CLASS_ID + 0x0C;

    // "EnumArpNdState"
    enum EnumArpNdState : std::uint8_t { IDLE = 0, WAITING = 1, SUCCESSFUL = 2, FAILURE = 3, CONGESTED = 4 };
    // "EnumArpNdOption"
    enum EnumArpNdOption : std::uint16_t { TX_ONLY = 0, RX_ONLY = 1, TX_RX = 2 };

    template <typename T>
    using Collection = framework::CollectionProperty<T>;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;
    bool IsSingleton() const override { return false; }

    // Reports the option check and the grouping of HandleList (which rewrites a default list to the
    // active ports) to the context.
    bool Validate(framework::CBaseValidationContext& context) override;
    // ArpNdState back to IDLE.
    bool DoReset() override;

    void SetArpNdOption(std::uint16_t option) { Set(PROP_ARP_ND_OPTION, option); }
    std::uint16_t GetArpNdOption() const { return GetU16(PROP_ARP_ND_OPTION); }
    Collection<std::uint32_t>& GetHandleList() { return GetCollection<std::uint32_t>(PROP_HANDLE_LIST); }
    const Collection<std::uint32_t>& GetHandleList() const { return GetConstHandleList(); }
    const Collection<std::uint32_t>& GetConstHandleList() const {
        return GetCollection<std::uint32_t>(PROP_HANDLE_LIST);
    }
    std::uint8_t GetArpNdState() const { return GetU8(PROP_ARP_ND_STATE); }
    void SetArpNdState(std::uint8_t state) { Set(PROP_ARP_ND_STATE, state); }
    void SetWaitForArpToFinish(bool wait) { Set(PROP_WAIT_FOR_ARP_TO_FINISH, wait); }
    bool GetWaitForArpToFinish() const { return GetBool(PROP_WAIT_FOR_ARP_TO_FINISH); }
    void SetForceArp(bool force) { Set(PROP_FORCE_ARP, force); }
    bool GetForceArp() const { return GetBool(PROP_FORCE_ARP); }
    Collection<std::uint32_t>& GetStreamIndexIdList() {
        return GetCollection<std::uint32_t>(PROP_STREAM_INDEX_ID_LIST);
    }
    const Collection<std::uint32_t>& GetStreamIndexIdList() const { return GetConstStreamIndexIdList(); }
    const Collection<std::uint32_t>& GetConstStreamIndexIdList() const {
        return GetCollection<std::uint32_t>(PROP_STREAM_INDEX_ID_LIST);
    }
    Collection<std::uint32_t>& GetEncapList() { return GetCollection<std::uint32_t>(PROP_ENCAP_LIST); }
    const Collection<std::uint32_t>& GetEncapList() const { return GetConstEncapList(); }
    const Collection<std::uint32_t>& GetConstEncapList() const { return GetCollection<std::uint32_t>(PROP_ENCAP_LIST); }
    Collection<std::string>& GetReport() { return GetCollection<std::string>(PROP_REPORT); }
    const Collection<std::string>& GetReport() const { return GetConstReport(); }
    const Collection<std::string>& GetConstReport() const { return GetCollection<std::string>(PROP_REPORT); }

protected:
    CArpNdStartCommand();
    ~CArpNdStartCommand() override;

    // Puts the active project's handle into HandleList.
    bool OnInit() override;
    void DoRun() override;

private:
    using JobList = std::vector<CArpNdWaitForCompletionCommand::PortJob>;
    // count targets of m_targets from index first on, taken in turn for port.
    struct TargetRun {
        std::uint32_t port;
        std::uint32_t first;
        std::uint32_t count;
    };

    static framework::CScriptable* Create();
    static const framework::CMetaClass& InitStaticMetaClass();

    void StatusUpdateDelegate(std::uint8_t state);
    // False, with the reason written, for an option other than TX_ONLY.
    bool DoSimpleValidationChecks(std::ostringstream& reasons) const;
    std::uint32_t IfStartPredicate(std::uint32_t port, std::uint32_t interfaceHandle, std::uint32_t ilHandle,
                                   std::uint32_t notifier, std::uint32_t ipLayer);
    std::uint32_t StreamBlockStartPredicate(std::uint32_t port, std::uint32_t streamBlockHandle,
                                            std::uint32_t ilStreamIndex, std::uint32_t notifier, std::uint32_t);
    // Groups HandleList into m_learningHandles; throws as a run failure when that is not possible.
    void GroupHandles();
    bool IsUnconfiguredTaken(std::uint32_t port, std::uint32_t interfaceHandle) const;
    void TakeUnconfigured(std::uint32_t port, std::uint32_t interfaceHandle,
                          const learning_1_bll::targetAddress_t& target);
    void TakeTarget(std::uint32_t port, const learning_1_bll::IfListEntry_t& entry);
    // Puts the interfaces without an IL handle into m_learningHandles, with IL handle 0, after the others.
    void AddUnconfiguredInterfaces();
    // Throws the link-check text as a command error when a port of the run has its link down.
    void CheckLinks();
    // Creates and starts one job per port of m_learningHandles; false when there was none.
    bool StartArpNd(JobList& helpers);
    // The targets of port, from next on in m_targetRuns (sorted by port); next is left after them. A port
    // that took every target is handed m_targets itself.
    CArpNdHelper::IfListVec TakeTargets(std::uint32_t port, std::vector<TargetRun>::const_iterator& next);
    // Runs the wait command, to its end or in the background, and copies its result.
    void RunWait(CArpNdWaitForCompletionCommand& wait);
    [[noreturn]] void FailRun(const std::string& reasons);

    PortLearningHandleMap m_learningHandles;
    // The interfaces taken with their IL handles and gateway targets, in the order taken (a port's
    // unconfigured interfaces after the others, with IL handle 0), and the runs of it that one port took
    // in turn: one list for every port, so that it grows by doubling once and not once a port, and a
    // port which took it all gets it whole as its job's start list.
    CArpNdHelper::IfListVec m_targets;
    std::vector<TargetRun> m_targetRuns;
    // Per port, the interfaces the grouping offered without an IL handle that may start, in order, with
    // their targets; and the same interfaces sorted, so that one offered again is not taken again.
    struct UnconfiguredInterfaces {
        CArpNdHelper::HandleVec interfaces;
        std::vector<learning_1_bll::targetAddress_t> targets;
        CArpNdHelper::HandleVec seen;
    };
    FlatHandleMap<UnconfiguredInterfaces> m_unconfigured;
    // ForceArp as the grouping began, read once for all its interfaces.
    bool m_forceArp = false;
    CArpNdHelper::StatusDelegate m_statusUpdateDelegate;
    LearningPredicate m_ifStartPredicate;
    LearningPredicate m_sbStartPredicate;
};

}  // namespace zel::arp
