/*
 * Gathers learning state changes of watched stream blocks and interfaces between ticks. Changed
 * and Restarted only put a watched id on a list; Tick looks up the current state of the listed
 * ids, compares it with the state last reported and returns those that differ. The work of a tick
 * thus follows the number of changes and not of watched items. Tick does not look at the clock, so
 * its caller decides when one is due.
 */
#include "chassis/il/CStateNotifier.h"

#include <algorithm>

namespace zel::chassis {
namespace {

// An interval of 0 would leave the next tick time standing still when Tick adds it.
std::uint32_t AtLeastOne(std::uint32_t intervalMs) { return std::max<std::uint32_t>(intervalMs, 1); }

// What counts as reported for an item no notification has told of yet.
ItemState Unreported(std::uint32_t id) { return ItemState{id, LearningState::Idle, {}}; }

}  // namespace

CStateNotifier::CStateNotifier(std::uint32_t id, std::uint32_t intervalMs, std::uint64_t nowMs)
    : m_id(id), m_intervalMs(AtLeastOne(intervalMs)), m_nextTickMs(nowMs + m_intervalMs) {}

CStateNotifier::Reported* CStateNotifier::Watched::ReportedOf(std::uint32_t id) {
    // The binary search relies on the list being sorted by id, which WatchOnly sees to.
    const auto found = std::lower_bound(reported.begin(), reported.end(), id,
                                        [](const Reported& item, std::uint32_t key) { return item.id < key; });
    return found != reported.end() && found->id == id ? &*found : nullptr;
}

void CStateNotifier::Watched::NoteChanged(Reported& item) {
    // Flagged only once listed: a push that runs out of memory must leave the item to be noted again.
    if (!item.noted) {
        changed.push_back(item.id);
        item.noted = true;
    }
}

void CStateNotifier::WatchOnly(Watched& watched, const std::vector<std::uint32_t>& ids) {
    std::vector<std::uint32_t> sorted = ids;
    // Ids may come in any order and more than once: 7, 3, 7 becomes 3, 7.
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::vector<Reported> kept;
    kept.reserve(sorted.size());
    for (std::uint32_t id : sorted) {
        // An item watched before keeps its last reported state, so watching it again does not
        // report that state twice.
        const Reported* found = watched.ReportedOf(id);
        kept.push_back(found ? *found : Reported::Of(Unreported(id)));
    }
    watched.reported = std::move(kept);
    // A newly watched item may already be past what counts as reported.
    for (Reported& item : watched.reported) watched.NoteChanged(item);
}

void CStateNotifier::Watch(const std::vector<std::uint32_t>& streamBlocks, const std::vector<std::uint32_t>& interfaces,
                           std::uint32_t intervalMs, std::uint64_t nowMs) {
    WatchOnly(m_streamBlocks, streamBlocks);
    WatchOnly(m_interfaces, interfaces);
    m_intervalMs = AtLeastOne(intervalMs);
    // A shorter interval takes effect at once, a longer one only after the pending tick: with a
    // tick due at 5000 and the time at 2000, an interval of 1000 moves it to 3000, while one of
    // 8000 leaves it at 5000.
    m_nextTickMs = std::min(m_nextTickMs, nowMs + m_intervalMs);
}

void CStateNotifier::Restarted(bool isStreamBlock, std::uint32_t id) {
    Watched& watched = Of(isStreamBlock, m_streamBlocks, m_interfaces);
    if (Reported* reported = watched.ReportedOf(id)) {
        // The flag outlives the reset because the id may already be on the changed list, where it
        // would otherwise be put a second time.
        const bool noted = reported->noted;
        *reported = Reported::Of(Unreported(id));
        reported->noted = noted;
        watched.NoteChanged(*reported);
    }
}

void CStateNotifier::Changed(bool isStreamBlock, std::uint32_t id) {
    Watched& watched = Of(isStreamBlock, m_streamBlocks, m_interfaces);
    if (Reported* reported = watched.ReportedOf(id)) {
        watched.NoteChanged(*reported);
    }
}

void CStateNotifier::CollectChanges(Watched& watched, bool isStreamBlock, const StateLookup& lookup,
                                    std::vector<ItemState>& changes) {
    // An id can be listed twice when its item was dropped by one Watch and taken up again by a
    // later one before the tick, since the new entry does not know of the old listing.
    std::sort(watched.changed.begin(), watched.changed.end());
    watched.changed.erase(std::unique(watched.changed.begin(), watched.changed.end()), watched.changed.end());
    for (std::uint32_t id : watched.changed) {
        Reported* reported = watched.ReportedOf(id);
        // The item was listed and then dropped from the watch.
        if (!reported) {
            continue;
        }
        reported->noted = false;
        const ItemState current = lookup(isStreamBlock, id);
        // Only the state at the tick counts: an item that changed and went back to its reported
        // state in between is not told of.
        if (current != reported->State()) {
            *reported = Reported::Of(current);
            changes.push_back(current);
        }
    }
    // Released rather than kept: a start notes every item it starts, room that would stay taken once
    // all are reported.
    std::vector<std::uint32_t>().swap(watched.changed);
}

std::optional<StateNotice> CStateNotifier::Tick(const StateLookup& lookup) {
    // Counted from the planned time and not from the actual one, so a late call does not shift the
    // ticks after it.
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
