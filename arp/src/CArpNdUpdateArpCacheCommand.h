// CArpNdUpdateArpCacheCommand ("ArpNdUpdateArpCacheCommand"): rebuilds the ARP cache view (the
// ArpCacheData lines of each port's ArpCache) of the ports its HandleList reaches (ports, stream blocks,
// hosts and routers; the project's handle, its default, standing for every active port).
//
// Lines of resolved IPv4 interfaces, and of IPv6 interfaces that do not learn their gateway, are built
// from the interfaces themselves; those of stream blocks and of gateway-learning IPv6 interfaces are
// asked from the IL, one learning_1.GetLearningResult per port, and built from the answers. Each run
// starts from empty tables, so nothing of an earlier run reaches the view. ArpCacheState ends READY or
// FAILED.
#pragma once

#include "ArpNdIlEventHandler.h"
#include "LearningHandleMapBuilder.h"
#include "LearningHandles.h"
#include "LearningResult.h"
#include "model/ClassIds.h"

#include <framework/CCommand.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zel::arp {

class CArpNdUpdateArpCacheCommand : public framework::CCommand {
public:
    static constexpr framework::ClassId CLASS_ID = class_ids::ArpNdUpdateArpCacheCommand;
    static constexpr framework::PropId PROP_HANDLE_LIST = CLASS_ID + 0x04;
    static constexpr framework::PropId PROP_ARP_CACHE_STATE = CLASS_ID + 0x05;
    static constexpr framework::PropId PROP_ARP_CACHE = CLASS_ID + 0x06;

    // "EnumArpCacheState"
    enum EnumArpCacheState : std::uint8_t { NONE = 0, FAILED = 1, READY = 2 };

    template <typename T>
    using Collection = framework::CollectionProperty<T>;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;
    bool IsSingleton() const override { return false; }

    // Accepts any HandleList: the run reports what it cannot use.
    bool Validate(framework::CBaseValidationContext&) override { return true; }
    // Releases the ids of unanswered requests; ArpCacheState back to NONE, ArpCache to 0.
    bool DoReset() override;

    Collection<std::uint32_t>& GetHandleList() { return GetCollection<std::uint32_t>(PROP_HANDLE_LIST); }
    const Collection<std::uint32_t>& GetHandleList() const { return GetConstHandleList(); }
    const Collection<std::uint32_t>& GetConstHandleList() const {
        return GetCollection<std::uint32_t>(PROP_HANDLE_LIST);
    }
    std::uint8_t GetArpCacheState() const { return GetU8(PROP_ARP_CACHE_STATE); }
    void SetArpCacheState(std::uint8_t state) { Set(PROP_ARP_CACHE_STATE, state); }
    std::uint32_t GetArpCache() const;
    void SetArpCache(std::uint32_t handle);

protected:
    CArpNdUpdateArpCacheCommand();
    ~CArpNdUpdateArpCacheCommand() override;

    // Puts the active project's handle into HandleList.
    bool OnInit() override;
    void DoRun() override;

private:
    using HandleVec = CArpNdIlEventHandler::HandleVec;
    using LearningResultVec = CArpNdIlEventHandler::LearningResultVec;
    // (port, IL interface handle): IL handles are unique only within a port.
    using IlInterfaceKey = std::pair<std::uint32_t, std::uint32_t>;

    static framework::CScriptable* Create();
    static const framework::CMetaClass& InitStaticMetaClass();

    // Keeps every candidate: returns the IL handle (or IL stream index) it is given.
    std::uint32_t IfUpdatePredicate(std::uint32_t port, std::uint32_t handle, std::uint32_t ilHandle,
                                    std::uint32_t notifier, std::uint32_t ipLayer);
    std::uint32_t StreamBlockUpdatePredicate(std::uint32_t port, std::uint32_t handle, std::uint32_t ilStreamIndex,
                                             std::uint32_t notifier, std::uint32_t);

    // Releases the ids of the requests not answered yet at the IL event handler and forgets them.
    void ReleasePendingRequests();
    // Releases and forgets what an earlier run left: unanswered request ids, unwritten lines.
    void DiscardPending();
    // Groups HandleList into m_portTable; throws as a run failure when that is not possible. Returns
    // the grouping's messages.
    std::string GroupHandles();
    // Nothing to read: clears the cache of every port the list names.
    void ClearNamedPorts();
    void ClearPortOf(const framework::CScriptable& object);
    // The port's local lines, and its request to the IL; false when a request could not be sent.
    bool UpdatePort(std::uint32_t port, const LearningHandles& handles);
    // Waits for the answers; throws as a run failure when the wait reported errors.
    void WaitForAnswers();
    void UpdateCacheResponseHandler(std::uint32_t requestId, bool ok, const HandleVec& streamIndexes,
                                    const LearningResultVec& streamResults, const HandleVec& ilInterfaceHandles,
                                    const LearningResultVec& interfaceResults);
    void AddStreamBlockLines(std::uint32_t port, const HandleVec& streamIndexes, const LearningResultVec& results);
    void AddInterfaceLines(std::uint32_t port, const HandleVec& ilInterfaceHandles, const LearningResultVec& results);
    // (source, target, MAC, line out): false when the line cannot be built.
    using LineBuilder =
        std::function<bool(const std::string&, const std::string&, const std::string&, std::string&)>;
    // One line per resolution of the result; the failure text is logged for each that cannot be built.
    void AddResultLines(std::uint32_t port, const LearningResult& result, const char* failure,
                        const LineBuilder& build);
    std::vector<std::string>& GetCollectionPropertyForPort(std::uint32_t port);
    bool UpdateArpCacheFromLocalCache();
    [[noreturn]] void FailRun(const std::string& reason);

    PortLearningHandleMap m_portTable;
    // Request id -> port of each GetLearningResult sent and not answered yet.
    std::map<std::uint32_t, std::uint32_t> m_pendingRequests;
    CArpNdIlEventHandler::LearningResultCallback m_responseDelegate;
    LearningPredicate m_ifPredicate;
    LearningPredicate m_sbPredicate;
    // Port -> its lines, written out at the end of the run.
    std::map<std::uint32_t, std::vector<std::string>> m_pendingLines;
    // The interfaces whose lines are asked from the IL.
    std::map<IlInterfaceKey, std::uint32_t> m_interfaces;
};

}  // namespace zel::arp
