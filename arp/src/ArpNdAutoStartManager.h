// ArpNdAutoStartManager: runs ARP/ND by itself before traffic is sent. The first ArpNdConfig made creates
// it, and it registers for the host's generator-start event; when the project's configuration has
// EnableAutoArp set, each start of traffic runs one ArpNdStartCommand to its end over the ports, raw
// stream blocks and the devices of bound stream blocks that the start concerns.
//
// The registration is never withdrawn: the host keeps a plug-in library it has registered loaded for
// the whole process, so the handler stays callable.
#pragma once

#include <l2l3/CGenerator.h>

#include <cstdint>
#include <vector>

namespace zel::l2l3 { class CStreamBlock; }

namespace zel::arp {

class ArpNdAutoStartManager {
public:
    // Creates the manager on the first call; the configuration's constructor calls it every time.
    static ArpNdAutoStartManager& Instance();

    ArpNdAutoStartManager(const ArpNdAutoStartManager&) = delete;
    ArpNdAutoStartManager& operator=(const ArpNdAutoStartManager&) = delete;

    // The generator-start handler. An exception of the ARP/ND run passes on, and the host then starts
    // no traffic.
    static void OnStartGenerator(l2l3::CGenerator::ObjectSet objects);
    // Appends the handles of the devices owning the interfaces the block's traffic comes from, in the
    // order found; a device reached through two interfaces is appended twice.
    static void CollectEmulatedDevices(const l2l3::CStreamBlock* block, std::vector<std::uint32_t>& devices);

private:
    ArpNdAutoStartManager();
    ~ArpNdAutoStartManager() = default;
};

}  // namespace zel::arp
