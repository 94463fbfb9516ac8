// The learning database as the engine's utilities and the IL event handler ask it: which ports it
// holds, which interfaces and stream blocks it has configured on them, and which notifier an ARP/ND
// start hands its items to.
//
// The database installs itself here when it is made; until then (and for every port it does not
// hold) the answers are those of an empty database: no port, no items, nothing registered.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace zel::arp {

class ILearningDb {
public:
    using HandleVec = std::vector<std::uint32_t>;

    virtual ~ILearningDb() = default;

    // The installed database, or the empty one; Install(nullptr) puts the empty one back.
    static ILearningDb& Current();
    static void Install(ILearningDb* database);

    virtual bool HasPort(std::uint32_t /*port*/) const { return false; }
    // True when the port's port-wide state notifier is in place (the IL accepted its request), so the
    // port's learning results can reach a job.
    virtual bool HasPortNotifier(std::uint32_t /*port*/) const { return false; }
    // The interfaces of a port or of one of its devices, from one walk of them: those the IL configured,
    // index-parallel with their IL handles, current notifiers and first IP layers (as found when they
    // were recorded; 0 when none qualifies), and the ARP/ND-capable ones that have no IL handle yet
    // (their configuration is still to be sent or was refused), with their first IP layers. Appended to.
    struct InterfaceLists {
        HandleVec interfaces;
        HandleVec ilHandles;
        HandleVec notifiers;
        HandleVec ipLayers;
        HandleVec unconfigured;
        HandleVec unconfiguredIpLayers;

        // Empties every list and keeps its room, so that one set can serve walk after walk.
        void Clear() {
            for (HandleVec* list :
                 {&interfaces, &ilHandles, &notifiers, &ipLayers, &unconfigured, &unconfiguredIpLayers})
                list->clear();
        }
    };
    // False for a port that is not held.
    virtual bool GetInterfacesOnPort(std::uint32_t /*port*/, InterfaceLists& /*lists*/) const { return false; }
    // False for a port or a device that is not held.
    virtual bool GetInterfacesOnDevice(std::uint32_t /*port*/, std::uint32_t /*device*/,
                                       InterfaceLists& /*lists*/) const {
        return false;
    }
    virtual bool GetAllStreamBlocksOnPort(std::uint32_t /*port*/, HandleVec& /*streamBlocks*/,
                                          HandleVec& /*streamIndexes*/, HandleVec& /*notifiers*/) const {
        return false;
    }
    virtual bool GetStreamBlockOnPort(std::uint32_t /*port*/, std::uint32_t /*streamBlock*/,
                                      std::uint32_t& /*streamIndex*/, std::uint32_t& /*notifier*/) const {
        return false;
    }
    // Marks the items as belonging to the notifier (stream blocks first, as the database takes them).
    virtual void RegisterStateNotification(std::uint32_t /*port*/, std::uint32_t /*notifier*/,
                                           const HandleVec& /*streamBlocks*/, const HandleVec& /*interfaces*/) {}
    virtual void UnRegisterStateNotification(std::uint32_t /*port*/, std::uint32_t /*notifier*/) {}
};

}  // namespace zel::arp
