#include "chassis/il/CStateNotifier.h"

#include <algorithm>

namespace zel::chassis {
namespace {

std::uint32_t AtLeastOne(std::uint32_t intervalMs) { return std::max<std::uint32_t>(intervalMs, 1); }

// What counts as reported for an item no notification has told of yet.
ItemState Unreported(std::uint32_t id) { return ItemState{id, LearningState::Idle, {}}; }

}  // namespace

CStateNotifier::CStateNotifier(std::uint32_t id, std::uint32_t intervalMs, std::uint64_t nowMs)
    : m_id(id), m_intervalMs(AtLeastOne(intervalMs)), m_nextTickMs(nowMs + m_intervalMs) {}

void CStateNotifier::WatchOnly(Watched& watched, const std::vector<std::uint32_t>& ids) {
    std::unordered_map<std::uint32_t, ItemState> kept;
    kept.reserve(ids.size());
    for (std::uint32_t id : ids) {
        const auto found = watched.reported.find(id);
        kept.emplace(id, found != watched.reported.end() ? found->second : Unreported(id));
    }
    watched.reported = std::move(kept);
    // A newly watched item may already be past what counts as reported.
    watched.changed.insert(watched.changed.end(), ids.begin(), ids.end());
}

void CStateNotifier::Watch(const std::vector<std::uint32_t>& streamBlocks, const std::vector<std::uint32_t>& interfaces,
                           std::uint32_t intervalMs, std::uint64_t nowMs) {
    WatchOnly(m_streamBlocks, streamBlocks);
    WatchOnly(m_interfaces, interfaces);
    m_intervalMs = AtLeastOne(intervalMs);
    m_nextTickMs = std::min(m_nextTickMs, nowMs + m_intervalMs);
}

void CStateNotifier::Restarted(bool isStreamBlock, std::uint32_t id) {
    Watched& watched = Of(isStreamBlock, m_streamBlocks, m_interfaces);
    if (const auto found = watched.reported.find(id); found != watched.reported.end()) {
        found->second = Unreported(id);
        watched.changed.push_back(id);
    }
}

void CStateNotifier::Changed(bool isStreamBlock, std::uint32_t id) {
    Watched& watched = Of(isStreamBlock, m_streamBlocks, m_interfaces);
    if (watched.reported.contains(id)) {
        watched.changed.push_back(id);
    }
}

void CStateNotifier::CollectChanges(Watched& watched, bool isStreamBlock, const StateLookup& lookup,
                                    std::vector<ItemState>& changes) {
    std::sort(watched.changed.begin(), watched.changed.end());
    watched.changed.erase(std::unique(watched.changed.begin(), watched.changed.end()), watched.changed.end());
    for (std::uint32_t id : watched.changed) {
        const auto found = watched.reported.find(id);
        if (found == watched.reported.end()) {
            continue;
        }
        const ItemState current = lookup(isStreamBlock, id);
        if (current != found->second) {
            found->second = current;
            changes.push_back(current);
        }
    }
    watched.changed.clear();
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
