// CArpNdStopCommand ("ArpNdStopCommand"): ends the ARP/ND that is running on the interfaces and stream
// blocks its HandleList reaches (ports, stream blocks, hosts and routers; the project's handle, its
// default, standing for every active port).
//
// A run groups the handles by port, taking only the items whose notifier in the learning database is
// not 0, hands each running job the items it loses (the job fails them and settles its accounting),
// asks each affected port's IL to stop learning them and waits for the answers. Only the faults of its
// own stop requests fail the run; each run starts from empty tables.
#pragma once

#include "ArpNdIlEventHandler.h"
#include "LearningHandleMapBuilder.h"
#include "LearningHandles.h"
#include "model/ClassIds.h"

#include <framework/CCommand.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace zel::arp {

class CArpNdStopCommand : public framework::CCommand {
public:
    static constexpr framework::ClassId CLASS_ID = class_ids::ArpNdStopCommand;
    static constexpr framework::PropId PROP_HANDLE_LIST = CLASS_ID + 0x04;
    static constexpr framework::PropId PROP_REPORT = CLASS_ID + 0x05;

    template <typename T>
    using Collection = framework::CollectionProperty<T>;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;
    bool IsSingleton() const override { return false; }

    // Reports the grouping of HandleList (which rewrites a default list to the active ports) to the
    // context.
    bool Validate(framework::CBaseValidationContext& context) override;
    bool DoReset() override { return true; }

    Collection<std::uint32_t>& GetHandleList() { return GetCollection<std::uint32_t>(PROP_HANDLE_LIST); }
    const Collection<std::uint32_t>& GetHandleList() const { return GetConstHandleList(); }
    const Collection<std::uint32_t>& GetConstHandleList() const {
        return GetCollection<std::uint32_t>(PROP_HANDLE_LIST);
    }
    Collection<std::string>& GetReport() { return GetCollection<std::string>(PROP_REPORT); }
    const Collection<std::string>& GetReport() const { return GetConstReport(); }
    const Collection<std::string>& GetConstReport() const { return GetCollection<std::string>(PROP_REPORT); }

protected:
    CArpNdStopCommand();
    ~CArpNdStopCommand() override;

    // Puts the active project's handle into HandleList.
    bool OnInit() override;
    void DoRun() override;

private:
    static framework::CScriptable* Create();
    static const framework::CMetaClass& InitStaticMetaClass();

    std::uint32_t IfStopPredicate(std::uint32_t port, std::uint32_t interfaceHandle, std::uint32_t ilHandle,
                                  std::uint32_t notifier, std::uint32_t);
    std::uint32_t StreamBlockStopPredicate(std::uint32_t port, std::uint32_t streamBlockHandle,
                                           std::uint32_t ilStreamIndex, std::uint32_t notifier, std::uint32_t);
    // What tells an interface from a stream block to the predicates: the name in their log line, the
    // value that skips the item and the list of its notifier's entry that takes it.
    struct ItemKind {
        const char* name;
        std::uint32_t skip;
        std::vector<std::uint32_t> LearningHandles::*list;
    };
    // Takes the item, under its notifier, when a job runs on it and it has an IL value.
    std::uint32_t TakeRunning(const ItemKind& kind, std::uint32_t handle, std::uint32_t ilValue,
                              std::uint32_t notifier);
    void OnStopStatus(std::uint32_t requestId, bool ok);
    // Hands each running job the items it loses.
    void WithdrawFromJobs();
    // Sends one stop request per port and waits for the answers; how many of them failed.
    unsigned StopOnPorts();

    PortLearningHandleMap m_portHandleMap;
    LearningPredicate m_ifStopPredicate;
    LearningPredicate m_streamBlockStopPredicate;
    // Notifier -> the IL handles and stream indexes of its job that this run stops.
    std::map<std::uint32_t, LearningHandles> m_notifierHandleMap;
    CArpNdIlEventHandler::StatusCallback m_stopStatus;
    // The stop requests of this run still unanswered, and how many were answered with a fault.
    std::set<std::uint32_t> m_pendingStops;
    unsigned m_failedStops = 0;
};

}  // namespace zel::arp
