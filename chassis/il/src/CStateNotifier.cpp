#include "chassis/il/CStateNotifier.h"

#include <algorithm>

namespace zel::chassis {
namespace {

std::uint32_t AtLeastOne(std::uint32_t intervalMs) { return std::max<std::uint32_t>(intervalMs, 1); }

// What counts as reported for an item no notification has told of yet.
ItemState Unreported(std::uint32_t id) { return ItemState{id, LearningState::Idle, {}}; }

std::map<std::uint32_t, ItemState> KeepOnly(const std::map<std::uint32_t, ItemState>& reported,
                                            const std::vector<std::uint32_t>& ids) {
    std::map<std::uint32_t, ItemState> kept;
    for (std::uint32_t id : ids) {
        const auto found = reported.find(id);
        kept[id] = found != reported.end() ? found->second : Unreported(id);
    }
    return kept;
}

}  // namespace

CStateNotifier::CStateNotifier(std::uint32_t id, std::uint32_t intervalMs, std::uint64_t nowMs)
    : m_id(id), m_intervalMs(AtLeastOne(intervalMs)), m_nextTickMs(nowMs + m_intervalMs) {}

void CStateNotifier::Watch(const std::vector<std::uint32_t>& streamBlocks, const std::vector<std::uint32_t>& interfaces,
                           std::uint32_t intervalMs, std::uint64_t nowMs) {
    m_streamBlocks.reported = KeepOnly(m_streamBlocks.reported, streamBlocks);
    m_interfaces.reported = KeepOnly(m_interfaces.reported, interfaces);
    m_intervalMs = AtLeastOne(intervalMs);
    m_nextTickMs = std::min(m_nextTickMs, nowMs + m_intervalMs);
}

void CStateNotifier::Restarted(bool isStreamBlock, std::uint32_t id) {
    Watched& watched = isStreamBlock ? m_streamBlocks : m_interfaces;
    if (const auto found = watched.reported.find(id); found != watched.reported.end())
        found->second = Unreported(id);
}

void CStateNotifier::CollectChanges(Watched& watched, bool isStreamBlock, const StateLookup& lookup,
                                    std::vector<ItemState>& changes) {
    for (auto& [id, reported] : watched.reported) {
        const ItemState current = lookup(isStreamBlock, id);
        if (current != reported) {
            reported = current;
            changes.push_back(current);
        }
    }
}

std::optional<StateNotice> CStateNotifier::Tick(const StateLookup& lookup) {
    m_nextTickMs += m_intervalMs;
    StateNotice notice{m_id, {}, {}};
    CollectChanges(m_streamBlocks, true, lookup, notice.streamBlocks);
    CollectChanges(m_interfaces, false, lookup, notice.interfaces);
    if (notice.streamBlocks.empty() && notice.interfaces.empty()) {
        return std::nullopt;
    }
    return notice;
}

}  // namespace zel::chassis
