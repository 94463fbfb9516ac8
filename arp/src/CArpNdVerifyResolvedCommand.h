// CArpNdVerifyResolvedCommand ("ArpNdVerifyResolvedCommand", "Verify ArpNd Status"): passes when none of
// the interfaces and stream blocks its HandleList reaches (ports, stream blocks, hosts and routers; the
// project's handle, its default, standing for every active port) still needs ARP/ND, and fails when one
// does. It only looks: nothing is sent to the IL. Items with ARP/ND in progress never fail the check.
#pragma once

#include "LearningHandleMapBuilder.h"
#include "LearningHandles.h"
#include "model/ClassIds.h"

#include <framework/CPassFailCommand.h>

#include <cstdint>

namespace zel::arp {

class CArpNdVerifyResolvedCommand : public framework::CPassFailCommand {
public:
    static constexpr framework::ClassId CLASS_ID = class_ids::ArpNdVerifyResolvedCommand;
    static constexpr framework::PropId PROP_HANDLE_LIST = CLASS_ID + 0x04;

    template <typename T>
    using Collection = framework::CollectionProperty<T>;

    static const framework::CMetaClass& GetMetaClassStatic();
    const framework::CMetaClass& GetMetaClass() const override;
    bool IsSingleton() const override { return false; }

    // Reports the grouping of HandleList (which rewrites a default list to the active ports) to the
    // context.
    bool Validate(framework::CBaseValidationContext& context) override;

    Collection<std::uint32_t>& GetHandleList() { return GetCollection<std::uint32_t>(PROP_HANDLE_LIST); }
    const Collection<std::uint32_t>& GetHandleList() const { return GetConstHandleList(); }
    const Collection<std::uint32_t>& GetConstHandleList() const {
        return GetCollection<std::uint32_t>(PROP_HANDLE_LIST);
    }

protected:
    CArpNdVerifyResolvedCommand();
    ~CArpNdVerifyResolvedCommand() override;

    // Puts the active project's handle into HandleList.
    bool OnInit() override;
    // True (pass) when nothing needs ARP/ND.
    bool DoPassFailRun() override;

private:
    static framework::CScriptable* Create();
    static const framework::CMetaClass& InitStaticMetaClass();

    // The IL handle of an interface that needs ARP/ND and has none in progress, else 0.
    std::uint32_t IfStartPredicate(std::uint32_t port, std::uint32_t interfaceHandle, std::uint32_t ilHandle,
                                   std::uint32_t notifier, std::uint32_t);
    // The IL stream index of a stream block that needs ARP/ND and has none in progress, else 0xFFFFFFFF.
    std::uint32_t StreamBlockStartPredicate(std::uint32_t port, std::uint32_t streamBlockHandle,
                                            std::uint32_t ilStreamIndex, std::uint32_t notifier, std::uint32_t);

    PortLearningHandleMap m_portTable;
    LearningPredicate m_ifStartPredicate;
    LearningPredicate m_sbStartPredicate;
};

}  // namespace zel::arp
