/*
 * Answers look-ups in the maps of one process-wide object and passes command statuses on to the
 * host's status manager. Look-ups that yield a pointer return whether the key was found and hand
 * the pointer back through out. Those that yield a number return it directly, with zero for a
 * missing key.
 */
#include "CLearningCommon.h"

#include "StoredLookup.h"

#include <core/CPort.h>
#include <framework/CCommandStatusManager.h>

namespace zel::arp {
namespace {

// The stored pointer itself.
template <typename Map, typename Out>
bool FindPointer(const Map& map, const typename Map::key_type& key, Out*& out) {
    const auto found = map.find(key);
    if (found == map.end()) return false;
    // Reached only on a hit, so a missing key leaves out as the caller set it, while a stored null
    // pointer still returns true.
    out = found->second;
    return true;
}

template <typename Map>
typename Map::mapped_type FindOrZero(const Map& map, const typename Map::key_type& key) {
    const auto found = map.find(key);
    // A stored zero and a missing key look the same to the caller.
    return found == map.end() ? 0 : found->second;
}

}  // namespace

CLearningCommon& CLearningCommon::Instance() {
    // Constructed on the first call; later calls return the same object.
    static CLearningCommon instance;
    return instance;
}

CLearningCommon::~CLearningCommon() = default;

std::uint32_t CLearningCommon::FindPort(std::uint32_t handle) const { return FindOrZero(m_portMap, handle); }

bool CLearningCommon::FindNotifiyIdListHandle(std::uint32_t key, std::vector<std::uint32_t>*& out) {
    return FindStored(m_notifyIdListMap, key, out);
}

std::int32_t CLearningCommon::FindRegisteredNotifyId(std::uint32_t notifierId) const {
    return FindOrZero(m_registeredNotifyIdMap, notifierId);
}

bool CLearningCommon::FindNetworkInterfaceHandleWithPort(ILInterfaceHandleWithPort_t key,
                                                         core::CNetworkInterface*& out) const {
    // Both halves of the key must match, so the same IL handle on another port is a different
    // entry.
    return FindPointer(m_networkInterfaceMap, key, out);
}

bool CLearningCommon::FindStreamBlockHandle(std::uint32_t handle, l2l3::CStreamBlock*& out) const {
    return FindPointer(m_streamBlockMap, handle, out);
}

bool CLearningCommon::FindArpCachePortSourceInf(core::CPort* port, CArpCachePortSourceInf*& out) {
    return FindStored(m_arpCachePortSourceInfMap, port, out);
}

void CLearningCommon::SetCommandStatus(framework::StcHandle handle, framework::ClassId classId, bool flag) {
    framework::CCommandStatusManager::Instance().SetCommandStatus(handle, classId, flag);
}

void CLearningCommon::HandleArpNdConfig(CArpNdConfig*, learning_1_bll::LearningConfig_t&, int) {}

}  // namespace zel::arp
